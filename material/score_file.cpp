#include "material/score_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "material/exam_record.h"
#include "material/history.h"
#include "material/student_stamp.h"
#include "material/extra_time.h"
#include "platform/dosfile.h"

namespace zeb::material {
namespace {

// No file the writer makes is longer than this; a temporary file that is
// longer was not made by it.
constexpr off_t kLongestScoreFile = 128;

// Bounds of the reader: the format's lines are far shorter, and a damaged
// file of any size is read no further than this.
constexpr int kNameLineLimit = 255;   // characters of the name line looked at
constexpr int kNameKept = 22;         // the name entry's longest name
constexpr int kBlankLimit = 64;       // white space before a number
constexpr int kDigitLimit = 10;       // digits of a number

// A decimal number as the C library's scanf reads it, kept to 16 bits so
// that a damaged file cannot overflow the record, and read no further than
// the format's numbers could reach. Leaves `field` alone when no digits come.
void read_number(pc::TextFile& file, int16_t& field) {
  int ch = file.get();
  for (int blanks = 0; ch == ' ' || ch == '\n' || ch == '\t' || ch == '\r' || ch == '\v' || ch == '\f';
       ++blanks) {
    if (blanks == kBlankLimit) {
      file.unget(ch);
      return;
    }
    ch = file.get();
  }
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
  for (int digits = 0; ch >= '0' && ch <= '9' && digits < kDigitLimit; ++digits) {
    if (value < 100000) value = value * 10 + (ch - '0');
    ch = file.get();
  }
  file.unget(ch);
  if (negative) value = -value;
  if (value > INT16_MAX) value = INT16_MAX;
  if (value < INT16_MIN) value = INT16_MIN;
  field = static_cast<int16_t>(value);
}

// The name line into the record, in the one form that writes back as the
// same line: at most 22 characters, then the newline. The line ends at a
// line feed or at a carriage return standing alone; a longer line is read
// to its end (within the reader's bound) and cut; NUL bytes, which no
// screen could show past, are dropped. False when the file has nothing.
bool read_name_line(pc::TextFile& file, char (&name)[24]) {
  int kept = 0;
  int seen = 0;
  for (;;) {
    int ch = file.get();
    if (ch == EOF) break;
    if (++seen > kNameLineLimit) {
      file.unget(ch);
      break;
    }
    if (ch == '\n' || ch == '\r') break;
    if (ch != 0 && kept < kNameKept) name[kept++] = static_cast<char>(ch);
  }
  if (seen == 0) return false;
  name[kept++] = '\n';
  name[kept] = 0;
  return true;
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

// The name as read ends with its newline; a name made in memory without
// one still gets its line end, so the numbers keep their own lines.
void append_name(ScoreBytes& out, const char* name) {
  const char* p = name;
  for (; *p != 0 && p < name + 23; ++p) {
    if (*p == '\n') append(out, "\r", 1);
    append(out, p, 1);
  }
  if (p == name || p[-1] != '\n') append(out, "\r\n", 2);
}

}  // namespace

// The writer's temporary files: this prefix and six letters or digits.
// A name that differs in any way is somebody else's file.
const WholeFile kScoreFile{kScoreFileName, ".ss_zeb.dat.saving-", kLongestScoreFile};

int16_t digit_value(int ch) { return ch >= '0' && ch <= '9' ? static_cast<int16_t>(ch - '0') : 0; }

int16_t test_status(const ScoreRecord& record, bool time_expired) {
  int16_t status = record.answers[39] == 0 ? STATUS_TEST_IN_PROGRESS : STATUS_TEST_COMPLETED;
  if (time_expired) status = STATUS_TEST_COMPLETED;
  return status;
}

int16_t tutorial_status(const ScoreRecord& record) {
  return record.answers[39] == 0 ? STATUS_TUTORIAL_IN_PROGRESS : STATUS_TUTORIAL_COMPLETED;
}

bool is_score_temp_name(const char* name) { return is_temp_name(kScoreFile, name); }

void remove_stale_score_temps() {
  remove_stale_temps(kScoreFile);
  remove_stale_temps(kExamFile);
  remove_stale_history_temps();
  remove_stale_temps(kExtraTimeFile);
  remove_stale_temps(kStampFile);
}

bool course_directory_writable() {
  return faccessat(AT_FDCWD, ".", W_OK | X_OK, AT_EACCESS) == 0;
}

bool score_file_refuses_writing() {
  struct stat st {};
  if (stat(kScoreFileName, &st) != 0) return false;  // none yet: it can be made
  if (S_ISDIR(st.st_mode)) return true;
  return faccessat(AT_FDCWD, kScoreFileName, W_OK, AT_EACCESS) != 0;
}

pc::ReadStatus READ_SCORES(ScoreRecord& record) {
  // A writer killed part-way left its temporary file; every program's start
  // reads the scores, so that is where it goes.
  remove_stale_score_temps();
  return read_score_file(record);
}

pc::ReadStatus read_score_file(ScoreRecord& record) {
  pc::TextFile file;
  if (!file.open(kScoreFileName)) return pc::ReadStatus::kCantOpen;
  if (!read_name_line(file, record.student_name)) {
    file.close();
    return pc::ReadStatus::kIoError;
  }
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
  return pc::ReadStatus::kOk;
}

pc::ReadStatus WRITE_SCORES(const ScoreRecord& record) {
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
      {name.data, name.length},
      {rest.data, times},
      {rest.data + times, status_at - times},
      {rest.data + status_at, reserved_at - status_at},
      {rest.data + reserved_at, answers_at - reserved_at},
      {rest.data + answers_at, rest.length - answers_at},
  };

  // A score file its owner made read-only, or a directory in its place,
  // cannot be opened for writing: it is left as it is.
  if (score_file_refuses_writing()) return pc::ReadStatus::kCantOpen;

  switch (write_whole_file(kScoreFile, pieces, sizeof pieces / sizeof pieces[0])) {
    case WriteResult::kDone: return pc::ReadStatus::kOk;
    case WriteResult::kCantOpen: return pc::ReadStatus::kCantOpen;
    case WriteResult::kIoError: break;
  }
  return pc::ReadStatus::kIoError;
}

}  // namespace zeb::material
