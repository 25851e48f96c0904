/*
 * Checks the platform layer from the character tables up to the printer. The tests that draw,
 * scroll, sleep or start programs run on a scripted console that is booted afresh before each of
 * them; the table and parser checks need no console. Video results are read both through calls
 * such as pixel and label_at and straight from the emulated screen memory, so the byte layout is
 * part of what is fixed here. Printer tests change environment variables and therefore do their
 * work in child processes, whose output or exit code carries the result back.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "console/choose.h"
#include "console/scripted_console.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "platform/printer.h"
#include "tests/unit/subprocess.h"

namespace zeb::pc {
namespace {

// Boots in SetUp and not in a constructor shared by the suite, so screen contents, cursor and mode
// left by one test do not reach the next.
class Platform : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both variables are settled before the boot; a test that wants another video mode has to set
    // it and boot a second time.
    setenv("ZEB_CONSOLE", "script", 1);
    unsetenv("ZEB_VIDEO_MODE");
    consoles::boot("unit");
  }
};

TEST(Cp437, GlyphsOfControlAndHighCodes) {
  struct Case {
    unsigned char code;
    char32_t glyph;
  } cases[] = {{0x00, U' '},    {0x18, U'\u2191'}, {0x19, U'\u2193'}, {0x7F, U'\u2302'},
               {0xB3, U'\u2502'}, {0xC9, U'\u2554'}, {0xF8, U'\u00B0'}, {0xFF, U'\u00A0'},
               {'A', U'A'},     {0xE1, U'\u00DF'}};
  for (const Case& c : cases) EXPECT_EQ(cp437::to_unicode(c.code), c.glyph) << int(c.code);
}

TEST(Cp437, EveryGlyphMapsBackToItsCode) {
  // Starts at 1 because code 0 shares the space glyph with 0x20: from_unicode can give back one
  // code for a glyph, and for the space that must be 0x20.
  for (int code = 1; code < 256; ++code)
    EXPECT_EQ(cp437::from_unicode(cp437::to_unicode(static_cast<unsigned char>(code))), code);
  EXPECT_EQ(cp437::from_unicode(U'\u20AC'), -1);  // the euro sign has no code
  // One CP437 byte may become several in UTF-8: 0xF8 turns into the two bytes C2 B0.
  EXPECT_EQ(cp437::to_utf8("\xF8"), "\u00B0");
}

TEST(Keys, CharactersGetThePcScanCodes) {
  struct Case {
    unsigned char ch;
    // High byte the scan code, low byte the character: 'a' is 0x1E61 and 'A' 0x1E41, the same key
    // 1E with 61h or 41h. Code 1 gives 0x1E01, again on the A key.
    uint16_t word;
  } cases[] = {{'a', 0x1E61}, {'A', 0x1E41}, {'z', 0x2C7A}, {'s', 0x1F73}, {'1', 0x0231},
               {'0', 0x0B30}, {'\r', 0x1C0D}, {27, 0x011B}, {' ', 0x3920}, {'\b', 0x0E08},
               {'\t', 0x0F09}, {1, 0x1E01}};
  for (const Case& c : cases) EXPECT_EQ(key::from_ascii(c.ch), c.word) << c.ch;
}

TEST(Script, WordsBecomeTokens) {
  using script::TokenKind;
  struct Case {
    const char* word;
    TokenKind kind;
    // Holds seconds for a clock token and the key word for the others, so "+30s" is compared as 30
    // and "dump" must leave its key at 0.
    uint32_t value;
  } cases[] = {{"Enter", TokenKind::kKey, 0x1C0D}, {"Esc", TokenKind::kKey, 0x011B},
               {"F9", TokenKind::kKey, 0x4300},    {"PgDn", TokenKind::kKey, 0x5100},
               {"Home", TokenKind::kKey, 0x4700},  {"b", TokenKind::kKey, 0x3062},
               {"+30s", TokenKind::kClock, 30},    {"key:4B00", TokenKind::kKey, 0x4B00},
               {"dump", TokenKind::kDump, 0}};
  for (const Case& c : cases) {
    auto t = script::parse_word(c.word);
    ASSERT_TRUE(t.has_value()) << c.word;
    ASSERT_EQ(t->size(), 1u);
    EXPECT_EQ((*t)[0].kind, c.kind) << c.word;
    EXPECT_EQ(c.kind == TokenKind::kClock ? (*t)[0].seconds : (*t)[0].key, c.value) << c.word;
  }
  auto text = script::parse_word("\"Ann Lee\"");
  ASSERT_TRUE(text.has_value());
  // Quoted text yields one key token per character, the blank included: "Ann Lee" gives seven, and
  // index 3 is the space, 0x3920.
  ASSERT_EQ(text->size(), 7u);
  EXPECT_EQ((*text)[3].key, 0x3920);
  // A malformed word gives no value at all, not an empty list. "key:0" is refused although it is a
  // readable number.
  for (const char* bad : {"Bogus", "+xs", "key:zz", "key:0"}) EXPECT_FALSE(script::parse_word(bad)) << bad;
}

// Four pixels share a byte, two bits each, and a row takes 80 bytes. Even rows start at offset 0
// and odd rows at 0x2000.
TEST_F(Platform, ModeFourLayoutAndDefaultMode) {
  set_mode(4);
  set_pixel(0, 0, 3);
  set_pixel(3, 1, 2);
  set_pixel(319, 199, 1);
  // The pointer is taken once and read again after the mode change below, so screen memory has to
  // stay at the same address when the mode changes.
  const uint8_t* m = memory(kSegmentColour);
  EXPECT_EQ(m[0], 0xC0);           // leftmost pixel in the two high bits
  EXPECT_EQ(m[0x2000], 0x02);      // odd rows in the second bank
  // Pixel (319, 199): row 199 is the odd row number 99 of its bank, byte 319 / 4 = 79, and the
  // last pixel of that byte sits in the two low bits, hence 0x01.
  EXPECT_EQ(m[0x2000 + 99 * 80 + 79], 0x01);
  EXPECT_EQ(pixel(3, 1), 2);
  graphics_set_default_mode();
  EXPECT_EQ(get_mode(), 3);
  // Back in text mode the same memory holds pairs of character and attribute, so a cleared cell
  // reads as a space followed by 0x07.
  EXPECT_EQ(m[0], ' ');
  EXPECT_EQ(m[1], 0x07);
}

TEST_F(Platform, NewlineOnTheBottomRowScrollsThePictureEightRows) {
  set_mode(4);
  for (int x = 0; x < 320; ++x) set_pixel(x, 8, 1);  // the top row of text row 1
  // Row 3, column 2 covers the pixels from x 16 and y 24, eight each way, which is why pixel (16,
  // 24) is the corner looked at below.
  set_cursor(3, 2);
  teletype("Hi");
  EXPECT_EQ(label_at(3, 2), 'H');
  EXPECT_EQ(pixel(16, 24), 0);  // the label's cell has background 0
  set_cursor(24, 0);
  teletype('\n');
  EXPECT_EQ(pixel(5, 0), 1);    // row 8 moved to row 0
  EXPECT_EQ(pixel(5, 8), 0);
  // The character record has to scroll together with the pixels; otherwise label_at would still
  // report 'H' at row 3, where the picture no longer shows it.
  EXPECT_EQ(label_at(2, 2), 'H');
  EXPECT_EQ(label_at(3, 2), 0);
  EXPECT_EQ(cursor_row(), 24);
}

TEST_F(Platform, ScrollMovesOnlyTheRectangle) {
  uint8_t* m = memory(kSegmentColour);
  // Marks column 10 of each row with its own letter, row 0 'A' to row 24 'Y'. A row is 160 bytes,
  // two per cell.
  for (int r = 0; r < 25; ++r) m[160 * r + 2 * 10] = static_cast<uint8_t>('A' + r);
  // Up by one inside rows 3 to 8 and columns 4 to 74: row 3 takes row 4's 'E', and the vacated row
  // 8 is filled with spaces in attribute 0x00.
  scroll_rect(true, 1, 0x00, 3, 4, 8, 74);
  EXPECT_EQ(m[160 * 3 + 20], 'E');
  EXPECT_EQ(m[160 * 8 + 20], ' ');
  EXPECT_EQ(m[160 * 8 + 21], 0x00);
  EXPECT_EQ(m[160 * 2 + 20], 'C');  // outside: untouched
  EXPECT_EQ(m[160 * 9 + 20], 'J');
  // Down by one brings 'E' back to row 4, but row 3 stays blank, since its 'D' was pushed out by
  // the first scroll.
  scroll_rect(false, 1, 0x00, 3, 4, 8, 74);
  EXPECT_EQ(m[160 * 4 + 20], 'E');
  EXPECT_EQ(m[160 * 3 + 20], ' ');
}

TEST_F(Platform, MonochromeKeepsModeSeven) {
  setenv("ZEB_VIDEO_MODE", "7", 1);
  // The fixture has already booted with the variable unset, so the setting takes effect through
  // this second boot.
  consoles::boot("unit");
  EXPECT_EQ(get_mode(), 7);
  set_mode(3);
  EXPECT_EQ(get_mode(), 7);
  unsetenv("ZEB_VIDEO_MODE");
}

TEST_F(Platform, FakeClockMovesOnlyWhenTold) {
  uint32_t start = clock_seconds();
  sleep_until(start + 6);
  EXPECT_EQ(clock_seconds(), start + 6);
}

TEST_F(Platform, ProgramStartAndItsFailure) {
  testing::ScratchDir dir;
  // Exit code 9 would mean that the script was handed an argument; 3 therefore also shows that
  // "exec" does not arrive as one.
  dir.write("child", "#!/bin/sh\n[ $# -eq 0 ] || exit 9\nexit 3\n");
  chmod("child", 0755);
  int err = 0;
  // The name asked for ends in .exe while the file on disk is plain "child": the extension is
  // dropped before the lookup.
  EXPECT_EQ(run_program("child.exe", "exec", &err), 3);
  EXPECT_EQ(run_program("missing.exe", "exec", &err), -1);
  EXPECT_EQ(err, ENOENT);
  // Cleared so that the ENOENT below must come from the call with a path and is not left over from
  // the missing program.
  err = 0;
  EXPECT_EQ(run_program("../child.exe", "exec", &err), -1);  // no paths, only names
  EXPECT_EQ(err, ENOENT);
}

TEST(Printer, TargetsFromTheSetting) {
  using printer::TargetKind;
  auto cmd = printer::parse_target("|lp -d 'office 2'");
  // The leading bar selects a command, and quotes keep a blank inside one argument: lp, -d, office
  // 2.
  EXPECT_EQ(cmd.kind, TargetKind::kCommand);
  ASSERT_EQ(cmd.argv.size(), 3u);
  EXPECT_EQ(cmd.argv[2], "office 2");
  EXPECT_EQ(printer::parse_target("/tmp/report.txt").kind, TargetKind::kFile);
  EXPECT_EQ(printer::parse_target("/dev/null").kind, TargetKind::kDevice);
  EXPECT_EQ(printer::parse_target("").kind, TargetKind::kNone);
  // A bar with no command behind it counts as no printer, the same as an empty setting.
  EXPECT_EQ(printer::parse_target("|").kind, TargetKind::kNone);
}

TEST(Printer, FileTargetAppendsAndMissingDirectoryIsNotSelected) {
  testing::ScratchDir dir;
  // Runs in a child so that the printer setting and the open printer stay out of the test process;
  // what it prints comes back in r.out.
  auto r = testing::run_in_child([&] {
    setenv("ZEB_PRINTER", (dir.path() + "/out.txt").c_str(), 1);
    std::printf("%02X", printer::status());
    printer::write("ab\n");
    printer::write("c\n");
    printer::close();
  });
  EXPECT_EQ(r.out, "90");
  EXPECT_EQ(dir.read("out.txt"), "ab\nc\n");
  r = testing::run_in_child([&] {
    setenv("ZEB_PRINTER", "/nonexistent-dir/out.txt", 1);
    std::printf("%02X", printer::status());
  });
  // Differs from 90 in bit 0x10 alone, the bit that goes when the target's directory does not
  // exist.
  EXPECT_EQ(r.out, "80");
}

TEST(Printer, CommandThatGoesAwayDoesNotKillTheProgram) {
  auto r = testing::run_in_child([] {
    // With the default action the first write to the finished command would kill the child;
    // ignored, the write fails with an error that printer::write can report.
    signal(SIGPIPE, SIG_IGN);
    setenv("ZEB_PRINTER", "|true", 1);
    std::printf("%02X ", printer::status());
    // One mebibyte is more than a pipe holds by default, so the write cannot succeed just by
    // filling the buffer before `true` has exited.
    std::string big(1 << 20, 'x');
    bool ok = printer::write(big);
    std::printf("%d", ok ? 1 : 0);
    printer::close();
  });
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "90 0");
}

TEST(Printer, QueueOfAnLpCommandAndItsState) {
  // The order of precedence: a -d option, joined or separate, then lpdest, then printer. An empty
  // variable is passed over like an unset one.
  struct DestCase {
    std::vector<std::string> argv;
    const char* lpdest;
    const char* printer;
    std::string expected;
  } dests[] = {
      {{"lp"}, nullptr, nullptr, ""},
      {{"lp", "-d", "office 2"}, "other", nullptr, "office 2"},
      {{"lp", "-dPDF", "-n", "2"}, nullptr, nullptr, "PDF"},
      {{"lp"}, "fromlpdest", "fromprinter", "fromlpdest"},
      {{"lp"}, "", "fromprinter", "fromprinter"},
  };
  for (const DestCase& c : dests)
    EXPECT_EQ(printer::lp_destination(c.argv, c.lpdest, c.printer), c.expected) << c.expected;

  EXPECT_EQ(printer::default_destination("system default destination: PDF\n"), "PDF");
  EXPECT_EQ(printer::default_destination("no system default destination\n"), "");

  // Ready needs both an enabled printer line and an accepting line for exactly this queue. PDF2
  // shares the prefix and must not count for PDF, and silence means not ready.
  struct StateCase {
    const char* what;
    std::string text;
    bool ready;
  } states[] = {
      {"idle and accepting",
       "printer PDF is idle.  enabled since Mon\nPDF accepting requests since Mon\n", true},
      {"printing and accepting",
       "printer PDF now printing PDF-3.  enabled since Mon\nPDF accepting requests since Mon\n",
       true},
      {"stopped", "printer PDF disabled since Mon -\n\tPaused\nPDF accepting requests since Mon\n",
       false},
      {"rejecting",
       "printer PDF is idle.  enabled since Mon\nPDF not accepting requests since Mon -\n", false},
      {"another queue's lines",
       "printer PDF2 is idle.  enabled since Mon\nPDF2 accepting requests since Mon\n", false},
      {"nothing said", "", false},
  };
  for (const StateCase& c : states)
    EXPECT_EQ(printer::queue_ready("PDF", c.text), c.ready) << c.what;
}

// The default printer is `lp`; the queue's state decides the status byte,
// here with stand-ins for lp and lpstat on PATH.
TEST(Printer, DefaultLpQueueThatIsStoppedOrRejectingIsNotSelected) {
  testing::ScratchDir dir;
  dir.write("lp", "#!/bin/sh\ncat >/dev/null\n");
  chmod("lp", 0755);
  struct Case {
    const char* what;
    std::string lpstat;  // the stand-in's answer to -p and -a
    const char* status;
  } cases[] = {
      {"ready", "printer Q is idle.  enabled since x\nQ accepting requests since x\n", "90"},
      {"stopped", "printer Q disabled since x -\nQ accepting requests since x\n", "80"},
      {"rejecting", "printer Q is idle.  enabled since x\nQ not accepting requests since x\n",
       "80"},
  };
  for (const Case& c : cases) {
    // The answer goes into the script as a single-quoted printf format, so the texts above must
    // contain neither a quote nor a percent sign.
    dir.write("lpstat", "#!/bin/sh\nif [ \"$1\" = -d ]; then echo 'system default destination: Q'; "
                        "else printf '" + c.lpstat + "'; fi\n");
    chmod("lpstat", 0755);
    auto r = testing::run_in_child([&] {
      // The scratch directory replaces the whole PATH, so a real lp or lpstat on the machine
      // cannot be found instead.
      setenv("PATH", dir.path().c_str(), 1);
      // With these three unset no queue is named anywhere, and the name Q has to come from the
      // system default that lpstat -d reports.
      unsetenv("ZEB_PRINTER");
      unsetenv("LPDEST");
      unsetenv("PRINTER");
      std::printf("%02X", printer::status());
    });
    EXPECT_EQ(r.out, c.status) << c.what;
  }
}

// A FIFO whose reader stops taking bytes in the middle of a report: the
// write waits, and a stop signal ends the wait and the program the orderly
// way (exit code -99), whatever the console does with the signal mask.
TEST(Printer, AStalledWriteEndsOnAStopSignal) {
  for (bool hold : {false, true}) {
    SCOPED_TRACE(hold ? "stop signals held back outside the waits" : "stop signals open");
    testing::ScratchDir dir;
    std::string fifo = dir.path() + "/printer";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // O_NONBLOCK lets this open return with no writer yet. The reader must exist before the child
    // starts, so that the child's open finds someone at the other end.
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    int capacity = fcntl(reader, F_GETPIPE_SZ);
    // Text still buffered here would be copied into the child by fork and could come out twice.
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
      int null = open("/dev/null", O_RDONLY);
      dup2(null, 0);
      setenv("ZEB_CONSOLE", "script", 1);
      setenv("ZEB_DUMP", "/dev/null", 1);
      setenv("ZEB_PRINTER", fifo.c_str(), 1);
      consoles::boot("unit");
      if (hold) {
        // As the terminal console does outside its key wait.
        sigset_t stops;
        sigemptyset(&stops);
        for (int sig : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) sigaddset(&stops, sig);
        sigprocmask(SIG_BLOCK, &stops, nullptr);
      }
      // Four times the capacity cannot fit, and since the parent reads nothing, the write is bound
      // to stall.
      printer_write(std::string(4 * static_cast<std::size_t>(capacity), 'x'));
      _exit(1);  // not reached: the reader never takes the rest
    }
    // Once the pipe is full the writer waits.
    int queued = 0;
    // Waits up to 500 times 10 ms, about five seconds, for the pipe to fill. Signalling earlier
    // could hit the child before it waits in the write and prove nothing.
    for (int i = 0; i < 500 && queued < capacity; ++i) {
      ioctl(reader, FIONREAD, &queued);
      if (queued < capacity) usleep(10000);
    }
    ASSERT_EQ(queued, capacity);
    kill(pid, SIGTERM);
    int status = 0;
    bool ended = false;
    // Polls for about ten seconds with WNOHANG, so a child that ignores the signal fails the test
    // and does not hang it.
    for (int i = 0; i < 1000 && !ended; ++i) {
      ended = waitpid(pid, &status, WNOHANG) == pid;
      if (!ended) usleep(10000);
    }
    if (!ended) {
      // SIGKILL cannot be blocked, so the plain waitpid after it returns and no child is left
      // behind.
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    EXPECT_TRUE(ended) << "the write did not end on SIGTERM";
    // An exit status keeps eight bits: -99 becomes 256 - 99 = 157. Death by the signal itself
    // would make WIFEXITED false.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 157) << status;
    close(reader);
  }
}

}  // namespace
}  // namespace zeb::pc
