// A question file: the reader, every header's fields and block ranges, and
// each question's text written into a window as the screens do.
#include "fuzz/harness.h"
#include "material/questions.h"

namespace m = zeb::material;
namespace s = zeb::screen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static m::QuestionFile* file = nullptr;
  zeb::fuzz::boot_once(true);
  if (!file) {
    file = new m::QuestionFile;
    s::MAKE_WINDOW(1, "", 10, 1, 22, 77, 1);
    s::show_window(1, 1);
  }
  zeb::fuzz::write_file("zebs01.dat", data, size);
  if (m::READ_FILE(*file, "zebs01.dat", m::ReadFileOptions{nullptr, (size & 1) != 0}) !=
      zeb::pc::ReadStatus::kOk)
    return 0;
  for (int k = 0; k < m::kQuestionsPerFile; ++k) {
    int start = file->question_start[k];
    if (start == 0) break;
    m::QuestionHeader h = m::decode_header(file->buffer.line(start));
    m::QuestionBlocks b = m::block_ranges(start, h);
    s::clear_window(1);
    s::WINDOW_XY(1, 0, 0);
    for (int n = b.text.first; n <= b.text.last && n - b.text.first < 20; ++n)
      s::WINDOW_PUTS(1, file->buffer.line(n), 0x07);
    for (const m::LineRange& c : b.choice)
      for (int n = c.first; n <= c.last && n - c.first < 20; ++n)
        s::WINDOW_PUTS(1, file->buffer.line(n), 0x07);
  }
  return 0;
}
