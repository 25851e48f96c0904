// The fixture course of the question programs' tests: forty questions
// described by a table of per-question options, written in the question
// file format with the texts each program's tests look for.
#pragma once
#include <array>
#include <functional>
#include <string>

#include "script_runner/script_runner.h"

namespace zeb::testing {

// One question's options; its text comes from the course's FixtureTexts.
struct FixtureQuestion {
  int number = 0;
  int best_answer = 1;
  int letter_set = 0;  // 1: F G H J
  int topic = 1;
  int passage = 1;
  int graph = 0;
  int hint_lines = 1;
  std::array<int, 4> choice_lines{1, 1, 1, 1};
};

// The lines of a question's blocks. `choice` is 1-4; `line` counts from 1.
struct FixtureTexts {
  std::function<std::string(const FixtureQuestion&)> question;
  std::function<std::string(const FixtureQuestion&, int choice)> choice;
  std::function<std::string(const FixtureQuestion&, int choice, int line)> explanation;
  std::function<std::string(const FixtureQuestion&, int line)> hint;
  std::string placeholder = "placeholder";
};

struct CourseFixture {
  // Numbers 1-40, each question's passage the number of its file; every
  // other option at its default.
  CourseFixture();

  std::array<FixtureQuestion, 40> questions;
  int questions_in_file4 = 10;  // the fourth file may hold fewer

  FixtureQuestion& q(int number) { return questions[static_cast<std::size_t>(number - 1)]; }
  const FixtureQuestion& q(int number) const {
    return questions[static_cast<std::size_t>(number - 1)];
  }
  // The key letter (lower case) of a choice 1-4 of a question.
  char letter(int number, int choice) const;
  char best_letter(int number) const { return letter(number, q(number).best_answer); }

  // zebs01.dat - zebs04.dat.
  void write_question_files(const CourseDir& dir, const FixtureTexts& texts) const;
};

// The same chart records in each of zebs01.g1 - zebs04.g1.
void write_fixture_charts(const CourseDir& dir, const std::string& records);

}  // namespace zeb::testing
