// A small course the test-mode tests write themselves: four question files
// (the fourth may hold fewer than ten questions), seven passages, one chart
// and a two-page help file, with every field known to the tests.
#pragma once
#include <map>
#include <string>

#include "tests/support/course_fixture.h"
#include "tests/support/scenario.h"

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

}  // namespace zeb::testing
