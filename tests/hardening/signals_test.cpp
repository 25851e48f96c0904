// The four stop signals in every program and in the menu while a child
// runs, through the real terminal in tmux under dash (which repairs
// nothing): the terminal settings and the main screen come back, the test
// and tutorial answers are saved, and no child is left behind.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "tests/hardening/harness.h"
#include "tests/terminal/tmux_harness.h"

namespace zeb::testing {
namespace {

struct Journey {
  const char* program;
  int status;                    // of the score file it starts with
  std::vector<std::pair<std::string, std::string>> steps;  // wait for text, then send keys
  std::string answers_after;     // the answer line expected after the stop
};

const std::string kZeros(40, '0');

std::vector<Journey> journeys() {
  return {
      {"zeb_s", 0, {{"start the clock", "Space"}, {"QUESTION:  1", "b"}, {"QUESTION:  2", ""}},
       "2" + kZeros.substr(1)},
      {"zeb_st", 5, {{"SPACE BAR", "Space"}, {"QUESTION:   1", "a"}, {"CHOICE A", ""}}, "1" + kZeros.substr(1)},
      {"zeb_sx", 4, {{"Explanation Mode", "Space"}, {"OPTION SELECTION", ""}}, kZeros},
      {"zeb_ss", 4, {{"SCORE & ANALYSIS", ""}}, kZeros},
      {"qs_set", 4, {{"Clear score file", ""}}, kZeros},
      {"intro", 4, {{"WELCOME TO ZEB SCIENCE", ""}}, kZeros},
      {"zeb_menu", 4, {{"", "Space"}, {"ZEB SCIENCE MENU", ""}}, kZeros},
  };
}

// The program's process: the child of the shell of the pane.
pid_t pid_of(const Tmux& t, const std::string& program) {
  std::string shell = t.display("#{pane_pid}");
  for (int tries = 0; tries < 100; ++tries) {
    std::string pid = run_capture("pgrep -P " + shell + " -x " + program);
    if (!pid.empty()) return static_cast<pid_t>(std::atoi(pid.c_str()));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

bool alive(pid_t pid) { return kill(pid, 0) == 0; }

// What dash runs: the settings before, the program, its exit code, the
// settings after; then it stays, so that the pane can be read.
std::string wrapped(const std::string& program) {
  return "stty -g > .stty_before; ./" + program + "; echo rc=$?; stty -g > .stty_after; echo DONE; sleep 600";
}

const char* signal_name(int sig) {
  switch (sig) {
    case SIGHUP: return "SIGHUP";
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGQUIT: return "SIGQUIT";
  }
  return "?";
}

const int kStopSignals[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};

void expect_restored(const Tmux& t, const CourseDir& dir) {
  ASSERT_TRUE(t.wait_for("DONE", 15000)) << t.screen();
  EXPECT_EQ(t.display("#{alternate_on}"), "0");
  EXPECT_EQ(t.display("#{cursor_flag}"), "1");
  EXPECT_FALSE(dir.read(".stty_before").empty());
  EXPECT_EQ(dir.read(".stty_before"), dir.read(".stty_after"));
}

// The menu in a pane and, under it, the tutorial it started, with an
// answer given on question 1 that is not saved yet.
struct MenuAndTutorial {
  CourseDir dir;
  std::unique_ptr<Tmux> pane;
  pid_t menu = -1;
  pid_t tutorial = -1;
};

// The score file once the tutorial has saved that answer.
const std::string kTutorialAnswerSaved = score_bytes("STUDENT", 2100, 5, 99, "1" + kZeros.substr(1));

void start_tutorial_under_menu(MenuAndTutorial* p) {
  p->dir.write("ss_zeb.dat", score_bytes("STUDENT", 2100, 5, 99, kZeros));
  p->pane = std::make_unique<Tmux>(p->dir.path(), wrapped("zeb_menu"));
  const Tmux& t = *p->pane;
  t.keys("Space");  // queued through the logo for the title screen
  ASSERT_TRUE(t.wait_for("ZEB SCIENCE MENU", 20000)) << t.screen();
  t.keys("Space");  // A -> D, Tutorial Mode
  ASSERT_TRUE(t.wait_for("[X]D.", 5000)) << t.screen();
  t.keys("Enter");
  ASSERT_TRUE(t.wait_for("Tutorial Mode]", 5000)) << t.screen();
  t.keys("Space");
  ASSERT_TRUE(t.wait_for("QUESTION:   1", 5000)) << t.screen();
  t.keys("a");
  ASSERT_TRUE(t.wait_for("CHOICE A", 5000)) << t.screen();
  p->menu = pid_of(t, "zeb_menu");
  ASSERT_GT(p->menu, 0);
  p->tutorial = static_cast<pid_t>(std::atoi(run_capture("pgrep -P " + std::to_string(p->menu)).c_str()));
  ASSERT_GT(p->tutorial, 0) << "no child of the menu";
}

class StopSignal : public ::testing::TestWithParam<int> {};

TEST_P(StopSignal, EveryProgramTakesTheOrderlyWayOut) {
  int sig = GetParam();
  for (const Journey& j : journeys()) {
    SCOPED_TRACE(std::string(j.program) + " " + signal_name(sig));
    CourseDir dir;
    dir.write("ss_zeb.dat", score_bytes("STUDENT", 2100, j.status, 99, kZeros));
    Tmux t(dir.path(), wrapped(j.program));
    bool ready = true;
    for (const auto& [text, keys] : j.steps) {
      // The menu shows its logo for six seconds first.
      if (!t.wait_for(text, 20000)) {
        ready = false;
        break;
      }
      if (!keys.empty()) t.keys(keys);
    }
    ASSERT_TRUE(ready) << t.screen();
    EXPECT_EQ(t.display("#{alternate_on}"), "1");
    pid_t pid = pid_of(t, j.program);
    ASSERT_GT(pid, 0);
    kill(pid, sig);
    expect_restored(t, dir);
    EXPECT_TRUE(t.screen().find("rc=157") != std::string::npos) << t.screen();
    std::string scores = dir.read("ss_zeb.dat");
    EXPECT_EQ(scores.substr(scores.size() - 40), j.answers_after) << scores;
  }
}

// The menu gets the signal while the tutorial runs: the menu passes it on,
// the tutorial saves its answer, both end, and the terminal is whole.
TEST_P(StopSignal, MenuWithAChildRunning) {
  MenuAndTutorial p;
  ASSERT_NO_FATAL_FAILURE(start_tutorial_under_menu(&p));
  kill(p.menu, GetParam());
  expect_restored(*p.pane, p.dir);
  EXPECT_FALSE(alive(p.tutorial)) << "the tutorial outlived the menu";
  EXPECT_EQ(run_capture("pgrep -x zeb_st -P " + std::to_string(p.menu)), "");
  EXPECT_EQ(p.dir.read("ss_zeb.dat"), kTutorialAnswerSaved);
}

// The menu dies while the tutorial runs, by a signal it cannot catch or by
// a crash: the tutorial hears of it at once, saves its answer as on a
// hang-up and ends, instead of living on beside the shell, and leaves the
// terminal it shared with the menu as the menu would have: off the
// alternate screen, with the cursor shown.
class MenuDies : public ::testing::TestWithParam<int> {};

TEST_P(MenuDies, TheChildSavesAndEnds) {
  int sig = GetParam();
  MenuAndTutorial p;
  ASSERT_NO_FATAL_FAILURE(start_tutorial_under_menu(&p));
  const Tmux& t = *p.pane;
  kill(p.menu, sig);
  // (What the shell writes after the menu's end may go to the alternate
  // screen, which the tutorial then leaves: the test waits for the
  // tutorial's end instead.)
  bool ended = false;
  for (int waited = 0; waited < 10000 && !ended; waited += 50) {
    ended = !alive(p.tutorial);
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(ended) << "the tutorial outlived the menu";
  if (!ended) kill(p.tutorial, SIGKILL);
  EXPECT_EQ(p.dir.read("ss_zeb.dat"), kTutorialAnswerSaved);
  EXPECT_EQ(t.display("#{alternate_on}"), "0") << t.screen();
  EXPECT_EQ(t.display("#{cursor_flag}"), "1");
}

INSTANTIATE_TEST_SUITE_P(Signals, MenuDies, ::testing::Values(SIGKILL, SIGSEGV, SIGABRT),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return std::string(i.param == SIGKILL ? "SIGKILL" : i.param == SIGSEGV ? "SIGSEGV" : "SIGABRT");
                         });

INSTANTIATE_TEST_SUITE_P(Signals, StopSignal, ::testing::ValuesIn(kStopSignals),
                         [](const ::testing::TestParamInfo<int>& i) { return signal_name(i.param); });

// A missing file through the real terminal: the 23 report lines stay on
// the main screen for the student to read, and the settings come back.
TEST(MissingFileOnTheTerminal, ReportOnTheMainScreen) {
  CourseDir dir;
  dir.remove("zeb_s.hlp");
  Tmux t(dir.path(), wrapped("zeb_s"), 80, 30);
  expect_restored(t, dir);
  std::string s = t.screen();
  std::size_t count = 0;
  for (std::size_t at = s.find("ERROR : can't open file HELP_FILE\n"); at != std::string::npos;
       at = s.find("ERROR : can't open file HELP_FILE\n", at + 1))
    ++count;
  EXPECT_EQ(count, 23u) << s;
  EXPECT_NE(s.find("rc=99"), std::string::npos) << s;
}

}  // namespace
}  // namespace zeb::testing
