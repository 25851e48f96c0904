// The score file reader on any bytes: the record stays whole, and what it
// read writes back and reads again to the very same record.
#include <cstring>

#include "fuzz/harness.h"
#include "material/score_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zeb::fuzz::boot_once(true);
  zeb::fuzz::write_file("ss_zeb.dat", data, size);
  zeb::material::ScoreRecord r;
  // Only a file with nothing to read is refused.
  const bool empty = size == 0 || data[0] == '\x1A';
  if (zeb::material::READ_SCORES(r) != zeb::pc::ReadStatus::kOk) {
    if (!empty) __builtin_trap();
    return 0;
  }
  if (empty) __builtin_trap();
  std::size_t length = std::strlen(r.student_name);
  if (length < 1 || length > 23 || r.student_name[length - 1] != '\n') __builtin_trap();
  for (int16_t a : r.answers)
    if (a < 0 || a > 9) __builtin_trap();
  if (zeb::material::WRITE_SCORES(r) != zeb::pc::ReadStatus::kOk) __builtin_trap();
  zeb::material::ScoreRecord again;
  if (zeb::material::READ_SCORES(again) != zeb::pc::ReadStatus::kOk) __builtin_trap();
  if (std::strcmp(again.student_name, r.student_name) != 0 || again.time_left != r.time_left ||
      again.status != r.status || again.reserved != r.reserved ||
      std::memcmp(again.answers, r.answers, sizeof r.answers) != 0)
    __builtin_trap();
  return 0;
}
