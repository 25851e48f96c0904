#include "platform/spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace zeb::pc {
namespace {

std::vector<std::string> child_environment(const ChildPlan& plan) {
  std::vector<std::string> env;
  auto changed = [&plan](std::string_view entry) {
    return std::any_of(plan.env.begin(), plan.env.end(), [entry](const auto& change) {
      const std::string& name = change.first;
      return entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
             entry[name.size()] == '=';
    });
  };
  for (char** e = environ; *e != nullptr; ++e)
    if (!changed(*e)) env.emplace_back(*e);
  for (const auto& [name, value] : plan.env)
    if (value) env.push_back(name + "=" + *value);
  return env;
}

std::vector<char*> pointers(std::vector<std::string>& words) {
  std::vector<char*> out;
  for (std::string& w : words) out.push_back(w.data());
  out.push_back(nullptr);
  return out;
}

// Closes every descriptor from `from` up to `to` (inclusive).
void close_between(int from, int to) {
  if (from > to) return;
  if (close_range(static_cast<unsigned>(from), static_cast<unsigned>(to), 0) == 0) return;
  // A kernel without close_range: a bounded loop.
  long most = sysconf(_SC_OPEN_MAX);
  int last = std::min(to, most > 0 ? static_cast<int>(most) - 1 : 1023);
  for (int fd = from; fd <= last; ++fd) close(fd);
}

[[noreturn]] void fail(int report, int error) {
  ssize_t ignored = write(report, &error, sizeof error);
  (void)ignored;
  _exit(127);
}

// In the child, between fork and exec: async-signal-safe calls only.
[[noreturn]] void become(const ChildPlan& plan, const char* path, char* const* argv, char* const* envp,
                         int report, int* moved, int* kept, std::size_t kept_count) {
  if (plan.own_group) setpgid(0, 0);
  if (plan.hang_up_with_parent) prctl(PR_SET_PDEATHSIG, SIGHUP);
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  for (int sig = 1; sig < NSIG; ++sig)
    if (sig != SIGKILL && sig != SIGSTOP) sigaction(sig, &dfl, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);

  // Every source first goes above the highest target, so that no copy
  // overwrites a source another target still needs.
  int above = report;
  for (const ChildPlan::Fd& f : plan.fds) above = std::max(above, f.child);
  ++above;
  report = fcntl(report, F_DUPFD_CLOEXEC, above);
  if (report < 0) _exit(127);
  for (std::size_t i = 0; i < plan.fds.size(); ++i) {
    int source = plan.fds[i].parent;
    moved[i] = source >= 0 ? fcntl(source, F_DUPFD_CLOEXEC, above) : open("/dev/null", O_RDWR | O_CLOEXEC);
    if (moved[i] < 0) fail(report, errno);
  }
  for (std::size_t i = 0; i < plan.fds.size(); ++i)
    if (dup2(moved[i], plan.fds[i].child) < 0) fail(report, errno);
  // Keep the targets and the report; close the rest, gap by gap.
  std::size_t n = 0;
  for (const ChildPlan::Fd& f : plan.fds) kept[n++] = f.child;
  kept[n++] = report;
  std::sort(kept, kept + n);
  int next = 0;
  for (std::size_t i = 0; i < n && i < kept_count; ++i) {
    close_between(next, kept[i] - 1);
    next = std::max(next, kept[i] + 1);
  }
  close_between(next, ~0U >> 1);

  if (!plan.dir.empty() && chdir(plan.dir.c_str()) != 0) fail(report, errno);
  execve(path, argv, envp);
  fail(report, errno);
}

}  // namespace

std::string find_program(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string full = end > start ? dirs.substr(start, end - start) : std::string(1, '.');
    full += '/';
    full += name;
    if (access(full.c_str(), X_OK) == 0) return full;
    start = end + 1;
  }
  return "";
}

Spawned spawn(const ChildPlan& plan) {
  Spawned out;
  // Everything the child needs is made here: after fork it may not allocate.
  std::string path = find_program(plan.path);
  if (path.empty() || plan.argv.empty()) {
    out.error = ENOENT;
    return out;
  }
  std::vector<std::string> args = plan.argv;
  std::vector<std::string> env = child_environment(plan);
  std::vector<char*> argv = pointers(args);
  std::vector<char*> envp = pointers(env);
  std::vector<int> moved(plan.fds.size());
  std::vector<int> kept(plan.fds.size() + 1);

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    out.error = errno;
    return out;
  }
  pid_t pid = fork();
  if (pid < 0) {
    out.error = errno;
    close(report[0]);
    close(report[1]);
    return out;
  }
  if (pid == 0) {
    close(report[0]);
    become(plan, path.c_str(), argv.data(), envp.data(), report[1], moved.data(), kept.data(), kept.size());
  }
  close(report[1]);
  // Either side may set the group first; both ask for the same.
  if (plan.own_group) setpgid(pid, pid);
  // End of file once the exec succeeded; otherwise the child's errno.
  int error = 0;
  ssize_t got;
  do {
    got = read(report[0], &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  if (got == static_cast<ssize_t>(sizeof error)) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    out.error = error;
    return out;
  }
  out.pid = pid;
  return out;
}

std::vector<ChildPlan::Fd> standard_streams() { return {{0, 0}, {1, 1}, {2, 2}}; }

}  // namespace zeb::pc
