// Extended test time, for a student granted it: 1.5 or 2 times the
// standard 35 minutes. The name entry applies it to a new student's clock,
// which the score file carries as always; the setting itself lives in a
// small file of the suite's own beside the score file, ss_zeb.ext, so that
// the menu can show it. Without that file the time is the standard one,
// and nothing else changes.
#pragma once
#include <cstdint>
#include <string_view>

#include "material/whole_file.h"

namespace zeb::material {

constexpr const char* kExtraTimeFileName = "ss_zeb.ext";
extern const WholeFile kExtraTimeFile;

// The settings in the order F2 of the name entry steps through them.
enum class TestTime { kStandard, kOneAndAHalf, kDouble };

// The next setting after `t`, the last one wrapping to the standard time.
TestTime next_test_time(TestTime t);
// A new student's clock, in seconds.
int16_t clock_seconds(TestTime t);
// "1.5x", "2x", or "" for the standard time.
const char* time_factor(TestTime t);

// The file's text ("1.5x\n" or "2x\n"); the standard time has no file.
std::string_view format_test_time(TestTime t);
// The setting of a file's text: one line, a carriage return before its line
// feed allowed. Anything else reads as the standard time.
TestTime parse_test_time(std::string_view text);

// The setting on record in the current directory.
TestTime read_test_time();
// The clock the current student's test started from, by that setting.
int16_t full_test_seconds();
// Records the setting: writes the file whole, or removes it for the
// standard time. False when that could not be done; then the old file is
// as it was, and a read-only file or a directory in its place is left
// alone. Never ends the program.
bool write_test_time(TestTime t);

}  // namespace zeb::material
