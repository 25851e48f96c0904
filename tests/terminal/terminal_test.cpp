// The terminal console in a real terminal: the demo program runs in tmux,
// keys go in as the terminal sends them, and the screen, the exit status
// and the terminal state afterwards are read back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include <cstdio>
#include <string>

#include "tests/terminal/tmux_harness.h"

namespace {

using zeb::testing::read_text_file;
using zeb::testing::run_capture;
using zeb::testing::shell_quote;
using zeb::testing::Tmux;

const std::string kDir = ZEB_DEMO_DIR;

std::string scratch(const std::string& name) {
  return ::testing::TempDir() + "zebterm-" + std::to_string(getpid()) + "-" + name;
}

struct KeyCase {
  const char* send;  // send-keys arguments
  const char* word;
};

// Every key the programs use, as tmux sends it. (The demo acts on c, f, g,
// q and s, so those letters stay out.)
TEST(TerminalKeys, RealSequencesGiveKeyWords) {
  Tmux t(kDir, "exec ./demo");
  ASSERT_TRUE(t.wait_for("READY")) << t.screen();
  EXPECT_NE(t.screen().find("mode 3"), std::string::npos);
  const KeyCase cases[] = {
      {"a", "1E61"},      {"A", "1E41"},      {"z", "2C7A"},     {"1", "0231"},
      {"0", "0B30"},      {"Enter", "1C0D"},  {"Escape", "011B"}, {"BSpace", "0E08"},
      {"Space", "3920"},  {"Tab", "0F09"},    {"F1", "3B00"},    {"F2", "3C00"},
      {"F3", "3D00"},     {"F4", "3E00"},     {"F5", "3F00"},    {"F6", "4000"},
      {"F7", "4100"},     {"F8", "4200"},     {"F9", "4300"},    {"F10", "4400"},
      {"Home", "4700"},   {"Up", "4800"},     {"PPage", "4900"}, {"Left", "4B00"},
      {"Right", "4D00"},  {"End", "4F00"},    {"Down", "5000"},  {"NPage", "5100"},
      {"IC", "5200"},     {"DC", "5300"},     {"-l x", "2D78"},  {"-l 5", "0635"},
  };
  for (const KeyCase& c : cases) {
    t.keys(c.send);
    EXPECT_TRUE(t.wait_for(std::string("Last key: ") + c.word, 3000))
        << c.send << "\n" << t.screen();
  }
}

TEST(TerminalKeys, KeysWithoutPcWordAreDropped) {
  Tmux t(kDir, "exec ./demo");
  ASSERT_TRUE(t.wait_for("READY")) << t.screen();
  t.keys("a F12 F11 b");
  ASSERT_TRUE(t.wait_for("Last key: 3062")) << t.screen();
  EXPECT_NE(t.screen().find("Keys: 1E61 3062"), std::string::npos) << t.screen();
}

TEST(TerminalKeys, BurstArrivesInOrder) {
  Tmux t(kDir, "exec ./demo");
  ASSERT_TRUE(t.wait_for("READY")) << t.screen();
  t.keys("-l abd");
  // An Escape straight before another sequence still counts as alone.
  t.keys("F1 x Escape Home End 1 2");
  const std::string expected = "Keys: 1E61 3062 2064 3B00 2D78 011B 4700 4F00 0231 0332";
  EXPECT_TRUE(t.wait_for("Last key: 0332")) << t.screen();
  EXPECT_TRUE(t.wait_for(expected, 1000)) << t.screen();
}

// Sequences the suite has no key for, as terminals send them, in both the
// terminal and the reading console: none reaches the program, not even as
// an Escape or as stray characters, so the key after each follows the key
// before it directly.
TEST(TerminalKeys, UnusedSequencesReachNoProgram) {
  struct Seq {
    const char* name;
    const char* hex;  // send-keys -H bytes
  };
  const Seq seqs[] = {
      {"F11", "1b 5b 32 33 7e"},
      {"F12", "1b 5b 32 34 7e"},
      {"Shift+F12", "1b 5b 32 34 3b 32 7e"},
      {"Ctrl+Left", "1b 5b 31 3b 35 44"},
      {"Shift+Up", "1b 5b 31 3b 32 41"},
      {"Ctrl+Insert", "1b 5b 32 3b 35 7e"},
      {"Alt+Insert", "1b 5b 32 3b 33 7e"},
      {"SGR mouse", "1b 5b 3c 30 3b 31 30 3b 35 4d"},
      {"bracketed paste", "1b 5b 32 30 30 7e 71 1b 5b 32 30 31 7e"},
      {"Ctrl+Alt+c other key", "1b 5b 32 37 3b 37 3b 39 39 7e"},
  };
  const char* markers[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "1"};
  const char* words[] = {"0231", "0332", "0433", "0534", "0635", "0736", "0837", "0938", "0A39", "0B30", "0231"};
  for (const char* console : {"", "ZEB_CONSOLE=reader "}) {
    Tmux t(kDir, std::string(console) + "exec ./demo");
    ASSERT_TRUE(t.wait_for("READY")) << console << t.screen();
    t.keys(std::string("-l ") + markers[0]);
    ASSERT_TRUE(t.wait_for(std::string("Last key: ") + words[0])) << console << t.screen();
    for (std::size_t i = 0; i < std::size(seqs); ++i) {
      t.keys(std::string("-H ") + seqs[i].hex);
      t.keys(std::string("-l ") + markers[i + 1]);
      std::string pair = std::string(words[i]) + " " + words[i + 1];
      EXPECT_TRUE(t.wait_for(std::string("Last key: ") + words[i + 1], 3000)) << console << seqs[i].name;
      // The reading console speaks what changed; Alt+S reads the whole line.
      if (*console) t.keys("-H 1b 73");
      EXPECT_TRUE(t.wait_for(pair, 1000)) << console << seqs[i].name << "\n" << t.screen();
    }
    EXPECT_EQ(t.display("#{pane_dead}"), "0") << console;
  }
}

// With a terminal description that does not match the terminal, Home and End
// arrive as plain characters; they must still become Home and End.
TEST(TerminalKeys, UnlistedSequencesStillDecode) {
  Tmux t(kDir, "TERM=xterm-256color exec ./demo");
  ASSERT_TRUE(t.wait_for("READY")) << t.screen();
  t.keys("Home");
  EXPECT_TRUE(t.wait_for("Last key: 4700")) << t.screen();
  t.keys("End");
  EXPECT_TRUE(t.wait_for("Last key: 4F00")) << t.screen();
}

// Keys typed while the notice hides the screen were typed blind: they are
// dropped, and the first key after the resize is the first the program sees.
TEST(TerminalScreen, SmallWindowShowsNoticeAndDropsKeys) {
  Tmux t(kDir, "exec ./demo", 80, 24);
  ASSERT_TRUE(t.wait_for("at least 80 columns")) << t.screen();
  EXPECT_EQ(t.screen().find("READY"), std::string::npos);
  pid_t pid = static_cast<pid_t>(std::atoi(t.display("#{pane_pid}").c_str()));
  long before = zeb::testing::bytes_read(pid);
  t.keys("a b");
  ASSERT_TRUE(zeb::testing::wait_bytes_read(pid, before, 2)) << "the demo did not read the keys";
  t.tmux("resize-window -t s -x 80 -y 25");
  ASSERT_TRUE(t.wait_for("READY")) << t.screen();
  t.keys("x");
  ASSERT_TRUE(t.wait_for("Last key: 2D78")) << t.screen();
  EXPECT_EQ(t.row(15), "  Keys: 2D78") << t.screen();
  // Shrinking again brings the notice back; growing restores the screen.
  t.tmux("resize-window -t s -x 60 -y 30");
  EXPECT_TRUE(t.wait_for("It is now 60 x 30.")) << t.screen();
  t.tmux("resize-window -t s -x 100 -y 30");
  EXPECT_TRUE(t.wait_for("ZEB terminal demo  READY")) << t.screen();
  EXPECT_EQ(t.screen().find("at least 80"), std::string::npos) << t.screen();
}

TEST(TerminalScreen, Mode4BrailleAndLabelsThenTextReturns) {
  Tmux t(kDir, "exec ./demo");
  ASSERT_TRUE(t.wait_for("READY")) << t.screen();
  t.keys("g");
  // Label "LABEL" at 40-column cell 10 of row 20: terminal columns 20, 22...
  ASSERT_TRUE(t.wait_for("L A B E L")) << t.screen();
  EXPECT_EQ(t.row(20).find("L A B E L"), 20u) << t.row(20);
  // The block of colour 1 fills cells 0-15 of rows 0-3 with full braille.
  std::string full;
  for (int i = 0; i < 16; ++i) full += "\u28FF";
  EXPECT_EQ(t.row(0), full);
  EXPECT_EQ(t.row(3), full);
  // Pixel row 100 is dot row 2 of terminal row 12: dots 3 and 6.
  EXPECT_EQ(t.row(12).substr(0, 3), "\u2824");
  EXPECT_NE(t.screen_with_escapes().find("\x1b[96m"), std::string::npos);  // light cyan
  t.keys("x");
  EXPECT_TRUE(t.wait_for("Framed box")) << t.screen();
  EXPECT_EQ(t.screen().find("\u28FF"), std::string::npos);
}

TEST(TerminalScreen, HalfBlockSetting) {
  Tmux t(kDir, "ZEB_BLOCKS=1 exec ./demo");
  ASSERT_TRUE(t.wait_for("READY")) << t.screen();
  t.keys("g");
  ASSERT_TRUE(t.wait_for("L A B E L")) << t.screen();
  EXPECT_EQ(t.row(0).substr(0, 3), "\u2588");
  EXPECT_EQ(t.screen().find("\u28FF"), std::string::npos);
}

TEST(TerminalScreen, NoColourIsMonochromeDisplay) {
  Tmux t(kDir, "NO_COLOR=1 exec ./demo");
  ASSERT_TRUE(t.wait_for("READY")) << t.screen();
  std::string s = t.screen_with_escapes();
  for (const char* sgr : {"\x1b[34m", "\x1b[44m", "\x1b[31m", "\x1b[97m", "\x1b[90m"})
    EXPECT_EQ(s.find(sgr), std::string::npos) << sgr + 1;
  EXPECT_NE(s.find("\x1b[1m"), std::string::npos);  // 0Fh title is bold
  EXPECT_NE(s.find("\x1b[7mREV"), std::string::npos) << s;  // 70h
  EXPECT_NE(s.find("\x1b[4mUND"), std::string::npos) << s;  // 01h
  EXPECT_NE(t.screen().find("Framed box"), std::string::npos);
  EXPECT_NE(t.screen().find("mode 7"), std::string::npos);   // screen base B000h
  EXPECT_EQ(t.screen().find("INV"), std::string::npos);     // 00h shows nothing
  EXPECT_NE(t.row(11).find("REV UND     BRI"), std::string::npos) << t.row(11);
}

TEST(TerminalScreen, EightColoursMakeBrightBold) {
  Tmux t(kDir, "TERM=screen exec ./demo");
  ASSERT_TRUE(t.wait_for("READY")) << t.screen();
  std::string s = t.screen_with_escapes();
  EXPECT_EQ(s.find("\x1b[97m"), std::string::npos);
  EXPECT_EQ(s.find("\x1b[94m"), std::string::npos);
  EXPECT_NE(s.find("\x1b[1m"), std::string::npos);
  EXPECT_NE(s.find("\x1b[44m"), std::string::npos);
}

// The shell around the program is dash: it does not repair the terminal
// after a job ends, so what the program leaves behind is what we see.
std::string wrapped(const std::string& before, const std::string& after, const std::string& env) {
  // The exit code is shown once the settings after are written, so that a
  // test that sees it can read them.
  return "stty -g > " + shell_quote(before) + "; " + env + " ./demo; rc=$?; stty -g > " +
         shell_quote(after) + "; echo rc=$rc; sleep 60";
}

pid_t demo_pid(const Tmux& t) {
  std::string shell = t.display("#{pane_pid}");
  std::string child = run_capture("pgrep -P " + shell + " -x demo");
  return static_cast<pid_t>(std::atoi(child.c_str()));
}

TEST(TerminalRestore, StopSignalsTakeTheOrderlyWayOut) {
  for (int sig : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) {
    std::string before = scratch("before"), after = scratch("after"), stop = scratch("stop");
    std::remove(stop.c_str());
    Tmux t(kDir, wrapped(before, after, "ZEB_DEMO_STOPFILE=" + shell_quote(stop)));
    ASSERT_TRUE(t.wait_for("READY")) << t.screen();
    EXPECT_EQ(t.display("#{alternate_on}"), "1");
    pid_t pid = demo_pid(t);
    ASSERT_GT(pid, 0);
    kill(pid, sig);
    ASSERT_TRUE(t.wait_for("rc=157")) << "signal " << sig << "\n" << t.screen();
    EXPECT_EQ(read_text_file(stop), "stop hook ran\n") << sig;
    EXPECT_EQ(t.display("#{alternate_on}"), "0") << sig;
    EXPECT_EQ(t.display("#{cursor_flag}"), "1") << sig;
    EXPECT_EQ(read_text_file(before), read_text_file(after)) << sig;
  }
}

TEST(TerminalRestore, CtrlCFromTheKeyboard) {
  std::string before = scratch("before"), after = scratch("after");
  // The shell gets the SIGINT too; its trap keeps it alive to report.
  Tmux t(kDir, "trap : INT; " + wrapped(before, after, ""));
  ASSERT_TRUE(t.wait_for("READY")) << t.screen();
  t.keys("C-c");
  ASSERT_TRUE(t.wait_for("rc=157")) << t.screen();
  EXPECT_EQ(t.display("#{alternate_on}"), "0");
  EXPECT_EQ(read_text_file(before), read_text_file(after));
}

TEST(TerminalRestore, CrashSignalsResetTheTerminal) {
  for (int sig : {SIGSEGV, SIGABRT}) {
    std::string before = scratch("before"), after = scratch("after");
    Tmux t(kDir, wrapped(before, after, ""));
    ASSERT_TRUE(t.wait_for("READY")) << t.screen();
    pid_t pid = demo_pid(t);
    ASSERT_GT(pid, 0);
    kill(pid, sig);
    ASSERT_TRUE(t.wait_for("rc=" + std::to_string(128 + sig))) << t.screen();
    EXPECT_EQ(t.display("#{alternate_on}"), "0") << sig;
    EXPECT_EQ(t.display("#{cursor_flag}"), "1") << sig;
    EXPECT_EQ(read_text_file(before), read_text_file(after)) << sig;
  }
}

TEST(TerminalRestore, FatalLinesStayReadableInTheShell) {
  std::string before = scratch("before"), after = scratch("after");
  Tmux t(kDir, wrapped(before, after, ""), 80, 30);
  ASSERT_TRUE(t.wait_for("READY")) << t.screen();
  t.keys("f");
  ASSERT_TRUE(t.wait_for("rc=99")) << t.screen();
  EXPECT_EQ(t.display("#{alternate_on}"), "0");
  std::string s = t.screen();
  size_t count = 0;
  for (size_t at = s.find("ERROR : demo fatal DEMO\n"); at != std::string::npos;
       at = s.find("ERROR : demo fatal DEMO\n", at + 1))
    ++count;
  EXPECT_EQ(count, 23u) << s;
  EXPECT_EQ(read_text_file(before), read_text_file(after));
}

TEST(TerminalRestore, NormalExit) {
  std::string before = scratch("before"), after = scratch("after");
  Tmux t(kDir, wrapped(before, after, ""));
  ASSERT_TRUE(t.wait_for("READY")) << t.screen();
  t.keys("q");
  ASSERT_TRUE(t.wait_for("rc=0")) << t.screen();
  EXPECT_EQ(t.display("#{alternate_on}"), "0");
  EXPECT_EQ(t.display("#{cursor_flag}"), "1");
  EXPECT_EQ(read_text_file(before), read_text_file(after));
}

// The child draws on the same alternate screen: the shell's screen never
// shows in between, and the parent gets its keys and screen back.
TEST(TerminalChild, HandoverWithoutFlash) {
  std::string log = scratch("pipe");
  std::remove(log.c_str());
  Tmux t(kDir, "exec ./demo");
  ASSERT_TRUE(t.wait_for("READY")) << t.screen();
  t.tmux("pipe-pane -O -t s " + shell_quote("cat >> " + shell_quote(log)));
  t.keys("c");
  ASSERT_TRUE(t.wait_for("CHILD RUNNING")) << t.screen();
  EXPECT_EQ(t.display("#{alternate_on}"), "1");
  t.keys("Enter");
  ASSERT_TRUE(t.wait_for("child returned 7")) << t.screen();
  EXPECT_TRUE(t.wait_for("Framed box")) << t.screen();
  t.keys("Up");  // the keypad is still in the mode the parent set
  EXPECT_TRUE(t.wait_for("Last key: 4800")) << t.screen();
  t.tmux("pipe-pane -t s");
  std::string bytes = read_text_file(log);
  EXPECT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.find("\x1b[?1049l"), std::string::npos);
  EXPECT_EQ(bytes.find("\x1b[?1049h"), std::string::npos);
  EXPECT_EQ(t.display("#{alternate_on}"), "1");
}

TEST(TerminalWaits, KeysPressedDuringSleepStayQueued) {
  Tmux t(kDir, "exec ./demo");
  ASSERT_TRUE(t.wait_for("READY")) << t.screen();
  t.keys("s x y");
  EXPECT_TRUE(t.wait_for("Keys: 1F73 2D78 1579", 6000)) << t.screen();
}

TEST(TerminalWaits, ClockAdvancesWhileIdle) {
  Tmux t(kDir, "exec ./demo");
  ASSERT_TRUE(t.wait_for("READY")) << t.screen();
  EXPECT_TRUE(t.wait_for("Seconds: 2", 5000)) << t.screen();
}

}  // namespace
