#include "material/history.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "material/exam_record.h"
#include "material/extra_time.h"
#include "material/student_stamp.h"
#include "material/whole_file.h"
#include "platform/dosfile.h"

namespace zeb::material {
namespace {

// H2 added the time given and the student's stamp after the times; H1
// lines, written before, still read, with neither.
constexpr char kTag[] = "H2";
constexpr char kOldTag[] = "H1";
constexpr int kOldFixedFields = 9;  // tag, date, time, mode, answers, total, topics, used, times
constexpr int kFixedFields = 11;    // ... then given, stamp
constexpr std::size_t kCrcChars = 8;

const WholeFile kHistoryFile{kHistoryFileName, ".ss_history.txt.saving-",
                             static_cast<off_t>(kHistoryLimit)};

constexpr const char* kModeWords[] = {"test", "tutorial", "retake", "test-unfinished",
                                      "tutorial-unfinished"};

uint32_t checksum(std::string_view bytes) {
  return static_cast<uint32_t>(
      crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

void append_figure(std::string& out, const char* format, int value) {
  char text[16];
  int n = std::snprintf(text, sizeof text, format, value);
  if (n > 0) out.append(text, static_cast<std::size_t>(n));
}

// The name as the file keeps it: printable ASCII as it is, every other
// byte and the backslash as \xHH, so a name can never break a line.
void append_name(std::string& out, std::string_view name) {
  for (char c : name) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F && c != '\\') {
      out += c;
    } else {
      char text[8];
      std::snprintf(text, sizeof text, "\\x%02X", u);
      out += text;
    }
  }
}

bool read_name(std::string_view text, std::string& name) {
  name.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char u = static_cast<unsigned char>(text[i]);
    if (u < 0x20 || u >= 0x7F) return false;
    if (text[i] != '\\') {
      name += text[i];
      continue;
    }
    if (i + 4 > text.size() || text[i + 1] != 'x') return false;
    unsigned value = 0;
    auto [end, ec] = std::from_chars(text.data() + i + 2, text.data() + i + 4, value, 16);
    if (ec != std::errc() || end != text.data() + i + 4) return false;
    name += static_cast<char>(value);
    i += 3;
  }
  return name.size() <= 23;
}

// A whole number of at most `digits` digits and nothing else.
bool read_number(std::string_view text, int digits, int32_t& value) {
  if (text.empty() || text.size() > static_cast<std::size_t>(digits)) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  return true;
}

bool read_fraction(std::string_view text, int& correct, int& asked) {
  std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return false;
  int32_t c = 0, a = 0;
  if (!read_number(text.substr(0, slash), 2, c) || !read_number(text.substr(slash + 1), 2, a))
    return false;
  if (c > a || a > kQuestions) return false;
  correct = c;
  asked = a;
  return true;
}

bool read_date(std::string_view date, std::string_view time, pc::DateTime& when) {
  if (date.size() != 10 || date[4] != '-' || date[7] != '-') return false;
  if (time.size() != 8 || time[2] != ':' || time[5] != ':') return false;
  int32_t y, mo, d, h, mi, s;
  if (!read_number(date.substr(0, 4), 4, y) || !read_number(date.substr(5, 2), 2, mo) ||
      !read_number(date.substr(8, 2), 2, d) || !read_number(time.substr(0, 2), 2, h) ||
      !read_number(time.substr(3, 2), 2, mi) || !read_number(time.substr(6, 2), 2, s))
    return false;
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) return false;
  when = pc::DateTime{y, mo, d, h, mi, s};
  return true;
}

std::vector<std::string_view> split(std::string_view text, char sep) {
  std::vector<std::string_view> parts;
  std::size_t at = 0;
  for (;;) {
    std::size_t end = text.find(sep, at);
    if (end == std::string_view::npos) {
      parts.push_back(text.substr(at));
      return parts;
    }
    parts.push_back(text.substr(at, end - at));
    at = end + 1;
  }
}

// Reads at most the last `limit` bytes of the file; "" when it is missing
// or not a regular file (a pipe or a directory in its place is not waited
// on). Reading from the middle drops the cut line.
std::string read_tail(std::size_t limit) {
  int fd = pc::open_regular(kHistoryFileName, O_RDONLY | O_NOFOLLOW);
  if (fd < 0) return {};
  struct stat st {};
  std::string text;
  if (fstat(fd, &st) == 0) {
    off_t size = st.st_size;
    off_t from = size > static_cast<off_t>(limit) ? size - static_cast<off_t>(limit) : 0;
    text.resize(static_cast<std::size_t>(size - from));
    std::size_t got = 0;
    while (got < text.size()) {
      ssize_t n = pread(fd, text.data() + got, text.size() - got, from + static_cast<off_t>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    text.resize(got);
    if (from > 0) {
      std::size_t line_end = text.find('\n');
      text.erase(0, line_end == std::string::npos ? text.size() : line_end + 1);
    }
  }
  close(fd);
  return text;
}

bool write_all(int fd, const std::string& bytes) {
  // One write call: a line is short enough that the kernel writes it whole
  // at the end of the file, or the sync below reports the failure.
  ssize_t n;
  do {
    n = ::write(fd, bytes.data(), bytes.size());
  } while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(bytes.size());
}

// Keeps the newest lines that fit in half the limit, written whole over the
// old file, so that the file stays bounded and no kept line is ever cut.
bool shrink_history() {
  std::vector<Attempt> kept = parse_history(read_tail(kHistoryLimit));
  std::vector<std::string> lines;
  std::size_t total = 0;
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
    std::string line = format_attempt(*it);
    if (total + line.size() > kHistoryLimit / 2) break;
    total += line.size();
    lines.push_back(std::move(line));
  }
  std::string text;
  text.reserve(total);
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) text += *it;
  const Piece piece{text.data(), static_cast<int>(text.size())};
  return write_whole_file(kHistoryFile, &piece, 1) == WriteResult::kDone;
}

}  // namespace

const char* mode_word(AttemptMode mode) {
  int m = static_cast<int>(mode);
  if (m < 0 || m > 4) return kModeWords[0];
  return kModeWords[m];
}

std::string format_attempt(const Attempt& a) {
  std::string out = kTag;
  char text[64];
  std::snprintf(text, sizeof text, " %04d-%02d-%02d %02d:%02d:%02d ", a.when.year % 10000,
                a.when.month % 100, a.when.day % 100, a.when.hour % 100, a.when.minute % 100,
                a.when.second % 100);
  out += text;
  out += mode_word(a.mode);
  out += ' ';
  for (int16_t code : a.answers) out += static_cast<char>('0' + (code >= 0 && code <= 9 ? code : 0));
  out += ' ';
  if (a.scored) {
    append_figure(out, "%d", a.correct);
    append_figure(out, "/%d ", a.asked);
    for (int t = 1; t <= 3; ++t) {
      append_figure(out, t == 1 ? "%d" : ",%d", a.topic_correct[t]);
      append_figure(out, "/%d", a.topic_asked[t]);
    }
  } else {
    out += "- -";
  }
  out += ' ';
  if (a.seconds_used >= 0)
    append_figure(out, "%d", a.seconds_used > kMostUsedSeconds ? kMostUsedSeconds : a.seconds_used);
  else
    out += '-';
  out += ' ';
  if (a.timed) {
    for (int i = 0; i < kQuestions; ++i) {
      int32_t s = a.seconds[i] < 0 ? 0 : a.seconds[i] > kMostUsedSeconds ? kMostUsedSeconds : a.seconds[i];
      append_figure(out, i == 0 ? "%d" : ",%d", s);
    }
  } else {
    out += '-';
  }
  out += ' ';
  if (a.seconds_given > 0)
    append_figure(out, "%d", a.seconds_given > kMostUsedSeconds ? kMostUsedSeconds : a.seconds_given);
  else
    out += '-';
  out += ' ';
  out += valid_stamp(a.stamp) && !a.stamp.empty() ? a.stamp : std::string("-");
  out += ' ';
  append_name(out, std::string_view(a.name).substr(0, 23));
  std::snprintf(text, sizeof text, " %08x\n", checksum(out));
  out += text;
  return out;
}

bool parse_attempt(std::string_view line, Attempt& out) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (line.size() > kHistoryLineLimit || line.size() < kCrcChars + 1) return false;
  std::string_view body = line.substr(0, line.size() - kCrcChars - 1);
  std::string_view crc = line.substr(line.size() - kCrcChars);
  if (line[line.size() - kCrcChars - 1] != ' ') return false;
  uint32_t stated = 0;
  auto [end, ec] = std::from_chars(crc.data(), crc.data() + crc.size(), stated, 16);
  if (ec != std::errc() || end != crc.data() + crc.size()) return false;
  for (char c : crc)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  if (checksum(body) != stated) return false;

  // The fixed fields, then the name, which may hold blanks.
  std::string_view fields[kFixedFields];
  std::string_view rest = body;
  const bool old = body.substr(0, 3) == "H1 ";
  const int fixed = old ? kOldFixedFields : kFixedFields;
  for (int i = 0; i < fixed; ++i) {
    std::size_t blank = rest.find(' ');
    if (blank == std::string_view::npos) return false;
    fields[i] = rest.substr(0, blank);
    rest.remove_prefix(blank + 1);
  }
  Attempt a;
  if (fields[0] != (old ? kOldTag : kTag)) return false;
  if (!read_date(fields[1], fields[2], a.when)) return false;
  bool known = false;
  for (int m = 0; m < 5; ++m)
    if (fields[3] == kModeWords[m]) {
      a.mode = static_cast<AttemptMode>(m);
      known = true;
    }
  if (!known) return false;
  if (fields[4].size() != kQuestions) return false;
  for (int i = 0; i < kQuestions; ++i) {
    char c = fields[4][static_cast<std::size_t>(i)];
    if (c < '0' || c > '9') return false;
    a.answers[i] = static_cast<int16_t>(c - '0');
  }
  if (fields[5] == "-" && fields[6] == "-") {
    a.scored = false;
  } else {
    if (!read_fraction(fields[5], a.correct, a.asked)) return false;
    std::vector<std::string_view> topics = split(fields[6], ',');
    if (topics.size() != 3) return false;
    int sum = 0;
    for (int t = 1; t <= 3; ++t) {
      if (!read_fraction(topics[static_cast<std::size_t>(t - 1)], a.topic_correct[t], a.topic_asked[t]))
        return false;
      sum += a.topic_asked[t];
    }
    if (sum > a.asked) return false;
    a.scored = true;
  }
  if (fields[7] != "-" && !read_number(fields[7], 5, a.seconds_used)) return false;
  if (fields[8] != "-") {
    std::vector<std::string_view> times = split(fields[8], ',');
    if (times.size() != kQuestions) return false;
    for (int i = 0; i < kQuestions; ++i)
      if (!read_number(times[static_cast<std::size_t>(i)], 5, a.seconds[i])) return false;
    a.timed = true;
  }
  if (!old) {
    if (fields[9] != "-" && (!read_number(fields[9], 5, a.seconds_given) || a.seconds_given == 0))
      return false;
    if (fields[10] != "-") {
      if (!valid_stamp(fields[10])) return false;
      a.stamp.assign(fields[10]);
    }
  }
  if (!read_name(rest, a.name)) return false;
  out = std::move(a);
  return true;
}

std::vector<Attempt> parse_history(std::string_view text) {
  std::vector<Attempt> attempts;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    // A last line without its line end was cut by a crash: skipped.
    if (end == std::string_view::npos) break;
    Attempt a;
    if (parse_attempt(text.substr(at, end - at), a)) attempts.push_back(std::move(a));
    at = end + 1;
  }
  return attempts;
}

std::vector<Attempt> read_history() { return parse_history(read_tail(kHistoryLimit)); }

std::vector<Attempt> own_attempts(const std::vector<Attempt>& attempts, std::string_view name,
                                  std::string_view stamp) {
  std::vector<Attempt> own;
  for (const Attempt& a : attempts)
    if (a.name == name && a.stamp == stamp) own.push_back(a);
  return own;
}

std::string student_name(const ScoreRecord& record) {
  const char* name = record.student_name;
  std::size_t length = strnlen(name, sizeof record.student_name);
  if (length > 0 && name[length - 1] == '\n') --length;
  return std::string(name, length);
}

std::vector<Attempt> read_own_history(const ScoreRecord& record) {
  return own_attempts(read_history(), student_name(record), read_student_stamp());
}

bool append_attempt(const Attempt& attempt) {
  std::string line = format_attempt(attempt);
  struct stat st {};
  if (lstat(kHistoryFileName, &st) == 0) {
    if (!S_ISREG(st.st_mode)) return false;
    if (static_cast<std::size_t>(st.st_size) + line.size() > kHistoryLimit && !shrink_history())
      return false;
  }
  int fd = pc::open_regular(kHistoryFileName, O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW, 0666);
  if (fd < 0) return false;
  // A line a crash cut short has no line end; the new line must not be
  // glued to it, or both would read as one damaged line.
  if (fstat(fd, &st) == 0 && st.st_size > 0) {
    char last = '\n';
    if (pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n') line = "\n" + line;
  }
  bool done = write_all(fd, line) && fsync(fd) == 0;
  if (close(fd) != 0) done = false;
  return done;
}

bool history_refuses_writing() {
  struct stat st {};
  if (lstat(kHistoryFileName, &st) != 0) return false;
  if (!S_ISREG(st.st_mode)) return true;
  // The append reads the file's last byte as well.
  return faccessat(AT_FDCWD, kHistoryFileName, R_OK | W_OK, AT_EACCESS) != 0;
}

Attempt make_attempt(AttemptMode mode, const ScoreRecord& record, const AnswerKey* key,
                     const bool* asked) {
  Attempt a;
  a.mode = mode;
  a.name = student_name(record);
  for (int i = 0; i < kQuestions; ++i) {
    bool in = asked == nullptr || asked[i];
    a.answers[i] = in && record.answers[i] >= 0 && record.answers[i] <= 9 ? record.answers[i] : 0;
  }
  if (key != nullptr) {
    a.scored = true;
    for (int i = 0; i < kQuestions; ++i) {
      if (asked != nullptr && !asked[i]) continue;
      bool right = answer_right(*key, i, a.answers[i]);
      ++a.asked;
      if (right) ++a.correct;
      int t = key->topics[i];
      if (t < 1 || t > 3) continue;
      ++a.topic_asked[t];
      if (right) ++a.topic_correct[t];
    }
  }
  return a;
}

bool record_attempt(AttemptMode mode, const ScoreRecord& record, int32_t seconds_used,
                    const uint32_t* question_seconds, const bool* asked, int32_t seconds_given) {
  AnswerKey key;
  const bool have_key = read_answer_key(key) == pc::ReadStatus::kOk;
  Attempt a = make_attempt(mode, record, have_key ? &key : nullptr, asked);
  a.when = pc::date_time();
  a.stamp = read_student_stamp();
  a.seconds_used = seconds_used;
  a.seconds_given = seconds_given;
  if (question_seconds != nullptr) {
    a.timed = true;
    for (int i = 0; i < kQuestions; ++i)
      a.seconds[i] = static_cast<int32_t>(question_seconds[i] > static_cast<uint32_t>(kMostUsedSeconds)
                                              ? kMostUsedSeconds
                                              : question_seconds[i]);
  }
  return append_attempt(a);
}

bool record_test_attempt(AttemptMode mode, const ScoreRecord& record) {
  // A student granted extended time started from more than 35 minutes.
  const int32_t full = full_test_seconds();
  int32_t left = record.time_left < 0 ? 0 : record.time_left > full ? full : record.time_left;
  ExamRecord exam;
  uint32_t seconds[kQuestions] = {};
  bool timed = false;
  if (read_exam_record(record.student_name, exam)) {
    for (int i = 0; i < kQuestions; ++i) {
      seconds[i] = exam.questions[i].seconds;
      if (seconds[i] > 0) timed = true;
    }
  }
  return record_attempt(mode, record, full - left, timed ? seconds : nullptr, nullptr, full);
}

void remove_stale_history_temps() { remove_stale_temps(kHistoryFile); }

}  // namespace zeb::material
