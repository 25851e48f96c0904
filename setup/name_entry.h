// The name-entry program: one explanation screen, the No/Yes question,
// the student's name, and a fresh score file.
#pragma once

#include "material/extra_time.h"

namespace zeb::setup {

// Window slots of this program.
constexpr int kMainWindow = 0;
constexpr int kNameWindow = 1;
constexpr int kNoticeWindow = 9;

constexpr int kMaxNameLength = 22;

// The No/Yes question on window 0's choice line: 0 for No, 1 for Yes. F2
// steps the new student's test time on the line above.
int ask_clear(material::TestTime& test_time);

// Reads the name into `name` (kMaxNameLength characters at most, then a
// newline and a zero). Escape ends the program without writing.
void enter_student_name(char (&name)[24]);

// The score file of a student not yet named, "NEW STUDENT", written into
// the current directory without a screen; what the suite's launcher lays
// into a new course directory. The exit code: 0, or 1 with the reason on
// standard error.
int write_new_student();
constexpr const char* kNewStudentOption = "--new-student";

// The whole program after the start-up steps.
[[noreturn]] void run();

}  // namespace zeb::setup
