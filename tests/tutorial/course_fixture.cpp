#include "tests/tutorial/course_fixture.h"

#include "tests/support/course_files.h"

namespace zeb::testing {
namespace {

const char* const kLetters[2] = {"ABCD", "FGHJ"};

FixtureTexts texts() {
  FixtureTexts t;
  t.question = [](const FixtureQuestion& q) {
    return "Question " + std::to_string(q.number) + ": which choice fits best?";
  };
  t.choice = [](const FixtureQuestion& q, int c) {
    return std::string(1, kLetters[q.letter_set][c - 1]) + "  choice " + std::to_string(c) +
           " of question " + std::to_string(q.number);
  };
  t.explanation = [](const FixtureQuestion& q, int c, int k) { return explanation_line(q.number, c, k); };
  t.hint = [](const FixtureQuestion& q, int k) { return hint_line(q.number, k); };
  return t;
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
    fq.best_answer = (n - 1) % 4 + 1;
    fq.letter_set = n % 2 == 0 ? 1 : 0;
    fq.topic = (n - 1) % 3 + 1;
    fq.hint_lines = n % 5 == 0 ? 0 : 1;
  }
}

char FixtureCourse::wrong_letter(int number, int skip) const {
  for (int c = 1; c <= 4; ++c) {
    if (c == q(number).best_answer) continue;
    if (skip-- == 0) return letter(number, c);
  }
  return '?';
}

void FixtureCourse::write_to(const CourseDir& dir) const {
  write_question_files(dir, texts());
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
  write_fixture_charts(dir, std::string("\x00\x00\xff", 3));
}

}  // namespace zeb::testing
