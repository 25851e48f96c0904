// Runs a piece of code in a child process and collects what a user of the
// real program would see of it: standard output and the exit byte.
#pragma once
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace zeb::testing {

struct ChildResult {
  int exit_code = -1;
  std::string out;
};

// `keys` becomes the child's standard input (the scripted console's keys).
inline ChildResult run_in_child(const std::function<void()>& body, const std::string& keys = "") {
  int fds[2];
  if (pipe(fds) != 0) return {};
  char tmpl[] = "/tmp/zeb-keys-XXXXXX";
  int in = mkstemp(tmpl);
  if (in < 0) return {};
  if (write(in, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) return {};
  lseek(in, 0, SEEK_SET);
  unlink(tmpl);
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(in, 0);
    dup2(fds[1], 1);
    body();
    std::fflush(stdout);
    _exit(0);
  }
  close(fds[1]);
  close(in);
  ChildResult r;
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) r.out.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

// A scratch directory that becomes the current one for the test's life.
class ScratchDir {
 public:
  ScratchDir() {
    char tmpl[] = "/tmp/zeb-unit-XXXXXX";
    path_ = mkdtemp(tmpl);
    char cwd[4096];
    old_ = getcwd(cwd, sizeof cwd) ? cwd : "/";
    if (chdir(path_.c_str()) != 0) std::abort();
  }
  ~ScratchDir() {
    if (chdir(old_.c_str()) != 0) return;
    std::string cmd = "rm -rf '" + path_ + "'";
    if (std::system(cmd.c_str()) != 0) return;
  }
  void write(const std::string& name, const std::string& bytes) const {
    std::FILE* f = std::fopen(name.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  std::string read(const std::string& name) const {
    std::string out;
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) return out;
    int ch;
    while ((ch = std::fgetc(f)) != EOF) out += static_cast<char>(ch);
    std::fclose(f);
    return out;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string old_;
};

// The screen library's start claims the working directory for one copy of
// the suite, and the test processes run side by side: each works in a
// scratch directory of its own. Registered once per test program with
// ::testing::AddGlobalTestEnvironment(new OwnWorkingDirectory).
class OwnWorkingDirectory : public ::testing::Environment {
 public:
  void SetUp() override { dir_ = std::make_unique<ScratchDir>(); }
  void TearDown() override { dir_.reset(); }

 private:
  std::unique_ptr<ScratchDir> dir_;
};

}  // namespace zeb::testing
