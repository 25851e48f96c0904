// qs_set on the scripted console: the first screen, the No/Yes question,
// the name entry and the file it writes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "script_runner/script_runner.h"

namespace {

using zeb::testing::CourseDir;
using zeb::testing::fatal_report;
using zeb::testing::run;
using zeb::testing::RunResult;
using zeb::testing::Screen;

// A file no reset would write, so that any change to it shows.
const std::string kOldFile = "OLD NAME\r\n0733\r\n0733\r\n4\r\n17\r\n1942340000000000000000000000000000000012\n";

std::string fresh_file(const std::string& name, const std::string& time = "2100") {
  return name + "\r\n" + time + "\r\n" + time + "\r\n0\r\n99\r\n" + std::string(40, '0');
}

RunResult run_set(const CourseDir& dir, const std::string& script) {
  dir.write("ss_zeb.dat", kOldFile);
  return run(dir, "qs_set", script);
}

const Screen& dump(const RunResult& r, std::size_t i) {
  EXPECT_LT(i, r.screens.size());
  return r.screens.at(i);
}

// The cells of the name field, screen row 22, columns 38 to 59.
std::string field(const Screen& s) { return s.text(22, 38, 22); }

std::string padded(const std::string& s, std::size_t width) {
  return s + std::string(width - s.size(), ' ');
}

// Keys typed after Yes, and the name they leave in the field.
struct Typed {
  const char* keys;
  const char* name;
};

// The field holds the name, the rest blank, and the cursor stands after it.
void expect_field(const Screen& s, const std::string& name) {
  EXPECT_EQ(field(s), padded(name, 22)) << s.str();
  EXPECT_EQ(s.cursor_col, 38 + static_cast<int>(name.size()));
}

// What stands where a file of the suite's own belongs: the file itself
// with `bytes`, or ("directory") a directory in its place.
void put_in_place(const CourseDir& dir, const std::string& name, const std::string& kind,
                  const std::string& bytes) {
  if (kind == "directory") {
    ASSERT_EQ(mkdir(dir.file(name).c_str(), 0700), 0);
  } else {
    dir.write(name, bytes);
  }
}

TEST(NameEntry, FirstScreenShowsTheExplanationAndTheChoice) {
  CourseDir dir;
  RunResult r = run_set(dir, "dump n");
  ASSERT_EQ(r.exit_code, 157);
  const Screen& s = dump(r, 0);
  EXPECT_EQ(s.text(0, 22, 34), " ZEB SCIENCE - [Clear Score File] ");
  EXPECT_EQ(s.text(0, 0, 1), "┌");
  EXPECT_EQ(s.text(24, 78, 1), "┘");
  struct Line {
    int row;
    const char* text;
  };
  const Line lines[] = {
      {6, "This function allows the user to clear the score file of any"},
      {8, "previously entered data."},
      {10, "It will also reset the timer to 35 minutes."},
      {13, "Enter 'Y' to clear score file and enter your name, or enter 'N'"},
      {15, "to return to the Menu without changing the score file."},
  };
  for (const Line& l : lines) {
    std::string text = l.text;
    EXPECT_EQ(s.text(l.row, 9, static_cast<int>(text.size())), text) << s.str();
    EXPECT_EQ(s.attr(l.row, 9), 0x03);
    EXPECT_EQ(s.text(l.row, 1, 8), std::string(8, ' '));
  }
  for (int row : {7, 9, 11, 12, 14})
    EXPECT_EQ(s.text(row, 1, 77), std::string(77, ' ')) << "row " << row;
  EXPECT_EQ(s.text(22, 1, 38), " Clear score file : No[X]  or  Yes[ ] ");
  EXPECT_EQ(s.attr(22, 1), 0x07);
  EXPECT_EQ(s.attr(22, 24), 0x03);
  EXPECT_EQ(dir.read("ss_zeb.dat"), kOldFile);
}

TEST(NameEntry, MarkMovesAndWrapsBetweenTheBrackets) {
  CourseDir dir;
  RunResult r = run_set(dir, "Space dump Space dump Left dump Right dump Right dump x dump F5 dump n");
  ASSERT_EQ(r.exit_code, 157);
  const int expected[] = {36, 24, 36, 24, 36, 36, 36};
  for (std::size_t i = 0; i < 7; ++i) {
    const Screen& s = dump(r, i);
    int other = expected[i] == 24 ? 36 : 24;
    EXPECT_EQ(s.text(22, expected[i], 1), "X") << "dump " << i;
    EXPECT_EQ(s.attr(22, expected[i]), 0x03);
    EXPECT_EQ(s.text(22, other, 1), " ") << "dump " << i;
  }
}

TEST(NameEntry, TheQuestionDecidesWhetherTheFileIsWritten) {
  struct Case {
    const char* keys;
    bool written;
  };
  const Case cases[] = {
      {"n", false},           {"N", false},          {"Enter", false},
      {"Space n", false},     {"Space Space Enter", false},
      {"Left Left Enter", false}, {"x Enter", false}, {"F1 Enter", false},
      {"y", true},            {"Y", true},           {"Space y", true},
      {"Space Enter", true},  {"Right Enter", true}, {"Left Enter", true},
      {"Right Right Right Enter", true},
  };
  for (const Case& c : cases) {
    CourseDir dir;
    RunResult r = run_set(dir, std::string(c.keys) + " \"KIM\" Enter");
    EXPECT_EQ(r.exit_code, 157) << c.keys;
    EXPECT_EQ(dir.read("ss_zeb.dat"), c.written ? fresh_file("KIM") : kOldFile) << c.keys;
  }
}

TEST(NameEntry, NineLetterNameWritesTheFreshFile) {
  CourseDir dir;
  RunResult r = run_set(dir, "y \"Sam Smith\" Enter");
  ASSERT_EQ(r.exit_code, 157);
  std::string file = dir.read("ss_zeb.dat");
  EXPECT_EQ(file.size(), 9u + 61u);
  EXPECT_EQ(file, fresh_file("Sam Smith"));
  // The updating notice stays on the screen for the menu to replace.
  const Screen& s = r.last();
  EXPECT_EQ(s.text(14, 32, 15), "U P D A T I N G");
  EXPECT_EQ(s.attr(14, 32), 0x0C);
  EXPECT_EQ(s.text(22, 1, 77), std::string(77, ' ')) << s.str();
}

TEST(NameEntry, PromptAndFieldDuringEntry) {
  CourseDir dir;
  RunResult r = run_set(dir, "y dump \"Ann\" dump Esc");
  ASSERT_EQ(r.exit_code, 157);
  const Screen& empty = dump(r, 0);
  EXPECT_EQ(empty.text(22, 18, 20), "Enter Student Name: ");
  EXPECT_EQ(empty.attr(22, 18), 0x07);
  EXPECT_EQ(empty.cursor_row, 22);
  EXPECT_EQ(empty.cursor_col, 38);
  for (int row = 1; row < 24; ++row) {
    if (row == 22) continue;
    EXPECT_EQ(empty.text(row, 1, 77), std::string(77, ' ')) << "row " << row;
  }
  const Screen& typed = dump(r, 1);
  EXPECT_EQ(field(typed), padded("Ann", 22));
  EXPECT_EQ(typed.cursor_col, 41);
}

// At 22 characters the name is full: what is typed on is refused, with no
// echo, and the name waits for Enter; Backspace still edits it.
TEST(NameEntry, FullNameRefusesMoreAndWaitsForEnter) {
  const Typed cases[] = {
      {"\"ABCDEFGHIJKLMNOPQRSTUV\"", "ABCDEFGHIJKLMNOPQRSTUV"},
      {"\"ABCDEFGHIJKLMNOPQRSTUVWXYZ Bb\"", "ABCDEFGHIJKLMNOPQRSTUV"},
      {"\"ABCDEFGHIJKLMNOPQRSTUVWX\" Backspace \"yz\"", "ABCDEFGHIJKLMNOPQRSTUy"},
  };
  for (const Typed& c : cases) {
    SCOPED_TRACE(c.keys);
    CourseDir dir;
    // Without the Enter the program must still be waiting when the script
    // runs out, with the old file in place.
    RunResult waiting = run_set(dir, std::string("y ") + c.keys + " dump");
    EXPECT_EQ(waiting.exit_code, 86);
    EXPECT_EQ(dir.read("ss_zeb.dat"), kOldFile);
    ASSERT_FALSE(waiting.screens.empty());
    expect_field(dump(waiting, 0), c.name);
    RunResult entered = run_set(dir, std::string("y ") + c.keys + " Enter");
    EXPECT_EQ(entered.exit_code, 157);
    EXPECT_EQ(dir.read("ss_zeb.dat"), fresh_file(c.name));
  }
}

TEST(NameEntry, KeysThatEditTheName) {
  const Typed cases[] = {
      {"\"ABC\" Backspace \"D\"", "ABD"},
      {"\"AB\" Backspace Backspace Backspace \"C\"", "C"},
      {"Backspace \"Z\"", "Z"},
      {"\"AB\" Left", "A"},
      {"\"AB\" Up Down \"Q\"", "Q"},
      {"\"AB\" F1 \"C\"", "AC"},
      {"Left Right \"A\"", "A"},
      {"\"A@B\"", "A@B"},
      {"\"a z\"", "a z"},
      // Characters that never enter a name leave no trace.
      {"\"AB\" Tab \"C\"", "ABC"},
      {"\"AB{|}~C\"", "ABC"},
      {"\"A\" key:00FA \"B\"", "AB"},
  };
  for (const Typed& c : cases) {
    SCOPED_TRACE(c.keys);
    CourseDir dir;
    RunResult r = run_set(dir, std::string("y ") + c.keys + " dump Enter");
    ASSERT_EQ(r.exit_code, 157) << c.keys;
    ASSERT_FALSE(r.screens.empty()) << c.keys;
    expect_field(dump(r, 0), c.name);
    EXPECT_EQ(dir.read("ss_zeb.dat"), fresh_file(c.name)) << c.keys;
  }
}

TEST(NameEntry, EscapeAfterYesLeavesTheOldFile) {
  for (const char* keys : {"y Esc", "y \"AB\" Esc", "Space Enter \"ABC\" Backspace Esc"}) {
    CourseDir dir;
    RunResult r = run_set(dir, keys);
    EXPECT_EQ(r.exit_code, 157) << keys;
    EXPECT_EQ(dir.read("ss_zeb.dat"), kOldFile) << keys;
  }
}

TEST(NameEntry, EmptyNameReturnsToTheFirstScreen) {
  CourseDir dir;
  RunResult r = run_set(dir, "y Enter dump n");
  ASSERT_EQ(r.exit_code, 157);
  const Screen& s = dump(r, 0);
  EXPECT_EQ(s.text(6, 9, 20), "This function allows");
  EXPECT_EQ(s.text(22, 1, 38), " Clear score file : No[X]  or  Yes[ ] ");
  EXPECT_EQ(s.text(0, 22, 34), " ZEB SCIENCE - [Clear Score File] ");
  EXPECT_EQ(dir.read("ss_zeb.dat"), kOldFile);
}

TEST(NameEntry, EmptyNameAsOftenAsItComes) {
  CourseDir dir;
  std::string keys;
  for (int i = 0; i < 12; ++i) keys += "y Enter ";
  RunResult r = run_set(dir, keys + "y \"Lee\" Enter");
  ASSERT_EQ(r.exit_code, 157);
  EXPECT_EQ(dir.read("ss_zeb.dat"), fresh_file("Lee"));
}

TEST(NameEntry, CreatesTheFileWhenThereIsNone) {
  CourseDir dir;
  dir.remove("ss_zeb.dat");
  RunResult r = run(dir, "qs_set", "y \"New\" Enter");
  ASSERT_EQ(r.exit_code, 157);
  EXPECT_EQ(dir.read("ss_zeb.dat"), fresh_file("New"));
}

TEST(NameEntry, WrongVideoModeEndsBeforeDrawing) {
  CourseDir dir;
  RunResult r = run(dir, "qs_set", "y", {{"ZEB_VIDEO_MODE", "1"}});
  EXPECT_EQ(r.exit_code, 99);
  EXPECT_EQ(r.out, fatal_report("video must be in 80 column text mode", "MAIN"));
}

TEST(NameEntry, MonochromeScreenWorksTheSame) {
  CourseDir dir;
  RunResult r = run_set(dir, "dump y \"Mo\" Enter");
  dir.write("ss_zeb.dat", kOldFile);
  RunResult mono = run(dir, "qs_set", "dump y \"Mo\" Enter", {{"ZEB_VIDEO_MODE", "7"}});
  ASSERT_EQ(mono.exit_code, 157);
  EXPECT_EQ(mono.screens.at(0).mode, 7);
  EXPECT_EQ(mono.screens.at(0).rows, r.screens.at(0).rows);
  EXPECT_EQ(dir.read("ss_zeb.dat"), fresh_file("Mo"));
}

// Test mode's exam-tools file goes with the score file it belongs to, and
// stays when the score file stays; whatever stands in its place, the fresh
// score file is written.
TEST(NameEntry, TheExamToolsFileGoesWithTheScoreFileAndOnlyThen) {
  const std::string exam = "ZEB SCIENCE EXAM TOOLS 1\nstudent OLD NAME\n";
  struct Case {
    const char* keys;
    const char* side;  // "file", "damaged" or "directory"
    bool cleared;
  };
  const Case cases[] = {
      {"y \"KIM\" Enter", "file", true},  {"y \"KIM\" Enter", "damaged", true},
      {"y \"KIM\" Enter", "directory", false}, {"n", "file", false},
      {"y \"KIM\" Esc", "file", false},   {"y Enter n", "damaged", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + " / " + c.side);
    CourseDir dir;
    const std::string side = c.side == std::string("file") ? exam : std::string(5000, '\x01');
    ASSERT_NO_FATAL_FAILURE(put_in_place(dir, "ss_exam.txt", c.side, side));
    RunResult r = run_set(dir, c.keys);
    EXPECT_EQ(r.exit_code, 157);
    EXPECT_EQ(r.out, "");
    const bool wrote = std::string(c.keys).find("KIM\" Enter") != std::string::npos;
    EXPECT_EQ(dir.read("ss_zeb.dat"), wrote ? fresh_file("KIM") : kOldFile);
    EXPECT_EQ(dir.exists("ss_exam.txt"), !c.cleared);
    if (!c.cleared && c.side != std::string("directory")) {
      EXPECT_EQ(dir.read("ss_exam.txt"), side);
    }
  }
}

// F2 on the first screen steps the new student's test time through the
// standard, 1.5 and 2 times; the clock goes into the score file as always,
// and the setting into ss_zeb.ext for the menu. Every new student starts
// from the standard time, which removes the old setting.
TEST(NameEntry, F2SetsTheNewStudentsTestTime) {
  struct Case {
    const char* keys;
    const char* old_setting;  // "" for no file
    const char* line;         // screen row 20 before the choice
    const char* time;
    const char* setting;      // "" for no file
  };
  const Case cases[] = {
      {"", "", "35 minutes, standard          ", "2100", ""},
      {"F2", "", "52 1/2 minutes, extended 1.5x ", "3150", "1.5x\n"},
      {"F2 F2", "", "70 minutes, extended 2x       ", "4200", "2x\n"},
      {"F2 F2 F2", "", "35 minutes, standard          ", "2100", ""},
      {"F2 Space F2 Left", "", "70 minutes, extended 2x       ", "4200", "2x\n"},
      {"", "2x\n", "35 minutes, standard          ", "2100", ""},
      {"F2", "2x\n", "52 1/2 minutes, extended 1.5x ", "3150", "1.5x\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + " / " + c.old_setting);
    CourseDir dir;
    if (*c.old_setting) dir.write("ss_zeb.ext", c.old_setting);
    RunResult r = run_set(dir, std::string(c.keys) + " dump y \"KIM\" Enter");
    ASSERT_EQ(r.exit_code, 157);
    const Screen& s = dump(r, 0);
    EXPECT_EQ(s.text(20, 1, 63), std::string(" Test time        : ") + c.line + " <F2> CHANGE ") << s.str();
    EXPECT_EQ(s.attr(20, 21), 0x07);
    // The explanation states the same time, and nothing of a longer one
    // stays behind it.
    const std::string minutes(c.line, std::strcspn(c.line, ","));
    const std::string timer = "It will also reset the timer to " + minutes + ".";
    EXPECT_EQ(s.text(10, 9, 69), timer + std::string(69 - timer.size(), ' ')) << s.str();
    EXPECT_EQ(s.attr(10, 9), 0x03);
    EXPECT_EQ(dir.read("ss_zeb.dat"), fresh_file("KIM", c.time));
    EXPECT_EQ(dir.exists("ss_zeb.ext"), *c.setting != 0);
    if (*c.setting) {
      EXPECT_EQ(dir.read("ss_zeb.ext"), c.setting);
    }
  }
}

// Without a name written nothing changes: No, Escape, and F2 once the name
// is being typed (where it takes back a letter, as any function key does).
TEST(NameEntry, TheTestTimeIsKeptOnlyWithANewName) {
  struct Case {
    const char* keys;
    const char* score;
  };
  const Case cases[] = {
      {"F2 n", nullptr},
      {"F2 y \"KIM\" Esc", nullptr},
      {"y \"KIMS\" F2 Enter", "2100"},
      {"F2 y Enter F2 y \"KIM\" Enter", "4200"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    CourseDir dir;
    dir.write("ss_zeb.ext", "2x\n");
    RunResult r = run_set(dir, c.keys);
    ASSERT_EQ(r.exit_code, 157);
    EXPECT_EQ(dir.read("ss_zeb.dat"), c.score ? fresh_file("KIM", c.score) : kOldFile);
    EXPECT_EQ(dir.exists("ss_zeb.ext"), c.score == nullptr || std::string(c.score) != "2100");
  }
}

// The setting's file is the suite's own: damaged or a directory in its place,
// it never stops the score file being written with the clock chosen.
TEST(NameEntry, WhateverStandsForTheTimeFileTheScoreFileIsWritten) {
  struct Case {
    const char* side;
    const char* keys;
    const char* time;
  };
  const Case cases[] = {
      {"damaged", "F2 y \"KIM\" Enter", "3150"},
      {"damaged", "y \"KIM\" Enter", "2100"},
      {"directory", "F2 F2 y \"KIM\" Enter", "4200"},
      {"directory", "y \"KIM\" Enter", "2100"},
  };
  const std::string damaged(40, '\x01');
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.side) + " / " + c.keys);
    CourseDir dir;
    const std::string side = c.side == std::string("damaged") ? damaged : "2x\n";
    ASSERT_NO_FATAL_FAILURE(put_in_place(dir, "ss_zeb.ext", c.side, side));
    RunResult r = run_set(dir, c.keys);
    EXPECT_EQ(r.exit_code, 157);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(dir.read("ss_zeb.dat"), fresh_file("KIM", c.time));
    if (c.side == std::string("damaged")) {
      // Replaced by the new setting, or gone with the standard time.
      EXPECT_EQ(dir.exists("ss_zeb.ext"), std::string(c.time) != "2100");
    }
  }
}

// The launcher has qs_set write a new course directory's score file: the
// fresh file of a student not yet named, with nothing drawn; where no file
// can be written, it says so and fails.
TEST(NewStudent, WritesTheFreshScoreFileWithoutAScreen) {
  CourseDir dir;
  dir.remove("ss_zeb.dat");
  const RunResult r =
      zeb::testing::collect(dir, zeb::testing::launch_command(dir, {"./qs_set", "--new-student"}, ""));
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(r.screens.empty());
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(dir.read("ss_zeb.dat"), fresh_file("NEW STUDENT"));
}

TEST(NewStudent, ADirectoryInTheFilesPlaceFails) {
  CourseDir dir;
  dir.remove("ss_zeb.dat");
  ASSERT_EQ(mkdir(dir.file("ss_zeb.dat").c_str(), 0755), 0);
  const RunResult r =
      zeb::testing::collect(dir, zeb::testing::launch_command(dir, {"./qs_set", "--new-student"}, ""));
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(r.screens.empty());
  EXPECT_NE(r.err.find("cannot write the score file"), std::string::npos) << r.err;
}

}  // namespace
