#include "platform/dosfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zeb::pc {

int open_regular(const char* path, int flags, mode_t mode) {
  // Without O_NONBLOCK, opening a FIFO would wait for the other end.
  int fd = ::open(path, flags | O_NONBLOCK | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const bool directory = S_ISDIR(st.st_mode);
    ::close(fd);
    errno = directory ? EISDIR : ENXIO;
    return -1;
  }
  if ((flags & O_NONBLOCK) == 0) {
    int now = fcntl(fd, F_GETFL);
    if (now >= 0) fcntl(fd, F_SETFL, now & ~O_NONBLOCK);
  }
  return fd;
}

std::FILE* open_regular_file(const char* path) {
  int fd = open_regular(path, O_RDONLY);
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, "rb");
  if (file == nullptr) ::close(fd);
  return file;
}

TextFile::~TextFile() { close(); }

bool TextFile::open(const char* path) {
  close();
  file_ = open_regular_file(path);
  pushed_ = -1;
  ended_ = false;
  error_ = false;
  return file_ != nullptr;
}

void TextFile::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

int TextFile::get() {
  if (pushed_ >= 0) {
    int ch = pushed_;
    pushed_ = -1;
    return ch;
  }
  if (!file_ || ended_) return EOF;
  int ch = std::fgetc(file_);
  if (ch == '\r') {
    int next = std::fgetc(file_);
    if (next == '\n') return '\n';
    if (next != EOF) std::ungetc(next, file_);
  }
  if (ch == EOF) {
    if (std::ferror(file_)) error_ = true;
    ended_ = true;
    return EOF;
  }
  if (ch == 0x1A) {
    ended_ = true;
    return EOF;
  }
  return ch;
}

void TextFile::unget(int ch) {
  if (ch >= 0) pushed_ = ch;
}

bool TextFile::gets(char* buffer, int size) {
  if (size <= 0) return false;
  int n = 0;
  while (n < size - 1) {
    int ch = get();
    if (ch == EOF) break;
    buffer[n++] = static_cast<char>(ch);
    if (ch == '\n') break;
  }
  buffer[n] = 0;
  return n > 0;
}

int read_field(const char* line, int column) {
  if (column < 0 || column >= static_cast<int>(std::strlen(line))) return 0;
  const char* p = line + column;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  int value = 0;
  while (*p >= '0' && *p <= '9') {
    if (value < 10000) value = value * 10 + (*p - '0');
    ++p;
  }
  return negative ? -value : value;
}

}  // namespace zeb::pc
