#include "tests/explain/course_fixture.h"

#include <cstdio>

namespace zeb::testing::explain {
namespace {

const char kLetters[2][4] = {{'A', 'B', 'C', 'D'}, {'F', 'G', 'H', 'J'}};
constexpr int kTextLines = 5;
constexpr int kPassageTextLines = 12;

std::string header_line(int number, const FixtureQuestion& q) {
  char line[200];
  int passage = (number - 1) / 10 + 1;
  int topic = number % 3 + 1;
  std::snprintf(line, sizeof line, "%3d%3d%3d%3d%3d%3d%3d%3d%3d%3d%3d%3d%3d%3d%3d%3d", kTextLines,
                q.choice_lines[0], q.choice_lines[1], q.choice_lines[2], q.choice_lines[3], 1,
                number, q.best, 1, 2, 3, 4, passage, q.letter_set, topic, q.graph);
  return line;
}

int block_length(const FixtureQuestion& q) {
  return 1 + kTextLines + q.choice_lines[0] + q.choice_lines[1] + q.choice_lines[2] +
         q.choice_lines[3] + 1;
}

std::string question_file(const FixtureCourse& course, int file) {
  int count = file == 4 ? course.questions_in_file4 : 10;
  std::string index = "  0";
  for (int k = 1; k <= 9; ++k) {
    char field[16];
    int length = k < count ? block_length(course.questions[static_cast<std::size_t>((file - 1) * 10 + k - 1)]) : 0;
    std::snprintf(field, sizeof field, "%3d", length);
    index += field;
  }
  std::string out = index + "\r\nplaceholder line\r\n";
  for (int p = 0; p < count; ++p) {
    int number = (file - 1) * 10 + p + 1;
    const FixtureQuestion& q = course.questions[static_cast<std::size_t>(number - 1)];
    out += header_line(number, q) + "\r\n";
    out += "Question " + std::to_string(number) + " asks which choice is best.\r\n";
    for (int c = 1; c <= 4; ++c) out += choice_row(number, c, q.letter_set) + "\r\n";
    for (int c = 1; c <= 4; ++c)
      for (int l = 1; l <= q.choice_lines[static_cast<std::size_t>(c - 1)]; ++l)
        out += explanation_line(number, c, l) + "\r\n";
    out += "Hint of question " + std::to_string(number) + "\r\n";
  }
  return out;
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
