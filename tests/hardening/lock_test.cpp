// One copy of the suite per course directory: a second copy (the menu, or
// a program started on its own) refuses at once with one line naming the
// directory and touches nothing; the programs the menu starts belong to the
// menu's copy; a copy that died, however, never blocks the next.
#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>

#include "tests/hardening/harness.h"
#include "tests/terminal/tmux_harness.h"

namespace zeb::testing {
namespace {

namespace fs = std::filesystem;

const std::string kZeros(40, '0');

using Steps = std::vector<std::pair<std::string, std::string>>;  // wait for text, then send keys

struct Holder {
  const char* what;
  const char* program;
  Steps steps;
};

const Holder kMenu = {"the menu", "zeb_menu", {{"", "Space"}, {"ZEB SCIENCE MENU", ""}}};
const Holder kMenuRunningTutorial = {
    "the menu running the tutorial",
    "zeb_menu",
    {{"", "Space"}, {"ZEB SCIENCE MENU", "Space"}, {"[X]D.", "Enter"}, {"Tutorial Mode]", "Space"},
     {"QUESTION:   1", ""}}};
const Holder kTestOnItsOwn = {"the test started on its own", "zeb_s", {{"start the clock", ""}}};

// Starts the first copy in a terminal and waits until it is at work.
std::unique_ptr<Tmux> start_holder(const CourseDir& dir, const Holder& h) {
  auto t = std::make_unique<Tmux>(dir.path(), std::string("./") + h.program + "; echo rc=$?; sleep 600");
  for (const auto& [text, keys] : h.steps) {
    if (!t->wait_for(text, 20000)) {
      ADD_FAILURE() << h.what << " did not get to \"" << text << "\"\n" << t->screen();
      return nullptr;
    }
    if (!keys.empty()) t->keys(keys);
  }
  return t;
}

// Every file of the directory but the harness's own, with its size and
// change time, and the score file's bytes.
std::map<std::string, std::string> snapshot(const CourseDir& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(dir.path())) {
    std::string name = e.path().filename().string();
    if (name == ".script" || name == ".dump" || name == ".stdout" || name == ".stderr") continue;
    struct stat st {};
    lstat(e.path().c_str(), &st);
    out[name] = std::to_string(st.st_size) + "@" + std::to_string(st.st_mtim.tv_sec) + "." +
                std::to_string(st.st_mtim.tv_nsec);
  }
  out["ss_zeb.dat bytes"] = dir.read("ss_zeb.dat");
  return out;
}

struct SecondCopy {
  const Holder* first;
  const char* program;
  Env env;
};

TEST(OneCopyPerDirectory, ASecondCopyRefusesAndTouchesNothing) {
  const SecondCopy cases[] = {
      {&kMenu, "zeb_menu", {}},
      {&kMenu, "zeb_st", {}},
      {&kMenu, "qs_set", {}},
      // A made-up claim to the first copy's lock is no claim.
      {&kMenu, "zeb_ss", {{"ZEB_LOCK_FD", "0"}}},
      {&kMenuRunningTutorial, "zeb_st", {}},
      {&kTestOnItsOwn, "zeb_menu", {}},
  };
  for (const SecondCopy& c : cases) {
    SCOPED_TRACE(std::string(c.first->what) + ", then " + c.program);
    CourseDir dir;
    dir.write("ss_zeb.dat", score_bytes("STUDENT", 2100, 5, 99, kZeros));
    auto first = start_holder(dir, *c.first);
    ASSERT_NE(first, nullptr);
    std::string first_screen = first->screen();
    auto before = snapshot(dir);
    Ended e = run_wrapped(dir, {c.program}, "Space Esc Space Esc", c.env, 20000);
    EXPECT_FALSE(e.timed_out);
    EXPECT_NE(e.exit_code, 0);
    EXPECT_TRUE(e.exit_code != 157 && e.exit_code != 99 && e.exit_code != 86) << e.exit_code;
    EXPECT_TRUE(e.screens.empty()) << "the second copy started its console";
    std::string err = dir.read(".stderr");
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    EXPECT_NE(err.find(dir.path() + " is in use"), std::string::npos) << err;
    EXPECT_EQ(snapshot(dir), before);
    // The first copy goes on as it was.
    EXPECT_EQ(first->screen(), first_screen);
    EXPECT_EQ(first->screen().find("rc="), std::string::npos);
  }
}

// On a terminal the refusal is one line in the shell: the second copy
// never takes the terminal over.
TEST(OneCopyPerDirectory, TheRefusalOnATerminalIsOneLine) {
  CourseDir dir;
  auto first = start_holder(dir, kMenu);
  ASSERT_NE(first, nullptr);
  Tmux second(dir.path(),
              "stty -g > .stty_before; ./zeb_s; echo rc=$?; stty -g > .stty_after; echo DONE; sleep 600");
  ASSERT_TRUE(second.wait_for("DONE", 15000)) << second.screen();
  std::string s = second.screen();
  EXPECT_EQ(s.find("zeb: " + dir.path() + " is in use by another copy"), 0u) << s;
  EXPECT_NE(s.find("\nrc=1\nDONE"), std::string::npos) << s;
  EXPECT_EQ(second.display("#{alternate_on}"), "0");
  EXPECT_EQ(dir.read(".stty_before"), dir.read(".stty_after"));
}

// Something other than a regular file in the lock file's place would turn
// the lock off: every copy refuses with one line that names the file and
// says what is there, and touches nothing.
TEST(OneCopyPerDirectory, ALockFileThatIsNotAFileIsRefused) {
  struct Kind {
    const char* what;
    void (*make)(const CourseDir& dir);
    const char* said;
  } kinds[] = {
      {"a directory", [](const CourseDir& d) { fs::create_directory(d.file(".zeb.lock")); },
       "a directory"},
      {"a FIFO", [](const CourseDir& d) { mkfifo(d.file(".zeb.lock").c_str(), 0644); }, "a FIFO"},
      {"a symlink to a file",
       [](const CourseDir& d) {
         d.write("elsewhere", "");
         fs::create_symlink("elsewhere", d.file(".zeb.lock"));
       },
       "a symbolic link"},
      {"a symlink to /dev/zero",
       [](const CourseDir& d) { fs::create_symlink("/dev/zero", d.file(".zeb.lock")); },
       "a symbolic link"},
      {"a dangling symlink",
       [](const CourseDir& d) { fs::create_symlink("gone", d.file(".zeb.lock")); }, "a symbolic link"},
  };
  for (const Kind& k : kinds) {
    for (const char* program : {"zeb_menu", "zeb_s", "qs_set"}) {
      SCOPED_TRACE(std::string(k.what) + ", " + program);
      CourseDir dir;
      dir.write("ss_zeb.dat", score_bytes("STUDENT", 2100, 1, 99, kZeros));
      k.make(dir);
      auto before = snapshot(dir);
      Ended e = run_wrapped(dir, {program}, "Space Esc Space Esc", {}, 20000);
      EXPECT_FALSE(e.timed_out);
      EXPECT_EQ(e.exit_code, 1);
      EXPECT_TRUE(e.screens.empty()) << "the copy started its console";
      EXPECT_EQ(dir.read(".stderr"), "zeb: " + dir.path() + "/.zeb.lock is " + k.said +
                                         ", not a lock file; remove it.\n");
      EXPECT_EQ(snapshot(dir), before);
    }
  }
}

// A copy killed outright leaves its lock file, but not its lock.
TEST(OneCopyPerDirectory, ACopyKilledOutrightDoesNotBlockTheNext) {
  for (const Holder* h : {&kMenu, &kMenuRunningTutorial, &kTestOnItsOwn}) {
    SCOPED_TRACE(h->what);
    CourseDir dir;
    dir.write("ss_zeb.dat", score_bytes("STUDENT", 2100, 5, 99, kZeros));
    auto first = start_holder(dir, *h);
    ASSERT_NE(first, nullptr);
    std::string shell = first->display("#{pane_pid}");
    pid_t pid = static_cast<pid_t>(std::atoi(run_capture("pgrep -P " + shell + " -x " + h->program).c_str()));
    ASSERT_GT(pid, 0);
    std::string child = run_capture("pgrep -P " + std::to_string(pid));
    kill(pid, SIGKILL);
    if (!child.empty()) kill(static_cast<pid_t>(std::atoi(child.c_str())), SIGKILL);
    ASSERT_TRUE(first->wait_for("rc=137", 10000)) << first->screen();
    EXPECT_TRUE(dir.exists(".zeb.lock"));
    Ended e = run_wrapped(dir, {"zeb_ss"}, "Space Esc", {}, 20000);
    EXPECT_EQ(e.exit_code, 157) << dir.read(".stderr");
    ASSERT_FALSE(e.screens.empty());
    EXPECT_TRUE(e.screens.back().contains("Score & Analysis")) << e.screens.back().str();
  }
}

}  // namespace
}  // namespace zeb::testing
