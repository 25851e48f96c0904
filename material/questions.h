// Question files zebs01.dat - zebs04.dat: ten questions a file, addressed by
// line number through the index line and each question's header line.
#pragma once
#include <cstdint>

#include "platform/dosfile.h"

namespace zeb::material {

constexpr int kQuestionSlots = 250;
constexpr int kQuestionSlotBytes = 75;
constexpr int kQuestionFileMaxLines = 248;
constexpr int kQuestionsPerFile = 10;
constexpr int kQuestionFiles = 4;

extern const char* const kQuestionFileNames[5];  // index 0 unused
extern const char* const kTopicNames[4];

// Line slots of the loaded question file; slot n holds line n.
class QuestionBuffer {
 public:
  QuestionBuffer();
  // Line n with its newline; "" for slots the file did not fill.
  const char* line(int n) const;
  char* slot(int n);
  int lines() const { return lines_; }
  void set_lines(int n) { lines_ = n; }

 private:
  char data_[kQuestionSlots][kQuestionSlotBytes];
  int lines_ = 0;
};

// Everything READ_FILE rebuilds.
struct QuestionFile {
  QuestionBuffer buffer;
  int16_t question_start[kQuestionsPerFile] = {};
  char index_line[kQuestionSlotBytes] = {};
};

// The per-program extra steps of the one reader.
struct ReadFileOptions {
  // Test mode: the deadline, moved later by the seconds the load took.
  int32_t* deadline = nullptr;
  // Explanation mode: slot 2 becomes "skipped", the text of no choice.
  bool skipped_line = false;
};

[[nodiscard]] pc::ReadStatus READ_FILE(QuestionFile& file, const char* file_name,
                                      const ReadFileOptions& options = {});

// The passage of each question (index 0 for question 1) from the four
// question files, for a program that does not show them: never ends the
// program, and a question whose file is missing or damaged gets 0.
void read_question_passages(int (&passages)[40]);

// The two ways a question letters its choices. The header's field is 1 for
// F G H J; any other number reads as A B C D.
enum class LetterSet { kABCD, kFGHJ };
// The row of a table with one entry a letter set.
constexpr int set_index(LetterSet set) { return set == LetterSet::kFGHJ ? 1 : 0; }

struct QuestionHeader {
  int text_lines = 0;
  int choice_lines[4] = {};
  int hint_lines = 0;
  int number = 0;
  int best_answer = 0;
  int choice_rows[4] = {};
  int passage = 0;
  LetterSet letter_set = LetterSet::kABCD;
  int topic = 0;
  int graph = 0;
};

QuestionHeader decode_header(const char* line);

struct LineRange {
  int first = 0;
  int last = -1;  // last < first: empty
};

// Where a question's parts lie, from its header line number s.
struct QuestionBlocks {
  int header_line = 0;
  LineRange text;
  LineRange choice[4];
  LineRange hint;
};

QuestionBlocks block_ranges(int header_line, const QuestionHeader& header);

// Question q (1-40): its file number (1-4) and position (0-9).
inline int file_of_question(int q) { return (q - 1) / kQuestionsPerFile + 1; }
inline int position_of_question(int q) { return (q - 1) % kQuestionsPerFile; }

// The four letters of a letter set: "ABCD" or "FGHJ".
const char* choice_letters(LetterSet set);

// A place in the course: a question file and a position in it. The file
// is loaded into `questions` whenever the cursor enters it, with the
// program's own reading options.
class CourseCursor {
 public:
  // What the program does when a file cannot be read (it does not return).
  using ReadFailure = void (*)(pc::ReadStatus status);

  CourseCursor(QuestionFile& questions, const ReadFileOptions& options, ReadFailure on_failure)
      : questions_(questions), options_(options), on_failure_(on_failure) {}

  int file() const { return file_; }
  int position() const { return position_; }
  // The header line of the question here.
  int header_line() const { return questions_.question_start[position_]; }
  // The fourth file may hold fewer than ten questions: a place of it whose
  // index entry is 0 lies past the last question of the course.
  bool past_last_question() const { return file_ == kQuestionFiles && header_line() == 0; }

  // Question n (1-40); its file is read again even when it is loaded.
  void go_to(int question);
  // One place on, into the next file after a file's tenth place; false at
  // the course's last place, where the cursor stays.
  bool next();
  // One place back; false at the first place, where the cursor stays.
  bool previous();

 private:
  void load(int file);

  QuestionFile& questions_;
  ReadFileOptions options_;
  ReadFailure on_failure_;
  int file_ = 1;
  int position_ = 0;
};

}  // namespace zeb::material
