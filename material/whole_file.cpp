#include "material/whole_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "platform/dosfile.h"

namespace zeb::material {
namespace {

constexpr char kTempSuffix[] = "XXXXXX";
constexpr int kTempSuffixLength = 6;
constexpr std::size_t kLongestTempName = 64;

int real_create_temp(char* path_template) { return mkstemp(path_template); }
ssize_t real_write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }
int real_sync(int fd) { return fsync(fd); }
int real_close(int fd) { return ::close(fd); }
int real_rename(const char* from, const char* to) { return ::rename(from, to); }

FileWriteOps g_ops{real_create_temp, real_write, real_sync, real_close, real_rename};

bool write_all(int fd, const char* data, int length) {
  while (length > 0) {
    ssize_t n = g_ops.write(fd, data, static_cast<size_t>(length));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    length -= static_cast<int>(n);
  }
  return true;
}

// The temporary file made, locked and known to be still ours: its write
// descriptor and a second descriptor of the same open file that carries
// the lock.
struct Temp {
  int fd = -1;
  int lock_fd = -1;
  std::string name;
};

bool make_temp(const WholeFile& file, Temp& temp) {
  std::string pattern = std::string(file.temp_prefix) + kTempSuffix;
  for (int attempt = 0; attempt <= 8; ++attempt) {
    char name[kLongestTempName];
    if (pattern.size() >= sizeof name) return false;
    std::memcpy(name, pattern.c_str(), pattern.size() + 1);
    int fd = g_ops.create_temp(name);
    if (fd < 0) return false;
    // Between its creation and the lock another program's sweep may have
    // taken the file for a dead writer's; then it is gone, and a new one
    // is made.
    int locked;
    do {
      locked = flock(fd, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    struct stat held {};
    struct stat named {};
    bool ours = locked == 0 && fstat(fd, &held) == 0 && held.st_nlink > 0 &&
                lstat(name, &named) == 0 && named.st_dev == held.st_dev &&
                named.st_ino == held.st_ino;
    if (ours) {
      // The lock lives on a second descriptor of the same open file, so it
      // holds until the rename is done even though the first is closed
      // (and its close checked) before.
      int lock_fd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
      if (lock_fd >= 0) {
        temp = Temp{fd, lock_fd, name};
        return true;
      }
    }
    g_ops.close(fd);
  }
  return false;
}

WriteResult give_up(Temp& temp, bool still_open) {
  if (still_open) g_ops.close(temp.fd);
  unlink(temp.name.c_str());
  ::close(temp.lock_fd);
  return WriteResult::kIoError;
}

}  // namespace

FileWriteOps& file_write_ops() { return g_ops; }
void reset_file_write_ops() {
  g_ops = FileWriteOps{real_create_temp, real_write, real_sync, real_close, real_rename};
}

bool read_small_file(const WholeFile& file, std::string& text) {
  text.clear();
  int fd = pc::open_regular(file.name, O_RDONLY);
  if (fd < 0) return false;
  struct stat st {};
  bool read_whole = false;
  if (fstat(fd, &st) == 0 && st.st_size <= file.longest) {
    std::string buffer(static_cast<std::size_t>(file.longest) + 1, '\0');
    std::size_t got = 0;
    for (;;) {
      ssize_t n = ::read(fd, buffer.data() + got, buffer.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      if (n == 0) {
        read_whole = true;
        break;
      }
      got += static_cast<std::size_t>(n);
      if (got == buffer.size()) break;  // grew past the bound while read
    }
    buffer.resize(got);
    if (read_whole) text = std::move(buffer);
  }
  ::close(fd);
  return read_whole;
}

bool may_replace(const WholeFile& file) {
  struct stat st {};
  if (stat(file.name, &st) != 0) return true;
  return S_ISREG(st.st_mode) && faccessat(AT_FDCWD, file.name, W_OK, AT_EACCESS) == 0;
}

bool is_temp_name(const WholeFile& file, const char* name) {
  const std::size_t prefix = std::strlen(file.temp_prefix);
  if (std::strncmp(name, file.temp_prefix, prefix) != 0) return false;
  const char* tail = name + prefix;
  int n = 0;
  for (; tail[n] != 0; ++n) {
    char c = tail[n];
    bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum || n == kTempSuffixLength) return false;
  }
  return n == kTempSuffixLength;
}

// A writer holds an exclusive lock on its temporary file from the moment it
// owns it until it is renamed or removed, and the kernel drops the lock when
// the writer dies, however it dies. So a file of the writer's pattern that
// can be locked has nobody left to finish it.
void remove_stale_temps(const WholeFile& file) {
  DIR* dir = opendir(".");
  if (!dir) return;
  while (dirent* e = readdir(dir)) {
    if (!is_temp_name(file, e->d_name)) continue;
    int fd = pc::open_regular(e->d_name, O_RDONLY | O_NOFOLLOW);
    if (fd < 0) continue;
    struct stat held {};
    struct stat named {};
    if (fstat(fd, &held) == 0 && held.st_size <= file.longest &&
        flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        // Still the file of that name: not renamed away meanwhile.
        lstat(e->d_name, &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
      unlink(e->d_name);
    ::close(fd);
  }
  closedir(dir);
}

WriteResult write_whole_file(const WholeFile& file, const Piece* pieces, std::size_t count) {
  // The old file stays whole until the new one is complete on disk.
  Temp temp;
  if (!make_temp(file, temp)) return WriteResult::kCantOpen;
  // The new file keeps the old one's permissions; a first one gets the
  // permissions any new file of this user gets.
  struct stat old {};
  mode_t mode = 0644;
  if (stat(file.name, &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fchmod(temp.fd, mode);
  for (std::size_t i = 0; i < count; ++i)
    if (!write_all(temp.fd, pieces[i].data, pieces[i].length)) return give_up(temp, true);
  if (g_ops.sync(temp.fd) != 0) return give_up(temp, true);
  if (g_ops.close(temp.fd) != 0) return give_up(temp, false);
  if (g_ops.rename(temp.name.c_str(), file.name) != 0) return give_up(temp, false);
  ::close(temp.lock_fd);
  int dir = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    ::close(dir);
  }
  return WriteResult::kDone;
}

}  // namespace zeb::material
