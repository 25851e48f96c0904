// The question screen the timed test, the tutorial and the review share:
// the windows they lay out alike, the header row above the question, the
// keys that mean the same in all three, and the choice letters.
#pragma once
#include <cstdint>

#include "question/chart_screen.h"
#include "material/passage.h"
#include "material/questions.h"
#include "screen/screen.h"

namespace zeb::question {

// Window slots of the shared layout.
constexpr int kMainWindow = 0;
constexpr int kTextWindow = 1;
constexpr int kHelpWindow = 4;
constexpr int kPassageWindow = 7;
// The full view of the passage takes the help window's place.
constexpr int kViewWindow = kHelpWindow;
// The full-screen window the chart opens over the question in the timed
// test and the tutorial; the review keeps this slot for its options.
constexpr int kGraphWindow = 8;
// The row below the passage window's bottom frame: a window whose top lies
// above it overlaps the rows the passage scroll moves.
constexpr int kBelowPassageRow = 10;

// A question file that cannot be read ends the program with the reader's
// report; the course cursor calls it.
void question_file_failed(pc::ReadStatus status);

// The lines of a question program's help file.
constexpr int kHelpLines = 49;

// Defines the main, question-text, passage and help windows.
void make_question_windows(const char* title);
// Shows the main and question-text windows and writes the key line below.
void show_question_frame(const char* key_line);

// The timed test shows the number in two columns and no topic; the
// tutorial and the review pad the number and name the topic.
enum class HeaderStyle { kTimed, kWithTopic };
// "QUESTION:" with the number and the chart label, then "STUDENT:" with
// the name (and "TOPIC:" with the topic's name).
void draw_question_header(const material::QuestionHeader& header, const char* student,
                          HeaderStyle style);

// What the keys common to every question wait need.
struct CommonKeys {
  const screen::HelpBuffer* help = nullptr;
  material::PassageState* passage = nullptr;
  int graph = 0;
  int number = 0;
  GraphOptions chart{};
};
// F1 help page 1, F9 the question's chart (and its table), Home the full passage, Up and
// Down a scroll step. True when the key was one of them.
bool common_key(const CommonKeys& keys, uint16_t key);

// The choice keys of a letter set: "abcd" or "fghj".
const char* key_letters(material::LetterSet set);
// The same with the skip key first: "sabcd" or "sfghj".
const char* answer_keys(material::LetterSet set);
// Choice 1-4 as marked in the question text: "A " ... "J "; "" for others.
const char* letter_mark(material::LetterSet set, int choice);
// The best answer's mark over its letter in the question text, drawn in
// reverse video: "A+" ... "J+"; "" for others.
const char* best_answer_mark(material::LetterSet set, int choice);

}  // namespace zeb::question
