// Built twice: against the full form and against the plain form.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/pc.h"
#include "screen/screen.h"
#include "script_runner/script_runner.h"
#include "tests/unit/subprocess.h"

namespace zeb::screen {
namespace {

using zeb::testing::run_in_child;

const ::testing::Environment* const kOwnDirectory =
    ::testing::AddGlobalTestEnvironment(new zeb::testing::OwnWorkingDirectory);

void boot_script() {
  setenv("ZEB_CONSOLE", "script", 1);
  setenv("ZEB_DUMP", "/dev/null", 1);
  StartupOptions options;
  options.full_form = ZEB_TEST_FULL_FORM != 0;
  start_up(options);
  begin_screen();
}

uint8_t ch_at(int r, int c) { return lib().screen_base[pc::cell_offset(r, c)]; }
uint8_t attr_at(int r, int c) { return lib().screen_base[pc::cell_offset(r, c) + 1]; }
std::string row_text(int r, int c, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>(ch_at(r, c + i));
  return s;
}

void show(int slot) {
#if ZEB_TEST_FULL_FORM
  show_window(slot, 1);
#else
  show_window(slot);
#endif
}

std::string fatal_lines(const std::string& message, const std::string& tag) {
  return zeb::testing::fatal_report(message, tag);
}

class Screen : public ::testing::Test {
 protected:
  void SetUp() override { boot_script(); }
};

TEST(Fatal, GeometryAndMisuseEndWithTheirReport) {
  struct Case {
    const char* what;
    void (*body)();
    const char* message;
    const char* tag;
  } cases[] = {
      {"slot 11", [] { MAKE_WINDOW(11, "", 0, 0, 5, 5, 1); }, "too many windows", "MAKE_WINDOW"},
      {"slot -1", [] { MAKE_WINDOW(-1, "", 0, 0, 5, 5, 1); }, "too many windows", "MAKE_WINDOW"},
      {"left 79", [] { MAKE_WINDOW(1, "", 0, 79, 5, 79, 1); }, "range error", "MAKE_WINDOW"},
      {"top 25", [] { MAKE_WINDOW(1, "", 25, 0, 5, 5, 1); }, "range error", "MAKE_WINDOW"},
      {"right 80", [] { MAKE_WINDOW(1, "", 0, 0, 5, 80, 1); }, "window won't fit", "MAKE_WINDOW"},
      {"bottom 25", [] { MAKE_WINDOW(1, "", 0, 0, 25, 5, 1); }, "window won't fit", "MAKE_WINDOW"},
      {"no interior row",
       [] {
         MAKE_WINDOW(1, "", 20, 0, 21, 10, 1);
         WINDOW_XY(1, 0, 0);
       },
       "range error", "WINDOW_XY"},
      {"negative column",
       [] {
         MAKE_WINDOW(1, "", 2, 2, 9, 9, 1);
         WINDOW_XY(1, 0, -1);
       },
       "range error", "WINDOW_XY"},
      {"puts hidden",
       [] {
         MAKE_WINDOW(1, "", 2, 2, 9, 9, 1);
         WINDOW_PUTS(1, "x", 7);
       },
       "window not active", "WINDOW_PUTS"},
      {"putchar hidden",
       [] {
         MAKE_WINDOW(1, "", 2, 2, 9, 9, 1);
         WINDOW_PUTCHAR(1, 'x', 7);
       },
       "window not active", "WINDOW_PUTCHAR"},
      {"getche hidden",
       [] {
         MAKE_WINDOW(1, "", 2, 2, 9, 9, 1);
         WINDOW_GETCHE(1);
       },
       "window not active", "WINDOW_GETCHE"},
      {"getchx hidden",
       [] {
         MAKE_WINDOW(1, "", 2, 2, 9, 9, 1);
         WINDOW_GETCHX(1);
       },
       "window not active", "WINDOW_GETCHX"},
  };
  for (const Case& c : cases) {
    auto r = run_in_child([&] {
      boot_script();
      c.body();
    });
    EXPECT_EQ(r.exit_code, 99) << c.what;
    EXPECT_EQ(r.out, fatal_lines(c.message, c.tag)) << c.what;
  }
}

TEST(Fatal, WrongVideoModeEndsBeforeDrawing) {
  auto r = run_in_child([] {
    setenv("ZEB_VIDEO_MODE", "1", 1);
    boot_script();
  });
  EXPECT_EQ(r.exit_code, 99);
  EXPECT_EQ(r.out, fatal_lines("video must be in 80 column text mode", "MAIN"));
}

TEST_F(Screen, ScreenBaseFollowsTheMode) {
  EXPECT_EQ(lib().screen_base, pc::memory(pc::kSegmentColour));
  EXPECT_EQ(get_video_mode(), 3);
}

TEST_F(Screen, CornerWindowIsAccepted) {
  MAKE_WINDOW(2, "", 0, 78, 2, 79, 1);
  EXPECT_EQ(lib().windows[2].left, 78);
}

TEST_F(Screen, TextPastTheRightEdgeIsDroppedWithItsNewline) {
  MAKE_WINDOW(1, "", 5, 5, 8, 8, 1);  // interior two columns, two rows
  show(1);
  WINDOW_PUTS(1, "abc\nd", 0x07);
  EXPECT_EQ(row_text(6, 6, 2), "ab");
  EXPECT_EQ(ch_at(6, 8), 0xB3);  // the frame is untouched
  EXPECT_EQ(ch_at(7, 6), ' ');
  EXPECT_EQ(lib().windows[1].cursor_col, 2);
  EXPECT_EQ(lib().windows[1].cursor_row, 0);
}

TEST_F(Screen, BottomRowDropsText) {
  MAKE_WINDOW(1, "", 5, 5, 8, 20, 0);
  show(1);
  WINDOW_PUTS(1, "one\ntwo\nthree", 0x07);
  EXPECT_EQ(row_text(6, 6, 3), "one");
  EXPECT_EQ(row_text(7, 6, 3), "two");
  EXPECT_EQ(ch_at(8, 6), ' ');
}

TEST_F(Screen, MarkupHighlightsAcrossCallsAndWindows) {
  MAKE_WINDOW(1, "", 0, 0, 4, 40, 1);
  MAKE_WINDOW(2, "", 10, 0, 14, 40, 1);
  show(1);
  show(2);
  WINDOW_PUTS(1, "a{bc}d@e", 0x03);
  WINDOW_PUTS(1, "f", 0x03);
  WINDOW_PUTS(2, "g}h", 0x03);
  EXPECT_EQ(row_text(1, 1, 6), "abcdef");
  EXPECT_EQ(attr_at(1, 1), 0x03);
  EXPECT_EQ(attr_at(1, 2), 0x70);
  EXPECT_EQ(attr_at(1, 3), 0x70);
  EXPECT_EQ(attr_at(1, 4), 0x03);
  EXPECT_EQ(attr_at(1, 5), 0x0E);
  EXPECT_EQ(attr_at(1, 6), 0x0E);  // a later call keeps the mode
  EXPECT_EQ(attr_at(11, 1), 0x0E);  // and so does another window
  EXPECT_EQ(attr_at(11, 2), 0x03);
  EXPECT_EQ(row_text(11, 1, 2), "gh");
}

TEST_F(Screen, DegreeMarkupOnlyInTheFullForm) {
  MAKE_WINDOW(1, "", 0, 0, 4, 40, 1);
  show(1);
  WINDOW_PUTS(1, "2~0", 0x07);
  WINDOW_PUTS(1, "1C", 0x07);
#if ZEB_TEST_FULL_FORM
  EXPECT_EQ(row_text(1, 1, 4), "20\xF8" "C");  // the pending "~" waits for the next "1"
#else
  EXPECT_EQ(row_text(1, 1, 5), "2~01C");
#endif
}

TEST_F(Screen, TitleOffsets) {
  MAKE_WINDOW(0, " ZEB SCIENCE - [Test Mode] ", 0, 0, 24, 78, 0);
  show(0);
  EXPECT_EQ(row_text(0, 25, 27), " ZEB SCIENCE - [Test Mode] ");
  EXPECT_EQ(ch_at(0, 24), ' ');
  hide_window(0, 1);
  static const char kFits[] = "abcdefghijk";   // right - left + 1 = 11
  static const char kTooLong[] = "abcdefghijkl";
  MAKE_WINDOW(1, kFits, 5, 10, 8, 20, 1);
  show(1);
  EXPECT_EQ(row_text(5, 10, 11), kFits);
  hide_window(1, 1);
  MAKE_WINDOW(1, kTooLong, 5, 10, 8, 20, 1);
  show(1);
  EXPECT_EQ(ch_at(5, 10), 0xDA);
  EXPECT_EQ(attr_at(5, 15), 0x07);
  EXPECT_EQ(ch_at(5, 15), 0xC4);
}

TEST_F(Screen, ShowTwiceThenHideRestoresTheFirstScreen) {
  put_text_at(6, 6, "under", 0x1E);
  MAKE_WINDOW(1, "", 5, 5, 8, 12, 1);
  show(1);
  EXPECT_EQ(ch_at(6, 6), ' ');
  EXPECT_EQ(attr_at(6, 6), 0x1E);  // blanks in the attribute that was there
  WINDOW_PUTS(1, "xyz", 0x07);
  show(1);
  hide_window(1, 0);
  EXPECT_EQ(row_text(6, 6, 5), "under");
  EXPECT_EQ(attr_at(6, 6), 0x1E);
  EXPECT_EQ(ch_at(5, 5), ' ');
  put_text_at(6, 6, "again", 0x07);
  hide_window(1, 1);  // hidden: nothing changes
  EXPECT_EQ(row_text(6, 6, 5), "again");
  EXPECT_EQ(lib().windows[1].save, nullptr);
}

#if ZEB_TEST_FULL_FORM
TEST_F(Screen, FrameStyles) {
  struct Case {
    int style;
    uint8_t side, line, tl, tr, bl, br, attr;
  } cases[] = {{1, 0xB3, 0xC4, 0xDA, 0xBF, 0xC0, 0xD9, 0x07},
               {2, 0xBA, 0xCD, 0xC9, 0xBB, 0xC8, 0xBC, 0x07},
               {3, 0xB3, 0xC4, 0xDA, 0xBF, 0xC0, 0xD9, 0x70},
               {4, 0xBA, 0xC4, 0xD6, 0xB7, 0xD3, 0xBD, 0x07}};
  for (const Case& c : cases) {
    MAKE_WINDOW(3, "", 2, 2, 6, 9, 1);
    show_window(3, c.style);
    EXPECT_EQ(ch_at(3, 2), c.side) << c.style;
    EXPECT_EQ(ch_at(3, 9), c.side) << c.style;
    EXPECT_EQ(ch_at(2, 5), c.line) << c.style;
    EXPECT_EQ(ch_at(6, 5), c.line) << c.style;
    EXPECT_EQ(ch_at(2, 2), c.tl) << c.style;
    EXPECT_EQ(ch_at(2, 9), c.tr) << c.style;
    EXPECT_EQ(ch_at(6, 2), c.bl) << c.style;
    EXPECT_EQ(ch_at(6, 9), c.br) << c.style;
    EXPECT_EQ(attr_at(6, 9), c.attr) << c.style;
    hide_window(3, 1);
  }
}
#else
TEST_F(Screen, PlainFormFramesAreSingleLines) {
  MAKE_WINDOW(3, "", 2, 2, 6, 9, 1);
  show_window(3);
  EXPECT_EQ(ch_at(2, 2), 0xDA);
  EXPECT_EQ(ch_at(3, 2), 0xB3);
  EXPECT_EQ(attr_at(3, 2), 0x07);
}
#endif

TEST(Keys, EchoBackspaceAndExtendedKeys) {
  // Window interior: screen columns 6-8 (three columns), rows 6-7.
  auto r = run_in_child(
      [] {
        boot_script();
        MAKE_WINDOW(1, "", 5, 5, 8, 9, 1);
        show(1);
        WINDOW_GETCHX(1);  // Backspace at column 0
        std::printf("bs:%d,%c;", lib().windows[1].cursor_col, ch_at(6, 6));
        for (int i = 0; i < 4; ++i) WINDOW_GETCHX(1);  // a b c d: d is not echoed
        std::printf("txt:%s,%d;", row_text(6, 6, 3).c_str(), lib().windows[1].cursor_col);
        uint16_t k = WINDOW_GETCHX(1);
        std::printf("ext:%04X,%d;", k, lib().windows[1].cursor_col);
        k = WINDOW_GETCHE(1);
        std::printf("che:%04X,%s", k, row_text(6, 6, 3).c_str());
      },
      "Backspace a b c d F1 x");
  EXPECT_EQ(r.out, "bs:0, ;txt:abc,3;ext:3B00,3;che:2D78,abc");
}

TEST(Keys, CharPosition) {
  EXPECT_EQ(char_position("abc", 'a'), 1);
  EXPECT_EQ(char_position("abc", 'c'), 3);
  EXPECT_EQ(char_position("abc", 'z'), 0);
  EXPECT_EQ(char_position("abc", 0), 0);
}

TEST(Printer, NoticesInWindowNineAndReadyLeavesItAlone) {
  struct Case {
    const char* status;
    const char* expect;
  } cases[] = {{"0x00", "     PRINTER BUSY"},  // busy and off line: busy first
               {"0x10", "     PRINTER BUSY"},
               {"0x80", " PRINTER NOT SELECTED"},
               {"0x90", "ready"}};
  for (const Case& c : cases) {
    auto r = run_in_child([&] {
      setenv("ZEB_PRINTER_STATUS", c.status, 1);
      boot_script();
      MAKE_WINDOW(9, "", 10, 10, 14, 40, 1);
      show(9);
      put_cell(11, 11, 'Q', 0x07);
      int result = check_printer();
      if (result == 0) {
        std::printf("ready%c", ch_at(11, 11));
        return;
      }
      std::printf("%s|%s|%02X", row_text(12, 13, 21).c_str(), row_text(13, 13, 23).c_str(),
                  attr_at(12, 18));
    });
    std::string want = std::string(c.expect) == "ready"
                           ? "readyQ"
                           : std::string(c.expect) + std::string(21 - std::string(c.expect).size(), ' ') +
                                 "|<Space Bar to Continue>|04";
    EXPECT_EQ(r.out, want) << c.status;
  }
  unsetenv("ZEB_PRINTER_STATUS");
}

TEST_F(Screen, ScrollLineUsesTheProgramsRectangle) {
  lib().scroll = kPassageScroll;
  put_text_at(4, 4, "line4", 0x03);
  scroll_line(6);
  EXPECT_EQ(row_text(3, 4, 5), "line4");
  EXPECT_EQ(attr_at(8, 4), 0x00);
  EXPECT_EQ(attr_at(8, 74), 0x00);
  EXPECT_EQ(attr_at(8, 75), 0x07);
  scroll_line(7);
  EXPECT_EQ(row_text(4, 4, 5), "line4");
  EXPECT_EQ(attr_at(3, 4), 0x00);
}


// The whole round trip as the console shows it: a framed, titled window with
// highlighted text goes up over a screen and comes down, leaving every cell
// and attribute as it was.
TEST(Scenario, TitledWindowUpAndDownRestoresTheScreen) {
  testing::ScratchDir dir;
  std::string dump = dir.path() + "/dump";
  run_in_child(
      [&] {
        boot_script();
        setenv("ZEB_DUMP", dump.c_str(), 1);
        for (int r = 0; r < 25; ++r)
          for (int c = 0; c < 80; ++c)
            put_cell(r, c, static_cast<char>('a' + (r + c) % 26), static_cast<uint8_t>(r * 3 + c % 7));
        MAKE_WINDOW(0, "", 0, 0, 24, 79, 0);
        show(0);
        MAKE_WINDOW(5, " NOTES ", 4, 10, 12, 60, 1);
        pc::read_key();  // dump 1: the screen before
        show(5);
        clear_window(5);
        WINDOW_XY(5, 1, 2);
        WINDOW_PUTS(5, "plain {reverse} @yellow}", 0x0A);
        pc::read_key();  // dump 2: the window
        hide_window(5, 1);
        pc::read_key();  // dump 3: after
      },
      "dump x dump x dump x");
  auto screens = zeb::testing::parse_dumps(dir.read("dump"));
  ASSERT_EQ(screens.size(), 3u);
  const auto& before = screens[0];
  const auto& up = screens[1];
  const auto& after = screens[2];
  EXPECT_EQ(up.text(4, 10, 1), "\u250C");
  EXPECT_EQ(up.text(4, 31, 7), " NOTES ");  // column 10 + (60 - 10 - 7) / 2
  EXPECT_EQ(up.text(6, 13, 21), "plain reverse yellow ");
  EXPECT_EQ(up.attr(6, 13), 0x0A);
  EXPECT_EQ(up.attr(6, 19), 0x70);
  EXPECT_EQ(up.attr(6, 27), 0x0E);
  EXPECT_EQ(up.attr(5, 30), 0x07);  // cleared interior
  EXPECT_EQ(after.rows, before.rows);
  EXPECT_EQ(after.attrs, before.attrs);
}

// ---- Help ----

class Help : public Screen {
 protected:
  testing::ScratchDir dir;
};

TEST_F(Help, LongLinesSplitAndShiftTheNumbering) {
  std::string long_line(80, 'x');
  dir.write("h.hlp", "  2  4\r\n" + long_line + "\r\nthird\r\n");
  HelpBuffer help(49);
  ASSERT_EQ(HELP_FILE(help, "h.hlp"), pc::ReadStatus::kOk);
  EXPECT_EQ(std::string(help.line(2)), std::string(74, 'x'));
  EXPECT_EQ(std::string(help.line(3)), std::string(6, 'x') + "\n");
  EXPECT_EQ(std::string(help.line(4)), "third\n");
  EXPECT_EQ(help.page_first(0), 2);
  EXPECT_EQ(help.page_last(0), 0);  // column 27 is past the line
}

TEST_F(Help, PageTableAndLineLimits) {
  std::string table = "  2  5" + std::string(21, ' ') + "  4  6\n";
  std::string text = table;
  for (int i = 2; i <= 80; ++i) text += "line " + std::to_string(i) + "\n";
  dir.write("h.hlp", text);
  HelpBuffer help(49);
  ASSERT_EQ(HELP_FILE(help, "h.hlp"), pc::ReadStatus::kOk);
  EXPECT_EQ(help.page_first(0), 2);
  EXPECT_EQ(help.page_last(0), 4);
  EXPECT_EQ(help.page_first(1), 5);
  EXPECT_EQ(help.page_last(1), 6);
  EXPECT_EQ(std::string(help.line(49)), "line 49\n");
  EXPECT_EQ(std::string(help.line(50)), "");
  HelpBuffer menu(74);
  ASSERT_EQ(HELP_FILE(menu, "h.hlp"), pc::ReadStatus::kOk);
  EXPECT_EQ(std::string(menu.line(74)), "line 74\n");
}

TEST_F(Help, EmptyFileIsNoError) {
  dir.write("h.hlp", "");
  HelpBuffer help(49);
  ASSERT_EQ(HELP_FILE(help, "h.hlp"), pc::ReadStatus::kOk);
  EXPECT_EQ(help.page_first(0), 0);
}

TEST(HelpFatal, MissingFile) {
  HelpBuffer help(49);
  EXPECT_EQ(HELP_FILE(help, "/nonexistent/none.hlp"), pc::ReadStatus::kCantOpen);
}

// A reader's status becomes the fatal report that names the reader.
TEST(ReadFailure, BecomesTheFatalReport) {
  struct Case {
    pc::ReadStatus status;
    const char* message;
  };
  for (const Case c : {Case{pc::ReadStatus::kCantOpen, "can't open file"},
                       Case{pc::ReadStatus::kIoError, "I/O error"}}) {
    auto r = run_in_child([&] {
      boot_script();
      check_read(c.status, "HELP_FILE");
    });
    EXPECT_EQ(r.exit_code, 99) << c.message;
    EXPECT_EQ(r.out, fatal_lines(c.message, "HELP_FILE"));
  }
  // Nothing happens on success: the program goes on.
  auto ok = run_in_child([] {
    boot_script();
    check_read(pc::ReadStatus::kOk, "HELP_FILE");
    pc::exit_program(7);
  });
  EXPECT_EQ(ok.exit_code, 7);
  EXPECT_EQ(ok.out, "");
}

TEST_F(Help, WindowFillingLineLosesItsNewlineAndTheRestOfThePage) {
#if ZEB_TEST_FULL_FORM
  const int width = 72;
  MAKE_WINDOW(4, "", 3, 4, 24, 77, 1);
#else
  const int width = 65;
  MAKE_WINDOW(4, "", 3, 7, 23, 73, 1);
#endif
  std::string table = "  2  5" + std::string(21, ' ') + "  4  6\n";
  dir.write("h.hlp", table + std::string(width, 'w') + "\nnext\n" + "after\n" +
                         std::string(width - 1, 'v') + "\nshown\n");
  HelpBuffer help(49);
  ASSERT_EQ(HELP_FILE(help, "h.hlp"), pc::ReadStatus::kOk);
  show(4);
  write_help_page(help, 0);
  const int top = 4, left = lib().windows[4].left + 1;
  EXPECT_EQ(row_text(top, left, width), std::string(width, 'w'));
  EXPECT_EQ(row_text(top + 1, left, 4), "    ");  // "next" was dropped
  write_help_page(help, 1);
  EXPECT_EQ(row_text(top, left, width - 1), std::string(width - 1, 'v'));
  EXPECT_EQ(row_text(top + 1, left, 5), "shown");
}

}  // namespace
}  // namespace zeb::screen
