// The best answer's mark in the question text of the tutorial and the
// review, on a monochrome display: the reversed letter carries a "+", so
// that the mark survives where reverse video is lost (a screen reader, a
// copy of the text) and reads the same as on a colour display.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "tests/explain/course_fixture.h"
#include "script_runner/script_runner.h"
#include "tests/tutorial/course_fixture.h"

namespace zeb::testing {
namespace {

// Both fixture courses put choice c (1-4) of a question on screen row
// 11 + c, its letter in column 3.
int choice_row(int c) { return 11 + c; }
constexpr int kLetterCol = 3;

void tutorial_course(const CourseDir& dir) { FixtureCourse().write_to(dir); }

// Best answers B, C, D, A in turn; question 1 answered with `answer`.
void review_course(const CourseDir& dir, char answer) {
  explain::FixtureCourse course;
  for (int n = 1; n <= 40; ++n) course.q(n).best_answer = n % 4 + 1;
  std::string answers = explain::answers_all_correct(course);
  answers[0] = answer;
  explain::lay_out(dir, course, answers);
}

struct MarkCase {
  const char* name;
  const char* program;
  std::function<void(const CourseDir&)> lay_out;
  const char* script;          // ends with the dump that is checked
  const char* letters;         // the question's letter set
  int best;                    // 1-4
  std::set<int> starred;       // wrong tries, marked "*" in place of the letter
  const char* also_shown;      // a text on the same screen ("" for none)
  const char* not_shown;
};

TEST(BestAnswerMark, MonochromeDumpsCarryThePlusBesideTheReversedLetter) {
  const MarkCase cases[] = {
      {"tutorial, right at once", "zeb_st", tutorial_course, "Space a dump", "ABCD", 1, {},
       " BEST ANSWER A ", "INCORRECT"},
      {"tutorial, explanation hidden", "zeb_st", tutorial_course, "Space a F5 dump", "ABCD", 1, {},
       "", "BEST ANSWER"},
      {"tutorial, two wrong tries", "zeb_st", tutorial_course, "Space b Space c Space dump", "ABCD", 1,
       {2, 3}, " BEST ANSWER A ", ""},
      {"tutorial, F G H J", "zeb_st", tutorial_course, "Space a Space h Space j Space dump", "FGHJ", 2,
       {3, 4}, " BEST ANSWER G ", ""},
      {"review, agree", "zeb_sx", [](const CourseDir& d) { review_course(d, '2'); },
       "Space F1 F1 dump", "ABCD", 2, {}, "AGREE", "DIFFER"},
      {"review, differ, summary hidden", "zeb_sx", [](const CourseDir& d) { review_course(d, '4'); },
       "Space F1 F1 F6 dump", "ABCD", 2, {}, "", "DIFFER"},
      {"review, skipped", "zeb_sx", [](const CourseDir& d) { review_course(d, '9'); },
       "Space F1 F1 dump", "ABCD", 2, {}, "DIFFER", "AGREE"},
  };
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(c.name);
    CourseDir dir(false);
    c.lay_out(dir);
    const std::string script = std::string(c.script) + " Esc Esc";
    RunResult mono = run(dir, c.program, script, {{"ZEB_VIDEO_MODE", "7"}});
    ASSERT_FALSE(mono.screens.empty()) << mono.out << mono.err;
    const Screen& m = mono.screens.front();
    ASSERT_EQ(m.mode, 7) << m.str();
    for (int choice = 1; choice <= 4; ++choice) {
      SCOPED_TRACE(choice);
      const int row = choice_row(choice);
      const std::string letter(1, c.letters[choice - 1]);
      if (choice == c.best) {
        EXPECT_EQ(m.text(row, kLetterCol, 2), letter + "+") << m.str();
        EXPECT_EQ(m.attr(row, kLetterCol), 0x70);
        EXPECT_EQ(m.attr(row, kLetterCol + 1), 0x70);
      } else {
        EXPECT_EQ(m.text(row, kLetterCol, 2), c.starred.count(choice) ? "* " : letter + " ") << m.str();
        EXPECT_NE(m.attr(row, kLetterCol), 0x70);
      }
      // The text of the choice itself is left as it was.
      EXPECT_EQ(m.text(row, kLetterCol + 2, 8), " choice ") << m.str();
    }
    if (*c.also_shown) {
      EXPECT_TRUE(m.contains(c.also_shown)) << m.str();
    }
    if (*c.not_shown) {
      EXPECT_FALSE(m.contains(c.not_shown)) << m.str();
    }
    // The colour display shows the same text: the cue is in the characters.
    // A fresh directory: the tutorial keeps its progress.
    CourseDir colour_dir(false);
    c.lay_out(colour_dir);
    RunResult colour = run(colour_dir, c.program, script);
    ASSERT_FALSE(colour.screens.empty());
    EXPECT_EQ(colour.screens.front().mode, 3);
    EXPECT_EQ(colour.screens.front().rows, m.rows);
  }
}

}  // namespace
}  // namespace zeb::testing
