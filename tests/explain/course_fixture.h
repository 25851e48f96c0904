// A small course of forty questions written by the tests themselves, so
// every answer key, letter set and explanation length is known.
#pragma once
#include <string>

#include "tests/support/course_fixture.h"
#include "script_runner/script_runner.h"

namespace zeb::testing::explain {

// Every question in the letter set A B C D with explanations of 1, 2, 1
// and 1 lines; topics 2, 3, 1 in turn.
struct FixtureCourse : CourseFixture {
  FixtureCourse();
};

// Text of line `line` (1-based) of choice block `choice` (1-4) of question n.
std::string explanation_line(int number, int choice, int line);
// Text of the choice row `choice` (1-4) of question n, letter included.
std::string choice_row(int number, int choice, int letter_set);
// The first text line of passage p and its text line k (2-based).
std::string passage_line(int passage, int line);

// Question, passage and help files, and a score file with these answers
// (a string of forty answer characters).
void lay_out(const CourseDir& dir, const FixtureCourse& course, const std::string& answers);

// Forty answers: all the best answer, then the given changes.
std::string answers_all_correct(const FixtureCourse& course);
// A wrong choice for question n (1-4, never the best).
char wrong_choice(const FixtureCourse& course, int number);

}  // namespace zeb::testing::explain
