#include "tests/test_mode/course_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "tests/support/course_files.h"

namespace zeb::testing {
namespace {

FixtureBlock question_block(int q, int file, const FixtureCourse& course) {
  FixtureBlock b;
  b.number = q;
  b.passage = file;
  b.letter_set = q % 2 == 0 ? 1 : 0;
  b.graph = q == course.chart_question ? course.chart_number : 0;
  const char* letters = b.letter_set ? "FGHJ" : "ABCD";
  b.text.push_back(fixture_question_text(q) + " of file " + std::to_string(file));
  for (int i = 0; i < 4; ++i) {
    b.text.push_back(std::string(1, letters[i]) + "  choice " + std::to_string(i + 1));
    b.choices[static_cast<std::size_t>(i)] = {"explanation " + std::to_string(i + 1)};
  }
  b.hint = {"hint"};
  return b;
}

}  // namespace

std::string fixture_question_text(int q) { return "Fixture question " + std::to_string(q); }

void write_fixture_course(const CourseDir& dir, const FixtureCourse& course) {
  for (int file = 1; file <= 4; ++file) {
    int count = file == 4 ? course.questions_in_file4 : 10;
    std::vector<FixtureBlock> blocks;
    for (int p = 0; p < count; ++p) blocks.push_back(question_block(10 * (file - 1) + p + 1, file, course));
    std::string text = question_file(blocks);
    char name[16];
    std::snprintf(name, sizeof name, "zebs%02d.dat", file);
    dir.write(name, text);
  }
  for (int p = 1; p <= 7; ++p) {
    std::string text = "  8 passage " + std::to_string(p) + "\r\n";
    for (int i = 2; i <= 9; ++i)
      text += "Passage " + std::to_string(p) + " line " + std::to_string(i) + "\r\n";
    char name[16];
    std::snprintf(name, sizeof name, "zebs%02d.p1", p);
    dir.write(name, text);
  }
  // Two pixels of colour 3 in the top-left corner of the picture.
  for (int g = 1; g <= 4; ++g) {
    char name[16];
    std::snprintf(name, sizeof name, "zebs%02d.g1", g);
    dir.write(name, std::string("\x00\x00\xF0", 3));
  }
  // Page 0 is line 2, page 1 is line 3.
  std::string table = "  2  3" + std::string(21, ' ') + "  2  3\r\n";
  dir.write("zeb_s.hlp", table + "HELP PAGE ZERO\r\nHELP PAGE ONE\r\n");
}

ScoreFile parse_score_file(const std::string& bytes) {
  ScoreFile f;
  std::size_t at = 0;
  auto next_line = [&]() {
    std::size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(at, end - at);
    at = end + 2 > bytes.size() ? bytes.size() : end + 2;
    return line;
  };
  f.name = next_line();
  f.time_left = std::atoi(next_line().c_str());
  f.time_left_again = std::atoi(next_line().c_str());
  f.status = std::atoi(next_line().c_str());
  f.reserved = std::atoi(next_line().c_str());
  f.answers = bytes.substr(at);
  return f;
}

}  // namespace zeb::testing
