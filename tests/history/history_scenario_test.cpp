// The history of attempts as the real programs write it on the scripted
// console, in a course directory of the compiled course.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "material/answer_key.h"
#include "material/exam_record.h"
#include "material/history.h"
#include "script_runner/script_runner.h"

namespace zeb::testing {
namespace {

using material::Attempt;
using material::AttemptMode;

constexpr int kExitNormal = 157;

// The tutorial program started for the retake from a shell.
RunResult launch_and_collect_retake(const CourseDir& dir, const std::string& keys = "Esc") {
  return collect(dir, launch_command(dir, {dir.file("zeb_st"), "--retake"}, keys));
}

// The course directory's history, read with the suite's reader.
std::vector<Attempt> history_of(const CourseDir& dir) {
  return material::parse_history(dir.exists(material::kHistoryFileName)
                                     ? dir.read(material::kHistoryFileName)
                                     : std::string());
}

material::AnswerKey key_of(const CourseDir& dir) {
  char old[4096];
  EXPECT_NE(getcwd(old, sizeof old), nullptr);
  EXPECT_EQ(chdir(dir.path().c_str()), 0);
  material::AnswerKey key;
  EXPECT_EQ(material::read_answer_key(key), pc::ReadStatus::kOk);
  EXPECT_EQ(chdir(old), 0);
  return key;
}

// Keys that answer question after question with the choice at `position`
// (1-4) of the marker, whatever the question's letters; `wait` seconds on
// the fake clock before each.
std::string answer_all(int count, int position, int wait) {
  std::string keys;
  for (int q = 0; q < count; ++q) {
    if (wait > 0) keys += "+" + std::to_string(wait) + "s ";
    for (int i = 0; i < position; ++i) keys += "Space ";
    keys += "Enter ";
  }
  return keys;
}

struct Expected {
  int correct = 0;
  int topic_correct[4] = {};
  int topic_asked[4] = {};
};

Expected score_all(const material::AnswerKey& key, int answered, int position) {
  Expected e;
  for (int i = 0; i < material::kQuestions; ++i) {
    const int t = key.topics[i];
    if (t >= 1 && t <= 3) ++e.topic_asked[t];
    if (i < answered && key.best_answers[i] == position) {
      ++e.correct;
      if (t >= 1 && t <= 3) ++e.topic_correct[t];
    }
  }
  return e;
}

void expect_scores(const Attempt& a, const Expected& e) {
  EXPECT_TRUE(a.scored);
  EXPECT_EQ(a.correct, e.correct);
  EXPECT_EQ(a.asked, 40);
  for (int t = 1; t <= 3; ++t) {
    EXPECT_EQ(a.topic_correct[t], e.topic_correct[t]) << "topic " << t;
    EXPECT_EQ(a.topic_asked[t], e.topic_asked[t]) << "topic " << t;
  }
}

const Screen* dump_of(const RunResult& r, const std::string& program, int n) {
  int seen = 0;
  for (const Screen& s : r.screens)
    if (s.program == program && s.reason == "dump" && seen++ == n) return &s;
  return nullptr;
}

// The name of the score file on record, "" without one.
std::string name_on_record(const CourseDir& dir) {
  if (!dir.exists("ss_zeb.dat")) return {};
  const std::string scores = dir.read("ss_zeb.dat");
  return scores.substr(0, scores.find('\r'));
}

// A clear with the name; the same name again is the same student unless
// `same` is false.
void clear_as(const CourseDir& dir, const std::string& name, const std::string& date, bool same = true) {
  std::string keys = "y \"" + name + "\" Enter";
  bool known = name_on_record(dir) == name;
  for (const Attempt& a : history_of(dir)) known = known || a.name == name;
  if (known) keys += same ? " Enter" : " n";
  RunResult r = run(dir, "qs_set", keys, {{"ZEB_DATE", date}});
  ASSERT_EQ(r.exit_code, kExitNormal) << r.err;
}

TEST(HistoryOfAttempts, TwoTestsWithAClearBetweenAndTheProgressAtTheNextClear) {
  CourseDir dir;
  const material::AnswerKey key = key_of(dir);
  clear_as(dir, "Ann Lee", "2026-03-02");
  EXPECT_TRUE(history_of(dir).empty()) << "a fresh score file is no attempt";

  // First test: every question on the first choice, ten seconds each; the
  // dialog after question 40 ends it.
  RunResult first = run(dir, "zeb_s", "Space " + answer_all(40, 1, 10) + "Esc",
                        {{"ZEB_DATE", "2026-03-02"}, {"ZEB_CLOCK_START", "36000"}});
  ASSERT_EQ(first.exit_code, kExitNormal) << first.err;
  ASSERT_EQ(dir.read("ss_zeb.dat").substr(0, 9), "Ann Lee\r\n");
  ASSERT_EQ(history_of(dir).size(), 1u);

  clear_as(dir, "Ann Lee", "2026-03-09");
  ASSERT_EQ(history_of(dir).size(), 1u) << "a finished test is recorded once";

  // Second test, a week later: the second choice everywhere.
  RunResult second = run(dir, "zeb_s", "Space " + answer_all(40, 2, 5) + "Esc",
                         {{"ZEB_DATE", "2026-03-09"}, {"ZEB_CLOCK_START", "50400"}});
  ASSERT_EQ(second.exit_code, kExitNormal) << second.err;

  // A third one left after three questions, then the clear that ends it.
  clear_as(dir, "Ann Lee", "2026-03-10");
  RunResult third = run(dir, "zeb_s", "Space " + answer_all(3, 3, 20) + "Esc",
                        {{"ZEB_DATE", "2026-03-10"}});
  ASSERT_EQ(third.exit_code, kExitNormal) << third.err;
  clear_as(dir, "Bo", "2026-03-11");

  const std::vector<Attempt> h = history_of(dir);
  ASSERT_EQ(h.size(), 3u) << dir.read(material::kHistoryFileName);
  const std::string text = dir.read(material::kHistoryFileName);
  EXPECT_EQ(text.substr(0, 28), "H2 2026-03-02 10:06:40 test ") << text;

  EXPECT_EQ(h[0].mode, AttemptMode::kTest);
  EXPECT_EQ(h[0].name, "Ann Lee");
  EXPECT_EQ(h[0].when.day, 2);
  EXPECT_EQ(h[0].seconds_used, 400);
  expect_scores(h[0], score_all(key, 40, 1));
  EXPECT_EQ(h[0].answers[0], 1);
  EXPECT_EQ(h[0].answers[39], 1);

  EXPECT_EQ(h[1].mode, AttemptMode::kTest);
  EXPECT_EQ(h[1].when.year, 2026);
  EXPECT_EQ(h[1].when.month, 3);
  EXPECT_EQ(h[1].when.day, 9);
  EXPECT_EQ(h[1].when.hour, 14);
  EXPECT_EQ(h[1].when.minute, 3);
  EXPECT_EQ(h[1].when.second, 20);
  EXPECT_EQ(h[1].seconds_used, 200);
  expect_scores(h[1], score_all(key, 40, 2));

  EXPECT_EQ(h[2].mode, AttemptMode::kTestUnfinished);
  EXPECT_EQ(h[2].when.day, 11) << "recorded when the score file was cleared";
  EXPECT_EQ(h[2].name, "Ann Lee");
  EXPECT_EQ(h[2].seconds_used, 60);
  expect_scores(h[2], score_all(key, 3, 3));
  EXPECT_EQ(h[2].answers[2], 3);
  EXPECT_EQ(h[2].answers[3], 0);
}

// A student granted 1.5 times the test time starts from 52:30: the time
// used counts from there, finished or left and cleared.
TEST(HistoryOfAttempts, ExtendedTimeCountsFromTheStudentsOwnClock) {
  CourseDir dir;
  for (int round = 0; round < 2; ++round) {
    RunResult set = run(dir, "qs_set", round == 0 ? "F2 y \"Ann Lee\" Enter" : "F2 y \"Ann Lee\" Enter Enter");
    ASSERT_EQ(set.exit_code, kExitNormal) << set.err;
    const bool finish = round == 0;
    RunResult test = run(dir, "zeb_s", "Space " + answer_all(finish ? 40 : 3, 1, 20) + "Esc");
    ASSERT_EQ(test.exit_code, kExitNormal) << test.err;
  }
  RunResult clear = run(dir, "qs_set", "y \"Bo\" Enter");
  ASSERT_EQ(clear.exit_code, kExitNormal) << clear.err;
  const std::vector<Attempt> h = history_of(dir);
  ASSERT_EQ(h.size(), 2u) << dir.read(material::kHistoryFileName);
  EXPECT_EQ(h[0].mode, AttemptMode::kTest);
  EXPECT_EQ(h[0].seconds_used, 800);
  EXPECT_EQ(h[1].mode, AttemptMode::kTestUnfinished);
  EXPECT_EQ(h[1].seconds_used, 60);
}

// A 1.5x and a 2x student see their own time in the history, in F6 and
// in the printed report.
TEST(ScoreScreen, ExtendedTimeIsTheStudentsOwnInTheHistoryPacingAndReport) {
  struct Case {
    const char* f2;
    const char* mode;     // the history's mode column
    const char* heading;  // F6's first line
    const char* given;    // F6's second line, the report's line
    const char* all_even; // the even pace of all forty
    int given_seconds;
  };
  const Case cases[] = {
      {"F2", "Test 1.5x", " TIME SPENT AGAINST THE EVEN PACE OF 78.75 SECONDS A QUESTION", "52:30, extended 1.5x",
       "52:30", 3150},
      {"F2 F2", "Test 2x", " TIME SPENT AGAINST THE EVEN PACE OF 105 SECONDS A QUESTION", "70:00, extended 2x",
       "70:00", 4200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    CourseDir dir;
    ASSERT_EQ(run(dir, "qs_set", std::string(c.f2) + " y \"Ann\" Enter").exit_code, kExitNormal);
    ASSERT_EQ(run(dir, "zeb_s", "Space " + answer_all(40, 1, 10) + "Esc").exit_code, kExitNormal);
    const std::vector<Attempt> h = history_of(dir);
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].seconds_given, c.given_seconds);
    EXPECT_EQ(h[0].seconds_used, 400);

    RunResult r = run(dir, "zeb_ss", "Space F5 dump Esc F6 dump Esc F9 Esc",
                      {{"ZEB_PRINTER", dir.file("printer.out")}});
    ASSERT_EQ(r.exit_code, kExitNormal);
    const Screen* history = dump_of(r, "zeb_ss", 0);
    const Screen* pacing = dump_of(r, "zeb_ss", 1);
    ASSERT_TRUE(history && pacing);
    EXPECT_EQ(history->text(2, 19, 16), c.mode + std::string(16 - std::strlen(c.mode), ' ')) << history->str();
    EXPECT_EQ(pacing->text(1, 1, static_cast<int>(std::strlen(c.heading))), c.heading) << pacing->str();
    EXPECT_EQ(pacing->text(2, 1, 40), " YOUR TEST TIME: " + std::string(c.given) +
                                          std::string(23 - std::strlen(c.given), ' '));
    EXPECT_NE(pacing->text(7).find(" 6:40       " + std::string(c.all_even) + " "), std::string::npos)
        << pacing->str();
    const std::string report = dir.read("printer.out");
    EXPECT_NE(report.find("   Time Used            = 6:40\n   Time Given           = " + std::string(c.given) + "\n"),
              std::string::npos)
        << report;
  }
}

TEST(HistoryOfAttempts, AFinishedTutorialAndAnEmptyClearedOne) {
  CourseDir dir;
  clear_as(dir, "Cy", "2026-04-01");
  // Nothing done in the tutorial: the clear records nothing.
  RunResult idle = run(dir, "zeb_st", "Space Esc");
  ASSERT_EQ(idle.exit_code, kExitNormal);
  clear_as(dir, "Cy", "2026-04-01");
  EXPECT_TRUE(history_of(dir).empty());

  // Every question's first try on the first choice and, where that is
  // wrong, the second try on the second.
  const material::AnswerKey key = key_of(dir);
  std::string keys = "Space ";
  for (int i = 0; i < material::kQuestions; ++i) {
    const int best = key.best_answers[i];
    keys += "Enter Space ";  // first try on the first place, then go on
    if (best != 1) {
      keys += "Enter Space ";  // the second try takes the next free place
      if (best != 2) keys += "Space ";  // and the best answer shown after two
    }
  }
  RunResult done = run(dir, "zeb_st", keys + "Esc", {{"ZEB_DATE", "2026-04-02"}});
  ASSERT_EQ(done.exit_code, kExitNormal) << done.last().str();
  ASSERT_EQ(dir.read("ss_zeb.dat").substr(0, 17), "Cy\r\n2100\r\n2100\r\n8") << dir.read("ss_zeb.dat");
  const std::vector<Attempt> h = history_of(dir);
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].mode, AttemptMode::kTutorial);
  EXPECT_EQ(h[0].when.month, 4);
  EXPECT_EQ(h[0].seconds_used, -1);
  EXPECT_FALSE(h[0].timed);
  expect_scores(h[0], score_all(key, 40, 1));
}

// The number on the question screen's QUESTION row.
int question_on(const Screen& s) { return std::stoi(s.text(10, 13, 3)); }

TEST(Retake, OffersExactlyTheMissedQuestionsAndLeavesTheScoreFileAsItWas) {
  CourseDir dir;
  const material::AnswerKey key = key_of(dir);
  clear_as(dir, "Dee", "2026-05-04");
  // A test on the first choice everywhere: the questions whose best answer
  // is another are missed; the last three are left unanswered when the
  // time runs out.
  RunResult test = run(dir, "zeb_s", "Space " + answer_all(37, 1, 0) + "+2110s Space",
                       {{"ZEB_DATE", "2026-05-04"}});
  ASSERT_EQ(test.exit_code, kExitNormal) << test.last().str();
  const std::string scores = dir.read("ss_zeb.dat");
  ASSERT_EQ(scores.substr(0, 20), "Dee\r\n0000\r\n0000\r\n4\r\n") << scores;

  std::vector<int> missed;
  Expected e;
  std::string keys = "Space g ";
  for (int i = 0; i < material::kQuestions; ++i) {
    if (i < 37 && key.best_answers[i] == 1) continue;
    missed.push_back(i + 1);
    const int t = key.topics[i];
    ++e.topic_asked[t];
    // The first try on the second choice; when that is wrong, the second
    // try on the first, then, when that is wrong too, the best answer.
    keys += "dump Space Enter Space ";
    if (key.best_answers[i] == 2) {
      ++e.correct;
      ++e.topic_correct[t];
    } else {
      keys += key.best_answers[i] == 1 ? "Enter Space " : "Enter Space Space ";
    }
  }
  ASSERT_GT(missed.size(), 3u);
  RunResult r = run(dir, "zeb_menu", keys + "dump Esc dump Esc",
                    {{"ZEB_GRAPHICS", "0"}, {"ZEB_DATE", "2026-05-06"}});
  ASSERT_EQ(r.exit_code, kExitNormal) << r.last().str();

  std::vector<int> shown;
  const Screen* last_table = nullptr;
  const Screen* menu_after = nullptr;
  for (const Screen& s : r.screens) {
    if (s.reason != "dump") continue;
    if (s.program == "zeb_st" && s.contains("QUESTION:")) {
      if (s.contains("-LAST QUESTION-")) {
        last_table = &s;
      } else {
        EXPECT_TRUE(s.contains(" ZEB SCIENCE - [Retake Missed Questions] ")) << s.str();
        shown.push_back(question_on(s));
      }
    }
    if (s.program == "zeb_menu") menu_after = &s;
  }
  EXPECT_EQ(shown, missed);
  ASSERT_NE(last_table, nullptr);
  EXPECT_EQ(dir.read("ss_zeb.dat"), scores) << "the test's answers stay as they were";
  // The menu still offers the retake: the test on record is the same.
  ASSERT_NE(menu_after, nullptr);
  EXPECT_TRUE(menu_after->contains("G.  Retake Missed Questions")) << menu_after->str();
  EXPECT_TRUE(menu_after->contains("Test Mode completed"));

  const std::vector<Attempt> h = history_of(dir);
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[0].mode, AttemptMode::kTest);
  EXPECT_EQ(h[0].seconds_used, 2100);
  const Attempt& retake = h[1];
  EXPECT_EQ(retake.mode, AttemptMode::kRetake);
  EXPECT_EQ(retake.when.day, 6);
  EXPECT_TRUE(retake.scored);
  EXPECT_EQ(retake.asked, static_cast<int>(missed.size()));
  EXPECT_EQ(retake.correct, e.correct);
  for (int t = 1; t <= 3; ++t) {
    EXPECT_EQ(retake.topic_asked[t], e.topic_asked[t]) << t;
    EXPECT_EQ(retake.topic_correct[t], e.topic_correct[t]) << t;
  }
  for (int q = 1; q <= material::kQuestions; ++q) {
    const bool was_missed = std::find(missed.begin(), missed.end(), q) != missed.end();
    EXPECT_EQ(retake.answers[q - 1], was_missed ? 2 : 0) << q;
  }
}

TEST(Retake, NothingToRetakeEndsAtOnceAndWritesNothing) {
  CourseDir dir;
  clear_as(dir, "Eve", "2026-05-04");
  dir.write_scores("Eve", 900, 1, std::string(40, '0'));  // a test in progress
  const std::string scores = dir.read("ss_zeb.dat");
  RunResult r = launch_and_collect_retake(dir);
  EXPECT_EQ(r.exit_code, kExitNormal);
  EXPECT_EQ(dir.read("ss_zeb.dat"), scores);
  EXPECT_TRUE(history_of(dir).empty());
}

// ---- The score screen's history and pacing ----

TEST(ScoreScreen, F5ShowsTheTableAndTheChartAndGivesTheScreenBack) {
  CourseDir dir;
  clear_as(dir, "Fay", "2026-06-01");
  RunResult first = run(dir, "zeb_s", "Space " + answer_all(40, 1, 3) + "Esc", {{"ZEB_DATE", "2026-06-01"}});
  ASSERT_EQ(first.exit_code, kExitNormal);
  clear_as(dir, "Fay", "2026-06-02");
  RunResult second = run(dir, "zeb_s", "Space " + answer_all(40, 2, 4) + "Esc", {{"ZEB_DATE", "2026-06-08"}});
  ASSERT_EQ(second.exit_code, kExitNormal);
  // A damaged line between the two is skipped; nothing else is lost.
  std::string text = dir.read(material::kHistoryFileName);
  text.insert(text.find('\n') + 1, "H1 2026-06-05 09:00:00 test 1111 cut by a crash\n");
  dir.write(material::kHistoryFileName, text);
  const std::vector<Attempt> h = history_of(dir);
  ASSERT_EQ(h.size(), 2u);
  // Without the exam-tools file there are no question times to pace.
  dir.remove(material::kExamFileName);

  RunResult r = run(dir, "zeb_ss", "Space dump F5 dump Esc dump F6 dump Esc");
  ASSERT_EQ(r.exit_code, kExitNormal);
  const Screen* before = dump_of(r, "zeb_ss", 0);
  const Screen* table = dump_of(r, "zeb_ss", 1);
  const Screen* after = dump_of(r, "zeb_ss", 2);
  const Screen* no_pacing = dump_of(r, "zeb_ss", 3);
  ASSERT_TRUE(before && table && after && no_pacing);
  EXPECT_EQ(table->text(0, 19, 40), " ZEB SCIENCE - [Attempt History of Fay] ");
  EXPECT_EQ(table->text(1, 1, 77),
            " DATE       TIME  MODE            TOTAL  DATA REP  RESEARCH  CONFLICT    USED");
  auto fraction = [](int c, int a) { return std::to_string(c) + "/" + std::to_string(a); };
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const Attempt& a = h[static_cast<std::size_t>(i)];
    const std::string row = table->text(2 + i, 1, 77);
    EXPECT_EQ(row.substr(0, 28), i == 0 ? " 2026-06-01 10:02 Test      " : " 2026-06-08 10:02 Test      ") << row;
    EXPECT_NE(row.find(" " + fraction(a.correct, 40) + " "), std::string::npos) << row;
    for (int t = 1; t <= 3; ++t)
      EXPECT_NE(row.find(" " + fraction(a.topic_correct[t], a.topic_asked[t])), std::string::npos) << row;
    EXPECT_EQ(row.substr(71), i == 0 ? "  2:00" : "  2:40") << row;
  }
  EXPECT_EQ(table->text(4, 1, 20), std::string(20, ' ')) << "two rows, no more";
  EXPECT_EQ(table->text(11, 1, 61), " The last 2 of 2 attempts; percent correct, oldest to newest:");
  EXPECT_EQ(table->text(12, 1, 5), "100 |");
  EXPECT_EQ(table->text(20, 1, 11), "  0 +------");
  EXPECT_EQ(table->text(21, 1, 11), "      T  T ");
  // Each bar is as high as its percent, in eighths: count its blocks.
  for (int i = 0; i < 2; ++i) {
    const Attempt& a = h[static_cast<std::size_t>(i)];
    const int halves = (a.correct * 32 + 40) / 80;
    int counted = 0;
    for (int row = 12; row <= 19; ++row) {
      const std::string cell = table->text(row, 7 + 3 * i, 1);
      counted += cell == "█" ? 2 : cell == "▄" ? 1 : 0;
    }
    EXPECT_EQ(counted, halves) << table->str();
  }
  // Every cell of the window in the one attribute: it reads in monochrome.
  for (int row = 1; row <= 23; ++row)
    for (int col = 1; col <= 77; ++col) ASSERT_EQ(table->attr(row, col), 0x07) << row << "," << col;
  EXPECT_EQ(after->rows, before->rows);
  EXPECT_EQ(after->attrs, before->attrs);
  // No times recorded here: F6 shows nothing.
  EXPECT_EQ(no_pacing->rows, before->rows);
}

// Two students in one course directory, and a second student who types
// the first one's name: each sees only their own attempts, under their
// name; every line stays in the file.
TEST(ScoreScreen, F5ShowsTheCurrentStudentsOwnAttemptsOnly) {
  CourseDir dir;
  clear_as(dir, "Ann", "2026-06-01");
  ASSERT_EQ(run(dir, "zeb_s", "Space " + answer_all(40, 1, 3) + "Esc").exit_code, kExitNormal);
  clear_as(dir, "Ann", "2026-06-02");  // the same student again
  ASSERT_EQ(run(dir, "zeb_s", "Space " + answer_all(40, 2, 3) + "Esc").exit_code, kExitNormal);
  clear_as(dir, "Bo", "2026-06-03");
  ASSERT_EQ(run(dir, "zeb_s", "Space " + answer_all(40, 3, 3) + "Esc").exit_code, kExitNormal);
  const std::string f5 = "Space F5 dump Esc Esc";
  RunResult bo = run(dir, "zeb_ss", f5);
  clear_as(dir, "Bo", "2026-06-04", false);  // another Bo
  RunResult new_bo = run(dir, "zeb_ss", f5);
  ASSERT_EQ(history_of(dir).size(), 3u) << "no line leaves the file";
  // Ann again, after the others: her own two tests, and a new Ann's none.
  clear_as(dir, "Ann", "2026-06-05");
  RunResult ann = run(dir, "zeb_ss", f5);
  clear_as(dir, "Ann", "2026-06-06", false);
  RunResult new_ann = run(dir, "zeb_ss", f5);

  struct Case {
    const RunResult* run;
    const char* title;
    std::vector<std::string> modes;  // the rows' mode column
  };
  const Case cases[] = {
      {&bo, " ZEB SCIENCE - [Attempt History of Bo] ", {"Test"}},
      {&new_bo, " ZEB SCIENCE - [Attempt History of Bo] ", {}},
      {&ann, " ZEB SCIENCE - [Attempt History of Ann] ", {"Test", "Test"}},
      {&new_ann, " ZEB SCIENCE - [Attempt History of Ann] ", {}},
  };
  for (const Case& c : cases) {
    const Screen* s = dump_of(*c.run, "zeb_ss", 0);
    ASSERT_NE(s, nullptr);
    SCOPED_TRACE(s->str());
    EXPECT_NE(s->text(0).find(c.title), std::string::npos);
    if (c.modes.empty()) {
      EXPECT_TRUE(s->contains("No attempts recorded yet."));
      continue;
    }
    for (std::size_t i = 0; i < c.modes.size(); ++i)
      EXPECT_EQ(s->text(2 + static_cast<int>(i), 19, 15), c.modes[i] + std::string(15 - c.modes[i].size(), ' '));
    EXPECT_EQ(s->text(2 + static_cast<int>(c.modes.size()), 1, 20), std::string(20, ' '));
  }

}

std::string mm_ss(long seconds) {
  return std::to_string(seconds / 60) + (seconds % 60 < 10 ? ":0" : ":") + std::to_string(seconds % 60);
}

TEST(ScoreScreen, F6PacesATestRunOnTheFakeClock) {
  CourseDir dir;
  const material::AnswerKey key = key_of(dir);
  clear_as(dir, "Gil", "2026-06-01");
  // Question i+1 is on the screen for 10 + 7i mod 31 seconds, then
  // answered: 993 s in all, far from the five-minute notice.
  long waits[material::kQuestions];
  std::string keys = "Space ";
  for (int i = 0; i < material::kQuestions; ++i) {
    waits[i] = 10 + (7 * i) % 31;
    keys += "+" + std::to_string(waits[i]) + "s Space Enter ";
  }
  RunResult test = run(dir, "zeb_s", keys + "Esc");
  ASSERT_EQ(test.exit_code, kExitNormal) << test.last().str();
  // The history has the same times.
  const std::vector<Attempt> h = history_of(dir);
  ASSERT_EQ(h.size(), 1u);
  ASSERT_TRUE(h[0].timed);
  long total = 0;
  for (int i = 0; i < material::kQuestions; ++i) {
    EXPECT_EQ(h[0].seconds[i], waits[i]) << "question " << i + 1;
    total += waits[i];
  }
  EXPECT_EQ(h[0].seconds_used, total);

  RunResult r = run(dir, "zeb_ss", "Space F6 dump Esc dump Esc");
  ASSERT_EQ(r.exit_code, kExitNormal);
  const Screen* pacing = dump_of(r, "zeb_ss", 0);
  ASSERT_NE(pacing, nullptr);
  SCOPED_TRACE(pacing->str());
  EXPECT_EQ(pacing->text(0, 27, 24), " ZEB SCIENCE - [Pacing] ");
  EXPECT_EQ(pacing->text(1, 1, 60), " TIME SPENT AGAINST THE EVEN PACE OF 52.5 SECONDS A QUESTION");
  // Each topic's time and its even pace (52.5 s a question, halves up).
  const char* const names[4] = {"", "Data Representation", "Research Summaries", "Conflicting Viewpoints"};
  for (int t = 1; t <= 3; ++t) {
    long seconds = 0;
    int n = 0;
    for (int i = 0; i < material::kQuestions; ++i)
      if (key.topics[i] == t) {
        seconds += waits[i];
        ++n;
      }
    const std::string row = pacing->text(3 + t, 1, 77);
    EXPECT_EQ(row.substr(0, 1 + std::strlen(names[t])), std::string(" ") + names[t]);
    const long even = (n * 525 + 5) / 10;
    const long over = seconds - even;
    EXPECT_NE(row.find(" " + std::to_string(n) + " "), std::string::npos) << row;
    EXPECT_NE(row.find(" " + mm_ss(seconds) + " "), std::string::npos) << row;
    EXPECT_NE(row.find(" " + mm_ss(even) + " "), std::string::npos) << row;
    EXPECT_NE(row.find((over < 0 ? "-" : "+") + mm_ss(over < 0 ? -over : over)), std::string::npos) << row;
  }
  EXPECT_NE(pacing->text(7, 1, 77).find(" " + mm_ss(total) + " "), std::string::npos);
  // The longest: 40 s (7i mod 31 = 30 at i = 22), 39 s (i = 13), then
  // 38 s at questions 5 and 36, the earlier first, and 37 s.
  EXPECT_EQ(pacing->text(18, 1, 60), " LONGEST:  Q23 0:40  Q14 0:39  Q5 0:38  Q36 0:38  Q27 0:37  ");
  for (int row = 1; row <= 23; ++row)
    for (int col = 1; col <= 77; ++col) ASSERT_EQ(pacing->attr(row, col), 0x07);
  EXPECT_TRUE(dump_of(r, "zeb_ss", 1)->contains("Total Questions"));
}

}  // namespace
}  // namespace zeb::testing
