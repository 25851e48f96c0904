// Test mode and the tutorial keep each answer the moment it is recorded: a
// kill -9 at a random moment of a sitting, in the real terminal, loses at
// most the answer whose key was being handled, never one before it.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/hardening/harness.h"
#include "tests/terminal/tmux_harness.h"

namespace zeb::testing {
namespace {

const std::string kZeros(40, '0');

struct Sitting {
  const char* program;
  int status;           // of the score file it starts from
  const char* opening;  // the first page, which Space closes
  std::string label;    // the question line, before the number
  bool tutorial;
};

const Sitting kSittings[] = {
    {"zeb_s", 0, "start the clock", "QUESTION:  ", false},
    {"zeb_st", 5, "SPACE BAR", "QUESTION:   ", true},
};

pid_t pid_in_pane(const Tmux& t, const std::string& program) {
  const std::string shell = t.display("#{pane_pid}");
  for (int tries = 0; tries < 100; ++tries) {
    std::string pid = run_capture("pgrep -P " + shell + " -x " + program);
    if (!pid.empty()) return static_cast<pid_t>(std::atoi(pid.c_str()));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

TEST(KillNine, LosesAtMostTheAnswerBeingGiven) {
  constexpr int kRuns = 5;
  constexpr int kMostAnswers = 6;
  std::mt19937 random(20261230);
  for (const Sitting& s : kSittings) {
    for (int run = 0; run < kRuns; ++run) {
      // The kill comes after the key of answer `killed_at`, 0-40 ms after it.
      const int killed_at = std::uniform_int_distribution<int>(2, kMostAnswers)(random);
      const int delay_ms = std::uniform_int_distribution<int>(0, 40)(random);
      SCOPED_TRACE(std::string(s.program) + ": killed " + std::to_string(delay_ms) +
                   " ms after the key of answer " + std::to_string(killed_at));
      CourseDir dir;
      dir.write("ss_zeb.dat", score_bytes("STUDENT", 2100, s.status, 99, kZeros));
      // The sittings answer with the best answers (in the tutorial a right
      // first try goes on with one more key).
      const std::vector<CourseQuestion> best = course_questions(dir.path());
      ASSERT_GE(best.size(), static_cast<std::size_t>(kMostAnswers));
      Tmux t(dir.path(), std::string("./") + s.program + "; echo rc=$?; sleep 600");
      ASSERT_TRUE(t.wait_for(s.opening, 10000)) << t.screen();
      const auto started = std::chrono::steady_clock::now();
      t.keys("Space");
      for (int q = 1; q < killed_at; ++q) {
        ASSERT_TRUE(t.wait_for(s.label + std::to_string(q), 5000)) << t.screen();
        t.keys(std::string(1, best[static_cast<std::size_t>(q - 1)].best_letter()));
        if (s.tutorial) {
          ASSERT_TRUE(t.wait_for("SPACE BAR> CONTINUE", 5000)) << t.screen();
          t.keys("Space");
        }
      }
      ASSERT_TRUE(t.wait_for(s.label + std::to_string(killed_at), 5000)) << t.screen();
      pid_t pid = pid_in_pane(t, s.program);
      ASSERT_GT(pid, 0);
      t.keys(std::string(1, best[static_cast<std::size_t>(killed_at - 1)].best_letter()));
      std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
      kill(pid, SIGKILL);
      // (The shell's "rc=137" lands on whatever the killed program left on
      // the screen; its process going is the sign.)
      bool gone = false;
      for (int waited = 0; waited < 5000 && !gone; waited += 10) {
        gone = kill(pid, 0) != 0;
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      ASSERT_TRUE(gone) << t.screen();
      const int elapsed = static_cast<int>(
          std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count());

      const std::string file = dir.read("ss_zeb.dat");
      std::string why;
      ASSERT_TRUE(score_file_well_formed(file, &why)) << why << "\n" << file;
      const std::string answers = file.substr(file.size() - 40);
      for (int q = 1; q <= 40; ++q) {
        const char code = answers[static_cast<std::size_t>(q - 1)];
        const char given = static_cast<char>('0' + (q <= kMostAnswers ? best[static_cast<std::size_t>(q - 1)].best : 0));
        if (q < killed_at) {
          EXPECT_EQ(code, given) << "answer " << q << " was lost: " << answers;
        } else if (q == killed_at) {
          EXPECT_TRUE(code == given || code == '0') << answers;
        } else {
          EXPECT_EQ(code, '0') << answers;
        }
      }
      const int status = std::atoi(file.substr(file.find("\r\n", file.find("\r\n", file.find("\r\n") + 2) + 2) + 2).c_str());
      EXPECT_EQ(status, s.tutorial ? 5 : 1) << file;
      if (!s.tutorial) {
        // The time left as the last answer was kept.
        const int time_left = std::atoi(file.substr(file.find("\r\n") + 2).c_str());
        EXPECT_LE(time_left, 2100);
        EXPECT_GE(time_left, 2100 - elapsed - 1);
      }
    }
  }
}

}  // namespace
}  // namespace zeb::testing
