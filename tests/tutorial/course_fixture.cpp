#include "tests/tutorial/course_fixture.h"

#include <cstdio>

#include "tests/support/course_files.h"

namespace zeb::testing {
namespace {

const char* const kLetters[2] = {"ABCD", "FGHJ"};

FixtureBlock block(const FixtureQuestion& fq) {
  FixtureBlock b;
  b.number = fq.number;
  b.best_answer = fq.best_answer;
  for (int c = 0; c < 4; ++c) b.choice_rows[static_cast<std::size_t>(c)] = kChoiceRow0 + c;
  b.passage = fq.passage;
  b.letter_set = fq.letter_set;
  b.topic = fq.topic;
  b.graph = fq.graph;
  b.text.push_back("Question " + std::to_string(fq.number) + ": which choice fits best?");
  for (int c = 0; c < 4; ++c) {
    b.text.push_back(std::string(1, kLetters[fq.letter_set][c]) + "  choice " + std::to_string(c + 1) +
                     " of question " + std::to_string(fq.number));
    for (int k = 1; k <= fq.choice_lines[static_cast<std::size_t>(c)]; ++k)
      b.choices[static_cast<std::size_t>(c)].push_back(explanation_line(fq.number, c + 1, k));
  }
  for (int k = 1; k <= fq.hint_lines; ++k) b.hint.push_back(hint_line(fq.number, k));
  return b;
}

}  // namespace

std::string explanation_line(int number, int choice, int line) {
  return "Why choice " + std::to_string(choice) + " of q" + std::to_string(number) + ", line " +
         std::to_string(line);
}

std::string hint_line(int number, int line) {
  return "Hint " + std::to_string(line) + " for q" + std::to_string(number);
}

FixtureCourse::FixtureCourse() {
  for (int n = 1; n <= 40; ++n) {
    FixtureQuestion& fq = q(n);
    fq.number = n;
    fq.best_answer = (n - 1) % 4 + 1;
    fq.letter_set = n % 2 == 0 ? 1 : 0;
    fq.topic = (n - 1) % 3 + 1;
    fq.passage = (n - 1) / 10 + 1;
    fq.hint_lines = n % 5 == 0 ? 0 : 1;
  }
}

char FixtureCourse::letter(int number, int choice) const {
  return static_cast<char>(kLetters[q(number).letter_set][choice - 1] + ('a' - 'A'));
}

char FixtureCourse::wrong_letter(int number, int skip) const {
  for (int c = 1; c <= 4; ++c) {
    if (c == q(number).best_answer) continue;
    if (skip-- == 0) return letter(number, c);
  }
  return '?';
}

void FixtureCourse::write_to(const CourseDir& dir) const {
  for (int f = 1; f <= 4; ++f) {
    std::vector<FixtureBlock> blocks;
    for (int p = 0; p < 10; ++p) blocks.push_back(block(q(10 * (f - 1) + p + 1)));
    dir.write("zebs0" + std::to_string(f) + ".dat", question_file(blocks));
  }
  for (int p = 1; p <= 7; ++p) {
    std::vector<std::string> lines{fields({passage_lines})};
    for (int k = 1; k <= passage_lines; ++k)
      lines.push_back("Passage " + std::to_string(p) + " line " + std::to_string(k + 1));
    dir.write("zebs0" + std::to_string(p) + ".p1", dos_lines(lines));
  }
  // Help: page 0 is lines 2-3, page 1 lines 4-5.
  std::vector<int> table(18, 0);
  table[0] = 2;
  table[1] = 4;
  table[9] = 3;
  table[10] = 5;
  dir.write("zeb_st.hlp", dos_lines({fields(table), "TUTORIAL HELP PAGE ZERO", "Space to begin",
                                    "TUTORIAL HELP PAGE ONE", "Space to go back"}));
  for (int g = 1; g <= 4; ++g) dir.write("zebs0" + std::to_string(g) + ".g1", std::string("\x00\x00\xff", 3));
}

}  // namespace zeb::testing
