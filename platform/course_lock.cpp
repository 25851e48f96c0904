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

#include "platform/dosfile.h"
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


// What is in the lock file's place when it is not a regular file.
const char* not_a_lock_file(const struct stat& st) {
  if (S_ISLNK(st.st_mode)) return "a symbolic link";
  if (S_ISDIR(st.st_mode)) return "a directory";
  if (S_ISFIFO(st.st_mode)) return "a FIFO";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
  return nullptr;
}

// Something else in the lock file's place would turn the lock off and let
// two copies work in the directory at once: the copy refuses instead.
[[noreturn]] void refuse_lock_file(const char* what) {
  std::fprintf(stderr, "zeb: %s/%s is %s, not a lock file; remove it.\n",
               directory_name().c_str(), kLockName, what);
  std::fflush(stderr);
  unsetenv(kLockFdVariable);
  std::_Exit(kDirectoryInUseExit);
}

}  // namespace

void claim_course_directory() {
  if (g_lock_fd >= 0) return;
  struct stat named {};
  if (lstat(kLockName, &named) == 0) {
    if (const char* what = not_a_lock_file(named)) refuse_lock_file(what);
  }
  int fd = open_regular(kLockName, O_RDWR | O_CREAT | O_NOFOLLOW, 0644);
  // A directory the student may only read: a lock file someone else made
  // still serves; without one there is nothing to lock with.
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
    fd = open_regular(kLockName, O_RDONLY | O_NOFOLLOW);
  if (fd < 0) {
    // Put in the lock file's place since the look above.
    if (errno == ELOOP || errno == EISDIR || errno == ENXIO) {
      refuse_lock_file(lstat(kLockName, &named) == 0 && not_a_lock_file(named) != nullptr
                           ? not_a_lock_file(named)
                           : "not a regular file");
    }
    unsetenv(kLockFdVariable);
    return;
  }
  if (fstat(fd, &named) != 0) {
    close(fd);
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
