// Scoring, percentages and the report texts, without the screens.
#include <gtest/gtest.h>

#include <string>

#include "score/analysis.h"

namespace zeb::score {
namespace {

TEST(PercentRounding, HalvesRoundUp) {
  struct Case {
    float value;
    int width;
    const char* text;
  };
  const Case cases[] = {
      {6.25f, 5, "  6.3"},  {18.75f, 5, " 18.8"}, {62.5f, 5, " 62.5"}, {0.0f, 4, " 0.0"},
      {0.0f, 5, "  0.0"},   {100.0f, 4, "100.0"}, {67.5f, 4, "67.5"},  {0.05f, 4, " 0.1"},
      {64.2857f, 5, " 64.3"}, {6.2499f, 5, "  6.2"}, {99.95f, 4, "100.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_percent(c.value, c.width), c.text) << c.value;
}

// Every fraction the tally can produce, computed in single precision as
// the program does, must show the decimal half-up rounding of the exact
// fraction.
TEST(PercentRounding, MatchesExactFractionsForEveryTopicSize) {
  for (int n = 1; n <= 40; ++n) {
    for (int k = 0; k <= n; ++k) {
      TopicTally tally;
      tally.questions[1] = static_cast<int16_t>(n);
      tally.correct[1] = static_cast<int16_t>(k);
      // Tenths of 100k/n rounded half up: floor((2000k + n) / 2n).
      int exact = (2000 * k + n) / (2 * n);
      EXPECT_EQ(percent_tenths(topic_percent(tally, 1)), exact) << k << " of " << n;
    }
  }
  for (int k = 0; k <= 40; ++k) EXPECT_EQ(percent_tenths(overall_percent(k)), 25 * k) << k;
}

TEST(PercentRounding, EmptyTopicIsZero) {
  TopicTally tally;
  EXPECT_EQ(topic_percent(tally, 3), 0.0f);
  EXPECT_EQ(format_percent(topic_percent(tally, 3), 5), "  0.0");
}

AnswerKey key_of(const std::string& best, const std::string& topics) {
  AnswerKey key;
  for (int i = 0; i < 40; ++i) {
    key.best_answers[i] = static_cast<int16_t>(best[static_cast<std::size_t>(i)] - '0');
    key.topics[i] = static_cast<int16_t>(topics[static_cast<std::size_t>(i)] - '0');
  }
  return key;
}

TEST(Tally, CountsTopicsAndCorrectAnswers) {
  std::string best(40, '2');
  AnswerKey key = key_of(best, std::string(10, '1') + std::string(10, '2') +
                                   std::string(10, '3') + std::string(5, '0') +
                                   std::string(5, '6'));
  int16_t answers[40] = {};
  for (int i = 0; i < 40; i += 2) answers[i] = 2;  // every other one right
  answers[1] = 9;                                   // skipped counts as wrong
  Totals t = tally_answers(answers, key);
  EXPECT_EQ(t.correct, 20);
  const int questions[7] = {5, 10, 10, 10, 0, 0, 5};
  const int correct[7] = {3, 5, 5, 5, 0, 0, 2};
  for (int s = 0; s < 7; ++s) {
    EXPECT_EQ(t.tally.questions[s], questions[s]) << s;
    EXPECT_EQ(t.tally.correct[s], correct[s]) << s;
  }
}

TEST(Tally, TopicsOutsideTheTableAreNotCountedInAnySlot) {
  AnswerKey key = key_of(std::string(40, '1'), std::string(30, '1') + std::string(10, '8'));
  int16_t answers[40];
  for (int16_t& a : answers) a = 1;
  Totals t = tally_answers(answers, key);
  EXPECT_EQ(t.correct, 40);  // still scored against the key
  int in_slots = 0;
  for (int s = 0; s < kTopicSlots; ++s) in_slots += t.tally.questions[s];
  EXPECT_EQ(in_slots, 30);
  EXPECT_EQ(t.tally.correct[1], 30);
}

TEST(Tally, UnansweredAndSkippedNeverMatchADamagedKey) {
  AnswerKey key;  // a topic file with nothing after its heading: best answers 0
  int16_t answers[40] = {};
  Totals t = tally_answers(answers, key);
  EXPECT_EQ(t.correct, 0);
  EXPECT_EQ(t.tally.questions[0], 40);
  for (int16_t& b : key.best_answers) b = 9;  // a key of 9s against skipped answers
  for (int16_t& a : answers) a = 9;
  EXPECT_EQ(tally_answers(answers, key).correct, 0);
}

TEST(Labels, AreThirtyCharacters) {
  for (int t = 1; t <= kShownTopics; ++t) EXPECT_EQ(std::string(kTopicLabels[t]).size(), 30u);
}

TEST(ReportTexts, RowWidthsAndColumns) {
  Totals t;
  t.correct = 1;
  t.tally.questions[1] = 16;
  t.tally.correct[1] = 1;
  t.tally.questions[2] = 14;
  t.tally.correct[2] = 0;
  t.tally.questions[3] = 10;
  t.tally.correct[3] = 0;
  auto w = report_writes("Z\n", t);
  EXPECT_EQ(w[1], "STUDENT: Z\n\n\n");
  EXPECT_EQ(w[5], "   Percent Correct      =  2.5\n");
  EXPECT_EQ(w[7].size(), 64u);
  for (int i = 8; i <= 10; ++i) EXPECT_EQ(w[static_cast<std::size_t>(i)].size(), 62u) << i;
  EXPECT_EQ(w[8].substr(56), "  6.3\n");
  EXPECT_EQ(screen_topic_row(t, 1).size(), 66u);
  EXPECT_EQ(screen_topic_row(t, 1).substr(56, 5), "  6.3");
}

TEST(ReportTexts, NameLineWithoutNewlineIsSentAsRead) {
  // A name line cut at 23 characters has no line end of its own.
  Totals t;
  auto w = report_writes("ABCDEFGHIJKLMNOPQRSTUVW", t);
  EXPECT_EQ(w[1], "STUDENT: ABCDEFGHIJKLMNOPQRSTUVW\n\n");
}

}  // namespace
}  // namespace zeb::score
