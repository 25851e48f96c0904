/*
 * Checks how question files, passages, charts and chart captions are read and put on the screen.
 * Small files are written into a scratch directory, loaded through the real readers, and judged by
 * the returned structures, by the cells in screen memory, or by screen dumps. Cases that need key
 * presses run in a child process with a key script, and the parent reads the dump file afterwards.
 * The console and its environment variables are shared by the whole process, so a test that draws
 * boots the console before it makes windows.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "console/choose.h"
#include "material/chart_labels.h"
#include "material/graph.h"
#include "material/passage.h"
#include "material/questions.h"
#include "platform/pc.h"
#include "question/chart_screen.h"
#include "question/passage_window.h"
#include "question/question_screen.h"
#include "screen/screen.h"
#include "script_runner/script_runner.h"
#include "tests/unit/subprocess.h"

namespace zeb::material {
namespace {

using question::GraphOptions;
using question::kPassageWindow;
using question::kViewWindow;
using question::LOAD_GRAPH;
using question::load_passage;
using question::scroll_passage_down;
using question::scroll_passage_up;
using question::show_passage;
using question::view_passage;
using zeb::testing::run_in_child;
using zeb::testing::ScratchDir;

// The variable exists so that the registration runs during static initialisation, before the tests
// start. GoogleTest takes ownership of the environment and deletes it, so it must not be deleted
// here.
const ::testing::Environment* const kOwnDirectory =
    ::testing::AddGlobalTestEnvironment(new zeb::testing::OwnWorkingDirectory);

// The variables are set before start_up and overwrite earlier values, so a dump path left by
// another test does not carry over.
void boot_script() {
  setenv("ZEB_CONSOLE", "script", 1);
  setenv("ZEB_DUMP", "/dev/null", 1);
  screen::start_up(screen::StartupOptions{"unit", false, true, screen::kPassageScroll, nullptr, true});
  screen::begin_screen();
}

// The scripted console dumping into `dir`/dump, and window 0 over the
// whole screen shown, as a program's first screen is.
void boot_dumping_into(const ScratchDir& dir) {
  // boot_script() points ZEB_DUMP at /dev/null, so the path for this test has to be set after it.
  boot_script();
  setenv("ZEB_DUMP", (dir.path() + "/dump").c_str(), 1);
  screen::MAKE_WINDOW(0, "", 0, 0, 24, 79, 0);
  screen::show_window(0, 1);
}

// Screen memory holds two bytes per cell, the character first and its attribute in the next byte.
// These helpers read that memory directly and so see what was really drawn.
uint8_t ch_at(int r, int c) { return screen::lib().screen_base[pc::cell_offset(r, c)]; }
uint8_t attr_at(int r, int c) { return screen::lib().screen_base[pc::cell_offset(r, c) + 1]; }
std::string row_text(int r, int c, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>(ch_at(r, c + i));
  return s;
}

// An index line of ten three-column fields.
std::string index_line(std::initializer_list<const char*> fields) {
  // The widths are not checked: the caller must pass strings of exactly three characters, or the
  // later fields move out of their columns.
  std::string s;
  for (const char* f : fields) s += f;
  return s + "\r\n";
}

// When from is the next free line of the file, the text of a line names its own line number, so a
// test can see at once which line it was given.
std::string numbered_lines(int from, int to) {
  std::string s;
  for (int i = from; i <= to; ++i) s += "line " + std::to_string(i) + "\r\n";
  return s;
}

TEST(Questions, QuestionStartCases) {
  struct Case {
    const char* what;
    std::string index;
    int16_t expect[10];
  } cases[] = {
      {"all non-zero", index_line({"  0", " 10", " 12", "  9", " 10", " 11", " 10", " 10", " 10", " 10"}),
       {3, 13, 25, 34, 44, 55, 65, 75, 85, 95}},
      {"L6 zero", index_line({"  0", " 10", " 10", " 10", " 10", " 10", "  0", " 10", " 10", " 10"}),
       {3, 13, 23, 33, 43, 53, 0, 10, 20, 30}},
      {"blank field takes the next number",
       index_line({"  0", " 10", "   ", " 12", " 10", " 10", " 10", " 10", " 10", " 10"}),
       {3, 13, 25, 37, 47, 57, 67, 77, 87, 97}},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    // The file has 20 lines while the expected starts reach 97, so the table is computed from the
    // index alone and not held to the length of the file.
    dir.write("q.dat", c.index + "placeholder\r\n" + numbered_lines(3, 20));
    QuestionFile f;
    ASSERT_EQ(READ_FILE(f, "q.dat"), pc::ReadStatus::kOk) << c.what;
    for (int k = 0; k < 10; ++k) EXPECT_EQ(f.question_start[k], c.expect[k]) << c.what << " k=" << k;
  }
}

TEST(Questions, LineLimitsAndSplitting) {
  ScratchDir dir;
  // The first start is 3 and nine fields of 1 follow, so the last start is 3 + 9 = 12.
  std::string idx = index_line({"  0", "  1", "  1", "  1", "  1", "  1", "  1", "  1", "  1", "  1"});
  // Exactly 248 lines: the table is built.
  dir.write("q248.dat", idx + numbered_lines(2, 248));
  QuestionFile f;
  ASSERT_EQ(READ_FILE(f, "q248.dat"), pc::ReadStatus::kOk);
  EXPECT_EQ(f.question_start[9], 12);
  EXPECT_EQ(std::string(f.buffer.line(248)), "line 248\n");
  // 249 lines: more than a question file holds, the reader's error.
  dir.write("q249.dat", idx + numbered_lines(2, 249));
  QuestionFile g;
  EXPECT_EQ(READ_FILE(g, "q249.dat"), pc::ReadStatus::kIoError);
  // A long line takes two slots; a last line without a newline is kept.
  dir.write("long.dat", idx + std::string(80, 'L') + "\r\nnext\r\nlast");
  // The index takes slot 1 and the 80 letters slots 2 and 3, with 6 left for slot 3, so one slot
  // holds 74 characters of a line. The second option makes slot 2 read as skipped without moving
  // the lines after it.
  ASSERT_EQ(READ_FILE(f, "long.dat", ReadFileOptions{nullptr, true}), pc::ReadStatus::kOk);
  EXPECT_EQ(std::string(f.buffer.line(2)), "skipped\n");  // the explanation program's slot 2
  EXPECT_EQ(std::string(f.buffer.line(3)), std::string(6, 'L') + "\n");
  EXPECT_EQ(std::string(f.buffer.line(4)), "next\n");
  EXPECT_EQ(std::string(f.buffer.line(5)), "last");
  EXPECT_EQ(std::string(f.buffer.line(6)), "");  // nothing past the file is read
}

TEST(Questions, ReaderFailures) {
  ScratchDir dir;
  QuestionFile f;
  EXPECT_EQ(READ_FILE(f, "zebs01.dat"), pc::ReadStatus::kCantOpen);
  // A directory in the file's place is no question file either.
  ASSERT_EQ(::mkdir("zebs02.dat", 0755), 0);
  // Opening a directory for reading can succeed on Linux and fail only at the first read, so this
  // case needs a check of its own to give the same status as a missing file.
  EXPECT_EQ(READ_FILE(f, "zebs02.dat"), pc::ReadStatus::kCantOpen);
}

TEST(Questions, TestModeDeadlineMovesByTheLoadTime) {
  ScratchDir dir;
  // An index with a single field is enough: the nine others are absent and the file still loads.
  dir.write("q.dat", "  0\r\n");
  setenv("ZEB_CONSOLE", "script", 1);
  consoles::boot("unit");
  // Passed by address so that the reader can move it. No time passes on the scripted clock during
  // the load, so the value must come back as it went in.
  int32_t deadline = 100;
  QuestionFile f;
  ASSERT_EQ(READ_FILE(f, "q.dat", ReadFileOptions{&deadline, false}), pc::ReadStatus::kOk);
  EXPECT_EQ(deadline, 100);  // the fake clock stood still
}

TEST(Questions, HeaderAndBlocks) {
  //                       T  C1 C2 C3 C4  H  #  B r1 r2 r3 r4  P  L  T  G
  const char* header = "  9  2  3  1  4  2 17  3  1  3  5  7  4  1  2  3 trailing\n";
  // The header is sixteen right-aligned fields of three columns, in the order of the letters above
  // it; text after the last field is ignored. The letter field is 1 here, which selects FGHJ.
  QuestionHeader h = decode_header(header);
  EXPECT_EQ(h.text_lines, 9);
  EXPECT_EQ(h.choice_lines[3], 4);
  EXPECT_EQ(h.hint_lines, 2);
  EXPECT_EQ(h.number, 17);
  EXPECT_EQ(h.best_answer, 3);
  EXPECT_EQ(h.choice_rows[2], 5);
  EXPECT_EQ(h.passage, 4);
  EXPECT_EQ(h.letter_set, LetterSet::kFGHJ);
  EXPECT_EQ(h.topic, 2);
  EXPECT_EQ(h.graph, 3);
  // Blocks follow the header line without gaps: with the header at 50, nine text lines give 51 to
  // 59, choices of 2, 3, 1 and 4 lines give 60-61, 62-64, 65 and 66-69, and two hint lines give
  // 70-71.
  QuestionBlocks b = block_ranges(50, h);
  EXPECT_EQ(b.text.first, 51);
  EXPECT_EQ(b.text.last, 59);
  EXPECT_EQ(b.choice[0].first, 60);
  EXPECT_EQ(b.choice[0].last, 61);
  EXPECT_EQ(b.choice[1].first, 62);
  EXPECT_EQ(b.choice[2].first, 65);
  EXPECT_EQ(b.choice[2].last, 65);
  EXPECT_EQ(b.choice[3].last, 69);
  EXPECT_EQ(b.hint.first, 70);
  EXPECT_EQ(b.hint.last, 71);
  EXPECT_EQ(decode_header("").graph, 0);  // a short line reads as zeros
  // Files hold ten questions each and positions count from 0: question 17 is in file 16 / 10 + 1 =
  // 2 at position 16 % 10 = 6.
  EXPECT_EQ(file_of_question(17), 2);
  EXPECT_EQ(position_of_question(17), 6);
  EXPECT_STREQ(choice_letters(LetterSet::kFGHJ), "FGHJ");
}

// ---- Passages ----

class Passage : public ::testing::Test {
 protected:
  void SetUp() override {
    boot_script();
    // The frame takes the outermost cells, which leaves rows 3 to 8 and columns 4 to 74 for text:
    // six lines at a time. row() relies on these numbers, so a change here must be made there too.
    screen::MAKE_WINDOW(kPassageWindow, "", 2, 3, 9, 75, 1);
    screen::show_window(kPassageWindow, 1);
    screen::MAKE_WINDOW(0, "", 0, 0, 24, 79, 0);
    screen::show_window(0, 1);
    // Made but not shown, because the full view puts it on screen itself when it is opened.
    screen::MAKE_WINDOW(kViewWindow, "", 3, 4, 24, 77, 1);
  }
  void load(int n, int text_lines) {
    dir.write("p.p1", std::to_string(n) + " title\r\n" + numbered_lines(2, text_lines + 1));
    ASSERT_EQ(PAR_FILE(state.buffer, "p.p1"), pc::ReadStatus::kOk);
    show_passage(state);
  }
  // The line number shown in a passage window row.
  std::string row(int r) { return row_text(3 + r, 4, 8); }
  // As a member it is constructed before SetUp runs, so the scratch directory exists by the time
  // files are written.
  ScratchDir dir;
  PassageState state;
};

// A passage file that cannot be opened is not shown and not taken for the
// passage on screen; the program ends with its report.
TEST_F(Passage, AFileThatCannotBeOpenedIsRefused) {
  load(6, 6);
  // Set by hand, because load() reads and shows the passage without going through load_passage().
  state.current_passage = 1;
  const std::string shown = row(0);
  // The directory takes the name used for passage 3, while nothing exists for passage 2, so the
  // loop meets both kinds of failure.
  ASSERT_EQ(::mkdir("zebs03.p1", 0755), 0);
  for (int passage : {2, 3}) {  // missing, then a directory
    EXPECT_EQ(load_passage(state, passage, true), pc::ReadStatus::kCantOpen) << passage;
    EXPECT_EQ(state.current_passage, 1) << passage;
    EXPECT_EQ(row(0), shown) << passage;
  }
  EXPECT_EQ(PAR_FILE(state.buffer, "none.p1"), pc::ReadStatus::kCantOpen);
}

TEST_F(Passage, ThirtyLinesScrollTwentyFourTimes) {
  load(30, 30);
  EXPECT_EQ(row(0), "line 2  ");
  EXPECT_EQ(attr_at(3, 4), 0x03);
  for (int i = 0; i < 30; ++i) scroll_passage_up(state);
  EXPECT_EQ(state.passage_top, 26);
  EXPECT_EQ(state.passage_bottom, 31);
  EXPECT_EQ(row(0), "line 26 ");
  EXPECT_EQ(row(5), "line 31 ");
  EXPECT_EQ(attr_at(8, 74), 0x00);  // the scroll's new line
}

TEST_F(Passage, DownShowsLineOneOnce) {
  load(30, 30);
  scroll_passage_down(state);
  scroll_passage_down(state);
  EXPECT_EQ(state.passage_top, 1);
  EXPECT_EQ(row(0), "30 title");
  EXPECT_EQ(row(1), "line 2  ");
}

TEST_F(Passage, ShortPassage) {
  load(3, 3);
  EXPECT_EQ(row(2), "line 4  ");
  EXPECT_EQ(row(3), "        ");
  scroll_passage_up(state);
  EXPECT_EQ(state.passage_top, 2);
  scroll_passage_down(state);
  EXPECT_EQ(row(0), "3 title ");
  EXPECT_EQ(row(3), "line 4  ");
}

TEST_F(Passage, CountBeyondTheFileStopsAtTheLastStoredLine) {
  load(78, 8);  // claims 78 lines, holds 8
  for (int i = 0; i < 100; ++i) scroll_passage_up(state);
  EXPECT_EQ(state.passage_bottom, 9);
  EXPECT_EQ(row(5), "line 9  ");
}

// A page is 19 lines, so 45 lines make 1-19, 20-38 and 39-45. Pg Up moves on towards the end and
// Pg Dn back towards the start; at either end the same page is drawn again. With exactly 38 lines
// there is no empty third page.
TEST(PassageView, Paging) {
  struct Case {
    int last;
    const char* keys;  // u = Pg Up, d = Pg Dn, x = another key
    int first, end;
    ViewStep step;
  } cases[] = {
      {45, "", 1, 19, ViewStep::kRedraw},
      {45, "u", 20, 38, ViewStep::kRedraw},
      {45, "uu", 39, 45, ViewStep::kRedraw},
      {45, "uuu", 39, 45, ViewStep::kRedraw},  // the last page redraws itself
      {45, "uud", 20, 38, ViewStep::kRedraw},
      {45, "d", 1, 19, ViewStep::kRedraw},
      {45, "uuddd", 1, 19, ViewStep::kRedraw},
      {45, "ux", 20, 38, ViewStep::kIgnore},
      {38, "uu", 20, 38, ViewStep::kRedraw},
      {19, "ud", 1, 19, ViewStep::kRedraw},   // a single page
      {12, "uud", 1, 12, ViewStep::kRedraw},
  };
  for (const Case& c : cases) {
    PassageView v = start_view(c.last);
    ViewStep step = ViewStep::kRedraw;
    // 73 and 81 are the scan codes of Pg Up and Pg Dn; 1 stands for a key the view does not use.
    // The step kept is that of the last key, and with no keys the initial kRedraw remains.
    for (const char* k = c.keys; *k; ++k) step = view_key(v, *k == 'u' ? 73 : *k == 'd' ? 81 : 1);
    EXPECT_EQ(v.first, c.first) << c.last << " " << c.keys;
    EXPECT_EQ(v.end, c.end) << c.last << " " << c.keys;
    EXPECT_EQ(step, c.step) << c.last << " " << c.keys;
  }
  PassageView v = start_view(45);
  // 79 is the scan code of End, the key that closes the view.
  EXPECT_EQ(view_key(v, 79), ViewStep::kClose);
  EXPECT_EQ(view_key(v, 1), ViewStep::kIgnore);  // Escape's scan code
}

// The view drawn and taken down again, seen through the console's dumps.
TEST(PassageView, DrawsThePageAndRestoresTheScreen) {
  ScratchDir dir;
  std::string text = "44 t\n";
  for (int i = 2; i <= 45; ++i) text += "line " + std::to_string(i) + "\n";
  dir.write("v.p1", text);
  setenv("ZEB_DUMP", (dir.path() + "/dump").c_str(), 1);
  auto r = run_in_child(
      [&] {
        boot_dumping_into(dir);
        screen::MAKE_WINDOW(kPassageWindow, "", 2, 3, 9, 75, 1);
        screen::show_window(kPassageWindow, 1);
        screen::MAKE_WINDOW(kViewWindow, "", 3, 4, 24, 77, 1);
        PassageState s;
        // A failure in the child is passed on through its exit code, which the parent checks at
        // the end of the test.
        if (PAR_FILE(s.buffer, "v.p1") != pc::ReadStatus::kOk) pc::exit_program(1);
        show_passage(s);
        view_passage(s);
        pc::exit_program(0);
      },
      "PgUp PgUp dump Esc End");
  // The path lies in this test's scratch directory, so it is reset to keep later tests from
  // dumping there.
  setenv("ZEB_DUMP", "/dev/null", 1);
  auto screens = zeb::testing::parse_dumps(dir.read("dump"));
  ASSERT_EQ(screens.size(), 2u);
  // The view's text begins inside its frame, at row 4 and column 5. Seven lines fill rows 4 to 10,
  // so row 11 must be blank and show nothing of the page before.
  const auto& view = screens[0];
  EXPECT_EQ(view.text(4, 5, 7), "line 39");
  EXPECT_EQ(view.text(10, 5, 7), "line 45");
  EXPECT_EQ(view.text(11, 5, 7), "       ");
  EXPECT_EQ(view.text(23, 5, 29), " <Pg Up> :  <Pg Dn> :  <End> ");
  EXPECT_EQ(view.attr(4, 5), 0x03);
  EXPECT_EQ(view.attr(23, 6), 0x07);
  EXPECT_EQ(view.text(3, 4, 1), "\u250C");
  const auto& after = screens[1];  // the script's end, after End
  EXPECT_EQ(after.text(3, 4, 6), "line 2");
  EXPECT_EQ(after.text(23, 5, 5), "     ");
  EXPECT_EQ(r.exit_code, 0);
}

// ---- Charts ----

std::string record(unsigned offset, unsigned value) {
  // A chart record is three bytes: the offset in video memory, low byte first, then the value to
  // store there.
  std::string s;
  s += static_cast<char>(offset & 0xFF);
  s += static_cast<char>(offset >> 8);
  s += static_cast<char>(value);
  return s;
}

TEST(Graph, RecordsInOrderAndOutsideOnesDropped) {
  ScratchDir dir;
  setenv("ZEB_CONSOLE", "script", 1);
  consoles::boot("unit");
  // Mode 4 has 80 bytes to a row and four pixels to a byte, the leftmost in the top two bits. Even
  // rows start at offset 0 and odd rows at 2000h.
  pc::set_mode(4);
  // C0h at offset 0 sets pixel (0,0) to 3, 03h at 2000h sets (3,1) to 3, and 10h at offset 80 sets
  // (1,2) to 1. Each bank shows 100 rows, 8000 or 1F40h bytes, so offsets 1F40h, 3F40h and 3FFFh
  // lie behind the picture and must be dropped.
  dir.write("g.g1", record(0, 0x11) + record(0, 0xC0) + record(0x2000, 0x03) + record(0x1F40, 0xFF) +
                        record(0x3F40, 0xFF) + record(0x3FFF, 0xFF) + record(80, 0x10));
  ASSERT_TRUE(apply_graph_records("g.g1"));
  const uint8_t* m = pc::memory(pc::kSegmentColour);
  EXPECT_EQ(m[0], 0xC0);  // the later record wins
  EXPECT_EQ(pc::pixel(0, 0), 3);
  EXPECT_EQ(pc::pixel(3, 1), 3);
  EXPECT_EQ(pc::pixel(1, 2), 1);
  EXPECT_EQ(m[0x1F40], 0);
  EXPECT_EQ(m[0x3F40], 0);
  EXPECT_EQ(m[0x3FFF], 0);
  // A complete offset without its value byte stores FFh; a lone byte ends it.
  dir.write("t.g1", record(5, 0x00) + std::string("\x06\x00", 2));
  ASSERT_TRUE(apply_graph_records("t.g1"));
  EXPECT_EQ(m[6], 0xFF);
  dir.write("h.g1", record(7, 0x00) + std::string("\x08", 1));
  ASSERT_TRUE(apply_graph_records("h.g1"));
  // A single byte is not a complete offset, so nothing is stored for it, unlike the record above
  // that lacked only its value.
  EXPECT_EQ(m[8], 0x00);
  EXPECT_FALSE(apply_graph_records("none.g1"));
}

TEST(Graph, ChartScreenLabelsAndTheTextScreenBack) {
  ScratchDir dir;
  dir.write("zebs03.g1", record(100, 0xFF));
  // Esc and x must not leave the chart: the dump that follows them still has to show it, and Space
  // is what ends the wait. The child then prints the text screen that came back.
  auto r = run_in_child(
      [&] {
        boot_dumping_into(dir);
        screen::put_text_at(5, 5, "question text", 0x0E);
        screen::put_cell(5, 79, 'Z', 0x07);
        // The window ends at column 78, so the Z put in column 79 lies outside what is restored.
        screen::MAKE_WINDOW(8, "", 0, 0, 24, 78, 0);
        if (LOAD_GRAPH("zebs03.g1", 3, 17, GraphOptions{8, true}) != pc::ReadStatus::kOk) pc::exit_program(1);
        std::printf("%s|%02X|%c", row_text(5, 5, 13).c_str(), attr_at(5, 5), ch_at(5, 79));
      },
      "Esc x dump Space");
  EXPECT_EQ(r.out, "question text|0E| ");  // column 79 comes back blank
  auto screens = zeb::testing::parse_dumps(dir.read("dump"));
  ASSERT_GE(screens.size(), 1u);
  const auto& g = screens[0];
  // Checked with ASSERT because the label and pixel checks below make sense only for a screen
  // dumped in graphics mode.
  ASSERT_EQ(g.mode, 4);
  EXPECT_EQ(g.labels[1].substr(1, 13), " QUESTION #17");
  EXPECT_EQ(g.labels[21].substr(5, 30), "Vapor Pressure vs. Temperature");
  EXPECT_EQ(g.labels[10].substr(6, 4), " 760");
  EXPECT_EQ(g.labels[23], "          <SPACE BAR> CONTINUE          ");
  EXPECT_EQ(g.pixels[2].substr(0, 4), "0000");
}

// A course's own caption table replaces the built-in captions of every
// graph; a graph the table does not name gets the header alone.
TEST(Graph, OwnCaptionTableReplacesTheBuiltInOne) {
  ScratchDir dir;
  dir.write("zebs03.g1", record(100, 0xFF));
  // A caption line is graph, row and column in three columns each, then the text. In the second
  // one the column field is "  8", so the caption is "0    10" at row 19, column 8. The first line
  // is a heading and is not read as a caption.
  dir.write("zeblabel.dat", "HEADING\r\n  3  5  2pH\r\n  3 19  80    10\r\n  1  4  4ONE\r\n");
  auto r = run_in_child(
      [&] {
        boot_dumping_into(dir);
        screen::MAKE_WINDOW(8, "", 0, 0, 24, 78, 0);
        // The same picture file is loaded as graph 3 and then as graph 2, which shows that
        // captions go by the number passed and not by the file name.
        if (LOAD_GRAPH("zebs03.g1", 3, 18, GraphOptions{8, false}) != pc::ReadStatus::kOk ||
            LOAD_GRAPH("zebs03.g1", 2, 19, GraphOptions{8, false}) != pc::ReadStatus::kOk)
          pc::exit_program(1);
      },
      "dump Space dump Space");
  auto screens = zeb::testing::parse_dumps(dir.read("dump"));
  ASSERT_EQ(screens.size(), 2u) << r.out;
  EXPECT_EQ(screens[0].labels[1].substr(1, 13), " QUESTION #18");
  EXPECT_EQ(screens[0].labels[5].substr(2, 2), "pH");
  EXPECT_EQ(screens[0].labels[19].substr(8, 7), "0    10");
  EXPECT_EQ(screens[0].labels[21], std::string(40, ' '));  // no built-in caption
  EXPECT_EQ(screens[0].labels[4].substr(4, 3), "   ");       // graph 1's caption stays off
  // The table has no line for graph 2, so these rows must be blank, including those where graph 3
  // had its captions on the screen before.
  for (int row : {2, 3, 5, 19, 21}) EXPECT_EQ(screens[1].labels[row], std::string(40, ' ')) << row;
}

TEST(ChartLabels, LinesKeptAndPassedOver) {
  using chart_labels::LineVerdict;
  struct Case {
    const char* line;
    LineVerdict verdict;
  };
  // Fields must be right-aligned numbers: graphs 0 and 5, row 25 and column 40 are out of range,
  // while row 0 is allowed. A caption that starts at column 36 keeps four characters, because the
  // grid ends at column 39. A line with nothing after its three fields is too short.
  const Case cases[] = {
      {"  2  3 12SPEED OF SOUND", LineVerdict::kKept},
      {"  2  8  5 80", LineVerdict::kKept},         // leading blank of the caption kept
      {"  2  0 36ABCDEFGH", LineVerdict::kKept},    // cut at the grid's edge
      {"  2  3 12", LineVerdict::kTooShort},
      {"  2  3", LineVerdict::kTooShort},
      {"2    3 12TEXT", LineVerdict::kBadField},     // not right-aligned
      {"  2 -3 12TEXT", LineVerdict::kBadField},
      {"  5  3 12TEXT", LineVerdict::kOutOfRange},
      {"  0  3 12TEXT", LineVerdict::kOutOfRange},
      {"  2 25 12TEXT", LineVerdict::kOutOfRange},
      {"  2  3 40TEXT", LineVerdict::kOutOfRange},
      {"  2  3 12BE\aLL", LineVerdict::kControlCharacter},
  };
  std::string file = "ZEB SCIENCE CHART LABELS\r\n";
  for (const Case& c : cases) file += std::string(c.line) + "\r\n";
  std::vector<chart_labels::LineReport> reports;
  const chart_labels::Table table = chart_labels::parse(file, &reports);
  // Starts as kept because a line without a report counts as accepted; the reports then overwrite
  // their own entries.
  std::vector<LineVerdict> got(std::size(cases), LineVerdict::kKept);
  for (const auto& rep : reports) got[static_cast<size_t>(rep.line - 2)] = rep.verdict;
  for (size_t k = 0; k < std::size(cases); ++k) EXPECT_EQ(got[k], cases[k].verdict) << cases[k].line;
  const auto captions = table.for_graph(2);
  ASSERT_EQ(captions.size(), 3u);
  EXPECT_EQ(captions[0].view(), "SPEED OF SOUND");
  EXPECT_EQ(captions[1].view(), " 80");
  EXPECT_EQ(captions[2].view(), "ABCD");
  EXPECT_TRUE(table.for_graph(1).empty());
  // A graph number outside the table gives an empty list, so a caller need not check the range
  // first.
  EXPECT_TRUE(table.for_graph(9).empty());
}

TEST(ChartLabels, HeadingUnreadBareLineFeedsAndAFullGraph) {
  // This would be a valid caption for graph 1 on a later line; as the first line it is taken for
  // the heading and left unread.
  std::string file = "  1  3  3NOT A CAPTION\n";
  // Two captions more than a graph can hold: the first kMaxPerGraph are kept and the two others
  // are reported as full.
  for (int k = 0; k < chart_labels::kMaxPerGraph + 2; ++k) file += "  4 10 10X\n";
  std::vector<chart_labels::LineReport> reports;
  const auto table = chart_labels::parse(file, &reports);
  EXPECT_TRUE(table.for_graph(1).empty());
  EXPECT_EQ(table.for_graph(4).size(), static_cast<size_t>(chart_labels::kMaxPerGraph));
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].verdict, chart_labels::LineVerdict::kFull);
}

TEST(ChartLabels, AbsentFileLeavesTheBuiltInTable) {
  ScratchDir dir;
  chart_labels::Table table;
  // A false result tells the caller that no table was loaded; for an absent file that is an
  // ordinary answer and not an error to report.
  EXPECT_FALSE(chart_labels::load((dir.path() + "/zeblabel.dat").c_str(), table));
  dir.write("zeblabel.dat", "H\r\n  1  2  3ABC\r\n");
  ASSERT_TRUE(chart_labels::load((dir.path() + "/zeblabel.dat").c_str(), table));
  ASSERT_EQ(table.for_graph(1).size(), 1u);
  // Row and column differ, so the test would notice if the two fields were read in the wrong
  // order.
  EXPECT_EQ(table.for_graph(1)[0].row, 2);
  EXPECT_EQ(table.for_graph(1)[0].column, 3);
}

// A missing chart file, or a directory in its place: no key is waited
// for, so the program can end with its report at once.
TEST(Graph, AFileThatCannotBeOpenedIsRefused) {
  ScratchDir dir;
  ASSERT_EQ(::mkdir("zebs02.g1", 0755), 0);
  for (const char* name : {"zebs01.g1", "zebs02.g1"}) {
    // Booted again for each name so that the second case starts from a fresh screen. No key is
    // scripted here, so the refusal has to come back without one.
    boot_script();
    screen::MAKE_WINDOW(8, "", 0, 0, 24, 78, 0);
    EXPECT_EQ(LOAD_GRAPH(name, 1, 3, GraphOptions{}), pc::ReadStatus::kCantOpen) << name;
  }
}

}  // namespace
}  // namespace zeb::material
