// The course file formats, written from plain descriptions, for the
// fixture courses of the scenario tests: a question's header is derived
// from its blocks, and a file's index line from its questions.
#pragma once
#include <array>
#include <string>
#include <vector>

namespace zeb::testing {

struct FixtureBlock {
  int number = 0;
  int best_answer = 1;
  std::array<int, 4> choice_rows{1, 2, 3, 4};
  int passage = 1;
  int letter_set = 0;
  int topic = 1;
  int graph = 0;
  std::vector<std::string> text;                    // the question and its choices
  std::array<std::vector<std::string>, 4> choices;  // the explanation of each choice
  std::vector<std::string> hint;
};

// Numbers right-aligned in three columns, as headers and index lines hold them.
std::string fields(const std::vector<int>& values);

// Lines with the DOS line end after each.
std::string dos_lines(const std::vector<std::string>& lines);

// A question file: the index line (the length of each block that another
// follows, then 0), the placeholder line, then each block.
std::string question_file(const std::vector<FixtureBlock>& blocks,
                          const std::string& placeholder = "placeholder");

}  // namespace zeb::testing
