// Which student the score file belongs to, beyond the name: the name entry
// starts each new student with a stamp of its own, kept in ss_zeb.who
// beside the score file, and every history line carries it. Two students
// who type the same name one after the other are thus told apart. Without
// the file the stamp is empty, and a student is known by the name alone.
#pragma once
#include <string>
#include <string_view>

#include "material/whole_file.h"

namespace zeb::material {

constexpr const char* kStampFileName = "ss_zeb.who";
extern const WholeFile kStampFile;
// No stamp is longer; only letters, digits and '-' are in one.
constexpr std::size_t kLongestStamp = 24;

// A stamp for a student starting now: the date and time of the name entry
// and the process, e.g. "20260302-100640-1f3a".
std::string new_student_stamp();
// Whether the text could be a stamp of the file: "" (none) or up to
// kLongestStamp of letters, digits and '-'.
bool valid_stamp(std::string_view stamp);
// The current student's stamp; "" when the file is missing or not ours.
std::string read_student_stamp();
// Records the stamp, written whole ("" removes the file); false when that
// could not be done. Never ends the program.
bool write_student_stamp(std::string_view stamp);

}  // namespace zeb::material
