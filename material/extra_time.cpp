#include "material/extra_time.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "material/score_file.h"

namespace zeb::material {

// No file of the setting is longer than this; a longer one is not ours.
const WholeFile kExtraTimeFile{kExtraTimeFileName, ".ss_zeb.ext.saving-", 16};

TestTime next_test_time(TestTime t) {
  switch (t) {
    case TestTime::kStandard: return TestTime::kOneAndAHalf;
    case TestTime::kOneAndAHalf: return TestTime::kDouble;
    case TestTime::kDouble: break;
  }
  return TestTime::kStandard;
}

int16_t clock_seconds(TestTime t) {
  switch (t) {
    case TestTime::kStandard: break;
    case TestTime::kOneAndAHalf: return kFullTestTime * 3 / 2;
    case TestTime::kDouble: return kFullTestTime * 2;
  }
  return kFullTestTime;
}

const char* time_factor(TestTime t) {
  switch (t) {
    case TestTime::kStandard: break;
    case TestTime::kOneAndAHalf: return "1.5x";
    case TestTime::kDouble: return "2x";
  }
  return "";
}

std::string_view format_test_time(TestTime t) {
  switch (t) {
    case TestTime::kStandard: break;
    case TestTime::kOneAndAHalf: return "1.5x\n";
    case TestTime::kDouble: return "2x\n";
  }
  return "";
}

TestTime parse_test_time(std::string_view text) {
  if (text.size() >= 2 && text.substr(text.size() - 2) == "\r\n") text.remove_suffix(2);
  else if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  else return TestTime::kStandard;
  for (TestTime t : {TestTime::kOneAndAHalf, TestTime::kDouble}) {
    std::string_view line = format_test_time(t);
    if (text == line.substr(0, line.size() - 1)) return t;
  }
  return TestTime::kStandard;
}

TestTime read_test_time() {
  std::string text;
  return read_small_file(kExtraTimeFile, text) ? parse_test_time(text) : TestTime::kStandard;
}

int16_t full_test_seconds() { return clock_seconds(read_test_time()); }

bool write_test_time(TestTime t) {
  if (!may_replace(kExtraTimeFile)) return false;
  if (t == TestTime::kStandard) return unlink(kExtraTimeFileName) == 0 || errno == ENOENT;
  remove_stale_temps(kExtraTimeFile);
  const std::string_view text = format_test_time(t);
  const Piece piece{text.data(), static_cast<int>(text.size())};
  return write_whole_file(kExtraTimeFile, &piece, 1) == WriteResult::kDone;
}

}  // namespace zeb::material
