// The score file ss_zeb.dat: the one piece of state the programs share.
#pragma once
#include <cstdint>
#include <sys/types.h>

#include "material/whole_file.h"
#include "platform/dosfile.h"

namespace zeb::material {

enum StatusCode : int16_t {
  STATUS_NONE = 0,
  STATUS_TEST_IN_PROGRESS = 1,
  STATUS_TEST_COMPLETED = 4,
  STATUS_TUTORIAL_IN_PROGRESS = 5,
  STATUS_TUTORIAL_COMPLETED = 8,
};

enum AnswerCode : int16_t {
  ANSWER_NONE = 0,
  ANSWER_SKIPPED = 9,
};

constexpr int kQuestions = 40;
constexpr int16_t kFullTestTime = 2100;  // 35 minutes
constexpr const char* kScoreFileName = "ss_zeb.dat";

struct ScoreRecord {
  char student_name[24] = {};
  int16_t time_left = 0;
  int16_t status = 0;
  int16_t reserved = 0;
  int16_t answers[kQuestions] = {};
};

// The file into the record; a number the file lacks keeps the record's
// value. A missing file cannot be opened, an empty one is an I/O error:
// what to do about either is the program's choice.
[[nodiscard]] pc::ReadStatus READ_SCORES(ScoreRecord& record);
// READ_SCORES without the sweep of stale temporary files: a reader from
// outside the suite (the class progress page) leaves the directory as it is.
[[nodiscard]] pc::ReadStatus read_score_file(ScoreRecord& record);
// The record written whole in place of the file, or the file left as it
// was: a file that refuses writing cannot be opened, a failed write is an
// I/O error, and the program ends with its report.
[[nodiscard]] pc::ReadStatus WRITE_SCORES(const ScoreRecord& record);

// The status rules of the two programs that write answers.
int16_t test_status(const ScoreRecord& record, bool time_expired);
int16_t tutorial_status(const ScoreRecord& record);

// A decimal digit gives its value, anything else 0.
int16_t digit_value(int ch);

// The file's exact bytes as WRITE_SCORES writes them (CR LF line ends).
struct ScoreBytes {
  char data[128];
  int length;
};

// System calls of the writer, replaceable so that tests can fail each one
// (the writer of every file written whole uses them).
using ScoreFileOps = FileWriteOps;
inline ScoreFileOps& score_file_ops() { return file_write_ops(); }
inline void reset_score_file_ops() { reset_file_write_ops(); }

// The score file as a file written whole.
extern const WholeFile kScoreFile;

// Removes the temporary files of writers that are gone (READ_SCORES and
// WRITE_SCORES do it first), of the score file and of the suite's own files
// beside it (exam tools, extended time): only files of a writer's own name pattern that no living
// writer holds locked.
void remove_stale_score_temps();
bool is_score_temp_name(const char* name);

// Whether a save can work here, for the effective user: the directory must
// take the new file, and a score file in place must not be read-only (nor a
// directory).
bool course_directory_writable();
bool score_file_refuses_writing();

}  // namespace zeb::material
