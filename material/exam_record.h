// The exam-tools file ss_exam.txt beside the score file: test mode's flags
// for review and the time each question took, in a plain text format of the
// suite's own (docs/exam-file.md). The score file's format is fixed, so
// none of this goes there. The file is optional: missing, damaged or of
// another student, it reads as an empty record and nothing is said.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "material/score_file.h"
#include "material/whole_file.h"

namespace zeb::material {

constexpr const char* kExamFileName = "ss_exam.txt";
extern const WholeFile kExamFile;

// No exam-tools file is longer; a longer one is not ours and is not read.
constexpr std::size_t kExamFileLimit = 4096;
// Bounds of the figures; a larger count stays at its bound.
constexpr uint32_t kMostSeconds = 99999;
constexpr uint16_t kMostCount = 9999;

// What test mode keeps of one question.
struct QuestionTrack {
  bool flagged = false;
  uint32_t seconds = 0;  // on screen, summed over its visits
  uint16_t visits = 0;   // times it was put on the screen
  uint16_t changes = 0;  // times an answer already given was replaced
};

struct ExamRecord {
  // The five-minute notice has been shown in this attempt.
  bool notice_shown = false;
  QuestionTrack questions[kQuestions] = {};
};

// The file's text for the record, made for the student of the score file
// (`student_name` as the score record holds it, with its newline).
std::string format_exam_record(const ExamRecord& record, const char* student_name);
// The record from the file's text; false, with `out` left empty, when the
// text is not a whole exam-tools file of this student.
bool parse_exam_record(std::string_view text, const char* student_name, ExamRecord& out);

// Reads the file in the current directory; false, with `out` left empty,
// when it is missing, not a regular file, too long, damaged or another
// student's.
bool read_exam_record(const char* student_name, ExamRecord& out);
// Writes the file whole; false when it could not be written, and then the
// old file is as it was. A read-only file, or a directory in its place, is
// left alone. Never ends the program.
bool write_exam_record(const ExamRecord& record, const char* student_name);
// Removes the file, for a fresh score file.
void clear_exam_record();

}  // namespace zeb::material
