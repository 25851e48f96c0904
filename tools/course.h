// The course in memory: what the readable source under course/ says, and the
// exact data files the programs read, built from it.
#pragma once
#include <array>
#include <map>
#include <string>
#include <vector>

namespace zeb::course {

struct Diagnostic {
  std::string file;
  int line = 0;  // 0: the file as a whole
  std::string message;
};

std::string format(const Diagnostic& d);

// Window sizes the text is wrapped to. Question text, explanations and hints
// go into windows 73 cells wide; a line that fills the width exactly loses
// its newline, so 72 is the widest line that keeps the next one in place.
// Stored lines hold at most 73 bytes before the newline.
inline constexpr int kQuestionWidth = 72;
inline constexpr int kQuestionBytes = 73;
inline constexpr int kPassageBytes = 70;
inline constexpr int kTextRows = 11;
// Blank passage lines allowed in a row (the passage window shows six).
inline constexpr int kMaxBlankRun = 2;

struct Passage {
  int number = 0;
  std::string heading;             // CP437, after N on line 1
  std::vector<std::string> lines;  // CP437 text lines 2..N+1
  // The "|" lines of the source (tables), UTF-8 without the bar, with their
  // source lines: what a student can look up without the chart.
  std::vector<std::pair<int, std::string>> table_lines;
  std::string file;
  int line = 0;
};

struct Question {
  int number = 0;
  int topic = 0;
  int graph = 0;
  int passage = 0;
  int best = 0;        // 1-4
  int letter_set = 0;  // 0 A B C D, 1 F G H J
  int level = 0;       // 1 one-step lookup, 2 two steps or a comparison, 3 hard
  // What of its chart only the chart gives ("reads KIND" in the heading):
  // empty for a question its passage's text and tables answer as well.
  std::string reads;
  std::vector<std::string> text;
  // Each choice as written in the source (UTF-8, without its "*A "), the
  // source line it stands on, and the heading line of its explanation.
  std::array<std::string, 4> choice_source;
  std::array<int, 4> choice_line{};
  std::array<int, 4> explanation_line{};
  std::array<int, 4> choice_rows{};
  std::array<std::vector<std::string>, 4> choices;
  std::vector<std::string> hint;
  std::string file;
  int line = 0;
};

struct HelpSource {
  std::string name;  // the compiled file name, e.g. "zeb_s.hlp"
  std::vector<std::vector<std::string>> pages;
};

struct Series {
  // The first test's charts: "curve", "antoine" or "panel". Charts with a
  // frame: "curve" and "line" (x y pairs), "hill" (half-saturation pressure
  // and exponent) and "titration" (acid mL, acid M, base M, pKa; a pKa of
  // 0 is a strong acid).
  std::string kind;
  std::string name;
  int colour = 1;
  std::vector<double> values;
  // How a framed chart draws the line: "solid", "dashed" or "dotted"
  // ("style SERIES STYLE"), so that curves differ without colour too.
  std::string style = "solid";
  int line = 0;
};

// A chart drawn on axes that the course source places: the pixel box of
// the axes and the data values at its edges, ticks, dotted levels and
// legend swatches. The first test's charts have no frame and keep their
// fixed drawings.
struct Frame {
  bool set = false;
  int left = 0, top = 0, right = 0, bottom = 0;       // pixels
  double x_min = 0, x_max = 1, y_min = 0, y_max = 1;  // data at the edges
  std::vector<double> x_ticks, y_ticks;
  std::vector<std::pair<double, int>> levels;        // dotted line at y, colour
  struct Swatch {
    int colour, row, column;
  };
  std::vector<Swatch> swatches;  // a short line over cells (row, column..column+1)
  int line = 0;

  int px(double x) const;
  int py(double y) const;
};

// How a chart reads as a table (the "table", "xaxis", "yaxis", "legend",
// "at" and "note" lines of its source), in the PC character set.
struct TableSource {
  bool set = false;
  std::string title;
  std::string x_name, y_name;  // column names with their units: "PO2 (mmHg)"
  int x_decimals = 0, y_decimals = 0;
  std::vector<std::pair<std::string, std::string>> legends;  // series name, legend name
  std::vector<double> at;  // where the series are read; none: their own points
  std::vector<std::string> notes;
  int line = 0;
};

struct Chart {
  int graph = 0;
  Frame frame;
  TableSource table;
  std::vector<Series> series;
  std::string file;
  int line = 0;
};

// One caption of a course's own chart label table (labels.txt), in CP437.
struct LabelSource {
  int graph = 0, row = 0, column = 0;
  std::string text;
  std::string file;
  int line = 0;
};

// The test a course serves (test.txt): its name in the menu's title and the
// nine title lines. Absent, the programs show the first test's.
struct TestCard {
  bool present = false;
  std::string name;
  std::vector<std::string> title;
  std::string file;
};

struct Course {
  std::vector<Passage> passages;
  std::vector<Question> questions;
  std::vector<HelpSource> help;
  std::vector<Chart> charts;
  bool has_labels = false;  // labels.txt present: the course has its own captions
  std::vector<LabelSource> labels;
  TestCard card;
};

inline constexpr char kLetters[2][4] = {{'A', 'B', 'C', 'D'}, {'F', 'G', 'H', 'J'}};

// Source readers: each adds to the course and appends what is wrong.
void parse_questions_source(const std::string& path, const std::string& text,
                            Course& course, std::vector<Diagnostic>& problems);
void parse_help_source(const std::string& path, const std::string& text,
                       const std::string& name, Course& course,
                       std::vector<Diagnostic>& problems);
void parse_chart_source(const std::string& path, const std::string& text,
                        Course& course, std::vector<Diagnostic>& problems);

void parse_label_source(const std::string& path, const std::string& text, Course& course,
                        std::vector<Diagnostic>& problems);
void parse_test_card(const std::string& path, const std::string& text, Course& course,
                     std::vector<Diagnostic>& problems);

// Checks a caption table against the pictures it is written over: every
// caption inside the 40 x 25 grid, none over another, none over a cell the
// picture draws in, and every tick of a framed chart captioned in its cell.
void check_labels(const Course& course, std::vector<Diagnostic>& problems);

// The compiled caption table and test card, for a course that has them.
std::string label_file(const Course& course);
std::string test_card_file(const TestCard& card);

// Reads the whole source folder (questions/*.txt in name order, help/*.txt,
// charts.txt) and runs check_course.
void load_course(const std::string& dir, Course& course, std::vector<Diagnostic>& problems);

// Checks that need the whole course: forty questions numbered in order, seven
// passages, every question's passage present, four charts; and the item
// rules that keep a test-wise student from scoring without the science (see
// check_items).
void check_course(const Course& course, std::vector<Diagnostic>& problems);

// Limits of the item rules over the forty questions.
inline constexpr int kMaxKeyLongest = 12;   // the key is the longest choice
inline constexpr int kMaxKeyDominant = 3;   // the key is over 1.5 times every other
inline constexpr int kMinKeysPerPosition = 8;
inline constexpr int kMaxKeysPerPosition = 12;

// Choice length in characters as the student sees them (UTF-8 code points).
int choice_length(const std::string& utf8);
// The key is longer than every other choice. A tie is not counted: where two
// choices share the greatest length, "pick the longest" names no answer.
bool key_is_longest(const Question& q);
// The key is longer than one and a half times every other choice.
bool key_dominates(const Question& q);

// The item rules: odd questions are lettered A-D and even ones F-J, the key
// is not given away by its length, each answer position is keyed 8 to 12
// times, and the best answer's explanation does not open with "Correct"
// (it is also shown after two wrong tries).
void check_items(const Course& course, std::vector<Diagnostic>& problems);

// Limits of the cue rules.
inline constexpr int kMaxMiddleKeyPercent = 60;  // of the questions with four numeric choices
inline constexpr int kMaxKeyRun = 2;             // keys at one position in a row in a passage
inline constexpr int kAllPositionsFrom = 5;      // a passage this long keys every position
inline constexpr int kMinChartReadings = 2;      // questions only a chart answers, per chart
// How near a caption must come to its curve, in pixels.
inline constexpr int kCaptionReach = 12;

// The choice's number when it begins with one ("1,000 torr" gives 1000).
bool leading_number(const std::string& utf8, double& value);
// The key is the second or third of four different numbers.
bool key_is_middle(const Question& q);
// Whether text states the choice: the choice (minus a closing period) stands
// in it as words of their own, letter case, blanks and thousands commas
// aside. Both in the PC character set.
bool states(const std::string& text, const std::string& choice);

// What the chart rules accept in "reads KIND".
inline constexpr const char* kReadings[] = {"crossing", "maximum", "minimum", "end",
                                            "between", "beyond", "trend", "shape"};

// The rules against answering without the science: the key not a middle
// value too often, no runs of one key position in a passage and no position
// left out of a long one, no wrong choice's explanation or hint that states
// the key, no question that states another one's key.
void check_cues(const Course& course, std::vector<Diagnostic>& problems);
// The chart rules: every series of a chart is named at its curve, so that
// the picture reads without colour, and every chart has questions that only
// it answers ("reads KIND"), whose numeric keys no table of the passage holds.
void check_chart_rules(const Course& course, std::vector<Diagnostic>& problems);

// What the compiler prints after a good build: the questions by level, the
// keys by position, and how often the key is the longest choice.
std::string summary(const Course& course);

// The compiled files by name; text files in CP437 with CR LF line ends.
std::map<std::string, std::string> build_files(const Course& course);

// Text file helpers for the compiled form.
std::string join_dos_lines(const std::vector<std::string>& lines);
// Splits a compiled text file into lines without their line ends; sets
// bare_lf when a line ends in a lone line feed.
std::vector<std::string> split_dos_lines(const std::string& bytes, bool& bare_lf);

}  // namespace zeb::course
