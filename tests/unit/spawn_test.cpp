#include "platform/spawn.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace zeb::pc {
namespace {

// Runs `script` in a shell started by spawn (with `extra` on top of the
// standard output pipe) and returns what it printed and how it ended.
struct Ran {
  std::string out;
  int status = -1;
  pid_t pid = -1;
};

Ran run(const std::string& script, ChildPlan plan = {}) {
  int fds[2];
  EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0);
  plan.path = "sh";
  plan.argv = {"sh", "-c", script};
  plan.fds.push_back({1, fds[1]});
  Spawned s = spawn(plan);
  close(fds[1]);
  Ran r;
  r.pid = s.pid;
  EXPECT_GT(s.pid, 0) << std::strerror(s.error);
  char buf[512];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) r.out.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  if (s.pid > 0) waitpid(s.pid, &r.status, 0);
  return r;
}

TEST(Spawn, ChangesTheEnvironmentAndDirectory) {
  setenv("ZEB_SPAWN_KEPT", "kept", 1);
  setenv("ZEB_SPAWN_GONE", "gone", 1);
  setenv("ZEB_SPAWN_SET", "old", 1);
  ChildPlan plan;
  plan.env = {{"ZEB_SPAWN_GONE", std::nullopt}, {"ZEB_SPAWN_SET", "new"}};
  plan.dir = "/";
  Ran r = run(R"sh(echo "$ZEB_SPAWN_KEPT ${ZEB_SPAWN_GONE-unset} $ZEB_SPAWN_SET $(pwd)")sh", plan);
  EXPECT_EQ(r.out, "kept unset new /\n");
  EXPECT_EQ(std::getenv("ZEB_SPAWN_SET"), std::string("old")) << "the caller's own environment changed";
}

TEST(Spawn, KeepsOnlyTheDescriptorsItIsGiven) {
  // Two open descriptors without close-on-exec, one of them handed over
  // under another number, and /dev/null as standard input.
  int leaked = open("/dev/null", O_RDONLY);
  int handed = open("/dev/null", O_RDONLY);
  ASSERT_GE(leaked, 3);
  ChildPlan plan;
  plan.fds = {{0, -1}, {2, 2}, {7, handed}};
  // The shell's own descriptors, as another process sees them.
  Ran r = run("ls -v /proc/$$/fd", plan);
  EXPECT_EQ(r.out, "0\n1\n2\n7\n") << "leaked " << leaked;
  close(leaked);
  close(handed);
}

TEST(Spawn, SwappedDescriptorsReachTheirTargets) {
  // Each target is the other's source: a naive dup2 order loses one.
  int a[2], b[2];
  ASSERT_EQ(pipe(a), 0);
  ASSERT_EQ(pipe(b), 0);
  int first = a[1], second = b[1];
  ChildPlan plan;
  plan.fds = {{first, second}, {second, first}};
  Ran r = run("echo to-b >&" + std::to_string(first) + "; echo to-a >&" + std::to_string(second), plan);
  close(a[1]);
  close(b[1]);
  char buf[32] = {};
  EXPECT_GT(read(a[0], buf, sizeof buf - 1), 0);
  EXPECT_STREQ(buf, "to-a\n");
  std::fill(std::begin(buf), std::end(buf), 0);
  EXPECT_GT(read(b[0], buf, sizeof buf - 1), 0);
  EXPECT_STREQ(buf, "to-b\n");
  for (int fd : {a[0], b[0]}) close(fd);
}

TEST(Spawn, StartsWithCleanSignalsWhateverTheCallerHas) {
  sigset_t block, before;
  sigemptyset(&block);
  sigaddset(&block, SIGUSR1);
  sigaddset(&block, SIGTERM);
  sigprocmask(SIG_BLOCK, &block, &before);
  struct sigaction ignore {}, old_int {}, old_usr2 {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGINT, &ignore, &old_int);
  sigaction(SIGUSR2, &ignore, &old_usr2);
  Ran r = run("grep -E '^Sig(Blk|Ign)' /proc/self/status | tr -s '\\t\\n' '  '");
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGUSR2, &old_usr2, nullptr);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  EXPECT_EQ(r.out, "SigBlk: 0000000000000000 SigIgn: 0000000000000000 ") << r.out;
}

TEST(Spawn, OwnGroupAndExitStatus) {
  ChildPlan plan;
  plan.own_group = true;
  Ran r = run("ps -o pgid= -p $$ | tr -d ' '; exit 3", plan);
  EXPECT_EQ(r.out, std::to_string(r.pid) + "\n");
  ASSERT_TRUE(WIFEXITED(r.status));
  EXPECT_EQ(WEXITSTATUS(r.status), 3);
}

TEST(Spawn, ReportsWhyNothingStarted) {
  struct Case {
    const char* path;
    const char* dir;
    int error;
  } cases[] = {
      {"./no-such-program", "", ENOENT},
      {"no-such-program-on-the-path", "", ENOENT},
      {"/dev/null", "", EACCES},
      {"sh", "/no/such/directory", ENOENT},
  };
  for (const Case& c : cases) {
    ChildPlan plan;
    plan.path = c.path;
    plan.argv = {c.path};
    plan.dir = c.dir;
    Spawned s = spawn(plan);
    EXPECT_EQ(s.pid, -1) << c.path;
    EXPECT_EQ(s.error, c.error) << c.path << ": " << std::strerror(s.error);
  }
}

}  // namespace
}  // namespace zeb::pc
