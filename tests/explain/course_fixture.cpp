#include "tests/explain/course_fixture.h"

#include <cstdio>

#include "tests/support/course_files.h"

namespace zeb::testing::explain {
namespace {

const char kLetters[2][4] = {{'A', 'B', 'C', 'D'}, {'F', 'G', 'H', 'J'}};
constexpr int kPassageTextLines = 12;

std::string question_file(const FixtureCourse& course, int file) {
  int count = file == 4 ? course.questions_in_file4 : 10;
  std::vector<FixtureBlock> blocks;
  for (int p = 0; p < count; ++p) {
    int number = (file - 1) * 10 + p + 1;
    const FixtureQuestion& q = course.questions[static_cast<std::size_t>(number - 1)];
    FixtureBlock b;
    b.number = number;
    b.best_answer = q.best;
    b.passage = (number - 1) / 10 + 1;
    b.letter_set = q.letter_set;
    b.topic = number % 3 + 1;
    b.graph = q.graph;
    b.text.push_back("Question " + std::to_string(number) + " asks which choice is best.");
    for (int c = 1; c <= 4; ++c) {
      b.text.push_back(choice_row(number, c, q.letter_set));
      for (int l = 1; l <= q.choice_lines[static_cast<std::size_t>(c - 1)]; ++l)
        b.choices[static_cast<std::size_t>(c - 1)].push_back(explanation_line(number, c, l));
    }
    b.hint = {"Hint of question " + std::to_string(number)};
    blocks.push_back(b);
  }
  return testing::question_file(blocks, "placeholder line");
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
  for (int f = 1; f <= 4; ++f) dir.write("zebs0" + std::to_string(f) + ".dat", question_file(course, f));
  for (int p = 1; p <= 7; ++p) dir.write("zebs0" + std::to_string(p) + ".p1", passage_file(p));
  dir.write("zeb_sx.hlp", help_file());
  dir.write_scores("ROBIN", 0, 4, answers);
}

std::string answers_all_correct(const FixtureCourse& course) {
  std::string answers;
  for (const FixtureQuestion& q : course.questions) answers += static_cast<char>('0' + q.best);
  return answers;
}

char wrong_choice(const FixtureCourse& course, int number) {
  int best = course.questions[static_cast<std::size_t>(number - 1)].best;
  return static_cast<char>('0' + (best % 4) + 1);
}

}  // namespace zeb::testing::explain
