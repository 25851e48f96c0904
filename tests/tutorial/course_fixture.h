// A small complete course for the tutorial's tests: forty short questions
// in four files, seven passages, a help file and the chart files.
#pragma once
#include <string>

#include "tests/support/course_fixture.h"
#include "script_runner/script_runner.h"

namespace zeb::testing {

// Text rows of every fixture question: row 0 the question, rows 1-4 the
// four choices, each starting with its letter.
constexpr int kChoiceRow0 = 1;

// Best answers A, B, C, D in turn; letter sets alternate (even questions
// F G H J); topics 1, 2, 3 in turn; a one-line hint except on every fifth.
struct FixtureCourse : CourseFixture {
  FixtureCourse();
  int passage_lines = 12;  // N of every passage

  // A wrong choice's letter: the first one that is not the best.
  char wrong_letter(int number, int skip = 0) const;

  void write_to(const CourseDir& dir) const;
};

// The explanation text of choice c (1-4), line k (1-based), of question n.
std::string explanation_line(int number, int choice, int line);
std::string hint_line(int number, int line);

}  // namespace zeb::testing
