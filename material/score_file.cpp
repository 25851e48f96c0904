#include "material/score_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/dosfile.h"
#include "screen/screen.h"

namespace zeb::material {
namespace {

using screen::fatal_error;

constexpr char kTempPrefix[] = ".ss_zeb.dat.";

int real_create_temp(char* path_template) { return mkstemp(path_template); }
ssize_t real_write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }
int real_sync(int fd) { return fsync(fd); }
int real_close(int fd) { return ::close(fd); }
int real_rename(const char* from, const char* to) { return ::rename(from, to); }

ScoreFileOps g_ops{real_create_temp, real_write, real_sync, real_close, real_rename};

// A decimal number as the C library's scanf reads it, kept to 16 bits so
// that a damaged file cannot overflow the record. Leaves `field` alone when
// no digits come.
void read_number(pc::TextFile& file, int16_t& field) {
  int ch = file.get();
  while (ch == ' ' || ch == '\n' || ch == '\t' || ch == '\r' || ch == '\v' || ch == '\f')
    ch = file.get();
  bool negative = false;
  if (ch == '-' || ch == '+') {
    negative = ch == '-';
    ch = file.get();
  }
  if (ch < '0' || ch > '9') {
    file.unget(ch);
    return;
  }
  long value = 0;
  while (ch >= '0' && ch <= '9') {
    if (value < 100000) value = value * 10 + (ch - '0');
    ch = file.get();
  }
  file.unget(ch);
  if (negative) value = -value;
  if (value > INT16_MAX) value = INT16_MAX;
  if (value < INT16_MIN) value = INT16_MIN;
  field = static_cast<int16_t>(value);
}

void append(ScoreBytes& out, const char* text, int length) {
  int room = static_cast<int>(sizeof out.data) - out.length;
  if (length > room) length = room;
  std::memcpy(out.data + out.length, text, static_cast<std::size_t>(length));
  out.length += length;
}

// "%d\n" with the line end DOS writes for a newline.
void append_number(ScoreBytes& out, const char* format, int value) {
  char text[16];
  int n = std::snprintf(text, sizeof text, format, value);
  if (n > 0 && text[n - 1] == '\n') {
    text[n - 1] = '\r';
    text[n++] = '\n';
  }
  append(out, text, n);
}

void append_name(ScoreBytes& out, const char* name) {
  for (const char* p = name; *p != 0 && p < name + 23; ++p) {
    if (*p == '\n') append(out, "\r", 1);
    append(out, p, 1);
  }
}

// Everything after the name, as the writer emits it field by field.
struct Piece {
  const char* data;
  int length;
};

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

[[noreturn]] void fail_write(int fd, const std::string& temp, int message) {
  if (fd >= 0) g_ops.close(fd);
  unlink(temp.c_str());
  fatal_error(message, "WRITE_SCORES");
}

}  // namespace

ScoreFileOps& score_file_ops() { return g_ops; }
void reset_score_file_ops() {
  g_ops = ScoreFileOps{real_create_temp, real_write, real_sync, real_close, real_rename};
}

int16_t digit_value(int ch) { return ch >= '0' && ch <= '9' ? static_cast<int16_t>(ch - '0') : 0; }

int16_t test_status(const ScoreRecord& record, bool time_expired) {
  int16_t status = record.answers[39] == 0 ? STATUS_TEST_IN_PROGRESS : STATUS_TEST_COMPLETED;
  if (time_expired) status = STATUS_TEST_COMPLETED;
  return status;
}

int16_t tutorial_status(const ScoreRecord& record) {
  return record.answers[39] == 0 ? STATUS_TUTORIAL_IN_PROGRESS : STATUS_TUTORIAL_COMPLETED;
}

void remove_stale_score_temps() {
  DIR* dir = opendir(".");
  if (!dir) return;
  while (dirent* e = readdir(dir)) {
    if (std::strncmp(e->d_name, kTempPrefix, sizeof kTempPrefix - 1) == 0) unlink(e->d_name);
  }
  closedir(dir);
}

void READ_SCORES(ScoreRecord& record) {
  // A writer killed part-way left its temporary file; every program's start
  // reads the scores, so that is where it goes.
  remove_stale_score_temps();
  pc::TextFile file;
  if (!file.open(kScoreFileName)) fatal_error(screen::kMsgCantOpen, "READ_SCORES");
  if (!file.gets(record.student_name, sizeof record.student_name))
    fatal_error(screen::kMsgIoError, "READ_SCORES");
  read_number(file, record.time_left);
  read_number(file, record.time_left);
  read_number(file, record.status);
  read_number(file, record.reserved);
  file.get();  // the line end after the fourth number
  for (int i = 0; i < kQuestions; ++i) {
    int ch = file.get();
    if (ch == EOF) break;
    record.answers[i] = digit_value(ch);
  }
  file.close();
}

void WRITE_SCORES(const ScoreRecord& record) {
  remove_stale_score_temps();
  ScoreBytes name{};
  append_name(name, record.student_name);
  ScoreBytes rest{};
  append_number(rest, "%04d\n", record.time_left);
  int times = rest.length;
  append_number(rest, "%04d\n", record.time_left);
  int status_at = rest.length;
  append_number(rest, "%d\n", record.status);
  int reserved_at = rest.length;
  append_number(rest, "%02d\n", record.reserved);
  int answers_at = rest.length;
  for (int i = 0; i < kQuestions; ++i) {
    char text[8];
    std::snprintf(text, sizeof text, "%d", record.answers[i]);
    append(rest, text, 1);
  }
  const Piece pieces[] = {
      {rest.data, times},
      {rest.data + times, status_at - times},
      {rest.data + status_at, reserved_at - status_at},
      {rest.data + reserved_at, answers_at - reserved_at},
      {rest.data + answers_at, rest.length - answers_at},
  };

  // The old file stays whole until the new one is complete on disk.
  char temp_name[] = ".ss_zeb.dat.XXXXXX";
  int fd = g_ops.create_temp(temp_name);
  std::string temp = temp_name;
  if (fd < 0) fatal_error(screen::kMsgCantOpen, "WRITE_SCORES");
  struct stat old {};
  mode_t mode = 0644;
  if (stat(kScoreFileName, &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fchmod(fd, mode);
  if (!write_all(fd, name.data, name.length)) fail_write(fd, temp, screen::kMsgIoError);
  for (const Piece& p : pieces)
    if (!write_all(fd, p.data, p.length)) fail_write(fd, temp, screen::kMsgIoError);
  if (g_ops.sync(fd) != 0) fail_write(fd, temp, screen::kMsgIoError);
  if (g_ops.close(fd) != 0) fail_write(-1, temp, screen::kMsgIoError);
  if (g_ops.rename(temp.c_str(), kScoreFileName) != 0) fail_write(-1, temp, screen::kMsgIoError);
  int dir = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    ::close(dir);
  }
}

}  // namespace zeb::material
