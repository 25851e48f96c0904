// The texts of the history table and chart, the pacing and the report's
// added lines, without the screens.
#include "score/progress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zeb::score {
namespace {

using material::Attempt;
using material::AttemptMode;

// Makes an attempt on the given day of March 2026 at 09:05. With `asked` 0 it counts as not
// scored, and `used` is in seconds. Topic 3 gets no questions, so its column reads 0/0 in a scored
// row.
Attempt attempt(int day, AttemptMode mode, int correct, int asked, int used) {
  Attempt a;
  a.when = pc::DateTime{2026, 3, day, 9, 5, 0};
  a.mode = mode;
  a.scored = asked > 0;
  a.correct = correct;
  a.asked = asked;
  // Topic 1 gets the half rounded down and topic 2 the remainder, so the two add up to the total:
  // 3 of 7 becomes 1 of 3 and 2 of 4.
  a.topic_correct[1] = correct / 2, a.topic_asked[1] = asked / 2;
  a.topic_correct[2] = correct - correct / 2, a.topic_asked[2] = asked - asked / 2;
  a.seconds_used = used;
  return a;
}

// A bar is two columns wide with one byte to a column, in the code page's block characters, so
// string sizes are also column counts.
const std::string kFull = "\xDB\xDB";
const std::string kHalf = "\xDC\xDC";

// Covers a full test, a retake with fewer questions and an unfinished tutorial. The last has
// neither score nor time (-1), and shows a dash in those columns instead of zeros.
TEST(HistoryTable, OneRowPerAttemptUnderTheHeading) {
  const std::vector<Attempt> attempts = {
      attempt(2, AttemptMode::kTest, 20, 40, 400),
      attempt(3, AttemptMode::kRetake, 3, 7, 65),
      attempt(4, AttemptMode::kTutorialUnfinished, 0, 0, -1),
  };
  const std::vector<std::string> rows = history_table(attempts);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(history_heading(),
            " DATE       TIME  MODE            TOTAL  DATA REP  RESEARCH  CONFLICT    USED");
  EXPECT_EQ(rows[0], " 2026-03-02 09:05 Test            20/40     10/20     10/20       0/0    6:40");
  EXPECT_EQ(rows[1], " 2026-03-03 09:05 Retake missed     3/7       1/3       2/4       0/0    1:05");
  EXPECT_EQ(rows[2], " 2026-03-04 09:05 Tutorial (part)     -         -         -         -       -");
  // Equal widths keep the columns under their headings, whatever the number of digits.
  for (const std::string& r : rows) EXPECT_EQ(r.size(), history_heading().size());

  // Only the newest rows that fit.
  std::vector<Attempt> many;
  // Twelve attempts are more than the table holds. The oldest are dropped and the order stays
  // oldest first: eight rows run from day 5 to day 12.
  for (int d = 1; d <= 12; ++d) many.push_back(attempt(d, AttemptMode::kTest, d, 40, 100));
  const std::vector<std::string> last = history_table(many);
  ASSERT_EQ(last.size(), static_cast<std::size_t>(kHistoryTableRows));
  EXPECT_EQ(last.front().substr(1, 10), "2026-03-05");
  EXPECT_EQ(last.back().substr(1, 10), "2026-03-12");
}

// Eight rows of two half steps make sixteen steps for 100%, or 6.25% a step. 18.75% is three
// steps: a full block in the bottom row and a half block above it.
TEST(HistoryChart, BarsInEighthsWithHalfStepsAndAModeLetterUnderEach) {
  const std::vector<Attempt> attempts = {
      attempt(1, AttemptMode::kTest, 40, 40, 0),            // 100%: 16 halves
      attempt(2, AttemptMode::kTestUnfinished, 10, 40, 0),  // 25%: 4 halves
      attempt(3, AttemptMode::kRetake, 3, 16, 0),           // 18.75%: 3 halves
      attempt(4, AttemptMode::kTutorial, 0, 40, 0),         // 0%: none
      attempt(5, AttemptMode::kTest, 0, 0, 0),              // no score
  };
  const std::vector<std::string> rows = history_chart(attempts);
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kChartRows + 2));
  // Each attempt takes three columns, a blank and then the bar. Just the first one reaches the top
  // row, so twelve blanks follow for the other four.
  EXPECT_EQ(rows[0], "100 | " + kFull + "            ");
  EXPECT_EQ(rows[2], " 75 | " + kFull + "            ");
  EXPECT_EQ(rows[5], "    | " + kFull + "            ");
  EXPECT_EQ(rows[6], " 25 | " + kFull + " " + kFull + " " + kHalf + "      ");
  EXPECT_EQ(rows[7], "    | " + kFull + " " + kFull + " " + kFull + "    ??");
  EXPECT_EQ(rows[8], "  0 +" + std::string(15, '-'));
  // Small t is the unfinished test, R the retake and U the tutorial. Each letter stands under the
  // left column of its bar.
  EXPECT_EQ(rows[9], "      T  t  R  U  T ");
  // The newest that fit the width.
  std::vector<Attempt> many(kChartAttempts + 5, attempt(1, AttemptMode::kTest, 20, 40, 0));
  // The base line is measured because it is plain dashes: five columns of scale, then three for
  // each attempt shown. The five attempts too many must not widen it.
  EXPECT_EQ(history_chart(many)[8].size(), 5u + 3 * kChartAttempts);
}

// Gives every question 50 seconds except three, so that each total can be worked out by hand, then
// repeats the sums for extended time.
TEST(Pacing, ByTopicByPassageAndTheLongestAgainstTheEvenPace) {
  material::AnswerKey key;
  int passages[material::kQuestions];
  uint32_t seconds[material::kQuestions] = {};
  for (int i = 0; i < material::kQuestions; ++i) {
    // Topics run 15, 15 and 10 questions while passages run ten each, so the topic and passage
    // tables cannot be mixed up unnoticed.
    key.topics[i] = static_cast<int16_t>(i < 15 ? 1 : i < 30 ? 2 : 3);
    passages[i] = i / 10 + 1;
  }
  // All seconds are still zero here, which has to count as no timing at all, not as a very fast
  // test.
  EXPECT_FALSE(pacing_lines(seconds, key, passages).timed) << "no times, nothing shown";

  for (int i = 0; i < material::kQuestions; ++i) seconds[i] = 50;
  seconds[11] = 155;  // question 12
  seconds[6] = 130;   // question 7
  seconds[29] = 118;
  const Pacing p = pacing_lines(seconds, key, passages);
  ASSERT_TRUE(p.timed);
  // Topic 1: 15 x 50 s, plus 105 s more on Q12 and 80 s on Q7; its even
  // pace 15 x 52.5 = 787.5 s, shown rounded up as 13:08.
  const std::vector<std::string> expected = {
      " TIME SPENT AGAINST THE EVEN PACE OF 52.5 SECONDS A QUESTION",
      "",
      " TOPIC                      QUESTIONS      TIME   EVEN PACE   OVER/UNDER",
      " Data Representation               15     15:35       13:08        +2:27",
      " Research Summaries                15     13:38       13:08        +0:30",
      " Conflicting Viewpoints            10      8:20        8:45        -0:25",
      " All questions                     40     37:33       35:00        +2:33",
      "",
      " PASSAGE                    QUESTIONS      TIME   EVEN PACE   OVER/UNDER",
      " Passage 1, questions 1-10         10      9:40        8:45        +0:55",
      " Passage 2, questions 11-20        10     10:05        8:45        +1:20",
      " Passage 3, questions 21-30        10      9:28        8:45        +0:43",
      " Passage 4, questions 31-40        10      8:20        8:45        -0:25",
      "",
      " LONGEST:  Q12 2:35  Q7 2:10  Q30 1:58  Q1 0:50  Q2 0:50",
  };
  // The last column is the difference of the two times as shown: 935 s less 788 s is 147 s, or
  // +2:27. Among the longest, Q1 and Q2 stand for all the questions tied at 50 seconds, as the
  // lower number comes first.
  EXPECT_EQ(p.lines, expected);

  // Extended time: the even pace is the student's own time over forty.
  struct Case {
    material::TestTime time;
    const char* heading;
    const char* given;
    const char* topic1;  // Data Representation, 15 questions
    const char* all;
  };
  const Case cases[] = {
      {material::TestTime::kOneAndAHalf, " TIME SPENT AGAINST THE EVEN PACE OF 78.75 SECONDS A QUESTION",
       " YOUR TEST TIME: 52:30, extended 1.5x",
       " Data Representation               15     15:35       19:41        -4:06",
       " All questions                     40     37:33       52:30       -14:57"},
      {material::TestTime::kDouble, " TIME SPENT AGAINST THE EVEN PACE OF 105 SECONDS A QUESTION",
       " YOUR TEST TIME: 70:00, extended 2x",
       " Data Representation               15     15:35       26:15       -10:40",
       " All questions                     40     37:33       70:00       -32:27"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heading);
    const Pacing e = pacing_lines(seconds, key, passages, c.time);
    // The line count stays the same because the student's test time takes the place of the blank
    // second line.
    ASSERT_EQ(e.lines.size(), expected.size());
    EXPECT_EQ(e.lines[0], c.heading);
    EXPECT_EQ(e.lines[1], c.given);
    // At one and a half times, 15 x 78.75 = 1181.25 s shows as 19:41, and 935 s against it is 246
    // s under, or -4:06.
    EXPECT_EQ(e.lines[3], c.topic1);
    EXPECT_EQ(e.lines[6], c.all);
  }
}

// Checks the lines added after the printed report: first a perfect test, then a tutorial with many
// misses, then extended time. The same record is changed from step to step, so the order of the
// steps matters.
TEST(ReportAddedLines, DateModeTimeUsedAndTheMissedNumbers) {
  material::AnswerKey key;
  for (int i = 0; i < material::kQuestions; ++i) key.best_answers[i] = static_cast<int16_t>(i % 4 + 1);
  material::ScoreRecord r;
  for (int i = 0; i < material::kQuestions; ++i) r.answers[i] = key.best_answers[i];
  r.status = material::STATUS_TEST_COMPLETED;
  // Standard time is 35 minutes: 2100 s less 1700 s left gives the 6:40 expected below.
  r.time_left = 1700;
  const pc::DateTime now{2026, 3, 2, 14, 7, 33};
  std::vector<std::string> w = report_added_writes(r, key, now, material::TestTime::kStandard);
  const std::vector<std::string> none = {
      "   Date                 = 2026-03-02 14:07\n", "   Mode                 = Test Mode completed\n",
      "   Time Used            = 6:40\n", "   Missed Questions     = none\n", "\n"};
  EXPECT_EQ(w, none);

  // Wrong, skipped and unanswered are missed; past fifteen numbers a line
  // goes on under the first number.
  for (int i = 0; i < 20; ++i) r.answers[i] = 9;
  r.answers[25] = 0;
  // Moves the right choice on by one, wrapping from 4 to 1, so the answer is a real choice but
  // wrong: here 3 becomes 4.
  r.answers[30] = static_cast<int16_t>(key.best_answers[30] % 4 + 1);
  r.status = material::STATUS_TUTORIAL_COMPLETED;
  w = report_added_writes(r, key, now, material::TestTime::kStandard);
  // Twenty-two numbers are missed, fifteen on the first line and seven on the next, which adds one
  // write to the five above.
  ASSERT_EQ(w.size(), 6u);
  EXPECT_EQ(w[1], "   Mode                 = Tutorial Mode completed\n");
  // The record still holds 1700 s left; a tutorial's status makes the report pass over it.
  EXPECT_EQ(w[2], "   Time Used            = not timed\n");
  EXPECT_EQ(w[3], "   Missed Questions     = 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15\n");
  EXPECT_EQ(w[4], "                          16 17 18 19 20 26 31\n");
  // Extended time: the clock started from more than 35 minutes.
  r.status = material::STATUS_TEST_IN_PROGRESS;
  const std::vector<std::string> extended = report_added_writes(r, key, now, material::TestTime::kDouble);
  // Double time starts from 4200 s, so the same 1700 s left means 2500 s used. The line with the
  // time given comes in before the missed questions.
  EXPECT_EQ(extended[2], "   Time Used            = 41:40\n");
  EXPECT_EQ(extended[3], "   Time Given           = 70:00, extended 2x\n");
}

}  // namespace
}  // namespace zeb::score
