// The score program run on the scripted console with fixture files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cstdio>
#include <string>

#include "tests/score/fixtures.h"
#include "script_runner/script_runner.h"
#include "tests/support/param_name.h"

namespace zeb::testing::score {
namespace {

namespace fs = std::filesystem;

// An exit status keeps the low eight bits, so -99 arrives as 256 - 99 = 157. The error path ends
// with plain 99, which keeps the two apart.
constexpr int kExitNormal = 157;  // exit_program(-99)

// Runs zeb_ss in a fresh directory laid out with the given files.
RunResult run_score(const std::string& name, const std::string& answers,
                    const std::string& topic_bytes, const std::string& script,
                    const std::map<std::string, std::string>& env = {}) {
  // The directory belongs to this call, so a test that wants to read a file the program wrote has
  // to make its own CourseDir and call run itself.
  CourseDir dir(false);
  lay_out(dir, name, answers, topic_bytes);
  return run(dir, "zeb_ss", script, env);
}

// Checks the colour of `length` cells from `col` on. It goes on after a mismatch, so a failure
// names each wrong cell.
void expect_attr_run(const Screen& s, int row, int col, int length, int attr) {
  for (int c = col; c < col + length; ++c)
    EXPECT_EQ(s.attr(row, c), attr) << "row " << row << " col " << c << "\n" << s.str();
}

// Compares text and colours alone. Cursor, video mode and the reason for the dump may differ, as a
// screen dumped at exit shows.
bool same_screen(const Screen& a, const Screen& b) { return a.rows == b.rows && a.attrs == b.attrs; }

// ---- Totals and table ----

struct TableCase {
  const char* what;
  std::string answers;
  std::string topics;
  const char* correct;     // screen columns 36-37
  // Right-aligned in two columns like `correct`, so a single digit needs its leading blank.
  const char* incorrect;
  const char* percent;     // from column 36, at least four columns
  const char* rows[3][3];  // per topic: questions, correct, percent (5 columns)
};

// Found by the test framework when it prints a parameter; a failure then names the case.
void PrintTo(const TableCase& c, std::ostream* os) { *os << c.what; }

class ScoreTable : public ::testing::TestWithParam<TableCase> {};

// Runs one set of answers and topics through the program and reads the numbers back from their
// fixed places on the screen.
TEST_P(ScoreTable, ShowsTotalsAndTopicRows) {
  const TableCase& tc = GetParam();
  RunResult r = run_score("ABC", tc.answers, topic_file(cycled_best(), tc.topics), "Space dump Esc");
  ASSERT_EQ(r.exit_code, kExitNormal) << r.out;
  // One screen comes from "dump" and one is recorded when the program exits. The first Space
  // leaves the help page that the program opens with.
  ASSERT_EQ(r.screens.size(), 2u);
  const Screen& s = r.screens[0];
  EXPECT_EQ(s.text(3, 12, 22), "Total Questions     = ");
  EXPECT_EQ(s.text(3, 36, 2), "40");
  EXPECT_EQ(s.text(4, 12, 22), "Questions Correct   = ");
  EXPECT_EQ(s.text(4, 36, 2), tc.correct);
  EXPECT_EQ(s.text(5, 12, 22), "Questions Incorrect = ");
  EXPECT_EQ(s.text(5, 36, 2), tc.incorrect);
  EXPECT_EQ(s.text(6, 12, 22), "Percent Correct     = ");
  std::string pct = tc.percent;
  // The blank after the number is part of the check: it shows that "67.5" is not followed by a
  // further digit.
  EXPECT_EQ(s.text(6, 36, static_cast<int>(pct.size()) + 1), pct + " ");
  for (int row = 3; row <= 6; ++row) {
    expect_attr_run(s, row, 12, 22, 0x07);
    // The percentage is coloured over its own width, four columns or five for 100.0, while the
    // counts above it take two.
    expect_attr_run(s, row, 36, row == 6 ? static_cast<int>(pct.size()) : 2, 0x03);
  }
  for (int t = 0; t < 3; ++t) {
    // The topic rows follow the heading in row 8, so topics 1 to 3 stand in rows 9 to 11.
    int row = 9 + t;
    EXPECT_EQ(s.text(row, 39, 2), tc.rows[t][0]) << tc.what << "\n" << s.str();
    EXPECT_EQ(s.text(row, 49, 2), tc.rows[t][1]) << tc.what;
    EXPECT_EQ(s.text(row, 57, 5), tc.rows[t][2]) << tc.what;
    expect_attr_run(s, row, 1, 66, 0x03);
  }
}

// Must stay above kEdgeAnswers, which is built from it at start-up: the globals of one source file
// are initialized in the order of their definitions.
const std::string kBest = cycled_best();
const std::string kTopics = topics_16_14_10();

// The mixed cases are chosen for their rounding. 27 right is 10 of 16, 9 of 14 and 8 of 10, where
// 64.2857 shows as 64.3. One of sixteen is 6.25 and three are 18.75; both lie halfway and go up,
// to 6.3 and 18.8. Unanswered (0) and skipped (9) both score nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScoreTable,
    ::testing::Values(
        TableCase{"all forty correct", kBest, kTopics, "40", " 0", "100.0",
                  {{"16", "16", "100.0"}, {"14", "14", "100.0"}, {"10", "10", "100.0"}}},
        TableCase{"twenty-seven correct",
                  answers_where(kBest, [](int i) { return i < 10 || (i >= 16 && i < 25) ||
                                                          (i >= 30 && i < 38); }),
                  kTopics, "27", "13", "67.5",
                  {{"16", "10", " 62.5"}, {"14", " 9", " 64.3"}, {"10", " 8", " 80.0"}}},
        TableCase{"nothing answered", std::string(40, '0'), kTopics, " 0", "40", " 0.0",
                  {{"16", " 0", "  0.0"}, {"14", " 0", "  0.0"}, {"10", " 0", "  0.0"}}},
        TableCase{"everything skipped", std::string(40, '9'), kTopics, " 0", "40", " 0.0",
                  {{"16", " 0", "  0.0"}, {"14", " 0", "  0.0"}, {"10", " 0", "  0.0"}}},
        TableCase{"one of sixteen and nine of fourteen",
                  answers_where(kBest, [](int i) { return i == 3 || (i >= 16 && i < 25); }),
                  kTopics, "10", "30", "25.0",
                  {{"16", " 1", "  6.3"}, {"14", " 9", " 64.3"}, {"10", " 0", "  0.0"}}},
        TableCase{"three of sixteen",
                  answers_where(kBest, [](int i) { return i < 3; }), kTopics, " 3", "37",
                  " 7.5", {{"16", " 3", " 18.8"}, {"14", " 0", "  0.0"}, {"10", " 0", "  0.0"}}},
        // Only a damaged key leaves a topic empty or uses a topic outside
        // the table: an empty topic shows 0.0, topic 7 is counted nowhere.
        TableCase{"damaged topics", kBest,
                  std::string(20, '1') + std::string(10, '7') + std::string(10, '2'), "40", " 0",
                  "100.0", {{"20", "20", "100.0"}, {"10", "10", "100.0"}, {" 0", " 0", "  0.0"}}}),
    [](const ::testing::TestParamInfo<TableCase>& p) { return "Case" + std::to_string(p.index); });

// Pins down the fixed parts of the score screen, borders, headings, colours, blank rows and
// cursor, with the 27-correct answers of the table above.
TEST(ScoreScreen, LaysOutTheWholeScreen) {
  std::string answers = answers_where(
      kBest, [](int i) { return i < 10 || (i >= 16 && i < 25) || (i >= 30 && i < 38); });
  RunResult r = run_score("ABC", answers, topic_file(kBest, kTopics), "Space dump Esc");
  ASSERT_EQ(r.screens.size(), 2u);
  const Screen& s = r.screens[0];
  EXPECT_EQ(s.text(0, 22, 34), " ZEB SCIENCE - [Score & Analysis] ");
  // Positions and lengths count screen columns, not bytes: a border character is several bytes
  // long but one column wide. The frame spans columns 0-78 and rows 0-24.
  EXPECT_EQ(s.text(0, 0, 1), "┌");
  EXPECT_EQ(s.text(0, 78, 1), "┐");
  EXPECT_EQ(s.text(24, 0, 1), "└");
  EXPECT_EQ(s.text(24, 78, 1), "┘");
  EXPECT_EQ(s.text(1, 0, 16), "│ STUDENT:  ABC ");
  expect_attr_run(s, 1, 2, 9, 0x07);
  expect_attr_run(s, 1, 12, 3, 0x03);
  EXPECT_EQ(s.text(8, 1, 66), "     TOPIC                        QUESTIONS   CORRECT   PERCENT   ");
  // The heading's own colour run is 65 columns, one less than the text compared above; the next
  // line looks at the last column by itself.
  expect_attr_run(s, 8, 1, 65, 0x07);
  EXPECT_EQ(s.attr(8, 66), 0x07);  // past the heading: the blank interior
  EXPECT_EQ(s.text(9, 1, 66), "  Data Representation                 16        10       62.5     ");
  EXPECT_EQ(s.text(10, 1, 66), "  Research Summaries                  14         9       64.3     ");
  EXPECT_EQ(s.text(11, 1, 66), "  Conflicting Viewpoints              10         8       80.0     ");
  EXPECT_EQ(s.text(23, 1, 27), "<ESC> EXIT :  <F9> PRINT   ");
  expect_attr_run(s, 23, 1, 26, 0x07);
  // Rows between the blocks are blank over the whole interior, columns 1-77, so leftovers of the
  // help page would show up here.
  for (int row : {2, 7, 12, 22}) EXPECT_EQ(s.text(row, 1, 77), std::string(77, ' ')) << row;
  // The prompt is coloured over columns 1-26 and the cursor rests in the column right after it.
  EXPECT_EQ(s.cursor_row, 23);
  EXPECT_EQ(s.cursor_col, 27);
}

// A name is text: "@" and the braces show as themselves, in the name's
// colour, and the rest of the screen is as with any other name.
TEST(ScoreScreen, NameWithMarkupCharactersIsShownAsItIs) {
  RunResult marked = run_score("AB@CD{E}", kBest, topic_file(kBest, kTopics), "Space dump Esc");
  // The plain name has the same eight characters of length, with X for each special one, so the
  // two screens may differ in the name and nowhere else.
  RunResult plain = run_score("ABXCDXEX", kBest, topic_file(kBest, kTopics), "Space dump Esc");
  ASSERT_EQ(marked.screens.size(), 2u);
  ASSERT_EQ(plain.screens.size(), 2u);
  const Screen& s = marked.screens[0];
  EXPECT_EQ(s.text(1, 12, 9), "AB@CD{E} ");
  expect_attr_run(s, 1, 12, 8, 0x03);
  EXPECT_EQ(s.attrs, plain.screens[0].attrs) << s.str();
  // Starts below the name's row, the one place where the texts differ by design. The colours were
  // compared for the whole screen above.
  for (int row = 2; row < 25; ++row) EXPECT_EQ(s.text(row), plain.screens[0].text(row)) << row;
}

// Sends a run of other keys between two dumps. The screen must not change, the program must not
// leave before Escape, and no report may be started.
TEST(ScoreScreen, IgnoresKeysOtherThanEscapeAndF9) {
  CourseDir dir(false);
  lay_out(dir, "ABC", kBest, topic_file(kBest, kTopics));
  std::string printer = dir.file("printer.out");
  RunResult r = run(dir, "zeb_ss",
                    "Space dump F1 a Enter Space Up PgDn Home key:5C00 key:6600 F10 Tab Backspace q "
                    "dump Esc",
                    {{"ZEB_PRINTER", printer}});
  EXPECT_EQ(r.exit_code, kExitNormal);
  ASSERT_EQ(r.screens.size(), 3u);
  EXPECT_TRUE(same_screen(r.screens[0], r.screens[1])) << r.screens[1].str();
  // The third screen is the one recorded on leaving, which shows that Escape and none of the
  // earlier keys ended the program.
  EXPECT_EQ(r.screens[2].reason, "exit:-99");
  EXPECT_FALSE(dir.exists("printer.out"));
}

// Shows that the topics are read by position right after the best answers, so a line end between
// the two runs is taken as an entry instead of being skipped.
TEST(ScoreScreen, LineEndBetweenTheDigitRunsShiftsTheTopics) {
  // The line end becomes the topic of question 1 (slot 0, not shown) and
  // the topic of question 40 falls off the end. Only question 17 is right:
  // its topic moves from 2 to 1.
  std::string answers = answers_where(kBest, [](int i) { return i == 16; });
  RunResult plain = run_score("ABC", answers, topic_file(kBest, kTopics), "Space dump Esc");
  RunResult shifted =
      run_score("ABC", answers, topic_file(kBest, kTopics, "\r\n"), "Space dump Esc");
  ASSERT_EQ(plain.screens.size(), 2u);
  ASSERT_EQ(shifted.screens.size(), 2u);
  const Screen& p = plain.screens[0];
  const Screen& s = shifted.screens[0];
  EXPECT_EQ(p.text(4, 36, 2), " 1");
  EXPECT_EQ(s.text(4, 36, 2), " 1");
  const char* plain_counts[3][2] = {{"16", " 0"}, {"14", " 1"}, {"10", " 0"}};
  // After the shift topic 1 covers questions 2-17, topic 2 questions 18-31 and topic 3 questions
  // 32-40, which leaves nine. The total of right answers stays 1, since the best answers come
  // before the line end.
  const char* shifted_counts[3][2] = {{"16", " 1"}, {"14", " 0"}, {" 9", " 0"}};
  for (int t = 0; t < 3; ++t) {
    EXPECT_EQ(p.text(9 + t, 39, 2), plain_counts[t][0]) << t;
    EXPECT_EQ(p.text(9 + t, 49, 2), plain_counts[t][1]) << t;
    EXPECT_EQ(s.text(9 + t, 39, 2), shifted_counts[t][0]) << t;
    EXPECT_EQ(s.text(9 + t, 49, 2), shifted_counts[t][1]) << t;
  }
  EXPECT_EQ(s.text(9, 57, 5), "  6.3");
}

TEST(ScoreScreen, ShortTopicFileLeavesEntriesZero) {
  // Only 50 characters: best answers for all forty, topics for 1-10. The
  // other thirty questions land in slot 0, which is not shown.
  RunResult r =
      run_score("ABC", kBest, "KEY\n" + kBest + std::string(10, '3'), "Space dump Esc");
  ASSERT_EQ(r.screens.size(), 2u);
  const Screen& s = r.screens[0];
  EXPECT_EQ(s.text(4, 36, 2), "40");
  // Topic 1 has lost its questions and shows 0. Topic 3 has the ten that were read, all of them
  // right.
  EXPECT_EQ(s.text(9, 39, 2), " 0");
  EXPECT_EQ(s.text(11, 39, 2), "10");
  EXPECT_EQ(s.text(11, 57, 5), "100.0");
}

// ---- Help ----

TEST(ScoreHelp, PageZeroThenF9ForPageOneThenTheScores) {
  RunResult r = run_score("ABC", kBest, topic_file(kBest, kTopics),
                          "dump F9 dump F9 dump Space dump x dump Space dump Esc");
  ASSERT_EQ(r.screens.size(), 7u);
  // Help text starts at row 2, column 2, inside the help frame, which itself lies within the
  // window's frame.
  const auto shows = [](const Screen& s, const std::string& line) {
    return s.text(2, 2, static_cast<int>(line.size())) == line;
  };
  const Screen& first = r.screens[0];
  EXPECT_TRUE(shows(first, kHelpPage0Line1)) << first.str();
  EXPECT_EQ(first.text(3, 2, 20), "Press Space to go on");
  EXPECT_EQ(first.text(1, 1, 1), "┌");
  EXPECT_EQ(first.text(23, 77, 1), "┘");
  EXPECT_EQ(first.text(0, 22, 34), " ZEB SCIENCE - [Score & Analysis] ");
  EXPECT_TRUE(shows(r.screens[1], kHelpPage1Line1)) << r.screens[1].str();
  // Page 1 is the last page, so a second F9 must leave it alone. Space then goes back to page 0,
  // and from there the next Space goes on to the scores.
  EXPECT_TRUE(same_screen(r.screens[1], r.screens[2]));  // F9 on page 1 does nothing
  EXPECT_TRUE(same_screen(r.screens[0], r.screens[3]));  // Space: page 0 again
  EXPECT_TRUE(same_screen(r.screens[0], r.screens[4]));  // other keys ignored
  EXPECT_TRUE(r.screens[5].contains("STUDENT:")) << r.screens[5].str();
  EXPECT_FALSE(r.screens[5].contains("help page"));
  EXPECT_EQ(r.exit_code, kExitNormal);
}

// ---- Failures ----

struct FailureCase {
  const char* missing;  // file removed, or emptied when `empty`
  // An empty file can still be opened, so it takes a different error path from a file that is not
  // there.
  bool empty;
  const char* line;
};

// The ending is needed because as_zeb.dat is used twice, removed and emptied, and the names of a
// suite's cases must be unique.
std::string failure_name(const FailureCase& c) {
  return test_name(c.missing) + (c.empty ? "_empty" : "_missing");
}

void PrintTo(const FailureCase& c, std::ostream* os) { *os << failure_name(c); }

class ScoreFailure : public ::testing::TestWithParam<FailureCase> {};

// Starts from a complete layout and spoils one file, so the error can be put down to that file
// alone.
TEST_P(ScoreFailure, EndsWithTheErrorReport) {
  const FailureCase& fc = GetParam();
  CourseDir dir(false);
  lay_out(dir, "ABC", kBest, topic_file(kBest, kTopics));
  if (fc.empty) {
    dir.write(fc.missing, "");
  } else {
    dir.remove(fc.missing);
  }
  RunResult r = run(dir, "zeb_ss", "Space Esc");
  EXPECT_EQ(r.exit_code, 99);
  std::string expected;
  for (int i = 0; i < 23; ++i) expected += std::string(fc.line) + "\n";
  EXPECT_EQ(r.out, expected);
}

// The answer key and the score file share one message, as both are read under READ_SCORES. An
// emptied key opens and then fails in reading, whereas a short one with its heading is accepted,
// as the test above shows.
INSTANTIATE_TEST_SUITE_P(
    Files, ScoreFailure,
    ::testing::Values(FailureCase{"as_zeb.dat", false, "ERROR : can't open file READ_SCORES"},
                      FailureCase{"as_zeb.dat", true, "ERROR : I/O error READ_SCORES"},
                      FailureCase{"ss_zeb.dat", false, "ERROR : can't open file READ_SCORES"},
                      FailureCase{"zeb_ss.hlp", false, "ERROR : can't open file HELP_FILE"}),
    [](const ::testing::TestParamInfo<FailureCase>& i) { return failure_name(i.param); });

// The files are complete here, so the video mode is the one reason to stop. The message names
// MAIN, not one of the file readers.
TEST(ScoreStartup, WrongVideoModeEndsBeforeDrawing) {
  CourseDir dir(false);
  lay_out(dir, "ABC", kBest, topic_file(kBest, kTopics));
  RunResult r = run(dir, "zeb_ss", "Space Esc", {{"ZEB_VIDEO_MODE", "1"}});
  EXPECT_EQ(r.exit_code, 99);
  EXPECT_NE(r.out.find("ERROR : video must be in 80 column text mode MAIN\n"), std::string::npos);
}

// Mode 7 is accepted as well and gives the same positions; the dump must report the mode that the
// program really ran in.
TEST(ScoreStartup, MonochromeShowsTheSameScreen) {
  RunResult r = run_score("ABC", kBest, topic_file(kBest, kTopics), "Space dump Esc",
                          {{"ZEB_VIDEO_MODE", "7"}});
  ASSERT_EQ(r.screens.size(), 2u);
  EXPECT_EQ(r.screens[0].mode, 7);
  EXPECT_EQ(r.screens[0].text(6, 36, 5), "100.0");
}

// ---- Printed report ----

// Three letters, 27 correct, topics of 16, 14, 10 with 10, 9, 8 correct.
const std::string kEdgeAnswers = answers_where(
    kBest, [](int i) { return i < 10 || (i >= 16 && i < 25) || (i >= 30 && i < 38); });

// Written out by hand, not built with the program's own functions, so a change in layout cannot
// alter both sides alike. Its columns differ from the screen's: percentages start at column 56
// here and 57 there.
const std::string kEdgeReport =
    "      ZEB SCIENCE - [Score & Analysis]\n"
    "\n"
    "STUDENT: ABC\n"
    "\n"
    "\n"
    "   Total Questions      = 40\n"
    "   Questions Correct    = 27\n"
    "   Questions Incorrect  = 13\n"
    "   Percent Correct      = 67.5\n"
    "\n"
    "     TOPIC                         QUESTIONS   CORRECT  PERCENT\n"
    "  Data Representation                  16        10      62.5\n"
    "  Research Summaries                   14         9      64.3\n"
    "  Conflicting Viewpoints               10         8      80.0\n"
    "\n";

// The lines that follow the report's own: the scripted console's date and
// clock at printing, the mode and time of the record (status 4, no time
// left) and the thirteen questions not answered right.
const std::string kEdgeAdded =
    "   Date                 = 2026-01-05 10:00\n"
    "   Mode                 = Test Mode completed\n"
    "   Time Used            = 35:00\n"
    "   Missed Questions     = 11 12 13 14 15 16 26 27 28 29 30 39 40\n"
    "\n";

// Compares the printed file as a whole and then again by columns. Of the four screens, the first
// three are the scores, the notice and the scores after two seconds on the script's clock; the
// last is the exit.
TEST(ScoreReport, EdgeCaseByteForByte) {
  CourseDir dir(false);
  lay_out(dir, "ABC", kEdgeAnswers, topic_file(kBest, kTopics));
  RunResult r = run(dir, "zeb_ss", "Space dump F9 dump +2s dump Esc",
                    {{"ZEB_PRINTER", dir.file("printer.out")}});
  EXPECT_EQ(r.exit_code, kExitNormal);
  std::string bytes = dir.read("printer.out");
  // The first part is checked by itself so that a failure tells whether the report proper or the
  // lines added after it have changed.
  EXPECT_EQ(bytes.substr(0, kEdgeReport.size()), kEdgeReport) << "the report's own lines come first, unchanged";
  EXPECT_EQ(bytes, kEdgeReport + kEdgeAdded);
  EXPECT_EQ(kEdgeReport.size(), 425u);
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 15 + 5);
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\r'), 0);
  // Topic rows: counts in columns 39-40 and 49-50, percentage in 56-60.
  std::size_t row = bytes.find("  Research");
  // Stops the test here if the row is not found, since the offsets below would be meaningless.
  ASSERT_NE(row, std::string::npos);
  EXPECT_EQ(bytes.substr(row + 39, 2), "14");
  EXPECT_EQ(bytes.substr(row + 49, 2), " 9");
  EXPECT_EQ(bytes.substr(row + 56, 5), " 64.3");
  EXPECT_EQ(bytes[row + 61], '\n');
  // The notice says where the report went, for two seconds; then the score
  // screen is as it was.
  ASSERT_EQ(r.screens.size(), 4u);
  // The notice is 29 columns wide inside, and both lines are compared at full width, so text of
  // the score screen showing through would be caught.
  EXPECT_EQ(r.screens[1].text(20, 26, 29), "       REPORT SENT TO        ") << r.screens[1].str();
  EXPECT_EQ(r.screens[1].text(21, 26, 29), "         printer.out         ") << r.screens[1].str();
  EXPECT_TRUE(same_screen(r.screens[0], r.screens[2])) << r.screens[2].str();
}

// The notice of a report sent goes at the next key, which still acts: here
// Escape leaves at once.
TEST(ScoreReport, TheNextKeyTakesTheSentNoticeDownAndActs) {
  CourseDir dir(false);
  lay_out(dir, "ABC", kEdgeAnswers, topic_file(kBest, kTopics));
  RunResult r = run(dir, "zeb_ss", "Space F9 dump Esc", {{"ZEB_PRINTER", dir.file("printer.out")}});
  EXPECT_EQ(r.exit_code, kExitNormal);
  // One dump and one exit: the single Escape both took the notice down and left. Had it done just
  // the first, the script would have run out on the score screen.
  ASSERT_EQ(r.screens.size(), 2u);
  EXPECT_TRUE(r.screens[0].contains("REPORT SENT TO")) << r.screens[0].str();
  std::string bytes = dir.read("printer.out");
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 20);
}

// Control characters of a hand-edited name line never reach the printed
// report, which may be shown in a terminal; the screen shows the name as
// it is.
TEST(ScoreReport, ControlCharactersOfTheNamePrintAsAStandIn) {
  // Mixes control bytes, among them an escape sequence, a delete and a tab, with plain letters to
  // show which of them are replaced.
  CourseDir dir(false);
  lay_out(dir, std::string("A\x01\x1b[31mB\x07\x7f\tC", 12), kEdgeAnswers, topic_file(kBest, kTopics));
  RunResult r = run(dir, "zeb_ss", "Space dump F9 Esc", {{"ZEB_PRINTER", dir.file("printer.out")}});
  EXPECT_EQ(r.exit_code, kExitNormal);
  std::string bytes = dir.read("printer.out");
  std::string expected = kEdgeReport;
  // Each control byte becomes one question mark, the tab and delete included, while "[31m" stays
  // as ordinary text. The name keeps its length of twelve.
  expected.replace(expected.find("ABC"), 3, "A??[31mB???C");
  EXPECT_EQ(bytes, expected + kEdgeAdded);
  // Apart from line ends, just printable ASCII may appear. A byte of 0x80 or more fails too,
  // whether char is signed or not.
  for (char c : bytes)
    EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << static_cast<int>(c);
  ASSERT_FALSE(r.screens.empty());
  // On the screen: the glyphs of the code page for the same bytes.
  EXPECT_EQ(r.screens[0].text(1, 12, 12), "A☺←[31mB•⌂○C");
}

TEST(ScoreReport, FortyCorrectNeedsFiveColumns) {
  CourseDir dir(false);
  // This name has 22 characters; with its line end it makes 23, so the line end is still read and
  // three of them follow the name in the report.
  lay_out(dir, "A NAME OF TWENTY-TWO C", kBest, topic_file(kBest, kTopics));
  RunResult r = run(dir, "zeb_ss", "Space F9 Esc", {{"ZEB_PRINTER", dir.file("printer.out")}});
  std::string bytes = dir.read("printer.out");
  EXPECT_NE(bytes.find("STUDENT: A NAME OF TWENTY-TWO C\n\n\n"), std::string::npos) << bytes;
  // 100.0 fills the field to its left edge and the single digit 0 is padded to two, so the numbers
  // still end where they do in other reports.
  EXPECT_NE(bytes.find("   Questions Incorrect  =  0\n   Percent Correct      = 100.0\n"),
            std::string::npos)
      << bytes;
  EXPECT_NE(bytes.find("  Conflicting Viewpoints               10        10     100.0\n"),
            std::string::npos)
      << bytes;
}

// Each press adds a whole report to the same file, and the "a" between them adds nothing. The
// second F9 comes while the first notice is still up, so it has to print as well as clear it.
TEST(ScoreReport, ThreeF9PressesPrintThreeReports) {
  CourseDir dir(false);
  lay_out(dir, "ABC", kEdgeAnswers, topic_file(kBest, kTopics));
  RunResult r = run(dir, "zeb_ss", "Space F9 F9 a F9 Esc",
                    {{"ZEB_PRINTER", dir.file("printer.out")}, {"ZEB_PRINTER_STATUS", "0x90"}});
  EXPECT_EQ(r.exit_code, kExitNormal);
  const std::string one = kEdgeReport + kEdgeAdded;
  EXPECT_EQ(dir.read("printer.out"), one + one + one);
}

// A printer status given to the program and the text it must bring up. The message holds its own
// leading blanks, which place it within the box.
struct NoticeCase {
  const char* status;
  const char* message;
};

void PrintTo(const NoticeCase& c, std::ostream* os) { *os << "status " << c.status; }

class PrinterNotReady : public ::testing::TestWithParam<NoticeCase> {};

// A printer that is not ready gets a notice that holds until Space, unlike the one for a report
// sent, which goes with any key or by itself.
TEST_P(PrinterNotReady, ShowsTheNoticeWaitsForSpaceAndPrintsNothing) {
  const NoticeCase& nc = GetParam();
  CourseDir dir(false);
  lay_out(dir, "ABC", kEdgeAnswers, topic_file(kBest, kTopics));
  // The five screens are the scores, the notice, the notice after five other keys, the scores
  // again after Space, and the exit. The Escape in the middle must not end the program.
  RunResult r = run(dir, "zeb_ss", "Space dump F9 dump a Esc F9 Enter dump Space dump Esc",
                    {{"ZEB_PRINTER", dir.file("printer.out")}, {"ZEB_PRINTER_STATUS", nc.status}});
  EXPECT_EQ(r.exit_code, kExitNormal);
  ASSERT_EQ(r.screens.size(), 5u);
  const Screen& notice = r.screens[1];
  std::string message = nc.message;
  EXPECT_EQ(notice.text(19, 25, 31), "┌" + std::string("─────────────────────────────") + "┐");
  EXPECT_EQ(notice.text(20, 26, 29), std::string(29, ' '));
  // Two blanks lead and the message is filled up to 27 columns, which makes the 29 of the
  // interior. A message longer than 27 would make the fill length wrap around.
  EXPECT_EQ(notice.text(21, 26, 29), "  " + message + std::string(27 - message.size(), ' '))
      << notice.str();
  EXPECT_EQ(notice.text(22, 26, 29), "  <Space Bar to Continue>    ");
  expect_attr_run(notice, 21, 28, static_cast<int>(message.size()), 0x04);
  expect_attr_run(notice, 22, 28, 23, 0x04);
  EXPECT_EQ(notice.text(23, 25, 31), "└" + std::string("─────────────────────────────") + "┘");
  // Escape, F9 and the rest wait too; Space brings the score screen back.
  EXPECT_TRUE(same_screen(r.screens[1], r.screens[2]));
  EXPECT_TRUE(same_screen(r.screens[0], r.screens[3])) << r.screens[3].str();
  EXPECT_FALSE(dir.exists("printer.out"));
}

// Together with the 0x90 that prints above: 0x10 and 0x00, both without 0x80, mean busy, and 0x80
// without 0x10 means not selected.
INSTANTIATE_TEST_SUITE_P(Status, PrinterNotReady,
                         ::testing::Values(NoticeCase{"0x10", "     PRINTER BUSY"},
                                           NoticeCase{"0x00", "     PRINTER BUSY"},
                                           NoticeCase{"0x80", " PRINTER NOT SELECTED"}),
                         [](const ::testing::TestParamInfo<NoticeCase>& i) {
                           return "status_" + test_name(i.param.status);
                         });

TEST(ScoreReport, UnopenableTargetSaysItCannotWriteIt) {
  // A printer file in a folder that is not there, or a file that is a
  // folder: the notice names it, waits for the Space bar and nothing is made.
  CourseDir dir(false);
  lay_out(dir, "ABC", kEdgeAnswers, topic_file(kBest, kTopics));
  // A folder with the name of a text file exists but cannot be opened for writing, which is a
  // different failure from a path whose folder is not there.
  fs::create_directories(dir.file("folder.txt"));
  for (const char* target : {"spool/printer.out", "folder.txt"}) {
    // Escape leaves this notice up, so the second dump must equal the first. Space then clears it
    // and the last Escape exits, giving three screens.
    RunResult r = run(dir, "zeb_ss", "Space F9 dump Esc dump Space Esc",
                      {{"ZEB_PRINTER", dir.file(target)}});
    ASSERT_EQ(r.screens.size(), 3u) << target;
    // The notice shows the file name without its folder. The name is filled up to 14 columns, so a
    // new target added to this list must not have a longer name.
    std::string name = fs::path(target).filename();
    EXPECT_EQ(r.screens[0].text(21, 26, 29),
              "  CANNOT WRITE " + name + std::string(14 - name.size(), ' '))
        << r.screens[0].str();
    EXPECT_EQ(r.screens[0].text(22, 26, 29), "  <Space Bar to Continue>    ");
    EXPECT_TRUE(same_screen(r.screens[0], r.screens[1])) << target;
    EXPECT_FALSE(r.screens[0].contains("PRINTER NOT SELECTED"));
  }
  // The program must not make the folder just because the printer path names it.
  EXPECT_FALSE(dir.exists("spool"));
}

}  // namespace
}  // namespace zeb::testing::score

namespace zeb::testing::score {
namespace {

// The delivered answer key and help: every answer right scores 40, and the
// topic counts are the file's own.
TEST(ScoreCourse, DeliveredKeyScoresAllRight) {
  // Runs on the built course instead of the fixtures, and is skipped where that has not been made.
  // The expected counts are taken from the file itself, so a new answer key needs no change here.
  CourseDir dir(true);
  if (!dir.exists("as_zeb.dat") || !dir.exists("zeb_ss.hlp"))
    GTEST_SKIP() << "the compiled course is not built";
  std::string key = dir.read("as_zeb.dat");
  // Eighty digits after the heading: forty best answers, then forty topics. The first forty are
  // handed back as the student's answers, which makes each question right.
  std::string digits = key.substr(key.find('\n') + 1, 80);
  dir.write_scores("ABC", 0, 4, digits.substr(0, 40));
  RunResult r = run(dir, "zeb_ss", "Space dump Esc");
  ASSERT_EQ(r.exit_code, kExitNormal) << r.out;
  ASSERT_EQ(r.screens.size(), 2u);
  const Screen& s = r.screens[0];
  EXPECT_EQ(s.text(4, 36, 2), "40");
  EXPECT_EQ(s.text(6, 36, 5), "100.0");
  for (int t = 1; t <= 3; ++t) {
    // Counts topic t in the second half of the digits. The same digit among the best answers must
    // not be counted, hence the start at 40.
    long count = std::count(digits.begin() + 40, digits.end(), static_cast<char>('0' + t));
    char expected[24];
    std::snprintf(expected, sizeof expected, "%2ld", count);
    EXPECT_EQ(s.text(8 + t, 39, 2), expected) << s.str();
    // This also shows that each topic has questions in the delivered key, since an empty topic
    // would read 0.0.
    EXPECT_EQ(s.text(8 + t, 57, 5), "100.0");
  }
}

}  // namespace
}  // namespace zeb::testing::score
