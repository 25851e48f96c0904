// The history of attempts ss_history.txt in the course directory: one line
// per finished attempt, appended whole (docs/history-file.md). No program
// needs the file to work; a line that is not whole and intact is skipped.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "material/answer_key.h"
#include "material/score_file.h"
#include "platform/pc.h"

namespace zeb::material {

constexpr const char* kHistoryFileName = "ss_history.txt";
// The file is kept below this size: an append that would pass it first
// rewrites the file with its newest lines only (at most half of it).
constexpr std::size_t kHistoryLimit = 128 * 1024;
// No line the writer makes is longer.
constexpr std::size_t kHistoryLineLimit = 600;
// Bounds of a figure in the file.
constexpr int32_t kMostUsedSeconds = 99999;

enum class AttemptMode {
  kTest,                // a test that reached its end (status 4)
  kTutorial,            // a tutorial that reached its end (status 8)
  kRetake,              // the missed questions of a finished test, retaken
  kTestUnfinished,      // a test's progress when the score file was cleared
  kTutorialUnfinished,  // a tutorial's progress when the score file was cleared
};

// The mode's word in the file ("test", "retake", ...).
const char* mode_word(AttemptMode mode);

struct Attempt {
  pc::DateTime when;
  AttemptMode mode = AttemptMode::kTest;
  std::string name;  // the score file's name line without its line end
  int16_t answers[kQuestions] = {};
  // Correct out of asked, in all and for topics 1 to 3; `scored` is false
  // when no answer key could be read, and then none of these is known.
  bool scored = false;
  int correct = 0, asked = 0;
  int topic_correct[4] = {}, topic_asked[4] = {};
  // Seconds the attempt took, -1 when not known.
  int32_t seconds_used = -1;
  // Seconds on each question, where test mode recorded them.
  bool timed = false;
  int32_t seconds[kQuestions] = {};
  // Seconds the clock started from (more than 35 minutes with extended
  // time), -1 when not known or not timed.
  int32_t seconds_given = -1;
  // The student's stamp of the name entry (material/student_stamp.h); ""
  // for a line written before stamps, or without the stamp file.
  std::string stamp;
};

// The attempt as one line of the file, with its line end.
std::string format_attempt(const Attempt& attempt);
// One line of the file (with or without its line end); false when it is
// not a whole, intact line of this format.
bool parse_attempt(std::string_view line, Attempt& out);
// Every intact line of a text, oldest first; the others are skipped.
std::vector<Attempt> parse_history(std::string_view text);

// The file's attempts, oldest first: empty when it is missing or not a
// regular file. At most the last kHistoryLimit bytes are read.
std::vector<Attempt> read_history();

// The attempts of one student: the same name and the same stamp. Other
// students' lines stay in the file; the views leave them out.
std::vector<Attempt> own_attempts(const std::vector<Attempt>& attempts, std::string_view name,
                                  std::string_view stamp);
// The student of the score file in the current directory, by the name of
// `record` and the stamp on record: that student's attempts.
std::vector<Attempt> read_own_history(const ScoreRecord& record);
// The score file's name line without its line end.
std::string student_name(const ScoreRecord& record);

// Adds the attempt at the end of the file: the whole line in one write,
// then synced, so after any crash the line is either all there or reads as
// damaged and is skipped. False when it could not be written. Never ends
// the program, and never changes another line.
bool append_attempt(const Attempt& attempt);

// Whether an attempt could not be added: something that is not a regular
// file is in the file's place (a directory, a FIFO, a symbolic link), or
// the effective user may not read and write it. A missing file can be made.
bool history_refuses_writing();

// The attempt of a score record, scored against `key` (or unscored when it
// is null). `asked` marks the questions the attempt covered (all forty when
// null); the answers of the others are kept as 0.
Attempt make_attempt(AttemptMode mode, const ScoreRecord& record, const AnswerKey* key,
                     const bool* asked = nullptr);

// Makes the attempt with the date and time of now and the answer key of the
// course directory (when it can be read), and appends it.
bool record_attempt(AttemptMode mode, const ScoreRecord& record, int32_t seconds_used,
                    const uint32_t* question_seconds = nullptr, const bool* asked = nullptr,
                    int32_t seconds_given = -1);

// A test's attempt: the time given is the clock it started from, the time
// used is what the clock lost, and the seconds
// on each question come from the exam-tools file when it holds them for
// this student.
bool record_test_attempt(AttemptMode mode, const ScoreRecord& record);

// The temporary files of the rewrite that bounds the file.
void remove_stale_history_temps();

}  // namespace zeb::material
