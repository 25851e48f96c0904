#include "material/exam_record.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "material/text_lines.h"

namespace zeb::material {
namespace {

constexpr std::string_view kFirstLine = "ZEB SCIENCE EXAM TOOLS 1";
constexpr std::string_view kStudentLabel = "student ";
constexpr std::string_view kNoticeLabel = "notice ";
constexpr std::string_view kColumnLine = "question flag seconds visits changes";
constexpr std::string_view kLastLine = "end";

// The name as the score record holds it, without its newline, with every
// byte a line could not carry (and the backslash) written as an escape.
std::string escaped_name(const char* student_name) {
  std::string out;
  for (const char* p = student_name; *p != 0 && *p != '\n'; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c == '\\') {
      out += "\\\\";
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

// The next blank-separated word of a line.
std::string_view next_word(std::string_view& line) {
  std::size_t start = line.find_first_not_of(' ');
  if (start == std::string_view::npos) {
    line = {};
    return {};
  }
  line.remove_prefix(start);
  std::size_t end = line.find(' ');
  std::string_view word = line.substr(0, end);
  line.remove_prefix(end == std::string_view::npos ? line.size() : end);
  return word;
}

unsigned bounded(uint32_t value, uint32_t most) { return value < most ? value : most; }

// Digits only (five at most) and no more than `most`.
bool read_count(std::string_view word, uint32_t most, uint32_t& value) {
  if (word.empty() || word.size() > 5) return false;
  uint32_t v = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint32_t>(c - '0');
  }
  if (v > most) return false;
  value = v;
  return true;
}

bool read_question_line(std::string_view line, int number, QuestionTrack& q) {
  uint32_t n = 0, seconds = 0, visits = 0, changes = 0;
  if (!read_count(next_word(line), kQuestions, n) || n != static_cast<uint32_t>(number)) return false;
  std::string_view flag = next_word(line);
  if (flag != "F" && flag != "-") return false;
  if (!read_count(next_word(line), kMostSeconds, seconds)) return false;
  if (!read_count(next_word(line), kMostCount, visits)) return false;
  if (!read_count(next_word(line), kMostCount, changes)) return false;
  if (!next_word(line).empty()) return false;
  q.flagged = flag == "F";
  q.seconds = seconds;
  q.visits = static_cast<uint16_t>(visits);
  q.changes = static_cast<uint16_t>(changes);
  return true;
}

bool parse_lines(std::string_view text, const char* student_name, ExamRecord& r) {
  std::string_view line;
  if (!next_line(text, line) || line != kFirstLine) return false;
  if (!next_line(text, line) || line.substr(0, kStudentLabel.size()) != kStudentLabel ||
      line.substr(kStudentLabel.size()) != escaped_name(student_name))
    return false;
  if (!next_line(text, line) || line.substr(0, kNoticeLabel.size()) != kNoticeLabel) return false;
  std::string_view notice = line.substr(kNoticeLabel.size());
  if (notice != "yes" && notice != "no") return false;
  r.notice_shown = notice == "yes";
  if (!next_line(text, line) || line != kColumnLine) return false;
  for (int q = 1; q <= kQuestions; ++q)
    if (!next_line(text, line) || !read_question_line(line, q, r.questions[q - 1])) return false;
  return next_line(text, line) && line == kLastLine && text.empty();
}

}  // namespace

// The writer's temporary files: this prefix and six letters or digits.
const WholeFile kExamFile{kExamFileName, ".ss_exam.txt.saving-", kExamFileLimit};

std::string format_exam_record(const ExamRecord& record, const char* student_name) {
  std::string out;
  out.reserve(1024);
  out.append(kFirstLine).append("\n");
  out.append(kStudentLabel).append(escaped_name(student_name)).append("\n");
  out.append(kNoticeLabel).append(record.notice_shown ? "yes" : "no").append("\n");
  out.append(kColumnLine).append("\n");
  for (int q = 1; q <= kQuestions; ++q) {
    const QuestionTrack& t = record.questions[q - 1];
    char line[64];
    // Each figure stands right-aligned under its word of the column line.
    std::snprintf(line, sizeof line, "%8d %4s %7u %6u %7u\n", q, t.flagged ? "F" : "-",
                  bounded(t.seconds, kMostSeconds), bounded(t.visits, kMostCount),
                  bounded(t.changes, kMostCount));
    out += line;
  }
  out.append(kLastLine).append("\n");
  return out;
}

bool parse_exam_record(std::string_view text, const char* student_name, ExamRecord& out) {
  ExamRecord r;
  bool whole = text.size() <= kExamFileLimit && parse_lines(text, student_name, r);
  out = whole ? r : ExamRecord{};
  return whole;
}

bool read_exam_record(const char* student_name, ExamRecord& out) {
  out = ExamRecord{};
  std::string text;
  return read_small_file(kExamFile, text) && parse_exam_record(text, student_name, out);
}

bool write_exam_record(const ExamRecord& record, const char* student_name) {
  if (!may_replace(kExamFile)) return false;
  remove_stale_temps(kExamFile);
  const std::string text = format_exam_record(record, student_name);
  const Piece piece{text.data(), static_cast<int>(text.size())};
  return write_whole_file(kExamFile, &piece, 1) == WriteResult::kDone;
}

void clear_exam_record() { unlink(kExamFileName); }

}  // namespace zeb::material
