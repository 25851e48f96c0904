// Nothing outside the key wait holds a program beyond the student's reach:
// a printer that cannot take the report is not ready, a print command that
// never reads does not keep the program from ending, and whatever the
// program started goes when the terminal window is closed.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

#include "tests/hardening/harness.h"
#include "tests/terminal/tmux_harness.h"

namespace zeb::testing {
namespace {

const std::string kAnswered = score_bytes("STUDENT", 0, 4, 99, std::string(40, '1'));

// The processes of a process group, from /proc.
std::vector<pid_t> group_members(pid_t group) {
  std::vector<pid_t> out;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return out;
  while (dirent* e = readdir(proc)) {
    pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
    if (pid <= 0) continue;
    std::string stat = read_text_file("/proc/" + std::string(e->d_name) + "/stat");
    std::size_t close_paren = stat.rfind(')');
    if (close_paren == std::string::npos) continue;
    char state = 0;
    int parent = 0, pgrp = 0;
    if (std::sscanf(stat.c_str() + close_paren + 1, " %c %d %d", &state, &parent, &pgrp) == 3 &&
        pgrp == group && state != 'Z')
      out.push_back(pid);
  }
  closedir(proc);
  return out;
}

// The processes whose working directory is `dir`.
std::vector<pid_t> working_in(const std::string& dir) {
  std::vector<pid_t> out;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return out;
  std::error_code ec;
  while (dirent* e = readdir(proc)) {
    pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
    if (pid <= 0 || pid == getpid()) continue;
    auto cwd = std::filesystem::read_symlink("/proc/" + std::string(e->d_name) + "/cwd", ec);
    if (!ec && cwd == dir) out.push_back(pid);
  }
  closedir(proc);
  return out;
}

// One line of /proc/PID/status ("SigBlk:\t0000...").
std::string status_line(pid_t pid, const std::string& key) {
  std::istringstream in(read_text_file("/proc/" + std::to_string(pid) + "/status"));
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key + ":", 0) == 0) return line;
  return "";
}

bool gone_within(pid_t pid, int ms) {
  for (int waited = 0; waited < ms; waited += 20) {
    std::string stat = read_text_file("/proc/" + std::to_string(pid) + "/stat");
    std::size_t close_paren = stat.rfind(')');
    if (close_paren == std::string::npos || stat.compare(close_paren + 2, 1, "Z") == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Keeps a FIFO's two ends open with its buffer full, so that it takes
// nothing more.
struct FullFifo {
  int reader = -1, writer = -1;
  explicit FullFifo(const std::string& path) {
    mkfifo(path.c_str(), 0644);
    reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    writer = open(path.c_str(), O_WRONLY | O_NONBLOCK);
    std::string block(4096, 'x');
    while (write(writer, block.data(), block.size()) > 0) {
    }
    while (write(writer, "x", 1) > 0) {
    }
  }
  ~FullFifo() {
    close(reader);
    close(writer);
  }
};

struct PrinterCase {
  const char* what;
  // Makes the printer in the directory; returns the ZEB_PRINTER setting.
  std::function<std::string(const CourseDir&, std::unique_ptr<FullFifo>&)> make;
  const char* script;
  const char* notice;  // shown after F9
};

const PrinterCase kPrinters[] = {
    {"a FIFO nobody reads",
     [](const CourseDir& d, std::unique_ptr<FullFifo>&) {
       mkfifo(d.file("printer").c_str(), 0644);
       return d.file("printer");
     },
     "Space F9 dump Space Esc", "PRINTER NOT SELECTED"},
    {"a FIFO whose reader takes nothing more",
     [](const CourseDir& d, std::unique_ptr<FullFifo>& held) {
       held = std::make_unique<FullFifo>(d.file("printer"));
       return d.file("printer");
     },
     "Space F9 dump Space Esc", "PRINTER BUSY"},
    {"a print command that never reads",
     [](const CourseDir&, std::unique_ptr<FullFifo>&) { return std::string("|sleep 1000"); },
     "Space F9 dump Esc", "REPORT SENT TO THE PRINTER"},
};

// The score program prints on F9: with each printer it ends when the
// student leaves, the notice tells what is wrong, and what it started
// keeps no signal blocked or ignored, so a hang-up ends it.
TEST(Printing, APrinterThatCannotTakeTheReportHoldsNothing) {
  for (const PrinterCase& c : kPrinters) {
    SCOPED_TRACE(c.what);
    CourseDir dir;
    dir.write("ss_zeb.dat", kAnswered);
    std::unique_ptr<FullFifo> held;
    std::string setting = c.make(dir, held);
    pid_t pid = launch(dir, {"zeb_ss"}, c.script, {{"ZEB_PRINTER", setting}});
    Ended e = collect(dir, pid, 20000);
    std::vector<pid_t> left = group_members(pid);
    ASSERT_FALSE(e.timed_out) << "the score program hung";
    EXPECT_EQ(e.exit_code, 157);
    ASSERT_GE(e.screens.size(), 2u);
    const Screen& after_f9 = e.screens[e.screens.size() - 2];
    EXPECT_TRUE(after_f9.contains(c.notice)) << after_f9.str();
    for (pid_t p : left) {
      EXPECT_EQ(status_line(p, "SigBlk"), "SigBlk:\t0000000000000000");
      EXPECT_EQ(status_line(p, "SigIgn"), "SigIgn:\t0000000000000000");
      kill(p, SIGHUP);
      EXPECT_TRUE(gone_within(p, 5000)) << "a hang-up did not end process " << p;
      kill(p, SIGKILL);
    }
  }
}

struct WindowCase {
  const char* what;
  const char* program;
  std::function<std::string(const CourseDir&)> prepare;  // returns settings for the command line
  std::vector<std::pair<std::string, std::string>> steps;  // wait for text, then send keys
  const char* last;  // the text the program shows when it is where the case wants it
};

std::vector<WindowCase> window_cases() {
  return {
      {"a print command that never reads, after the program ended", "zeb_ss",
       [](const CourseDir&) { return std::string("ZEB_PRINTER='|sleep 1000' "); },
       {{"SCORE & ANALYSIS", "Space"}, {"<F9> PRINT", "F9 Escape"}}, "rc=157"},
      {"a FIFO nobody reads as the printer", "zeb_ss",
       [](const CourseDir& d) {
         mkfifo(d.file("printer").c_str(), 0644);
         return "ZEB_PRINTER=" + shell_quote(d.file("printer")) + " ";
       },
       {{"SCORE & ANALYSIS", "Space"}, {"<F9> PRINT", "F9"}}, "PRINTER NOT SELECTED"},
      {"a FIFO in place of the menu's help file", "zeb_menu",
       [](const CourseDir& d) {
         d.remove("menu1.hlp");
         mkfifo(d.file("menu1.hlp").c_str(), 0644);
         return std::string();
       },
       {}, "rc=99"},
  };
}

// Closing the terminal window (the pane's terminal hangs up) leaves no
// process of the suite, nor anything it started, running in the course
// directory.
TEST(ClosingTheWindow, LeavesNoProcessBehind) {
  for (const WindowCase& c : window_cases()) {
    SCOPED_TRACE(c.what);
    CourseDir dir;
    dir.write("ss_zeb.dat", kAnswered);
    std::string settings = c.prepare(dir);
    {
      Tmux t(dir.path(), settings + "./" + c.program + "; echo rc=$?; exec sleep 600", 80, 30);
      bool ready = true;
      for (const auto& [text, keys] : c.steps) {
        if (!t.wait_for(text, 20000)) {
          ready = false;
          break;
        }
        t.keys(keys);
      }
      ASSERT_TRUE(ready) << t.screen();
      ASSERT_TRUE(t.wait_for(c.last, 15000)) << t.screen();
      ASSERT_FALSE(working_in(dir.path()).empty());
    }  // the window closes
    std::vector<pid_t> left = working_in(dir.path());
    for (int waited = 0; !left.empty() && waited < 10000; waited += 50) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      left = working_in(dir.path());
    }
    for (pid_t p : left) {
      ADD_FAILURE() << "left running: " << read_text_file("/proc/" + std::to_string(p) + "/cmdline");
      kill(p, SIGKILL);
    }
  }
}

}  // namespace
}  // namespace zeb::testing
