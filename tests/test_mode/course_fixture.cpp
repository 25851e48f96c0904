#include "tests/test_mode/course_fixture.h"

#include <cstdio>
#include <cstdlib>

namespace zeb::testing {
namespace {

FixtureTexts texts() {
  FixtureTexts t;
  t.question = [](const FixtureQuestion& q) {
    return fixture_question_text(q.number) + " of file " + std::to_string((q.number - 1) / 10 + 1);
  };
  t.choice = [](const FixtureQuestion& q, int c) {
    return std::string(1, (q.letter_set ? "FGHJ" : "ABCD")[c - 1]) + "  choice " + std::to_string(c);
  };
  t.explanation = [](const FixtureQuestion&, int c, int) { return "explanation " + std::to_string(c); };
  t.hint = [](const FixtureQuestion&, int) { return std::string("hint"); };
  return t;
}

}  // namespace

FixtureCourse::FixtureCourse() {
  for (FixtureQuestion& q : questions) q.letter_set = q.number % 2 == 0 ? 1 : 0;
  q(1).graph = 3;
}

std::string fixture_question_text(int q) { return "Fixture question " + std::to_string(q); }

void write_fixture_course(const CourseDir& dir, const FixtureCourse& course) {
  course.write_question_files(dir, texts());
  for (int p = 1; p <= 7; ++p) {
    std::string text = "  8 passage " + std::to_string(p) + "\r\n";
    for (int i = 2; i <= 9; ++i)
      text += "Passage " + std::to_string(p) + " line " + std::to_string(i) + "\r\n";
    char name[16];
    std::snprintf(name, sizeof name, "zebs%02d.p1", p);
    dir.write(name, text);
  }
  // Two pixels of colour 3 in the top-left corner of the picture.
  write_fixture_charts(dir, std::string("\x00\x00\xF0", 3));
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

std::string exam_file(bool notice, const std::map<int, ExamLine>& lines, const std::string& student) {
  std::string out = "ZEB SCIENCE EXAM TOOLS 1\nstudent " + student + "\nnotice " +
                    (notice ? "yes" : "no") + "\nquestion flag seconds visits changes\n";
  for (int q = 1; q <= 40; ++q) {
    auto it = lines.find(q);
    ExamLine l = it == lines.end() ? ExamLine{} : it->second;
    char line[64];
    std::snprintf(line, sizeof line, "%8d %4s %7d %6d %7d\n", q, l.flagged ? "F" : "-", l.seconds,
                  l.visits, l.changes);
    out += line;
  }
  return out + "end\n";
}


}  // namespace zeb::testing
