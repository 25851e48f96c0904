// The screen as speech: what the reading console says about video memory.
// It knows the screen only as cells (frames, titles, text, the bracketed
// markers) and the fixed rows of the question screens, never the programs'
// logic, so that one reading serves every program. Pure, for tests.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/pc.h"

namespace zeb::pc::reading {

// What the reader looks at: the text cells, or the label grid in mode 4.
struct Snapshot {
  int mode = 3;
  int cursor_row = 0, cursor_col = 0;
  std::array<uint8_t, kRows * kCols * 2> cells{};  // character, attribute
  std::array<unsigned char, kRows * kLabelCols> labels{};

  static Snapshot of_machine();
  // A text screen from 25 rows of CP437 text (tests).
  static Snapshot of_rows(const std::vector<std::string>& rows);
  unsigned char at(int row, int col) const {
    return cells[static_cast<std::size_t>(160 * row + 2 * col)];
  }
};

// A screen text made speakable: frames and rule lines dropped, table
// columns and "|" read as commas, "<ESC>" as "Escape", arrows as words,
// letter-spaced captions closed up, runs of blanks made one.
std::string speakable(const std::u32string& glyphs);

// Lines of at most `width` characters for a braille display: a longer one
// goes on in the next line, parted at a word (a word longer than the line
// at the width).
std::vector<std::string> wrap_lines(const std::vector<std::string>& lines, std::size_t width);

// One window of the screen: a complete frame, its title and its inside.
struct Frame {
  int top = 0, left = 0, bottom = 0, right = 0;
  std::string title;
  bool operator<(const Frame& o) const {
    return std::tie(top, left, bottom, right, title) < std::tie(o.top, o.left, o.bottom, o.right, o.title);
  }
  bool operator==(const Frame& o) const = default;
};

// The windows on a text screen: complete frames not inside another one.
std::vector<Frame> find_frames(const Snapshot& s);

// The keys the reading console answers itself (the programs ignore them):
// Alt and a letter.
namespace keys {
constexpr uint16_t kScreen = 0x1F00;    // Alt+S: the whole screen
constexpr uint16_t kQuestion = 0x1000;  // Alt+Q: the current question
constexpr uint16_t kPassage = 0x1900;   // Alt+P: the passage from its start
constexpr uint16_t kTime = 0x1400;      // Alt+T: the time left
constexpr uint16_t kCounts = 0x2E00;    // Alt+C: the status counts
constexpr uint16_t kHelp = 0x2300;      // Alt+H: these keys
}  // namespace keys

class ScreenReader {
 public:
  // The lines to say about what changed since the last update. `key` is
  // the key the program took since then (0: none): a step the screen
  // hardly shows (an answer, a window closed, an ignored key) is still said.
  std::vector<std::string> update(const Snapshot& s, uint16_t key = 0);
  // The next update reads the whole screen as new.
  void forget();

  // Answers to the reader's own keys, about the screen of the last update.
  std::vector<std::string> answer(uint16_t key) const;
  static bool is_reader_key(uint16_t key);

  std::vector<std::string> whole_screen() const;
  std::vector<std::string> question() const;
  std::vector<std::string> passage() const;
  std::vector<std::string> time_left() const;
  std::vector<std::string> status_counts() const;

 private:
  struct Marker {
    int col;            // the column of the X
    std::string label;  // what to say: "choice B", "A marked *"
  };
  struct Row {
    std::string text;  // speakable, markers left out
    std::u32string raw;
    std::vector<Marker> markers;
    int indent = 0;  // first column with text, from the region's left
    int end = 0;     // last column with text + 1, from the region's left
    int width = 0;   // the region's width
    bool item = false;   // starts a choice or an entry
    bool table = false;  // a row of a table
    bool keys = false;   // names keys ("<F1> HELP"): a line of its own
  };
  // One line to say, with where it stood so that wrapped rows join.
  struct Piece {
    int region = -2;  // -1: outside windows; a frame's top row; -2: alone
    int row = 0;
    Row line;
  };

  std::vector<std::string> changes(const Snapshot& s);
  std::string question_number() const;
  Row read_row(const Snapshot& s, int row, int c0, int c1, bool outside) const;
  bool question_layout() const;
  bool row_hidden(int row, const Row& r) const;
  void say_row(std::vector<Piece>& out, int region, int row, const Row& now, const Row* before) const;
  void say_frame(std::vector<Piece>& out, const Frame& f, const std::vector<Row>& rows) const;
  void track_passage(const std::vector<Row>& rows, const std::vector<Row>* before, int shift);
  std::string key_for(const std::string& word) const;
  static std::vector<std::string> join(const std::vector<Piece>& pieces);
  static Piece alone(const std::string& text);

  Snapshot shown_;
  bool have_shown_ = false;
  bool in_graphics_ = false;
  std::vector<Frame> frames_;
  // What was last said of each row outside the windows, and of each
  // window's rows; kept while a window hides them.
  std::array<Row, kRows> loose_{};
  std::array<bool, kRows> loose_known_{};
  std::map<Frame, std::vector<Row>> windows_;
  std::vector<std::string> labels_;
  // The passage lines seen so far, from the first one shown.
  std::deque<Row> passage_;
  int passage_at_ = 0;  // index in passage_ of the window's top row
  // What a step is measured against: the question and the choice marked
  // before it, and whether this screen has had its "no action".
  std::string question_before_;
  std::string choice_before_;
  bool no_action_said_ = false;
};

}  // namespace zeb::pc::reading
