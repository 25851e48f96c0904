#include "tests/explain/course_fixture.h"

#include <cstdio>

#include "tests/support/course_files.h"

namespace zeb::testing::explain {
namespace {

const char kLetters[2][4] = {{'A', 'B', 'C', 'D'}, {'F', 'G', 'H', 'J'}};
constexpr int kPassageTextLines = 12;

FixtureTexts texts() {
  FixtureTexts t;
  t.question = [](const FixtureQuestion& q) {
    return "Question " + std::to_string(q.number) + " asks which choice is best.";
  };
  t.choice = [](const FixtureQuestion& q, int c) { return choice_row(q.number, c, q.letter_set); };
  t.explanation = [](const FixtureQuestion& q, int c, int k) { return explanation_line(q.number, c, k); };
  t.hint = [](const FixtureQuestion& q, int) { return "Hint of question " + std::to_string(q.number); };
  t.placeholder = "placeholder line";
  return t;
}

std::string passage_file(int passage) {
  std::string out = std::to_string(kPassageTextLines) + " lines of passage " +
                    std::to_string(passage) + "\r\n";
  for (int k = 2; k <= kPassageTextLines + 1; ++k) out += passage_line(passage, k) + "\r\n";
  return out;
}

std::string help_file() {
  std::string table = "  2  4";
  table.resize(27, ' ');
  table += "  3  5";
  return table + "\r\nReview help, first page\r\nSpace begins the review\r\n" +
         "Review help, second page\r\nSpace goes back\r\n";
}

}  // namespace

FixtureCourse::FixtureCourse() {
  for (FixtureQuestion& q : questions) {
    q.topic = q.number % 3 + 1;
    q.choice_lines = {1, 2, 1, 1};
  }
}

std::string explanation_line(int number, int choice, int line) {
  char text[64];
  std::snprintf(text, sizeof text, "Question %d choice %d explanation line %d", number, choice, line);
  return text;
}

std::string choice_row(int number, int choice, int letter_set) {
  return std::string(1, kLetters[letter_set][choice - 1]) + "  choice " + std::to_string(choice) +
         " of question " + std::to_string(number);
}

std::string passage_line(int passage, int line) {
  return "Passage " + std::to_string(passage) + " text line " + std::to_string(line);
}

void lay_out(const CourseDir& dir, const FixtureCourse& course, const std::string& answers) {
  course.write_question_files(dir, texts());
  for (int p = 1; p <= 7; ++p) dir.write("zebs0" + std::to_string(p) + ".p1", passage_file(p));
  dir.write("zeb_sx.hlp", help_file());
  dir.write_scores("ROBIN", 0, 4, answers);
}

std::string answers_all_correct(const FixtureCourse& course) {
  std::string answers;
  for (const FixtureQuestion& q : course.questions) answers += static_cast<char>('0' + q.best_answer);
  return answers;
}

char wrong_choice(const FixtureCourse& course, int number) {
  int best = course.q(number).best_answer;
  return static_cast<char>('0' + (best % 4) + 1);
}

}  // namespace zeb::testing::explain
