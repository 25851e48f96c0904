// zeb_menu on the scripted console, launching the real programs of the
// suite or stand-ins that record how they were started.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "menu/menu.h"
#include "script_runner/script_runner.h"

namespace {

using zeb::testing::CourseDir;
using zeb::testing::fatal_report;
using zeb::testing::run;
using zeb::testing::RunResult;
using zeb::testing::Screen;

// The tests pass this to run() as extra environment settings. With it the menu starts without
// opening zeblogo.pic, so a run goes straight to the title screen and its first key is read there.
const std::map<std::string, std::string> kNoGraphics{{"ZEB_GRAPHICS", "0"}};

// The names stand in the order of the choices A to F: A starts intro, B zeb_s, and so on to F,
// which starts qs_set. The retake, choice G, has no name of its own here because it starts zeb_st
// too.
const char* const kProgramNames[6] = {"intro", "zeb_s", "zeb_sx", "zeb_st", "zeb_ss", "qs_set"};

// Page 0 of the fixture help is lines 2 to 4.
const std::string kHelp = "  2" + std::string(24, ' ') + "  4\nMENU HELP LINE ONE\nMENU HELP LINE TWO\nMENU HELP LINE THREE\nNOT ON THE PAGE\n";

// Four pixel rows of colour 1, 2, 3, 0 in turn, so that a shift shows.
std::string logo_bytes(std::size_t length) {
  std::string out(length, '\0');
  for (std::size_t i = 0; i < length; ++i) {
    // Even rows fill the file from byte 0 and odd rows from byte 8192, 80 bytes to a row. Byte
    // 8352 has half 160, so its row is 2 * 2 + 1 = 5, and 5 / 4 = 1 picks 0xAA.
    std::size_t half = i >= 8192 ? i - 8192 : i;
    std::size_t row = 2 * (half / 80) + (i >= 8192 ? 1 : 0);
    // One byte holds four pixels of two bits, so 0x55 is four pixels of colour 1, 0xAA four of
    // colour 2 and 0xFF four of colour 3.
    static const char kBytes[4] = {0x55, static_cast<char>(0xAA), static_cast<char>(0xFF), 0};
    out[i] = kBytes[(row / 4) % 4];
  }
  return out;
}

// Fills in only what is absent, so a file that a test wrote before this call is kept. A test that
// wants one of the two missing has to remove it after this call.
void prepare(const CourseDir& dir) {
  if (!dir.exists("menu1.hlp")) dir.write("menu1.hlp", kHelp);
  if (!dir.exists("zeblogo.pic")) dir.write("zeblogo.pic", logo_bytes(16384));
}

// Replaces a program with a shell script.
void stand_in(const CourseDir& dir, const std::string& name, const std::string& body) {
  // The name may be a symbolic link to a built program, as one test below sets up for qs_set.
  // Removing the link first keeps a write from following it and overwriting the program itself.
  dir.remove(name);
  dir.write(name, "#!/bin/sh\n" + body);
  // Without the execute bit the system refuses to start the script, and the menu would end with
  // "Permission denied" instead of recording a launch.
  chmod(dir.file(name).c_str(), 0755);
}

// Every program becomes a stand-in that notes its name and returns.
void record_launches(const CourseDir& dir) {
  // The scripts append, so launched.txt lists the launches in order, repeats included. All six
  // names are replaced, so a test that needs one real program must put it back after this call.
  for (const char* p : kProgramNames) stand_in(dir, p, std::string("echo ") + p + " >> launched.txt\n");
}

// A directory where nothing was started has no launched.txt, and the empty result lets a test
// compare with "" in that case.
std::string launched(const CourseDir& dir) {
  return dir.exists("launched.txt") ? dir.read("launched.txt") : "";
}

// The pointers refer to the screens inside r, so r must outlive the result and its screens must
// stay unchanged. Dumps taken while a child program was running, and the screens recorded at an
// ending, are left out; a count of dumps therefore also tells which program received the dump key.
std::vector<const Screen*> menu_dumps(const RunResult& r) {
  std::vector<const Screen*> out;
  for (const Screen& s : r.screens)
    if (s.program == "zeb_menu" && s.reason == "dump") out.push_back(&s);
  return out;
}

// n must not be negative: the cast would turn it into a huge length.
std::string blank(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// Compares characters only; a cell with a changed colour but no text still counts as blank.
bool all_blank(const Screen& s) {
  for (int row = 0; row < 25; ++row)
    if (s.text(row) != blank(80)) return false;
  return true;
}

// Choice A belongs to every list, since the mark starts there; it is drawn as "[X]" rather than "[
// ]".
struct Offer {
  int status;
  const char* text;
  const char* offered;  // choice letters with "[ ]"
};

TEST(Menu, OffersTheChoicesOfEachStatus) {
  const Offer offers[] = {
      {0, "No options in progress", "ABDF"}, {1, "Test Mode in progress", "ABF"},
      {4, "Test Mode completed", "ACEF"},    {5, "Tutorial Mode in progress", "ADF"},
      {8, "Tutorial Mode completed", "ACEF"},
      // Damaged files: the introduction and the reset stay reachable.
      {2, " ", "AF"}, {3, " ", "AF"}, {6, " ", "AF"}, {7, " ", "AF"}, {9, " ", "AF"},
  };
  for (const Offer& o : offers) {
    CourseDir dir;
    prepare(dir);
    dir.write_scores("Pat Lee", 2100, o.status, std::string(40, '0'));
    RunResult r = run(dir, "zeb_menu", "Space dump Esc", kNoGraphics);
    // Escape on the menu gives 157 and Escape on the title screen 168, so this also proves that
    // Space got past the title.
    ASSERT_EQ(r.exit_code, 157) << o.status;
    auto dumps = menu_dumps(r);
    ASSERT_EQ(dumps.size(), 1u);
    const Screen& s = *dumps[0];
    SCOPED_TRACE(s.str());
    EXPECT_EQ(s.text(0, 25, 28), " ZEB SCIENCE MENU : TEST #1 ");
    EXPECT_EQ(s.text(2, 1, 9), "STATUS:  ");
    std::string text = o.text;
    // One column more than the text is compared, so a longer text with the same beginning fails.
    // For a damaged status this means two blanks.
    EXPECT_EQ(s.text(2, 10, static_cast<int>(text.size()) + 1), text + " ");
    EXPECT_EQ(s.attr(2, 10), 0x03);
    EXPECT_EQ(s.text(4, 1, 16), "STUDENT: Pat Lee");
    EXPECT_EQ(s.attr(4, 10), 0x03);
    EXPECT_EQ(s.attr(4, 1), 0x07);
    std::string offered = o.offered;
    for (int k = 0; k < 6; ++k) {
      // The choices stand on every second row: A on 6, D (k = 3) on 12, F on 16.
      int row = 6 + 2 * k;
      bool on = offered.find(static_cast<char>('A' + k)) != std::string::npos;
      // With status 5 and "ADF", A gets "[X]", B, C and E get "** ", and D and F get "[ ]".
      std::string mark = k == 0 ? "[X]" : on ? "[ ]" : "** ";
      EXPECT_EQ(s.text(row, 23, 4), " " + mark) << "choice " << k;
      EXPECT_EQ(s.text(row, 27, 1), std::string(1, static_cast<char>('A' + k)));
    }
    EXPECT_EQ(s.attr(6, 25), 0x03);
    EXPECT_EQ(s.text(16, 23, 38), " [ ]F.  Enter Name \\ Clear Score File ");
    EXPECT_EQ(s.text(22, 1, 30), blank(30));
    EXPECT_EQ(s.text(23, 1, 29), " <ESC> EXIT :  <F1> HELP     ");
    // The corner takes several bytes in the source but one cell on the screen, and text() counts
    // cells.
    EXPECT_EQ(s.text(24, 0, 1), "└");
    // Escape clears the screen before the menu ends.
    EXPECT_TRUE(all_blank(r.last())) << r.last().str();
  }
}

TEST(Menu, LettersAndEnterStartTheirProgram) {
  // A letter starts its program at once, without Enter, in either case. The cases with an empty
  // program name cover letters closed for that status and keys that mean nothing to the menu.
  struct Case {
    int status;
    const char* keys;
    const char* program;  // "" when nothing may start
  };
  const Case cases[] = {
      {0, "Enter", "intro"},  {0, "d", "zeb_st"},  {0, "D", "zeb_st"},  {0, "b", "zeb_s"},
      {0, "F", "qs_set"},     {0, "a", "intro"},   {1, "B", "zeb_s"},   {1, "f", "qs_set"},
      {4, "c", "zeb_sx"},     {4, "E", "zeb_ss"},  {5, "d", "zeb_st"},  {8, "C", "zeb_sx"},
      {8, "e", "zeb_ss"},     {2, "f", "qs_set"},  {7, "A", "intro"},   {0, "c", ""},
      {0, "e", ""},           {1, "d", ""},        {5, "b", ""},        {4, "B", ""},
      {2, "b", ""},           {0, "Tab", ""},      {0, "F2", ""},       {0, "x", ""},
  };
  for (const Case& c : cases) {
    CourseDir dir;
    prepare(dir);
    record_launches(dir);
    dir.write_scores("A", 2100, c.status, std::string(40, '0'));
    // Escape comes after the launch, so exit code 157 also shows that the menu took over again
    // when the program returned.
    RunResult r = run(dir, "zeb_menu", std::string("Space ") + c.keys + " Esc", kNoGraphics);
    EXPECT_EQ(r.exit_code, 157) << c.keys;
    // The whole record is compared, so a second launch or a wrong program fails as surely as a
    // missing one.
    std::string expected = *c.program ? std::string(c.program) + "\n" : "";
    EXPECT_EQ(launched(dir), expected) << "status " << c.status << " keys " << c.keys;
  }
}

// The mark visits only the open choices. With status 1 these are A, B and F on rows 6, 8 and 16,
// so three times Down goes 8, 16 and back to 6, while Up from row 6 goes to 16. A closed letter or
// an unknown key leaves the mark where it is.
TEST(Menu, MarkMovesAndWrapsOverTheOfferedList) {
  struct Case {
    int status;
    const char* keys;
    int row;  // screen row of the mark
  };
  const Case cases[] = {
      {1, "Space", 8},           {1, "Space Space", 16},   {1, "Space Space Space", 6},
      {1, "Down Down Down", 6},  {1, "Down Space", 16},    {1, "Up", 16},
      {1, "Up Up", 8},           {1, "Up Down", 6},        {0, "Down Down", 12},
      {0, "Up", 16},             {0, "Down Down Down Down", 6},
      {4, "Down", 10},           {5, "Space", 12},         {2, "Down", 16},
      {2, "Down Down", 6},       {0, "c", 6},              {0, "Down c", 8},
      {0, "Down F3 Home x", 8},
  };
  for (const Case& c : cases) {
    CourseDir dir;
    prepare(dir);
    record_launches(dir);
    dir.write_scores("A", 2100, c.status, std::string(40, '0'));
    // The first Space passes the title screen; any Space in the case's own keys moves the mark
    // like Down.
    RunResult r = run(dir, "zeb_menu", std::string("Space ") + c.keys + " dump Esc", kNoGraphics);
    ASSERT_EQ(r.exit_code, 157) << c.keys;
    auto dumps = menu_dumps(r);
    ASSERT_EQ(dumps.size(), 1u) << c.keys;
    const Screen& s = *dumps[0];
    // All six rows are looked at, not just the expected one, so a mark left behind on its old row
    // is found.
    for (int row = 6; row <= 16; row += 2) {
      std::string cell = s.text(row, 25, 1);
      if (row == c.row) {
        EXPECT_EQ(cell, "X") << "status " << c.status << " keys " << c.keys;
        EXPECT_EQ(s.attr(row, 25), 0x03);
      } else {
        EXPECT_NE(cell, "X") << "status " << c.status << " keys " << c.keys << " row " << row;
      }
    }
    EXPECT_EQ(launched(dir), "") << c.keys;
  }
}

TEST(Menu, EnterStartsTheMarkedEntry) {
  CourseDir dir;
  prepare(dir);
  record_launches(dir);
  dir.write_scores("A", 2100, 1, std::string(40, '0'));
  // With status 1, two Downs reach F and start qs_set. Back on A, Up wraps to F for the second
  // qs_set, and after another return Up Up reaches B and starts zeb_s. Had the mark stayed on F,
  // the single Up would have led to B and started zeb_s second.
  run(dir, "zeb_menu", "Space Down Down Enter Up Enter Up Up Enter Esc", kNoGraphics);
  // After each program the dialogue starts again on the first entry.
  EXPECT_EQ(launched(dir), "qs_set\nqs_set\nzeb_s\n");
}

TEST(Menu, HelpAndBackWithTheMarkInPlace) {
  CourseDir dir;
  dir.write("menu1.hlp", kHelp);
  prepare(dir);
  record_launches(dir);
  // The five dumps are the menu with the mark on B, the fresh help, the help after x and Enter,
  // the menu after Space, and the menu after two more rounds of opening and closing.
  RunResult r = run(dir, "zeb_menu", "Space Down dump F1 dump x Enter dump Space dump F1 Space F1 Space dump Esc",
                    kNoGraphics);
  ASSERT_EQ(r.exit_code, 157);
  auto dumps = menu_dumps(r);
  ASSERT_EQ(dumps.size(), 5u);
  const Screen& before = *dumps[0];
  // The second of these screens was taken after x and Enter, so finding the same text shows that
  // neither key closes the help.
  for (const Screen* help : {dumps[1], dumps[2]}) {
    SCOPED_TRACE(help->str());
    EXPECT_EQ(help->text(3, 7, 1), "┌");
    EXPECT_EQ(help->text(3, 73, 1), "┐");
    EXPECT_EQ(help->text(23, 7, 1), "└");
    EXPECT_EQ(help->text(23, 73, 1), "┘");
    EXPECT_EQ(help->text(4, 8, 18), "MENU HELP LINE ONE");
    EXPECT_EQ(help->text(5, 8, 18), "MENU HELP LINE TWO");
    EXPECT_EQ(help->text(6, 8, 20), "MENU HELP LINE THREE");
    EXPECT_FALSE(help->contains("NOT ON THE PAGE"));
    // The menu stays around the help window.
    EXPECT_EQ(help->text(2, 1, 9), "STATUS:  ");
  }
  // Space closes the help; the screen is the menu as it was, mark on B.
  EXPECT_EQ(dumps[3]->rows, before.rows);
  EXPECT_EQ(dumps[3]->text(8, 25, 1), "X");
  // Opening the help twice more must not wear away what lies beneath it or move the mark.
  EXPECT_EQ(dumps[4]->rows, before.rows);
  EXPECT_EQ(launched(dir), "");
}

TEST(Menu, EscapeOnTheTitleScreenEndsWith88) {
  CourseDir dir;
  prepare(dir);
  RunResult r = run(dir, "zeb_menu", "x Enter F1 dump Esc", kNoGraphics);
  EXPECT_EQ(r.exit_code, 168);
  // Other keys leave the title screen, and Escape leaves it on display.
  ASSERT_EQ(r.screens.size(), 2u);
  // The first screen is the dump and the second the one recorded as the program ended.
  EXPECT_EQ(r.screens[0].rows, r.screens[1].rows);
  EXPECT_EQ(r.last().text(23, 1, 29), " <SPACE BAR> START           ");
}

TEST(Menu, TitleScreenLinesAtTheirPlaces) {
  CourseDir dir;
  prepare(dir);
  RunResult r = run(dir, "zeb_menu", "dump Esc", kNoGraphics);
  ASSERT_EQ(r.exit_code, 168);
  const Screen& s = r.screens.at(0);
  SCOPED_TRACE(s.str());
  struct Place {
    int row, col, attr;
  };
  const Place places[9] = {{6, 37, 0x0A},  {8, 30, 0x07},  {10, 17, 0x07},
                           {12, 30, 0x0A}, {14, 28, 0x03}, {16, 14, 0x03},
                           {17, 14, 0x03}, {19, 14, 0x03}, {20, 14, 0x03}};
  for (int i = 0; i < 9; ++i) {
    // The wording comes from the menu's own title_line(), so this test pins down place, colour and
    // cut but not the text itself.
    std::string line = zeb::menu::title_line(i);
    // An empty line would make the comparisons below succeed without checking anything.
    ASSERT_FALSE(line.empty()) << "title line " << i;
    const Place& p = places[i];
    int len = static_cast<int>(line.size());
    // Column 77 is the last one shown. A line of 70 characters at column 14 would keep its first
    // 64, in columns 14 to 77.
    if (p.col + len > 78) len = 78 - p.col;  // the window cuts the rest
    EXPECT_EQ(s.text(p.row, p.col, len), line.substr(0, static_cast<std::size_t>(len))) << i;
    EXPECT_EQ(s.text(p.row, 0, p.col), blank(p.col)) << i;
    for (int c = p.col; c < p.col + len; ++c) EXPECT_EQ(s.attr(p.row, c), p.attr) << i;
  }
  EXPECT_EQ(s.text(23, 1, 29), " <SPACE BAR> START           ");
  EXPECT_EQ(s.attr(23, 1), 0x07);
  // No frame and no title on this screen.
  EXPECT_EQ(s.text(0), blank(80));
  EXPECT_EQ(s.text(24), blank(80));
}

TEST(Menu, KeysTypedDuringTheLogoReachTheTitleScreen) {
  CourseDir dir;
  dir.write("zeblogo.pic", logo_bytes(16384));
  prepare(dir);
  // Space passes the title at once; the x before it is ignored there.
  RunResult r = run(dir, "zeb_menu", "x Space dump Esc");
  ASSERT_EQ(r.exit_code, 157);
  auto dumps = menu_dumps(r);
  ASSERT_EQ(dumps.size(), 1u);
  // Mode 3 is text mode; the logo's graphics mode must have been left before the menu is drawn.
  EXPECT_EQ(dumps[0]->mode, 3);
  EXPECT_EQ(dumps[0]->text(0, 25, 28), " ZEB SCIENCE MENU : TEST #1 ");
}

TEST(Menu, MissingLogoIsFatalOnlyWithGraphics) {
  CourseDir dir;
  prepare(dir);
  dir.remove("zeblogo.pic");
  RunResult with = run(dir, "zeb_menu", "Space Esc");
  EXPECT_EQ(with.exit_code, 99);
  EXPECT_EQ(with.out, fatal_report("can't open file", "DISPLAY"));
  EXPECT_EQ(with.last().mode, 3);

  // The same directory is used again with the picture still missing, so the graphics setting is
  // the only difference between the two runs.
  RunResult without = run(dir, "zeb_menu", "Space Esc", kNoGraphics);
  EXPECT_EQ(without.exit_code, 157);
}

TEST(Menu, MissingProgramEndsWithTheSystemErrorText) {
  CourseDir dir;
  prepare(dir);
  dir.remove("intro");
  RunResult r = run(dir, "zeb_menu", "Space Enter Esc", kNoGraphics);
  EXPECT_EQ(r.exit_code, 99);
  std::string lines;
  // The system's text for a missing file is printed 25 times, and it goes to the output while the
  // recorded screen stays blank.
  for (int i = 0; i < 25; ++i) lines += "No such file or directory\n";
  EXPECT_EQ(r.out, lines);
  EXPECT_TRUE(all_blank(r.last())) << r.last().str();
}

TEST(Menu, ProgramThatCannotRunEndsWithItsErrorText) {
  CourseDir dir;
  prepare(dir);
  dir.remove("zeb_s");
  // The file exists but lacks the execute bit, so the launch fails for another reason than a
  // missing file and the report carries a different text.
  dir.write("zeb_s", "not a program");  // not executable
  RunResult r = run(dir, "zeb_menu", "Space b Esc", kNoGraphics);
  EXPECT_EQ(r.exit_code, 99);
  std::string lines;
  for (int i = 0; i < 25; ++i) lines += "Permission denied\n";
  EXPECT_EQ(r.out, lines);
}

TEST(Menu, ShowsWhatTheNameEntryWrote) {
  CourseDir dir;
  prepare(dir);
  dir.write_scores("OLD NAME", 600, 4, std::string(40, '1'));
  // The keys from y to the first Enter are read by the real qs_set, and the second dump is taken
  // by the menu after it returns.
  RunResult r = run(dir, "zeb_menu", "Space dump f y \"Robin Ash\" Enter dump Esc", kNoGraphics);
  ASSERT_EQ(r.exit_code, 157);
  auto dumps = menu_dumps(r);
  ASSERT_EQ(dumps.size(), 2u);
  EXPECT_EQ(dumps[0]->text(2, 10, 19), "Test Mode completed");
  EXPECT_EQ(dumps[0]->text(4, 10, 8), "OLD NAME");
  const Screen& after = *dumps[1];
  SCOPED_TRACE(after.str());
  EXPECT_EQ(after.text(2, 10, 23), "No options in progress ");
  EXPECT_EQ(after.text(4, 10, 10), "Robin Ash ");
  // Going from status 4 to status 0 opens B and D and closes C, so the list of choices was rebuilt
  // along with the status line.
  EXPECT_EQ(after.text(8, 24, 3), "[ ]");
  EXPECT_EQ(after.text(10, 24, 3), "** ");
  EXPECT_EQ(after.text(12, 24, 3), "[ ]");
  // The fresh record holds the name, 2100 seconds (35 minutes) twice, status 0, the 99 line and
  // forty zeros. The lines end in CR LF, except the last, which has no line end.
  EXPECT_EQ(dir.read("ss_zeb.dat"), "Robin Ash\r\n2100\r\n2100\r\n0\r\n99\r\n" + std::string(40, '0'));
}

// A new student granted 1.5 times the test time: the menu says so beside
// the name, and the test's clock starts from 52:30.
TEST(Menu, ExtendedTimeFromTheNameEntryToTheTestClock) {
  CourseDir dir;
  dir.write_scores("OLD NAME", 600, 4, std::string(40, '1'));
  // F2 in the name entry selects the 1.5x time. The b then starts the real test program, which
  // takes the second dump one scripted second into its clock.
  RunResult r = run(dir, "zeb_menu", "Space f F2 y \"Robin Ash\" Enter dump b Space +1s dump", kNoGraphics);
  auto dumps = menu_dumps(r);
  ASSERT_EQ(dumps.size(), 1u);
  const Screen& menu = *dumps[0];
  SCOPED_TRACE(menu.str());
  // The name line fills 18 cells and 22 blanks follow, which puts the label at column 41 and its
  // value, 15 cells on, at column 56.
  EXPECT_EQ(menu.text(4, 1, 60), "STUDENT: Robin Ash" + blank(22) + "EXTENDED TIME: 1.5x ");
  EXPECT_EQ(menu.attr(4, 41), 0x07);
  EXPECT_EQ(menu.attr(4, 56), 0x03);
  // 2100 seconds times 1.5 is 3150, or 52:30; one second later the clock reads 52:29.
  EXPECT_EQ(dir.read("ss_zeb.dat"), "Robin Ash\r\n3150\r\n3150\r\n0\r\n99\r\n" + std::string(40, '0'));
  const Screen* test = nullptr;
  for (const Screen& s : r.screens)
    if (s.program == "zeb_s" && s.reason == "dump") test = &s;
  ASSERT_NE(test, nullptr);
  EXPECT_TRUE(test->contains("TIME LEFT: 52:29")) << test->str();
}

// The note reads the suite's own file; whatever that file holds, the menu
// is otherwise the one it would be without it.
TEST(Menu, ExtendedTimeNoteOnlyFromAWholeSetting) {
  struct Case {
    const char* label;
    // A std::string rather than a C string, because one case begins with a zero byte. The value
    // "dir" is a marker that asks for a directory of that name instead of a file.
    std::string bytes;  // "" for no file
    const char* note;   // "" for none
  };
  const Case cases[] = {
      {"1.5x", "1.5x\n", "1.5x"},      {"2x, DOS line end", "2x\r\n", "2x"},
      {"missing", "", ""},             {"no line end", "1.5x", ""},
      {"another factor", "3x\n", ""},  {"two lines", "2x\n2x\n", ""},
      {"binary", std::string("\0\xff\x01\n", 4), ""},
      {"too long", std::string(5000, '2') + "x\n", ""},
      {"directory", "dir", ""},
  };
  CourseDir plain;
  prepare(plain);
  plain.write_scores("Pat Lee", 2100, 0, std::string(40, '0'));
  RunResult without = run(plain, "zeb_menu", "Space dump Esc", kNoGraphics);
  ASSERT_EQ(menu_dumps(without).size(), 1u);
  // The vector is a temporary, but the pointer in it refers to a screen inside without, which
  // lives to the end of the test.
  const Screen& base = *menu_dumps(without)[0];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CourseDir dir;
    prepare(dir);
    dir.write_scores("Pat Lee", 2100, 0, std::string(40, '0'));
    if (c.bytes == "dir") {
      ASSERT_EQ(mkdir(dir.file("ss_zeb.ext").c_str(), 0700), 0);
    } else if (!c.bytes.empty()) {
      dir.write("ss_zeb.ext", c.bytes);
    }
    RunResult r = run(dir, "zeb_menu", "Space dump Esc", kNoGraphics);
    ASSERT_EQ(r.exit_code, 157);
    auto dumps = menu_dumps(r);
    ASSERT_EQ(dumps.size(), 1u);
    const Screen& s = *dumps[0];
    for (int row = 0; row < 25; ++row) {
      // When a note is expected, row 4 must differ from the plain menu and is checked on its own
      // below. In the other cases row 4 has to match as well.
      if (row == 4 && *c.note) continue;
      EXPECT_EQ(s.text(row), base.text(row)) << "row " << row;
    }
    if (*c.note) {
      // The label takes 15 cells and the factor is padded to 6: "1.5x" gets two blanks and "2x"
      // four.
      EXPECT_EQ(s.text(4, 41, 21), std::string("EXTENDED TIME: ") + c.note + blank(6 - std::strlen(c.note)));
    }
    // Reading the setting must leave the score file as it is in the run without one.
    EXPECT_EQ(dir.read("ss_zeb.dat"), plain.read("ss_zeb.dat"));
  }
}

// A surname typed on past the 22nd character stays in the name entry: its
// "B" does not start the test.
TEST(Menu, KeysTypedForALongNameNeverChooseAnEntry) {
  CourseDir dir;
  prepare(dir);
  record_launches(dir);
  dir.remove("qs_set");
  ASSERT_EQ(symlink((zeb::testing::bin_dir() + "/qs_set").c_str(), dir.file("qs_set").c_str()), 0);
  RunResult r = run(dir, "zeb_menu", "Space f y \"Alexandra Maria Bertolucci-Brown\" Enter dump Esc",
                    kNoGraphics);
  ASSERT_EQ(r.exit_code, 157);
  EXPECT_EQ(launched(dir), "");
  auto dumps = menu_dumps(r);
  ASSERT_EQ(dumps.size(), 1u);
  // "Alexandra Maria " takes 16 characters, which leaves 6 of the surname within the limit of 22.
  // The 23rd cell must be blank.
  EXPECT_EQ(dumps[0]->text(4, 10, 23), "Alexandra Maria Bertol ");
  EXPECT_EQ(dir.read("ss_zeb.dat"), "Alexandra Maria Bertol\r\n2100\r\n2100\r\n0\r\n99\r\n" + std::string(40, '0'));
}

TEST(Menu, NoFromTheNameEntryKeepsTheOldStatus) {
  CourseDir dir;
  prepare(dir);
  dir.write_scores("OLD NAME", 600, 5, std::string(40, '1'));
  // The n declines the question in qs_set, so the score file keeps status 5 and the old name, and
  // the menu shows both again.
  RunResult r = run(dir, "zeb_menu", "Space f n dump Esc", kNoGraphics);
  ASSERT_EQ(r.exit_code, 157);
  auto dumps = menu_dumps(r);
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(dumps[0]->text(2, 10, 25), "Tutorial Mode in progress");
  EXPECT_EQ(dumps[0]->text(4, 10, 8), "OLD NAME");
}

TEST(Menu, ShowsTheStatusAChildWrote) {
  CourseDir dir;
  prepare(dir);
  // A test program that finishes the test and fails afterwards: its exit
  // code means nothing to the menu, the file does.
  stand_in(dir, "zeb_s",
           "printf 'Pat\\r\\n0000\\r\\n0000\\r\\n4\\r\\n99\\r\\n1111111111111111111111111111111111111111' > ss_zeb.dat\nexit 99\n");
  RunResult r = run(dir, "zeb_menu", "Space b dump Esc", kNoGraphics);
  ASSERT_EQ(r.exit_code, 157);
  auto dumps = menu_dumps(r);
  ASSERT_EQ(dumps.size(), 1u);
  const Screen& s = *dumps[0];
  EXPECT_EQ(s.text(2, 10, 19), "Test Mode completed");
  EXPECT_EQ(s.text(4, 10, 4), "Pat ");
  // The new status 4 closes B, the choice just used, and opens C and E, so the menu read the file
  // again after the child ended.
  EXPECT_EQ(s.text(8, 24, 3), "** ");
  EXPECT_EQ(s.text(10, 24, 3), "[ ]");
  EXPECT_EQ(s.text(14, 24, 3), "[ ]");
}

TEST(Menu, StartsTheRealIntroduction) {
  CourseDir dir;
  prepare(dir);
  // The first dump and Escape go to the introduction, the second pair to the menu that follows it.
  RunResult r = run(dir, "zeb_menu", "Space Enter dump Esc dump Esc", kNoGraphics);
  ASSERT_EQ(r.exit_code, 157);
  bool intro_seen = false;
  for (const Screen& s : r.screens)
    if (s.program == "intro" && s.reason == "dump") intro_seen = true;
  EXPECT_TRUE(intro_seen);
  auto dumps = menu_dumps(r);
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(dumps[0]->text(2, 10, 22), "No options in progress");
}

TEST(Menu, ScoreFileFailures) {
  struct Case {
    // A missing file fails on opening and an empty one on reading, so the two cases expect
    // different messages.
    const char* bytes;  // nullptr: no file
    const char* line;
  };
  const Case cases[] = {
      {nullptr, "ERROR : can't open file READ_SCORES\n"},
      {"", "ERROR : I/O error READ_SCORES\n"},
  };
  for (const Case& c : cases) {
    CourseDir dir;
    prepare(dir);
    dir.remove("ss_zeb.dat");
    if (c.bytes) dir.write("ss_zeb.dat", c.bytes);
    RunResult r = run(dir, "zeb_menu", "Space Esc", kNoGraphics);
    EXPECT_EQ(r.exit_code, 99);
    std::string all;
    for (int i = 0; i < 23; ++i) all += c.line;
    EXPECT_EQ(r.out, all);
  }
}

TEST(Menu, MissingHelpFileIsFatal) {
  CourseDir dir;
  prepare(dir);
  dir.remove("menu1.hlp");
  // F1 is not among the keys: the help file is needed even by a student who does not ask for help.
  RunResult r = run(dir, "zeb_menu", "Space Esc", kNoGraphics);
  EXPECT_EQ(r.exit_code, 99);
  EXPECT_EQ(r.out, fatal_report("can't open file", "HELP_FILE"));
}

TEST(Menu, StatusReadWithBareLineFeedsAndTheOtherFieldsIgnored) {
  CourseDir dir;
  prepare(dir);
  // The status is the fourth line. The odd values around it and the missing answers must not keep
  // the menu from showing the name and status 5.
  dir.write("ss_zeb.dat", "Kay\n12345\n-7\n5\nxx\n");
  RunResult r = run(dir, "zeb_menu", "Space dump Esc", kNoGraphics);
  ASSERT_EQ(r.exit_code, 157);
  auto dumps = menu_dumps(r);
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(dumps[0]->text(2, 10, 25), "Tutorial Mode in progress");
  EXPECT_EQ(dumps[0]->text(4, 10, 4), "Kay ");
}

// The answer key's forty best answers, as digits.
std::string best_answers(const CourseDir& dir) {
  const std::string key = dir.read("as_zeb.dat");
  // The answers start after the first line of the key. If there were no line end, npos + 1 would
  // wrap to 0 and the copy would start at the first character.
  return key.substr(key.find('\n') + 1, 40);
}

TEST(Menu, OffersTheRetakeOnlyAfterAFinishedTestWithMissedQuestions) {
  struct Case {
    const char* what;
    int status;
    int wrong;         // answers changed from the best one, from question 1 on
    bool remove_key;
    bool offered;
  };
  const Case cases[] = {
      {"a test with one wrong answer", 4, 1, false, true},
      {"a test with every answer right", 4, 0, false, false},
      {"a finished tutorial with missed ones", 8, 5, false, false},
      {"a test in progress", 1, 5, false, false},
      {"no answer key to tell what was missed", 4, 5, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CourseDir dir;
    prepare(dir);
    // The key must be read before the case that removes it does so.
    std::string answers = best_answers(dir);
    // A '1' becomes '2' and any other digit becomes '1', so a changed answer surely differs from
    // the best one. With wrong = 1, a key starting 2332 gives 1332.
    for (int i = 0; i < c.wrong; ++i) answers[static_cast<std::size_t>(i)] = answers[static_cast<std::size_t>(i)] == '1' ? '2' : '1';
    if (c.remove_key) dir.remove("as_zeb.dat");
    dir.write_scores("Pat Lee", 600, c.status, answers);
    record_launches(dir);
    // The dump comes before g because an offered retake leaves the menu at once.
    RunResult r = run(dir, "zeb_menu", "Space dump g Esc", kNoGraphics);
    ASSERT_EQ(r.exit_code, 157);
    auto dumps = menu_dumps(r);
    ASSERT_EQ(dumps.size(), 1u);
    const Screen& s = *dumps[0];
    // The six lines stay where they were; the retake's line comes below.
    EXPECT_EQ(s.text(16, 23, 38), " [ ]F.  Enter Name \\ Clear Score File ");
    // G follows the spacing of the six lines above, two rows below F on row 16.
    EXPECT_EQ(s.text(18, 23, 32), c.offered ? " [ ]G.  Retake Missed Questions " : blank(32)) << s.str();
    EXPECT_EQ(launched(dir), c.offered ? "zeb_st\n" : "");
  }
}

}  // namespace
