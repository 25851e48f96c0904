// The exam-tools file reader on any bytes: it never ends the program, a
// record it accepts writes back as the very bytes of the format, and that
// text reads again to the same record.
#include <cstring>
#include <string>

#include "fuzz/harness.h"
#include "material/exam_record.h"

namespace {

bool same(const zeb::material::ExamRecord& a, const zeb::material::ExamRecord& b) {
  if (a.notice_shown != b.notice_shown) return false;
  for (int q = 0; q < zeb::material::kQuestions; ++q) {
    const auto& x = a.questions[q];
    const auto& y = b.questions[q];
    if (x.flagged != y.flagged || x.seconds != y.seconds || x.visits != y.visits ||
        x.changes != y.changes)
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zeb::material;
  zeb::fuzz::boot_once(true);
  zeb::fuzz::write_file(kExamFileName, data, size);
  // The student is the one the input's second line names, so that most
  // inputs are read past that line.
  std::string name(reinterpret_cast<const char*>(data), size);
  std::size_t second = name.find('\n');
  name = second == std::string::npos ? "" : name.substr(second + 1);
  name = name.substr(0, name.find('\n'));
  name = name.substr(name.size() < 8 ? name.size() : 8);
  if (name.size() > 22) name.resize(22);
  name = std::string(name.c_str()) + "\n";
  ExamRecord r;
  if (!read_exam_record(name.c_str(), r)) {
    if (!same(r, ExamRecord{})) __builtin_trap();
    return 0;
  }
  for (const QuestionTrack& q : r.questions)
    if (q.seconds > kMostSeconds || q.visits > kMostCount || q.changes > kMostCount) __builtin_trap();
  const std::string text = format_exam_record(r, name.c_str());
  if (text.size() > kExamFileLimit) __builtin_trap();
  ExamRecord again;
  if (!parse_exam_record(text, name.c_str(), again) || !same(again, r)) __builtin_trap();
  return 0;
}
