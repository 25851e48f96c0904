// The score program's print commands as a student meets them in a real
// terminal: each F9 is one finished job while the score screen is still up,
// a command still at work ends when the terminal hangs up, and a queue
// question that hangs leaves nothing behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "script_runner/script_runner.h"
#include "tests/support/shell.h"
#include "tests/terminal/tmux_harness.h"

namespace fs = std::filesystem;

namespace zeb::testing {
namespace {

const char* const kFinished =
    "Maria Lopez\r\n0412\r\n0412\r\n4\r\n99\r\n2332342240431221132423311124441211221144";

void write_script(const fs::path& path, const std::string& body) {
  write_text_file(path, "#!/bin/sh\n" + body);
  chmod(path.c_str(), 0755);
}

bool alive(pid_t pid) {
  // A zombie has ended too; only its parent has not looked yet.
  std::string stat = read_text_file("/proc/" + std::to_string(pid) + "/stat");
  if (stat.empty()) return false;
  std::size_t paren = stat.rfind(')');
  return paren == std::string::npos || stat.compare(paren + 2, 1, "Z") != 0;
}

bool gone_within(pid_t pid, int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (!alive(pid)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return !alive(pid);
}

std::vector<pid_t> pids_in(const std::string& text) {
  std::vector<pid_t> pids;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    if (end > at) pids.push_back(static_cast<pid_t>(std::stol(text.substr(at, end - at))));
    at = end + 1;
  }
  return pids;
}

class PrintCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.write("ss_zeb.dat", kFinished);
    fs::create_directories(dir_.file("jobs"));
  }

  // zeb_ss in a real terminal with the print command `setting`, on its
  // score screen.
  std::unique_ptr<Tmux> score_screen(const std::string& setting, const std::string& env = "") {
    auto t = std::make_unique<Tmux>(
        dir_.path(), "unset ZEB_CONSOLE; " + env + "ZEB_PRINTER=" + shell_quote(setting) +
                         " exec ./zeb_ss exec");
    EXPECT_TRUE(t->wait_for("SCORE & ANALYSIS", 15000)) << t->screen();
    t->keys("Space");
    EXPECT_TRUE(t->wait_for("<F9> PRINT")) << t->screen();
    return t;
  }

  CourseDir dir_;
};

// The command gets the end of its input after the report's last line, so
// the job is whole while the student is still on the score screen, and
// each F9 is a job of its own.
TEST_F(PrintCommand, EachReportIsAFinishedJobWhileTheScoreScreenIsUp) {
  // A job lands in jobs/ only once its input has ended.
  write_script(dir_.file("spool"), "cat > \"$1/.part.$$\" && mv \"$1/.part.$$\" \"$1/job.$$\"\n");
  auto t = score_screen("|" + dir_.file("spool") + " " + dir_.file("jobs"));
  for (int job = 1; job <= 3; ++job) {
    t->keys("F9");
    ASSERT_TRUE(t->wait_for("REPORT SENT TO THE PRINTER")) << job << "\n" << t->screen();
    ASSERT_TRUE(t->wait_gone("REPORT SENT TO THE PRINTER", 4000)) << t->screen();
  }
  EXPECT_NE(t->screen().find("<F9> PRINT"), std::string::npos) << t->screen();
  std::vector<std::string> jobs;
  for (const auto& e : fs::directory_iterator(dir_.file("jobs"))) jobs.push_back(e.path().filename());
  ASSERT_EQ(jobs.size(), 3u) << "three F9s, three whole jobs, before leaving";
  for (const std::string& j : jobs) {
    EXPECT_EQ(j.rfind("job.", 0), 0u) << j;
    std::string report = read_text_file(dir_.file("jobs/" + j));
    EXPECT_NE(report.find("STUDENT: Maria Lopez"), std::string::npos) << report;
  }
  t->keys("Escape");
}

// A command that fails says so instead of claiming the report went out.
TEST_F(PrintCommand, AFailingCommandIsNotReportedAsSent) {
  write_script(dir_.file("refuse"), "cat >/dev/null; exit 3\n");
  auto t = score_screen("|" + dir_.file("refuse"));
  t->keys("F9");
  ASSERT_TRUE(t->wait_for("CANNOT WRITE THE PRINTER")) << t->screen();
  EXPECT_EQ(t->screen().find("REPORT SENT"), std::string::npos);
  t->keys("Space");
  ASSERT_TRUE(t->wait_gone("CANNOT WRITE")) << t->screen();
}

// The terminal hangs up while a print command is still at work: the score
// program takes its orderly way out and the command ends with it.
TEST_F(PrintCommand, ACommandStillAtWorkEndsWhenTheTerminalHangsUp) {
  write_script(dir_.file("slow"), "echo $$ > \"$1\"; cat >/dev/null; exec sleep 1000\n");
  auto t = score_screen("|" + dir_.file("slow") + " " + dir_.file("slow.pid"));
  t->keys("F9");
  ASSERT_TRUE(t->wait_for("REPORT SENT TO THE PRINTER", 8000)) << t->screen();
  std::vector<pid_t> command = pids_in(read_text_file(dir_.file("slow.pid")));
  ASSERT_EQ(command.size(), 1u);
  ASSERT_TRUE(alive(command[0]));
  pid_t program = static_cast<pid_t>(std::stol(t->display("#{pane_pid}")));
  // What a closing terminal sends its controlling process.
  kill(program, SIGHUP);
  EXPECT_TRUE(gone_within(program, 5000)) << "the score program did not end";
  EXPECT_TRUE(gone_within(command[0], 5000)) << "the print command outlived the hang-up";
  kill(command[0], SIGKILL);
}

// An lpstat that never answers is ended after its five seconds with all it
// started, and the printer reads as not ready.
TEST_F(PrintCommand, AHangingQueueQuestionLeavesNothingBehind) {
  fs::path bin = dir_.file("bin");
  fs::create_directories(bin);
  write_script(bin / "lp", "cat >/dev/null\n");
  // The question starts a child of its own that holds its output open.
  write_script(bin / "lpstat", "sleep 1000 &\necho $! >> \"$ZEB_TEST_PIDS\"\necho $$ >> \"$ZEB_TEST_PIDS\"\nwait\n");
  std::string pids = dir_.file("lpstat.pids");
  RunResult r = run(dir_, "zeb_ss", "Space F9 dump Space Esc",
                    {{"PATH", bin.string() + ":" + std::getenv("PATH")},
                     {"ZEB_PRINTER", "|lp"},
                     {"ZEB_TEST_PIDS", pids}});
  EXPECT_EQ(r.exit_code, 157) << r.err;
  ASSERT_EQ(r.screens.size(), 2u);
  EXPECT_TRUE(r.screens[0].contains(" PRINTER NOT SELECTED")) << r.screens[0].str();
  std::vector<pid_t> started = pids_in(read_text_file(pids));
  ASSERT_EQ(started.size(), 2u) << read_text_file(pids);
  for (pid_t p : started) {
    EXPECT_TRUE(gone_within(p, 2000)) << "process " << p << " of the question was left behind";
    kill(p, SIGKILL);
  }
}

}  // namespace
}  // namespace zeb::testing
