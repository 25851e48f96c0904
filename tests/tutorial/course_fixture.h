// A small complete course for the tutorial's tests: forty short questions
// in four files, seven passages, a help file and the chart files.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "tests/support/scenario.h"

namespace zeb::testing {

struct FixtureQuestion {
  int number = 0;
  int best_answer = 1;
  int letter_set = 0;
  int topic = 1;
  int passage = 1;
  int graph = 0;
  int hint_lines = 1;
  std::array<int, 4> choice_lines{1, 1, 1, 1};
};

// Text rows of every fixture question: row 0 the question, rows 1-4 the
// four choices, each starting with its letter.
constexpr int kChoiceRow0 = 1;

struct FixtureCourse {
  std::array<FixtureQuestion, 40> questions;
  int passage_lines = 12;  // N of every passage

  FixtureCourse();
  FixtureQuestion& q(int number) { return questions[static_cast<std::size_t>(number - 1)]; }
  const FixtureQuestion& q(int number) const {
    return questions[static_cast<std::size_t>(number - 1)];
  }
  // The key letter (lower case) of a choice 1-4 of a question.
  char letter(int number, int choice) const;
  char best_letter(int number) const { return letter(number, q(number).best_answer); }
  // A wrong choice's letter: the first one that is not the best.
  char wrong_letter(int number, int skip = 0) const;

  void write_to(const CourseDir& dir) const;
};

// The explanation text of choice c (1-4), line k (1-based), of question n.
std::string explanation_line(int number, int choice, int line);
std::string hint_line(int number, int line);

}  // namespace zeb::testing
