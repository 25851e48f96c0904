// A small course the test-mode tests write themselves: four question files
// (the fourth may hold fewer than ten questions), seven passages, one chart
// and a two-page help file, with every field known to the tests.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tests/support/course_fixture.h"
#include "script_runner/script_runner.h"

namespace zeb::testing {

// Question q is lettered F G H J when q is even, A B C D when odd; its
// passage is its file number; its text starts "Fixture question q".
// Question 1 has chart 3; every other question has none.
struct FixtureCourse : CourseFixture {
  FixtureCourse();
};

void write_fixture_course(const CourseDir& dir, const FixtureCourse& course = {});

// The text a fixture question starts with.
std::string fixture_question_text(int q);

// The parts of a score file.
struct ScoreFile {
  std::string name;
  int time_left = -1;
  int time_left_again = -1;
  int status = -1;
  int reserved = -1;
  std::string answers;
};
ScoreFile parse_score_file(const std::string& bytes);

// An exam-tools file (ss_exam.txt) for the student: the five-minute notice
// shown or not, and for the questions given their flag, seconds, visits
// and answer changes (the others all zero).
struct ExamLine {
  bool flagged = false;
  int seconds = 0, visits = 0, changes = 0;
};
std::string exam_file(bool notice, const std::map<int, ExamLine>& lines = {},
                      const std::string& student = "STUDENT");

inline constexpr int kExitRegular = 157;  // -99 as the parent sees it

// Forty answer characters: the given ones, then "0".
inline std::string codes(const std::string& first) {
  return first + std::string(40 - first.size(), '0');
}

// The number of the question on the screen.
inline int shown_question(const Screen& s) { return std::atoi(s.text(10, 13, 2).c_str()); }

// The screens a run dumped on the script's word, in order.
inline std::vector<const Screen*> dumps(const RunResult& r) {
  std::vector<const Screen*> out;
  for (const Screen& s : r.screens)
    if (s.reason == "dump") out.push_back(&s);
  return out;
}

// A scratch directory with the fixture course in it.
class FixtureCourseTest : public ::testing::Test {
 protected:
  void SetUp() override { write_fixture_course(dir); }
  ScoreFile scores() const { return parse_score_file(dir.read("ss_zeb.dat")); }
  CourseDir dir{false};
};

}  // namespace zeb::testing
