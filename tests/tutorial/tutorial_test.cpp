// The tutorial program zeb_st on the scripted console, over the fixture course.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "script_runner/script_runner.h"
#include "tests/tutorial/course_fixture.h"

namespace zeb::testing {
namespace {

constexpr int kExitNormal = 157;  // -99
constexpr int kExitScriptEnd = 86;

struct Scores {
  std::string name;
  int status = -1;
  std::string answers;
};

Scores read_scores(const CourseDir& dir) {
  std::string bytes = dir.read("ss_zeb.dat");
  Scores s;
  std::size_t at = 0;
  std::vector<std::string> lines;
  for (int i = 0; i < 5; ++i) {
    std::size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) return s;
    lines.push_back(bytes.substr(at, end - at));
    at = end + 2;
  }
  s.name = lines[0];
  s.status = std::atoi(lines[3].c_str());
  s.answers = bytes.substr(at);
  return s;
}

// Screen row of choice c (1-4) in the question text.
int choice_row(int c) { return 11 + kChoiceRow0 + c - 1; }
// Screen column of bracket c (1-4) on the marker line.
int bracket_col(int c) { return 7 * (c - 1) + 3; }

// The script that answers questions from..to with their best answers.
std::string all_best(const FixtureCourse& course, int from, int to) {
  std::string s;
  for (int n = from; n <= to; ++n) s += std::string(1, course.best_letter(n)) + " Space ";
  return s;
}

class Tutorial : public ::testing::Test {
 protected:
  void SetUp() override { course.write_to(dir); }
  RunResult go(const std::string& script) { return run(dir, "zeb_st", script); }
  // Questions answered before this run: codes 1 for 1..n, 0 after.
  void answered_up_to(int n) {
    dir.write_scores("STUDENT", 2100, 5, std::string(static_cast<std::size_t>(n), '1') +
                                             std::string(static_cast<std::size_t>(40 - n), '0'));
  }
  CourseDir dir{false};
  FixtureCourse course;
};

TEST_F(Tutorial, StartsWithHelpPageZeroThenTheFirstQuestion) {
  RunResult r = go("dump a dump Space dump");
  ASSERT_EQ(r.screens.size(), 4u);
  const Screen& help = r.screens[0];
  EXPECT_TRUE(help.contains("TUTORIAL HELP PAGE ZERO")) << help.str();
  EXPECT_EQ(help.text(0, 23, 31), " ZEB SCIENCE - [Tutorial Mode] ");
  // Keys other than Space leave the help page up.
  EXPECT_TRUE(r.screens[1].contains("TUTORIAL HELP PAGE ZERO"));
  const Screen& s = r.screens[2];
  EXPECT_FALSE(s.contains("TUTORIAL HELP PAGE ZERO")) << s.str();
  EXPECT_EQ(s.text(10, 13, 4), "  1 ");
  EXPECT_EQ(s.text(24, 0, 41), "  <ESC> EXIT :  <F1> HELP :  <F8> STATUS ");
  EXPECT_EQ(s.text(24, 41, 37), ":  PASSAGE| Line <↑> <↓>, Full <Home>");
  EXPECT_EQ(s.text(2, 3, 1), "┌");
  EXPECT_EQ(s.text(9, 75, 1), "┘");
}

TEST_F(Tutorial, QuestionScreenRowsAndAttributes) {
  course.q(3).graph = 2;
  course.write_to(dir);
  answered_up_to(2);
  RunResult r = go("Space dump");
  const Screen& s = r.screens.at(0);
  EXPECT_EQ(s.text(1, 3, 9), "STUDENT: ");
  EXPECT_EQ(s.text(1, 12, 7), "STUDENT");
  EXPECT_EQ(s.attr(1, 12), 0x03);
  EXPECT_EQ(s.text(1, 47, 29), "TOPIC: CONFLICTING VIEWPOINTS");
  EXPECT_EQ(s.attr(1, 54), 0x03);
  EXPECT_EQ(s.text(10, 3, 14), "QUESTION:   3 ");
  EXPECT_EQ(s.attr(10, 14), 0x0E);
  EXPECT_EQ(s.text(10, 25, 30), " <F9> for GRAPH or SEE MANUAL ");
  EXPECT_EQ(s.attr(10, 26), 0x0D);
  EXPECT_EQ(s.text(11, 3, 10), "Question 3");
  EXPECT_EQ(s.attr(11, 3), 0x03);
  EXPECT_EQ(s.text(3, 4, 20), "Passage 1 line 2    ");
  EXPECT_EQ(s.text(22, 1, 24), "  A      B      C      D");
  EXPECT_EQ(s.text(23, 1, 27), " [X]    [ ]    [ ]    [ ] :");
  EXPECT_EQ(s.attr(23, 3), 0x03);
}

TEST_F(Tutorial, ResumesAtEighteenInTheSecondFile) {
  answered_up_to(17);
  RunResult r = go("Space dump Esc");
  ASSERT_EQ(r.exit_code, kExitNormal);
  const Screen& s = r.screens.at(0);
  EXPECT_EQ(s.text(10, 13, 4), " 18 ") << s.str();
  EXPECT_EQ(s.text(11, 3, 11), "Question 18");
  EXPECT_EQ(s.text(3, 4, 16), "Passage 2 line 2");
  Scores after = read_scores(dir);
  EXPECT_EQ(after.answers, std::string(17, '1') + std::string(23, '0'));
  EXPECT_EQ(after.status, 5);
}

TEST_F(Tutorial, HoleAtFivePresentsSixToFortyAgainAndEndsWithTheLastQuestionTable) {
  std::string codes(40, '2');
  codes[4] = '0';
  dir.write_scores("STUDENT", 2100, 5, codes);
  RunResult r = go("Space " + all_best(course, 5, 40) + "dump Space Enter a F8 Up dump Esc");
  ASSERT_EQ(r.exit_code, kExitNormal);
  ASSERT_EQ(r.screens.size(), 3u);
  for (int i = 0; i < 2; ++i) {
    const Screen& s = r.screens.at(static_cast<std::size_t>(i));
    EXPECT_EQ(s.text(22, 28, 16), "-LAST QUESTION- ") << s.str();
    EXPECT_EQ(s.attr(22, 28), 0x0C);
    EXPECT_EQ(s.text(23, 31, 10), "<ESC> EXIT");
    EXPECT_FALSE(s.contains("<SPACE BAR> CONTINUE"));
    // 36 questions from 5 to 40, all right at the first try: 12 a topic.
    EXPECT_EQ(s.text(18, 11, 47), "  DATA REPRESENTATION      12        12       0");
    EXPECT_EQ(s.text(20, 11, 47), "  CONFLICTING VIEWPOINTS   12        12       0");
    EXPECT_EQ(s.attr(19, 38), 0x0D);
    EXPECT_EQ(s.text(14, 28, 16), " SESSION STATUS ");
  }
  Scores after = read_scores(dir);
  std::string expected = "2222";
  for (int n = 5; n <= 40; ++n) expected += static_cast<char>('0' + course.q(n).best_answer);
  EXPECT_EQ(after.answers, expected);
  EXPECT_EQ(after.status, 8);
}

TEST_F(Tutorial, EveryCodeSetShowsTheCompletedTableAndWritesNothing) {
  dir.write_scores("STUDENT", 1234, 4, std::string(40, '3'));
  std::string before = dir.read("ss_zeb.dat");
  RunResult r = go("dump Esc a dump Space");
  ASSERT_EQ(r.exit_code, kExitNormal);
  ASSERT_EQ(r.screens.size(), 3u);
  for (int i = 0; i < 2; ++i) {
    const Screen& s = r.screens.at(static_cast<std::size_t>(i));
    EXPECT_EQ(s.text(22, 28, 16), "-TEST COMPLETED-") << s.str();
    EXPECT_EQ(s.text(23, 26, 20), "<SPACE BAR> CONTINUE");
    EXPECT_FALSE(s.contains("TUTORIAL HELP PAGE ZERO"));
    EXPECT_EQ(s.text(18, 11, 47), "  DATA REPRESENTATION       0         0       0");
  }
  EXPECT_EQ(dir.read("ss_zeb.dat"), before);
}

TEST_F(Tutorial, EscapeAtTwelveWritesStatusFiveAndTheNextRunResumesThere) {
  RunResult r = go("Space " + all_best(course, 1, 11) + "Esc");
  ASSERT_EQ(r.exit_code, kExitNormal);
  Scores after = read_scores(dir);
  std::string expected;
  for (int n = 1; n <= 11; ++n) expected += static_cast<char>('0' + course.q(n).best_answer);
  EXPECT_EQ(after.answers, expected + std::string(29, '0'));
  EXPECT_EQ(after.status, 5);
  EXPECT_EQ(after.name, "STUDENT");

  RunResult again = go("Space dump");
  EXPECT_EQ(again.screens.at(0).text(10, 13, 4), " 12 ") << again.screens.at(0).str();
}

TEST_F(Tutorial, EscapeAfterQuestionFortyWritesStatusEight) {
  answered_up_to(39);
  RunResult r = go(std::string("Space ") + course.best_letter(40) + " Esc");
  ASSERT_EQ(r.exit_code, kExitNormal);
  Scores after = read_scores(dir);
  EXPECT_EQ(after.status, 8);
  EXPECT_EQ(after.answers.back(), '0' + course.q(40).best_answer);
}

TEST_F(Tutorial, CorrectFirstAnswerShowsTheBestAnswerWindowAndCounts) {
  // Question 1: A B C D, best answer A.
  RunResult r = go("Space a dump F8 dump");
  ASSERT_GE(r.screens.size(), 2u);
  const Screen& s = r.screens.at(0);
  // One explanation line: frame rows 19-21, interior row 20.
  EXPECT_NE(s.text(19).find("╔"), std::string::npos) << s.str();
  EXPECT_NE(s.text(19).find(" BEST ANSWER A "), std::string::npos);
  EXPECT_EQ(s.text(20, 4, 30), explanation_line(1, 1, 1) + std::string(30 - explanation_line(1, 1, 1).size(), ' '));
  EXPECT_EQ(s.attr(20, 4), 0x0A);
  EXPECT_EQ(s.text(21, 3, 1), "╚");
  EXPECT_EQ(s.text(choice_row(1), 3, 2), "A+");
  EXPECT_EQ(s.attr(choice_row(1), 3), 0x70);
  EXPECT_EQ(s.attr(choice_row(1), 4), 0x70);
  EXPECT_EQ(s.text(23, 1, 74), " <SPACE BAR> CONTINUE :  <F5> EXPLANATION" + std::string(33, ' '));
  const Screen& table = r.screens.at(1);
  EXPECT_EQ(table.text(18, 11, 47), "  DATA REPRESENTATION       1         1       0") << table.str();
  EXPECT_EQ(table.text(19, 11, 47), "  RESEARCH SUMMARIES        0         0       0");
  // The script ran out before the end, but the first try was kept at once.
  EXPECT_EQ(read_scores(dir).answers, "1" + std::string(39, '0'));
}

TEST_F(Tutorial, WrongFirstFOnAnFGHJQuestionThenTheRefusedRepeatAndTheBestAnswer) {
  // Question 2: F G H J, best answer G.
  answered_up_to(1);
  RunResult r = go("Space f dump Space dump Left dump f dump Left Enter dump h dump Space dump F8 dump Space Esc");
  ASSERT_EQ(r.exit_code, kExitNormal);
  ASSERT_EQ(r.screens.size(), 9u);
  const Screen& wrong = r.screens[0];
  EXPECT_NE(wrong.text(19).find(" INCORRECT CHOICE F "), std::string::npos) << wrong.str();
  EXPECT_EQ(wrong.attr(20, 4), 0x0C);
  EXPECT_EQ(wrong.text(choice_row(1), 3, 1), "*");
  EXPECT_EQ(wrong.attr(choice_row(1), 3), 0x0C);
  EXPECT_EQ(wrong.text(23, 1, 61), " <SPACE BAR> CONTINUE :  <F5> EXPLANATION :  <F6> HINT       ");

  const Screen& second = r.screens[1];
  EXPECT_EQ(second.text(22, 1, 24), "  F      G      H      J") << second.str();
  EXPECT_EQ(second.text(23, bracket_col(1), 1), "*");
  EXPECT_EQ(second.attr(23, bracket_col(1)), 0x0C);
  EXPECT_EQ(second.text(23, bracket_col(2), 1), "X");
  EXPECT_EQ(second.attr(23, bracket_col(2)), 0x03);
  EXPECT_FALSE(second.contains("INCORRECT CHOICE"));

  // Left onto F: no marker drawn there, the "*" stays.
  const Screen& onF = r.screens[2];
  EXPECT_EQ(onF.text(23, 1, 27), " [*]    [ ]    [ ]    [ ] :") << onF.str();
  EXPECT_EQ(onF.attr(23, bracket_col(1)), 0x0C);

  // The same wrong letter again, or Enter on it, starts the choice afresh.
  for (int i : {3, 4}) {
    const Screen& again = r.screens[static_cast<std::size_t>(i)];
    EXPECT_EQ(again.text(23, 1, 27), " [*]    [X]    [ ]    [ ] :") << again.str();
    EXPECT_FALSE(again.contains("INCORRECT CHOICE"));
  }

  const Screen& wrong2 = r.screens[5];
  EXPECT_NE(wrong2.text(19).find(" INCORRECT CHOICE H "), std::string::npos) << wrong2.str();
  EXPECT_EQ(wrong2.text(choice_row(3), 3, 1), "*");
  EXPECT_EQ(wrong2.text(23, 1, 74), " <SPACE BAR> CONTINUE :  <F5> EXPLANATION" + std::string(33, ' '));

  const Screen& best = r.screens[6];
  EXPECT_NE(best.text(19).find(" BEST ANSWER G "), std::string::npos) << best.str();
  EXPECT_EQ(best.text(20, 4, 26), explanation_line(2, 2, 1));
  EXPECT_EQ(best.attr(20, 4), 0x0A);
  EXPECT_EQ(best.attr(choice_row(2), 3), 0x70);

  const Screen& table = r.screens[7];
  EXPECT_EQ(table.text(19, 11, 47), "  RESEARCH SUMMARIES        1         0       0") << table.str();

  EXPECT_EQ(read_scores(dir).answers, "11" + std::string(38, '0'));
}

TEST_F(Tutorial, RightSecondAnswerCountsButTheFirstTryStaysOnRecord) {
  // Question 3: best answer C; first try B, second try C.
  answered_up_to(2);
  RunResult r = go("Space b Space c dump F8 dump Space Esc");
  ASSERT_EQ(r.exit_code, kExitNormal);
  const Screen& best = r.screens.at(0);
  EXPECT_NE(best.text(19).find(" BEST ANSWER C "), std::string::npos) << best.str();
  EXPECT_EQ(best.text(choice_row(2), 3, 1), "*");
  EXPECT_EQ(best.attr(choice_row(3), 3), 0x70);
  EXPECT_EQ(r.screens.at(1).text(20, 11, 47), "  CONFLICTING VIEWPOINTS    1         0       1");
  EXPECT_EQ(read_scores(dir).answers, "112" + std::string(37, '0'));
}

TEST_F(Tutorial, FiveTwiceHidesAndShowsTheExplanationAndSpaceAfterAHidingFiveGoesOn) {
  RunResult r = go("Space a F5 dump F5 dump F5 Space dump");
  ASSERT_EQ(r.screens.size(), 4u);
  const Screen& hidden = r.screens[0];
  EXPECT_FALSE(hidden.contains("BEST ANSWER")) << hidden.str();
  EXPECT_EQ(hidden.text(20, 3, 10), "          ");
  EXPECT_EQ(hidden.text(choice_row(1), 3, 2), "A+");
  const Screen& back = r.screens[1];
  EXPECT_NE(back.text(19).find(" BEST ANSWER A "), std::string::npos) << back.str();
  const Screen& next = r.screens[2];
  EXPECT_EQ(next.text(10, 13, 4), "  2 ") << next.str();
  EXPECT_FALSE(next.contains("BEST ANSWER"));
  EXPECT_EQ(next.text(23, 1, 27), " [X]    [ ]    [ ]    [ ] :");
}

TEST_F(Tutorial, StatusTableMidQuestionClosesOnSpaceOnly) {
  answered_up_to(3);
  RunResult r = go("Space F8 dump Esc dump Space dump");
  ASSERT_EQ(r.screens.size(), 4u);
  for (int i = 0; i < 2; ++i) {
    const Screen& s = r.screens[static_cast<std::size_t>(i)];
    EXPECT_EQ(s.text(14, 28, 16), " SESSION STATUS ") << s.str();
    EXPECT_EQ(s.text(15, 11, 46), "                                       CORRECT");
    EXPECT_EQ(s.text(16, 11, 49), "  TOPIC                QUESTIONS    try 1   try 2");
    EXPECT_EQ(s.text(18, 11, 47), "  DATA REPRESENTATION       1         0       0");
    EXPECT_EQ(s.text(22, 28, 16), std::string(16, ' '));
    EXPECT_EQ(s.attr(22, 28), 0x0C);
    EXPECT_EQ(s.text(23, 26, 20), "<SPACE BAR> CONTINUE");
    EXPECT_EQ(s.text(14, 10, 1), "╔");
  }
  const Screen& after = r.screens[2];
  EXPECT_FALSE(after.contains("SESSION STATUS")) << after.str();
  EXPECT_EQ(after.text(23, 1, 27), " [X]    [ ]    [ ]    [ ] :");
  EXPECT_EQ(after.text(22, 1, 24), "  F      G      H      J");
}

TEST_F(Tutorial, HintOnSixBeforeTheSecondTry) {
  // Question 1 has one hint line; question 5 has none.
  RunResult r = go("Space b dump F6 dump F6 dump F6 F5 dump");
  ASSERT_EQ(r.screens.size(), 5u);
  const Screen& hint = r.screens[1];
  EXPECT_NE(hint.text(19).find(" HINT "), std::string::npos) << hint.str();
  EXPECT_EQ(hint.text(19, 1, 1), "╓");
  EXPECT_EQ(hint.text(21, 75, 1), "╜");
  EXPECT_EQ(hint.text(20, 2, static_cast<int>(hint_line(1, 1).size())), hint_line(1, 1));
  EXPECT_EQ(hint.attr(20, 2), 0x0D);
  const Screen& gone = r.screens[2];
  EXPECT_EQ(gone.text(19).find(" HINT "), std::string::npos) << gone.str();
  EXPECT_NE(gone.text(19).find(" INCORRECT CHOICE B "), std::string::npos);
  EXPECT_EQ(gone.text(20, 4, 30), r.screens[0].text(20, 4, 30));
  // F5 takes a shown hint down first, then the explanation.
  const Screen& both_gone = r.screens[3];
  EXPECT_EQ(both_gone.text(19).find(" HINT "), std::string::npos) << both_gone.str();
  EXPECT_FALSE(both_gone.contains("INCORRECT CHOICE"));
  EXPECT_EQ(both_gone.text(20, 1, 10), "          ");

  answered_up_to(4);
  RunResult none = go("Space b dump F6 dump");
  ASSERT_EQ(none.screens.size(), 3u);
  EXPECT_EQ(none.screens[0].text(23, 1, 61),
            " <SPACE BAR> CONTINUE :  <F5> EXPLANATION" + std::string(20, ' '));
  EXPECT_FALSE(none.screens[1].contains("HINT")) << none.screens[1].str();
}

// The hint is narrower than the explanation it is opened over: nothing of
// the explanation may show beside or above it, and it comes back after.
TEST_F(Tutorial, TheHintCoversTheExplanationItIsOpenedOver) {
  struct Case {
    int explanation_lines;  // of choice B of question 1
    int hint_lines;
  };
  for (const Case c : {Case{1, 1}, Case{3, 1}, Case{1, 4}}) {
    course.q(1).choice_lines = {1, c.explanation_lines, 1, 1};
    course.q(1).hint_lines = c.hint_lines;
    course.write_to(dir);
    dir.write_scores("STUDENT", 2100, 5, std::string(40, '0'));
    RunResult r = go("Space b dump F6 dump F6 dump F5 dump");
    ASSERT_EQ(r.screens.size(), 5u);
    const Screen& explanation = r.screens[0];
    const Screen& hint = r.screens[1];
    const Screen& bare = r.screens[3];
    ASSERT_NE(hint.text(20 - c.hint_lines).find(" HINT "), std::string::npos) << hint.str();
    ASSERT_FALSE(bare.contains("INCORRECT CHOICE")) << bare.str();
    // Outside the hint's frame the screen is the wait's own, cell for cell.
    const int hint_top = 20 - c.hint_lines;
    for (int row = 0; row < 25; ++row)
      for (int col = 0; col < 80; ++col) {
        if (row >= hint_top && row <= 21 && col >= 1 && col <= 75) continue;
        EXPECT_EQ(hint.text(row, col, 1), bare.text(row, col, 1))
            << "lines " << c.explanation_lines << "/" << c.hint_lines << " row " << row << " col "
            << col << "\n" << hint.str();
        EXPECT_EQ(hint.attr(row, col), bare.attr(row, col)) << "row " << row << " col " << col;
      }
    // F6 again takes the hint down and the explanation is back as it was.
    EXPECT_EQ(r.screens[2].rows, explanation.rows) << r.screens[2].str();
    EXPECT_EQ(r.screens[2].attrs, explanation.attrs);
  }
}

TEST_F(Tutorial, SpaceTakesAShownHintDownWithTheExplanation) {
  RunResult r = go("Space b F6 Space dump");
  const Screen& s = r.screens.at(0);
  EXPECT_FALSE(s.contains("HINT")) << s.str();
  EXPECT_FALSE(s.contains("INCORRECT CHOICE"));
  EXPECT_EQ(s.text(23, 1, 27), " [X]    [*]    [ ]    [ ] :");
  EXPECT_EQ(s.text(22, 1, 24), "  A      B      C      D");
}

TEST_F(Tutorial, ScrollingTakesATallExplanationDownFirst) {
  course.q(1).choice_lines = {12, 1, 1, 1};  // frame top on row 8, inside the passage rows
  course.q(3).choice_lines = {1, 1, 10, 1};  // frame top on row 10, below them
  course.write_to(dir);
  RunResult r = go("Space a dump Up dump F5 dump");
  ASSERT_EQ(r.screens.size(), 4u);
  EXPECT_NE(r.screens[0].text(8).find(" BEST ANSWER A "), std::string::npos) << r.screens[0].str();
  const Screen& scrolled = r.screens[1];
  EXPECT_FALSE(scrolled.contains("BEST ANSWER")) << scrolled.str();
  EXPECT_EQ(scrolled.text(3, 4, 16), "Passage 1 line 3");
  EXPECT_EQ(scrolled.text(8, 4, 16), "Passage 1 line 8");
  EXPECT_NE(r.screens[2].text(8).find(" BEST ANSWER A "), std::string::npos) << r.screens[2].str();

  answered_up_to(2);
  RunResult low = go("Space c Up dump");
  const Screen& s = low.screens.at(0);
  EXPECT_NE(s.text(10).find(" BEST ANSWER C "), std::string::npos) << s.str();
  EXPECT_EQ(s.text(3, 4, 16), "Passage 1 line 3");
}

TEST_F(Tutorial, ScrollingTakesATallHintDownFirst) {
  course.q(1).hint_lines = 12;  // frame top on row 8
  course.q(3).hint_lines = 21;  // no room on the screen: not offered
  course.write_to(dir);
  RunResult r = go("Space b F6 dump Up dump");
  ASSERT_EQ(r.screens.size(), 3u);
  EXPECT_NE(r.screens[0].text(8).find(" HINT "), std::string::npos) << r.screens[0].str();
  EXPECT_EQ(r.screens[0].text(9, 2, static_cast<int>(hint_line(1, 1).size())), hint_line(1, 1));
  const Screen& scrolled = r.screens[1];
  EXPECT_EQ(scrolled.text(8).find(" HINT "), std::string::npos) << scrolled.str();
  EXPECT_EQ(scrolled.text(3, 4, 16), "Passage 1 line 3");
  EXPECT_EQ(scrolled.text(8, 4, 16), "Passage 1 line 8");
  // The one-line explanation below the passage stays.
  EXPECT_NE(scrolled.text(19).find(" INCORRECT CHOICE B "), std::string::npos);

  answered_up_to(2);
  RunResult none = go("Space a F6 dump");
  ASSERT_EQ(none.screens.size(), 2u);
  EXPECT_EQ(none.screens[0].text(23, 1, 61),
            " <SPACE BAR> CONTINUE :  <F5> EXPLANATION" + std::string(20, ' '))
      << none.screens[0].str();
  EXPECT_FALSE(none.screens[0].contains(" HINT "));
}

// The passage keys in each wait: Home opens the full view until End; Up
// and Down scroll the passage window; the wait's own window stays.
struct PassageKeysCase {
  const char* name;
  const char* keys;      // after help page 0, on question 1 (best answer A)
  const char* on_screen;  // what the wait shows before and after
};

void PrintTo(const PassageKeysCase& c, std::ostream* os) { *os << c.name; }

class PassageKeysInEveryWait : public Tutorial,
                               public ::testing::WithParamInterface<PassageKeysCase> {};

TEST_P(PassageKeysInEveryWait, FullViewAndScroll) {
  RunResult r = go(std::string("Space ") + GetParam().keys + " Home dump PgUp End dump Up Up dump Down dump");
  ASSERT_EQ(r.screens.size(), 5u);
  const Screen& view = r.screens[0];
  EXPECT_TRUE(view.contains(" <Pg Up> :  <Pg Dn> :  <End> ")) << view.str();
  EXPECT_EQ(view.text(4, 5, 3), " 12");  // line 1: the count of text lines
  EXPECT_EQ(view.text(5, 5, 16), "Passage 1 line 2");
  const Screen& back = r.screens[1];
  EXPECT_FALSE(back.contains("<Pg Up>")) << back.str();
  EXPECT_TRUE(back.contains(GetParam().on_screen)) << back.str();
  EXPECT_EQ(back.text(3, 4, 16), "Passage 1 line 2");
  EXPECT_EQ(r.screens[2].text(3, 4, 16), "Passage 1 line 4") << r.screens[2].str();
  EXPECT_TRUE(r.screens[2].contains(GetParam().on_screen));
  EXPECT_EQ(r.screens[3].text(3, 4, 16), "Passage 1 line 3") << r.screens[3].str();
}

INSTANTIATE_TEST_SUITE_P(
    Waits, PassageKeysInEveryWait,
    ::testing::Values(PassageKeysCase{"Choice", "", " [X]    [ ]    [ ]    [ ] :"},
                      PassageKeysCase{"BeforeSecondTry", "b", " INCORRECT CHOICE B "},
                      PassageKeysCase{"SecondTry", "b Space", " [X]    [*]    [ ]    [ ] :"},
                      PassageKeysCase{"AfterResult", "a", " BEST ANSWER A "}),
    [](const ::testing::TestParamInfo<PassageKeysCase>& p) { return std::string(p.param.name); });

// Escape in each wait of a question keeps the code of the first try; on the
// first try itself the old code stays.
struct EscapeCase {
  const char* name;
  const char* keys;   // after help page 0, from question 3 (best answer C)
  const char* codes;  // the codes of questions 1-4 written at the end
};

void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }

class EscapeInEveryWait : public Tutorial, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(EscapeInEveryWait, KeepsTheFirstTrysCode) {
  // Resumes at 3; question 4 holds an old code from an earlier run.
  dir.write_scores("STUDENT", 2100, 5, "4404" + std::string(36, '0'));
  RunResult r = go(std::string("Space ") + GetParam().keys + " Esc");
  ASSERT_EQ(r.exit_code, kExitNormal) << r.screens.back().str();
  Scores after = read_scores(dir);
  EXPECT_EQ(after.answers.substr(0, 4), GetParam().codes);
  EXPECT_EQ(after.answers.substr(4), std::string(36, '0'));
  EXPECT_EQ(after.status, 5);
}

INSTANTIATE_TEST_SUITE_P(
    Waits, EscapeInEveryWait,
    ::testing::Values(EscapeCase{"FirstTry", "Right", "4404"},
                      EscapeCase{"FirstTryKeepsAnOldCode", "c Space Right", "4434"},
                      EscapeCase{"AfterRightFirst", "c", "4434"},
                      EscapeCase{"BeforeSecondTry", "a", "4414"},
                      EscapeCase{"BeforeSecondTryWithHint", "a F6", "4414"},
                      EscapeCase{"SecondTry", "a Space", "4414"},
                      EscapeCase{"SecondTryRefusedRepeat", "a Space a", "4414"},
                      EscapeCase{"AfterRightSecond", "a Space c", "4414"},
                      EscapeCase{"AfterWrongSecond", "a Space b", "4414"},
                      EscapeCase{"BestAfterTwoWrong", "a Space b Space", "4414"},
                      EscapeCase{"StatusTableIgnoresIt", "a F8 Esc Space", "4414"},
                      EscapeCase{"SecondAnswerNeverRecorded", "a Space c Space j", "4414"}),
    [](const ::testing::TestParamInfo<EscapeCase>& p) { return std::string(p.param.name); });

TEST_F(Tutorial, LettersAreFoldedAndTheOtherSetTakesNothing) {
  // Question 1 is A B C D: "f" and "G" take nothing, "A" takes the first choice.
  RunResult r = go("Space f G dump A dump");
  ASSERT_EQ(r.screens.size(), 3u);
  EXPECT_FALSE(r.screens[0].contains("ANSWER")) << r.screens[0].str();
  EXPECT_NE(r.screens[1].text(19).find(" BEST ANSWER A "), std::string::npos);
}

TEST_F(Tutorial, MarkerMovesAndWraps) {
  RunResult r = go("Space Left dump Space dump Right Right dump Enter dump");
  ASSERT_EQ(r.screens.size(), 5u);
  EXPECT_EQ(r.screens[0].text(23, 1, 27), " [ ]    [ ]    [ ]    [X] :");
  EXPECT_EQ(r.screens[1].text(23, 1, 27), " [X]    [ ]    [ ]    [ ] :");
  EXPECT_EQ(r.screens[2].text(23, 1, 27), " [ ]    [ ]    [X]    [ ] :");
  EXPECT_NE(r.screens[3].text(19).find(" INCORRECT CHOICE C "), std::string::npos)
      << r.screens[3].str();
}

TEST_F(Tutorial, HelpPageOneOnF1InAWait) {
  RunResult r = go("Space a F1 dump Esc dump Space dump");
  ASSERT_EQ(r.screens.size(), 4u);
  EXPECT_TRUE(r.screens[0].contains("TUTORIAL HELP PAGE ONE")) << r.screens[0].str();
  EXPECT_TRUE(r.screens[1].contains("TUTORIAL HELP PAGE ONE"));
  EXPECT_FALSE(r.screens[2].contains("TUTORIAL HELP PAGE ONE"));
  EXPECT_NE(r.screens[2].text(19).find(" BEST ANSWER A "), std::string::npos) << r.screens[2].str();
}

TEST_F(Tutorial, ChartOnF9OnlyWhenTheQuestionHasOne) {
  course.q(1).graph = 3;
  course.write_to(dir);
  RunResult r = go("Space F9 dump Esc Space dump F9");
  ASSERT_GE(r.screens.size(), 2u);
  EXPECT_EQ(r.screens[0].mode, 4);
  EXPECT_TRUE(r.screens[0].contains("Vapor Pressure vs. Temperature"));
  EXPECT_TRUE(r.screens[0].contains(" QUESTION #1"));
  EXPECT_EQ(r.screens[1].mode, 3);
  EXPECT_EQ(r.screens[1].text(23, 1, 27), " [X]    [ ]    [ ]    [ ] :") << r.screens[1].str();

  RunResult none = run(dir, "zeb_st", "Space F9 dump", {{"ZEB_GRAPHICS", "0"}});
  EXPECT_EQ(none.screens.at(0).mode, 3);
  EXPECT_EQ(none.screens.at(0).text(10, 25, 30), " <F9> for GRAPH or SEE MANUAL ");
}

// A stop signal in a wait writes the score file as Escape does.
TEST_F(Tutorial, StopSignalKeepsTheFirstAnswersGiven) {
  int keys[2];
  ASSERT_EQ(pipe(keys), 0);
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.path().c_str()) != 0) _exit(120);
    dup2(keys[0], 0);
    close(keys[1]);
    setenv("ZEB_CONSOLE", "script", 1);
    setenv("ZEB_DUMP", (dir.path() + "/.dump").c_str(), 1);
    execl("./zeb_st", "exec", static_cast<char*>(nullptr));
    _exit(122);
  }
  close(keys[0]);
  // Question 1 right, question 2 wrong with F: the program then waits.
  std::string script = "Space a Space f dump ";
  ASSERT_EQ(write(keys[1], script.data(), script.size()), static_cast<ssize_t>(script.size()));
  bool waiting = false;
  for (int i = 0; i < 500 && !waiting; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    waiting = dir.exists(".dump") && dir.read(".dump").find("INCORRECT CHOICE F") != std::string::npos;
  }
  EXPECT_TRUE(waiting);
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  close(keys[1]);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kExitNormal);
  Scores after = read_scores(dir);
  EXPECT_EQ(after.answers, "11" + std::string(38, '0'));
  EXPECT_EQ(after.status, 5);
}

}  // namespace
}  // namespace zeb::testing
