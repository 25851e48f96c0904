// One copy of the suite per course directory: each copy holds a lock on a
// file of its own in the directory. The kernel drops the lock when the last
// holder ends, however it ends, so a dead copy never blocks the next one.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/machine.h"

namespace zeb::pc {
namespace {

constexpr const char* kLockName = ".zeb.lock";
int g_lock_fd = -1;

bool same_file(int fd, const struct stat& named) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == named.st_dev &&
         st.st_ino == named.st_ino;
}

// The lock a parent of the suite handed down (its descriptor number in
// the environment): ours when it is the directory's lock file and the
// lock on it is already held through that very descriptor.
int inherited_lock(const struct stat& named) {
  const char* text = std::getenv(kLockFdVariable);
  if (text == nullptr || *text == '\0') return -1;
  char* end = nullptr;
  long fd = std::strtol(text, &end, 10);
  unsetenv(kLockFdVariable);
  if (*end != '\0' || fd < 0 || fd > 1 << 20) return -1;
  int d = static_cast<int>(fd);
  if (!same_file(d, named)) return -1;
  // Taking a lock this descriptor already holds succeeds; one held by
  // another copy does not.
  if (flock(d, LOCK_EX | LOCK_NB) != 0) return -1;
  fcntl(d, F_SETFD, FD_CLOEXEC);
  return d;
}

std::string directory_name() {
  char* cwd = getcwd(nullptr, 0);
  std::string name = cwd ? cwd : ".";
  std::free(cwd);
  return name;
}

}  // namespace

void claim_course_directory() {
  if (g_lock_fd >= 0) return;
  int fd = open(kLockName, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  // A directory the student may only read: a lock file someone else made
  // still serves; without one there is nothing to lock with.
  if (fd < 0) fd = open(kLockName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat named {};
  if (fd < 0 || fstat(fd, &named) != 0 || !S_ISREG(named.st_mode)) {
    if (fd >= 0) close(fd);
    unsetenv(kLockFdVariable);
    return;
  }
  int handed_down = inherited_lock(named);
  if (handed_down >= 0) {
    close(fd);
    g_lock_fd = handed_down;
    return;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    g_lock_fd = fd;
    return;
  }
  int e = errno;
  close(fd);
  if (e != EWOULDBLOCK) return;
  std::fprintf(stderr, "zeb: %s is in use by another copy of ZEB Science; finish that one first.\n",
               directory_name().c_str());
  std::fflush(stderr);
  std::_Exit(kDirectoryInUseExit);
}

int course_lock_fd() { return g_lock_fd; }

}  // namespace zeb::pc
