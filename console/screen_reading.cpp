/*
 * Turns snapshots of the text screen into lines to be read aloud or in braille, by comparing what
 * is on it with what was kept from before. update() runs changes(), which finds the framed
 * windows, reads rows outside and inside them through read_row() and speakable(), and lets
 * say_row() pass on what differs; join() then closes up rows that run on. The kept rows, windows,
 * labels and passage are shared state that updates write and the answers to reader keys only read.
 * An answer therefore shows the screen as of the last update(), and asking for it does not alter
 * what counts as new. The question screen is recognised by fixed positions, which several methods
 * rely on.
 */
#include "console/screen_reading.h"

#include <algorithm>
#include <cstring>

#include "platform/cp437.h"
#include "platform/machine.h"

namespace zeb::pc::reading {
namespace {

// ---- Cells ----

bool is_horizontal(char32_t c) { return c == U'─' || c == U'═'; }
bool is_vertical(char32_t c) { return c == U'│' || c == U'║'; }
bool is_top_left(char32_t c) { return c == U'┌' || c == U'╔' || c == U'╓' || c == U'╒'; }
bool is_top_right(char32_t c) { return c == U'┐' || c == U'╗' || c == U'╖' || c == U'╕'; }
bool is_bottom_left(char32_t c) { return c == U'└' || c == U'╚' || c == U'╙' || c == U'╘'; }
bool is_bottom_right(char32_t c) { return c == U'┘' || c == U'╝' || c == U'╜' || c == U'╛'; }
// The whole Unicode box drawing block, so tees and crossings count too, which the corner and side
// tests above leave out.
bool is_box(char32_t c) { return c >= 0x2500 && c <= 0x257F; }
bool is_space(char32_t c) { return c == U' ' || c == 0xA0; }
bool is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool is_lower(char32_t c) { return c >= U'a' && c <= U'z'; }

char32_t glyph(const Snapshot& s, int row, int col) { return cp437::to_unicode(s.at(row, col)); }

std::u32string row_glyphs(const Snapshot& s, int row, int c0, int c1) {
  std::u32string out;
  for (int c = c0; c <= c1; ++c) out += glyph(s, row, c);
  return out;
}

std::string utf8(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) cp437::append_utf8(out, c);
  return out;
}

// Lets wrap_lines() count characters instead of bytes. The lead byte gives the length and 0x7F >>
// len masks off its length bits: for C3 A9, C3 & 1F is 3, and 3 << 6 | 29 gives E9. A sequence cut
// short by the end of the text stops there.
std::u32string u32_of(const std::string& text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
    char32_t v = len == 1 ? c : c & (0x7F >> len);
    for (std::size_t k = 1; k < len && i + k < text.size(); ++k) v = (v << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out += v;
    i += len;
  }
  return out;
}

std::u32string trim(const std::u32string& t) {
  std::size_t a = 0, b = t.size();
  while (a < b && is_space(t[a])) ++a;
  while (b > a && is_space(t[b - 1])) --b;
  return t.substr(a, b - a);
}

// Closes up runs of single characters set one blank apart ("C L E A R"),
// the way captions are spaced out for show.
std::u32string close_letter_spacing(const std::u32string& t) {
  std::u32string out;
  std::size_t i = 0;
  while (i < t.size()) {
    // A run: x, blank, x, blank, x ... where every x stands alone.
    std::size_t j = i;
    int singles = 0;
    // True for a character with a blank or the end of the text on both sides.
    auto single_at = [&](std::size_t k) {
      return k < t.size() && !is_space(t[k]) && (k == 0 || is_space(t[k - 1])) &&
             (k + 1 >= t.size() || is_space(t[k + 1]));
    };
    while (single_at(j)) {
      ++singles;
      if (j + 2 < t.size() && is_space(t[j + 1]) && single_at(j + 2)) {
        j += 2;
      } else {
        break;
      }
    }
    // Three single characters may be ordinary text, so "A B C" stays as it is, while the five of
    // "C L E A R" become "CLEAR". The blank after the run is left in place, as i stops just behind
    // the last character.
    if (singles >= 4) {
      for (std::size_t k = i; k <= j; k += 2) out += t[k];
      i = j + 1;
      continue;
    }
    out += t[i];
    ++i;
  }
  return out;
}

std::u32string key_word(const std::u32string& inside) {
  if (inside == U"ESC") return U"Escape";
  if (inside == U"SPACE BAR") return U"Space bar";
  if (inside == U"↑") return U"Up";
  if (inside == U"↓") return U"Down";
  if (inside == U"←") return U"Left";
  if (inside == U"→") return U"Right";
  return inside;
}

// The search goes on behind the inserted text, so a `to` that contains `from` is not replaced
// again. `from` must not be empty, or the loop would not end.
std::u32string replace_all(std::u32string t, const std::u32string& from, const std::u32string& to) {
  std::size_t at = 0;
  while ((at = t.find(from, at)) != std::u32string::npos) {
    t.replace(at, from.size(), to);
    at += to.size();
  }
  return t;
}

// Replaces `word` where it stands as a word of its own between blanks,
// unless the words after it already say so (a legend: "--  not yet seen").
std::u32string replace_words(const std::u32string& t, const std::u32string& word, const std::u32string& to) {
  std::u32string out;
  // Only the first word of the replacement is compared with what follows: for "not seen" that is
  // "not", so "-- not yet seen" keeps its dashes. Words must already be one blank apart, or an
  // empty word would be taken for the next one.
  std::u32string to_first = to.substr(0, to.find(U' '));
  std::size_t i = 0;
  while (i < t.size()) {
    std::size_t end = t.find(U' ', i);
    if (end == std::u32string::npos) end = t.size();
    std::size_t next_end = end < t.size() ? t.find(U' ', end + 1) : end;
    if (next_end == std::u32string::npos) next_end = t.size();
    bool explained = end < t.size() && t.compare(end + 1, next_end - end - 1, to_first) == 0;
    out += t.substr(i, end - i) == word && !explained ? to : t.substr(i, end - i);
    if (end < t.size()) out += U' ';
    i = end + 1;
  }
  return out;
}

// One cell of a table or of a separated line, made speakable.
std::u32string speak_piece(std::u32string t) {
  // Key names in angle brackets: "<F1> HELP" is "F1 HELP".
  std::u32string out;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == U'<') {
      std::size_t close = t.find(U'>', i + 1);
      // A "<" with no ">" within 12 cells is an ordinary character, such as a less-than sign, and
      // stays in the text.
      if (close != std::u32string::npos && close - i <= 12) {
        out += key_word(t.substr(i + 1, close - i - 1));
        i = close;
        continue;
      }
    }
    out += t[i];
  }
  t = close_letter_spacing(out);
  for (char32_t& c : t) {
    if (c == U'↑' || c == U'↓' || c == U'←' || c == U'→') continue;
    // Control codes, block and shading cells and braille patterns carry no words here. As blanks
    // they disappear when runs of blanks are closed up below.
    if (c < 0x20 || (c >= 0x2580 && c <= 0x259F) || (c >= 0x2800 && c <= 0x28FF) || c == 0xA0) c = U' ';
  }
  // The blanks around the words keep neighbouring arrows apart: "↑↓" becomes "Up Down" once the
  // doubled blanks are closed up, so this has to come before that step.
  t = replace_all(t, U"↑", U" Up ");
  t = replace_all(t, U"↓", U" Down ");
  t = replace_all(t, U"←", U" Left ");
  t = replace_all(t, U"→", U" Right ");
  // One blank between words.
  std::u32string one;
  for (char32_t c : t) {
    if (is_space(c) && (one.empty() || is_space(one.back()))) continue;
    one += is_space(c) ? U' ' : c;
  }
  one = trim(one);
  // Marks a synthesizer drops or spells out, as the words they stand for.
  one = replace_words(one, U"--", U"not seen");
  one = replace_words(one, U"FLAG", U"flagged");
  // Help lines part their keys with " : ".
  one = replace_all(one, U" : ", U", ");
  // A colon left hanging after a blank is dropped, but "QUESTION:" keeps its own: speakable()
  // needs it to read on to the number, and question_number() searches for it.
  if (!one.empty() && one.back() == U':' && one.size() >= 2 && one[one.size() - 2] == U' ')
    one = trim(one.substr(0, one.size() - 1));
  if (!one.empty() && one.front() == U':') one = trim(one.substr(1));
  return one;
}

// Markers: "[X]" and "[ ]" with the X at column `col` of the glyphs.
bool marker_at(const std::u32string& g, std::size_t col, bool* set) {
  if (col == 0 || col + 1 >= g.size()) return false;
  if (g[col - 1] != U'[' || g[col + 1] != U']') return false;
  if (g[col] == U'X') {
    *set = true;
    return true;
  }
  if (g[col] == U' ') {
    *set = false;
    return true;
  }
  // A star is a marker too, but leaves *set alone. The caller must set it to false beforehand and
  // look for the star itself.
  return g[col] == U'*';
}

// The digits of a clock ("34:59", " 4:59") that cover column p.
bool in_clock(const std::u32string& g, std::size_t p) {
  // The colon of a clock is at most two cells from any of its digits, so only those columns are
  // tried. In "34:59" the colon is at 2, and columns 0 to 4 all count as covered.
  for (std::size_t k = (p >= 2 ? p - 2 : 0); k <= p + 2 && k < g.size(); ++k) {
    if (g[k] != U':' || k < 2 || k + 2 >= g.size()) continue;
    if (is_digit(g[k - 1]) && (is_digit(g[k - 2]) || is_space(g[k - 2])) && is_digit(g[k + 1]) &&
        is_digit(g[k + 2]))
      return true;
  }
  return false;
}

// True when the two rows differ only in the digits of a running clock.
bool only_clock_ticked(const std::u32string& before, const std::u32string& after) {
  // Rows of different length are no tick. That includes the empty raw text of a row without a
  // predecessor, so a clock is read when it first appears and stays quiet afterwards.
  if (before.size() != after.size() || before == after) return false;
  for (std::size_t p = 0; p < after.size(); ++p) {
    if (before[p] == after[p]) continue;
    // Blanks pass as digits because the tens may vanish: "10:00" turns into " 9:59".
    bool digits = (is_digit(before[p]) || is_space(before[p])) && (is_digit(after[p]) || is_space(after[p]));
    if (!digits || !in_clock(after, p) || !in_clock(before, p)) return false;
  }
  return true;
}

bool starts_item(const std::u32string& raw) {
  std::u32string t = trim(raw);
  // Two blanks are required after the letter, so a sentence that begins with "A cell" is not taken
  // for an answer choice. join() starts a new line at an item.
  if (t.size() >= 3 && t[0] >= U'A' && t[0] <= U'J' && is_space(t[1]) && is_space(t[2])) return true;
  if (t.rfind(U"**", 0) == 0) return true;
  return t.size() >= 2 && is_digit(t[0]) && (t[1] == U'.' || t[1] == U')');
}

// The captions laid over a graphics screen, top to bottom. A zero cell holds no label and counts
// as a blank; a caption ends where three blanks in a row begin, so one or two blanks stay inside
// it.
std::vector<std::string> label_lines(const Snapshot& s) {
  std::vector<std::string> out;
  for (int r = 0; r < kRows; ++r) {
    std::u32string g;
    for (int c = 0; c < kLabelCols; ++c) {
      unsigned char ch = s.labels[static_cast<std::size_t>(r * kLabelCols + c)];
      g += ch ? cp437::to_unicode(ch) : U' ';
    }
    // Labels that stand apart on one row are separate captions.
    std::size_t i = 0;
    while (i < g.size()) {
      while (i < g.size() && is_space(g[i])) ++i;
      std::size_t j = i;
      while (j < g.size() && !(j + 2 < g.size() && is_space(g[j]) && is_space(g[j + 1]) && is_space(g[j + 2]))) ++j;
      if (j > i) {
        std::u32string piece = speak_piece(g.substr(i, j - i));
        if (!piece.empty()) out.push_back(utf8(piece));
      }
      i = j;
    }
  }
  return out;
}

const char* const kReaderHelp[] = {
    "Reader keys: Alt+S the whole screen, Alt+Q the question,",
    "Alt+P the passage from its start, Alt+T the time left,",
    "Alt+C the status counts, Alt+H these keys.",
};

}  // namespace

// ---- Text ----

std::string speakable(const std::u32string& glyphs) {
  // Frame and table lines part the text into pieces; "|" does too.
  // So does a wide gap between two phrases on one row.
  std::vector<std::u32string> pieces(1);
  int blanks = 0;
  for (char32_t c : glyphs) {
    blanks = is_space(c) ? blanks + 1 : 0;
    // Tested for exactly three, so a longer gap opens one new piece and not one per blank.
    if (blanks == 3) pieces.emplace_back();
    // Sides, corners and crossings separate cells: "│ Red │ 5 │" is read as "Red, 5". Horizontal
    // lines only turn into blanks, which frees a title set into a frame's top line. Empty pieces
    // are skipped below.
    if ((is_box(c) && !is_horizontal(c)) || c == U'|') {
      pieces.emplace_back();
    } else {
      pieces.back() += is_horizontal(c) ? U' ' : c;
    }
  }
  std::u32string out;
  for (const std::u32string& p : pieces) {
    std::u32string spoken = speak_piece(p);
    if (spoken.empty()) continue;
    // "QUESTION:   1" and "F1   -  Start" read on; other pieces are a list.
    bool reads_on = out.empty() ? false
                                : out.back() == U':' || out.back() == U'=' || spoken.front() == U'-' ||
                                      spoken.front() == U'=';
    if (!out.empty()) out += reads_on ? U" " : U", ";
    out += spoken;
  }
  return utf8(out);
}

// `width` counts characters and must be at least 1, as a cut of zero would never shorten the rest.
std::vector<std::string> wrap_lines(const std::vector<std::string>& lines, std::size_t width) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    std::u32string rest = u32_of(line);
    while (rest.size() > width) {
      // The search starts at index `width` itself, so a word that exactly fills the line still
      // fits: at width 5, "hello world" breaks at the blank at 5 into "hello" and "world". The
      // blank is dropped; a word too long for the line is cut at `width` and loses nothing.
      std::size_t cut = rest.rfind(U' ', width);
      std::size_t next = cut;
      if (cut == std::u32string::npos || cut == 0) cut = next = width;
      else ++next;
      out.push_back(utf8(rest.substr(0, cut)));
      rest = rest.substr(next);
    }
    out.push_back(utf8(rest));
  }
  return out;
}

Snapshot Snapshot::of_machine() {
  const Machine& m = machine();
  Snapshot s;
  s.mode = m.mode;
  s.cursor_row = m.cursor_row;
  s.cursor_col = m.cursor_col;
  // Copies as many bytes as a snapshot holds from the start of video memory, so later writes by
  // the program do not alter the screen kept for comparison.
  std::memcpy(s.cells.data(), m.vram.data(), s.cells.size());
  s.labels = m.labels;
  return s;
}

// Builds a screen from plain strings, one byte per cell in the code page glyph() decodes. Missing
// rows and the cells behind a short row are blank; mode, cursor and labels keep their defaults.
Snapshot Snapshot::of_rows(const std::vector<std::string>& rows) {
  Snapshot s;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      // A cell takes two bytes, the character first, so a row takes 160: row 2, column 3 is at
      // 326.
      std::size_t at = static_cast<std::size_t>(160 * r + 2 * c);
      const std::string* row = r < static_cast<int>(rows.size()) ? &rows[static_cast<std::size_t>(r)] : nullptr;
      s.cells[at] = row && c < static_cast<int>(row->size()) ? static_cast<uint8_t>((*row)[static_cast<std::size_t>(c)]) : ' ';
      s.cells[at + 1] = 0x07;
    }
  return s;
}

std::vector<Frame> find_frames(const Snapshot& s) {
  std::vector<Frame> found;
  for (int t = 0; t < kRows - 2; ++t) {
    for (int l = 0; l < kCols - 2; ++l) {
      if (!is_top_left(glyph(s, t, l)) || !is_horizontal(glyph(s, t, l + 1))) continue;
      // The cells between the top corners are not checked, because a title may interrupt the line.
      // The bottom line gets no such allowance and must be unbroken.
      int r = l + 1;
      while (r < kCols && !is_top_right(glyph(s, t, r))) ++r;
      if (r >= kCols || r < l + 2) continue;
      // Both sides must be intact down to the bottom corners, with at least one row between. A
      // window whose border is partly covered is therefore not found, and changes() has to keep
      // its rows from earlier.
      int b = t + 1;
      while (b < kRows && is_vertical(glyph(s, b, l)) && is_vertical(glyph(s, b, r))) ++b;
      if (b >= kRows || b < t + 2) continue;
      if (!is_bottom_left(glyph(s, b, l)) || !is_bottom_right(glyph(s, b, r))) continue;
      bool bottom_line = true;
      for (int c = l + 1; c < r && bottom_line; ++c) bottom_line = is_horizontal(glyph(s, b, c));
      if (!bottom_line) continue;
      found.push_back({t, l, b, r, speakable(row_glyphs(s, t, l + 1, r - 1))});
    }
  }
  // A frame inside another one is part of its text (a table in a passage).
  std::vector<Frame> windows;
  for (const Frame& f : found) {
    // Inside means strictly within on all four sides, so frames that share an edge both stay. The
    // test runs against all the frames found, which settles deeper nesting in one pass.
    bool inside = false;
    for (const Frame& g : found)
      inside = inside || (f.top > g.top && f.bottom < g.bottom && f.left > g.left && f.right < g.right);
    if (!inside) windows.push_back(f);
  }
  return windows;
}

// ---- The reader ----

ScreenReader::Row ScreenReader::read_row(const Snapshot& s, int row, int c0, int c1, bool outside) const {
  // Index 0 of the glyphs is screen column c0. Markers are stored with c0 added back, while indent
  // and end stay relative to the row.
  std::u32string g = row_glyphs(s, row, c0, c1);
  // Cells of windows over this row are not part of it.
  for (const Frame& f : frames_) {
    if (!outside || row < f.top || row > f.bottom) continue;
    for (int c = std::max(c0, f.left); c <= std::min(c1, f.right); ++c) g[static_cast<std::size_t>(c - c0)] = U' ';
  }
  Row out;
  out.width = c1 - c0 + 1;
  std::u32string above = row > 0 ? row_glyphs(s, row - 1, c0, c1) : std::u32string(g.size(), U' ');
  // Markers are blanked in this copy, from which the row's text is made. Moving an X thus leaves
  // the text equal, and say_row() reports the marker alone instead of the entire row.
  std::u32string plain = g;
  for (std::size_t col = 1; col + 1 < g.size(); ++col) {
    bool set = false;
    if (!marker_at(g, col, &set)) continue;
    bool starred = g[col] == U'*';
    plain[col - 1] = plain[col] = plain[col + 1] = U' ';
    // An empty "[ ]" is taken out of the text but not recorded: only choices that are set, and
    // starred ones, are spoken.
    if (!set && !starred) continue;
    // What the marker stands for: the text right after it ("[X]A.  Test
    // Mode"), right before it ("Yes[X]"), or the word above it ("SKIP").
    std::u32string label;
    std::size_t a = col + 2;
    // In "[X]A.  Test Mode" the X is at 1 and the label starts at 3. Two blanks do not end it, so
    // it is "A.  Test Mode"; three blanks or the next "[" would.
    if (a < g.size() && !is_space(g[a]) && g[a] != U'[') {
      std::size_t e = a;
      while (e < g.size() && g[e] != U'[' &&
             !(e + 2 < g.size() && is_space(g[e]) && is_space(g[e + 1]) && is_space(g[e + 2])))
        ++e;
      label = g.substr(a, e - a);
    }
    // Walks left from the bracket to two blanks or the "]" of the marker before: in "  Yes[X]" it
    // stops at column 2 and yields "Yes".
    if (trim(label).empty() && col >= 2 && !is_space(g[col - 2]) && g[col - 2] != U']') {
      std::size_t e = col - 1, b = e;
      while (b > 0 && g[b - 1] != U']' && !(b >= 2 && is_space(g[b - 1]) && is_space(g[b - 2]))) --b;
      label = g.substr(b, e - b);
    }
    if (trim(label).empty()) {
      std::size_t p = col;
      // A caption may be set one cell off the X, so the cells to the left and right are tried as
      // well. Only the one word found there is taken, up to the blanks around it.
      if (is_space(above[p]) && p > 0 && !is_space(above[p - 1])) --p;
      if (is_space(above[p]) && p + 1 < above.size() && !is_space(above[p + 1])) ++p;
      if (!is_space(above[p])) {
        std::size_t b = p, e = p;
        while (b > 0 && !is_space(above[b - 1])) --b;
        while (e < above.size() && !is_space(above[e])) ++e;
        label = above.substr(b, e - b);
      }
    }
    std::string name = speakable(trim(label));
    // update() recognises a set choice by the prefix "choice " and cuts off its seven characters,
    // so the wording here and there must change together.
    out.markers.push_back({static_cast<int>(col) + c0, starred ? name + " marked *" : "choice " + name});
  }
  out.text = speakable(plain);
  // Frame lines would distort where the text starts and ends, so they count as blanks here. join()
  // uses both values to tell whether a row was wrapped.
  std::u32string bare = plain;
  for (char32_t& c : bare)
    if (is_box(c) || is_space(c)) c = U' ';
  std::size_t first = bare.find_first_not_of(U' ');
  std::size_t last = bare.find_last_not_of(U' ');
  out.indent = first == std::u32string::npos ? 0 : static_cast<int>(first);
  out.end = last == std::u32string::npos ? 0 : static_cast<int>(last) + 1;
  out.raw = g;
  out.item = starts_item(plain);
  // A table row has a column line with text on both sides; the sides of
  // a window inside this one have text on one side only.
  for (std::size_t i = 0; i < g.size() && !out.table; ++i) {
    if (!is_box(g[i]) || is_horizontal(g[i])) continue;
    auto text = [](char32_t c) { return !is_space(c) && !is_box(c); };
    out.table = std::any_of(g.begin(), g.begin() + static_cast<std::ptrdiff_t>(i), text) &&
                std::any_of(g.begin() + static_cast<std::ptrdiff_t>(i) + 1, g.end(), text);
  }
  std::size_t open = g.find(U'<');
  // A row that names a key in angle brackets is kept on a line of its own by join(), so that lists
  // of keys do not run together.
  out.keys = open != std::u32string::npos && g.find(U'>', open) != std::u32string::npos;
  return out;
}


// These are the keys the console keeps from the program. They must match the cases of answer(): a
// key listed here without a case there would be swallowed with nothing said.
bool ScreenReader::is_reader_key(uint16_t key) {
  return key == keys::kScreen || key == keys::kQuestion || key == keys::kPassage || key == keys::kTime ||
         key == keys::kCounts || key == keys::kHelp;
}

ScreenReader::Piece ScreenReader::alone(const std::string& text) {
  Piece p;
  p.line.text = text;
  return p;
}

std::vector<std::string> ScreenReader::join(const std::vector<Piece>& pieces) {
  std::vector<std::string> out;
  const Piece* prev = nullptr;
  for (const Piece& p : pieces) {
    // A blank row is skipped but leaves a gap in the row numbers, and because of that gap the
    // paragraphs around it do not join.
    if (p.line.text.empty()) continue;
    bool joins = false;
    // Only neighbouring rows of one region can join: -1 stands for rows outside the windows, a
    // window's top row for those inside. Region -2 never joins.
    if (prev && prev->region != -2 && p.region == prev->region && p.row == prev->row + 1 && !p.line.item &&
        !p.line.table && !prev->line.table && !p.line.keys && !prev->line.keys) {
      char last = prev->line.text.back();
      bool ended = last == '.' || last == '?' || last == '!' || last == ':' || last == ';';
      char32_t first = static_cast<unsigned char>(p.line.text[0]);
      // A row that reached near the edge and ends in a word went on below.
      bool wrapped = p.line.indent == prev->line.indent && prev->line.end * 4 >= prev->line.width * 3 &&
                     !(last >= '0' && last <= '9');
      // A row must reach three quarters of its width to count as wrapped: of 80 cells, an end of
      // 60 does (240 >= 240) and 59 does not. A lower-case start joins even after a shorter row,
      // but end punctuation prevents both.
      joins = !ended && (is_lower(first) || wrapped);
    }
    if (joins) {
      out.back() += " " + p.line.text;
    } else {
      out.push_back(p.line.text);
    }
    prev = &p;
  }
  return out;
}

bool ScreenReader::question_layout() const {
  // The question screens keep their passage in a window over rows 2 to 9,
  // the question from row 10 and the answer markers on row 23.
  return std::any_of(frames_.begin(), frames_.end(), [](const Frame& f) {
    return f.top == 2 && f.bottom == 9 && f.left == 3 && f.right == 75;
  });
}

// A row outside the windows that a window covers in part is not read
// until it is whole again.
bool ScreenReader::row_hidden(int row, const Row& r) const {
  if (r.text.empty() && r.markers.empty()) return false;
  // Any window spanning the row hides it, whichever columns it covers, as long as something is
  // left to read beside it.
  return std::any_of(frames_.begin(), frames_.end(), [row](const Frame& f) { return row >= f.top && row <= f.bottom; });
}

void ScreenReader::say_row(std::vector<Piece>& out, int region, int row, const Row& now, const Row* before) const {
  // Without an earlier row the comparison is with an empty one, so text and markers all count as
  // new.
  Row empty;
  const Row& old = before ? *before : empty;
  if (now.text != old.text && !only_clock_ticked(old.raw, now.raw)) {
    // Typing: only the characters added at the end are new.
    if (!old.text.empty() && now.text.size() > old.text.size() && now.text.compare(0, old.text.size(), old.text) == 0) {
      std::string added = now.text.substr(old.text.size());
      // Removes the separator speakable() put before a new piece: "F1" growing to "F1, Start"
      // gives "Start". If nothing else was added the piece is empty and join() drops it.
      added.erase(0, added.find_first_not_of(" ,"));
      out.push_back(alone(added));
    } else {
      out.push_back({region, row, now});
    }
  }
  for (const Marker& m : now.markers) {
    bool was = std::any_of(old.markers.begin(), old.markers.end(), [&](const Marker& o) { return o.col == m.col && o.label == m.label; });
    // A marker that stayed is repeated when the row's text changed, since it now belongs to
    // different words.
    if (!was || now.text != old.text) out.push_back(alone(m.label));
  }
}

void ScreenReader::say_frame(std::vector<Piece>& out, const Frame& f, const std::vector<Row>& rows) const {
  if (!f.title.empty()) out.push_back(alone(f.title));
  for (std::size_t i = 0; i < rows.size(); ++i) say_row(out, f.top, f.top + 1 + static_cast<int>(i), rows[i], nullptr);
}

void ScreenReader::track_passage(const std::vector<Row>& rows, const std::vector<Row>* before, int shift) {
  // Blank rows at the end of the window are no part of the passage; those between paragraphs stay.
  std::vector<Row> shown = rows;
  while (!shown.empty() && shown.back().text.empty()) shown.pop_back();
  // New text that is not a scroll of the old replaces the whole passage. On a scroll the rows
  // already collected are kept, so passage() can read more than the window shows.
  if (before == nullptr || shift == 0) {
    passage_.assign(shown.begin(), shown.end());
    passage_at_ = 0;
    return;
  }
  // passage_at_ is the passage row at the top of the window. With six rows shown from 0, a shift
  // of 2 puts them at 2 to 7 and the passage grows to eight rows; a shift of -2 goes back to 0.
  passage_at_ += shift;
  while (passage_at_ < 0) {
    // Scrolling up past the first row collected makes room in front, which the loop below then
    // fills with the rows shown.
    passage_.push_front(Row{});
    ++passage_at_;
  }
  for (std::size_t i = 0; i < shown.size(); ++i) {
    std::size_t at = static_cast<std::size_t>(passage_at_) + i;
    if (at >= passage_.size()) passage_.resize(at + 1);
    passage_[at] = shown[i];
  }
}

// True when windows went and none came: a window that opens covers others,
// which then are no longer whole.
// A window it had covered, whole again, is no new one.
static bool window_closed(const std::vector<Frame>& before, const std::vector<Frame>& now,
                          const std::vector<Frame>& covered) {
  auto has = [](const std::vector<Frame>& in, const Frame& f) { return std::find(in.begin(), in.end(), f) != in.end(); };
  bool went = std::any_of(before.begin(), before.end(), [&](const Frame& f) { return !has(now, f); });
  bool came = std::any_of(now.begin(), now.end(), [&](const Frame& f) { return !has(before, f) && !has(covered, f); });
  return went && !came;
}

// "QUESTION: 3" of a question screen's row 10 as "question 3"; empty
// off the question screens.
std::string ScreenReader::question_number() const {
  if (!have_shown_ || in_graphics_ || !question_layout()) return {};
  const std::string& t = loose_[10].text;
  std::size_t at = t.find("QUESTION:");
  if (at == std::string::npos) return {};
  // Skips the nine characters of "QUESTION:" to reach the number. If no digits follow, the result
  // is empty and update() treats the screen as having no question.
  std::size_t k = at + 9;
  while (k < t.size() && t[k] == ' ') ++k;
  std::size_t e = k;
  while (e < t.size() && t[e] >= '0' && t[e] <= '9') ++e;
  return e > k ? "question " + t.substr(k, e - k) : std::string();
}

std::vector<std::string> ScreenReader::update(const Snapshot& s, uint16_t key) {
  // The state from before the key has to be saved first, because changes() overwrites the frames,
  // the cursor position and the graphics flag.
  std::vector<Frame> windows_before = frames_;
  std::vector<Frame> covered;
  for (const auto& [f, rows] : windows_)
    if (std::find(frames_.begin(), frames_.end(), f) == frames_.end()) covered.push_back(f);
  bool graphics_before = in_graphics_;
  // A blank typed over a blank moves only the cursor: still an action.
  bool cursor_moved = have_shown_ && (s.cursor_row != shown_.cursor_row || s.cursor_col != shown_.cursor_col);
  std::vector<std::string> said = changes(s);
  std::string question = question_number();
  std::vector<std::string> step;
  uint8_t ch = key::ascii(key);
  if (key != 0 && !question_before_.empty() && !question.empty() && question != question_before_) {
    // The answer row moved on to another question: what the key did there.
    char up = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
    // A letter from A to J names the answer itself, so 'b' gives "B recorded". Enter takes the
    // choice that was marked before the key, as the row now shows the next question's. Other keys,
    // such as those that just move between questions, leave this empty and nothing is claimed.
    std::string chosen = up >= 'A' && up <= 'J' ? std::string(1, up) : key == key::kEnter ? choice_before_ : "";
    if (chosen == "SKIP") step.push_back("skipped");
    else if (!chosen.empty()) step.push_back(chosen + " recorded");
  } else if (key != 0 && !in_graphics_ && !graphics_before && window_closed(windows_before, frames_, covered)) {
    // A window closed onto what was said before: where the student is.
    if (!question.empty()) step.push_back(question + ", answer row");
    else if (said.empty()) step.push_back("window closed");
  }
  if (!said.empty() || !step.empty() || cursor_moved) {
    // "no action" is said once for a run of keys without effect and becomes possible again after
    // something happens. An update without a key neither says it nor resets it by itself.
    no_action_said_ = false;
  } else if (key != 0 && !no_action_said_) {
    step.push_back("no action");
    no_action_said_ = true;
  }
  question_before_ = question;
  // Kept for the next call, when Enter may already have replaced this row. If several choices are
  // marked, the last one counts.
  choice_before_.clear();
  if (!question.empty())
    for (const Marker& m : loose_[23].markers)
      if (m.label.rfind("choice ", 0) == 0) choice_before_ = m.label.substr(7);
  // What the key did comes first, then what the screen shows now.
  step.insert(step.end(), said.begin(), said.end());
  return step;
}

std::vector<std::string> ScreenReader::changes(const Snapshot& s) {
  std::vector<Piece> out;
  // On a graphics screen only the labels are compared. The rows and windows of the text screen are
  // left as they were, so text that is unchanged after the picture is not read again unless
  // forget() was called.
  if (s.mode == 4) {
    std::vector<std::string> lines = label_lines(s);
    std::vector<std::string> said;
    for (const std::string& l : lines)
      if (!in_graphics_ || std::find(labels_.begin(), labels_.end(), l) == labels_.end()) said.push_back(l);
    // A picture without a word on it (the suite's logo) is still named.
    if (!in_graphics_ && lines.empty()) said.push_back("ZEB Science, a picture");
    labels_ = lines;
    in_graphics_ = true;
    return said;
  }
  in_graphics_ = false;
  shown_ = s;
  have_shown_ = true;
  // Must come before the rows are read: question_layout(), read_row() and row_hidden() all work
  // from frames_.
  frames_ = find_frames(s);
  bool layout = question_layout();

  std::vector<int> order;
  // The question row goes first, so that its number is heard before the passage above it.
  if (layout) order.push_back(10);
  for (int r = 0; r < kRows; ++r)
    if (!(layout && r == 10)) order.push_back(r);

  std::map<Frame, std::vector<Row>> seen;
  for (int r : order) {
    Row now = read_row(s, r, 0, kCols - 1, true);
    if (!row_hidden(r, now)) {
      say_row(out, -1, r, now, loose_known_[static_cast<std::size_t>(r)] ? &loose_[static_cast<std::size_t>(r)] : nullptr);
      // Skipped for a hidden row, so the row keeps its text from before the window and is not read
      // again if it comes back unchanged.
      loose_[static_cast<std::size_t>(r)] = now;
      loose_known_[static_cast<std::size_t>(r)] = true;
    }
    for (const Frame& f : frames_) {
      // A window is read when the loop reaches its top row, which keeps windows in screen order
      // among the loose rows.
      if (f.top != r) continue;
      std::vector<Row> rows;
      for (int rr = f.top + 1; rr < f.bottom; ++rr) rows.push_back(read_row(s, rr, f.left + 1, f.right - 1, false));
      bool passage = layout && f.top == 2 && f.bottom == 9;
      auto known = windows_.find(f);
      bool any_text = std::any_of(rows.begin(), rows.end(), [](const Row& row) { return !row.text.empty(); });
      if (known == windows_.end()) {
        if (passage && any_text) out.push_back(alone("Passage:"));
        say_frame(out, f, rows);
        if (passage) track_passage(rows, nullptr, 0);
      } else {
        // Refers into windows_, which must stay untouched until the loops are done; the new rows
        // are gathered in `seen` for that reason.
        const std::vector<Row>& old = known->second;
        int n = static_cast<int>(rows.size());
        // A scroll moves the rows: only the rows it brings in are new.
        int shift = 0;
        // Tries small distances first. Old rows A B C D and new rows B C D E match at d = 1 with a
        // positive sign: the text moved up, shift is 1 and only E is new. A negative shift means
        // it moved down.
        for (int d = 1; d < n && shift == 0; ++d) {
          for (int sign : {1, -1}) {
            bool same = true, any = false;
            for (int i = 0; i + d < n && same; ++i) {
              const Row& a = sign > 0 ? rows[static_cast<std::size_t>(i)] : rows[static_cast<std::size_t>(i + d)];
              const Row& b = sign > 0 ? old[static_cast<std::size_t>(i + d)] : old[static_cast<std::size_t>(i)];
              same = a.text == b.text;
              // At least one matching row must have text, or blank rows lining up would pass for a
              // scroll.
              any = any || !a.text.empty();
            }
            if (same && any && shift == 0) shift = sign * d;
          }
        }
        bool changed = false;
        for (int i = 0; i < n; ++i) changed = changed || rows[static_cast<std::size_t>(i)].text != old[static_cast<std::size_t>(i)].text;
        // A passage put in place of another one is announced as one.
        if (passage && changed && shift == 0 && any_text) out.push_back(alone("Passage:"));
        for (int i = 0; i < n; ++i) {
          const Row* before = &old[static_cast<std::size_t>(i)];
          Row none;
          // A row that only moved is compared with itself and stays silent. A row the scroll
          // brought in, here one of the last `shift`, is compared with an empty one and read in
          // full.
          if (shift > 0) before = i + shift < n ? &rows[static_cast<std::size_t>(i)] : &none;
          if (shift < 0) before = i >= -shift ? &rows[static_cast<std::size_t>(i)] : &none;
          say_row(out, f.top, f.top + 1 + i, rows[static_cast<std::size_t>(i)], before);
        }
        if (passage && changed) track_passage(rows, &old, shift);
      }
      seen[f] = rows;
    }
  }
  // A window that another one covers keeps what was said of it, so that
  // it is not read again when it comes back.
  for (const auto& [f, rows] : windows_) {
    // Windows still on screen already have their new rows. One that is neither found nor
    // overlapped by a found window is closed and dropped, so it is read in full if it opens again.
    if (seen.count(f)) continue;
    bool covered = std::any_of(frames_.begin(), frames_.end(), [&f = f](const Frame& g) {
      return g.top <= f.bottom && g.bottom >= f.top && g.left <= f.right && g.right >= f.left;
    });
    if (covered) seen[f] = rows;
  }
  windows_ = std::move(seen);
  return join(out);
}

// Makes the next update read the screen as if for the first time: rows without a known
// predecessor, windows not in the map and labels after leaving graphics all count as new. The old
// rows themselves are not erased.
void ScreenReader::forget() {
  loose_known_.fill(false);
  windows_.clear();
  in_graphics_ = false;
}

std::vector<std::string> ScreenReader::whole_screen() const {
  if (in_graphics_) return labels_;
  if (!have_shown_) return {};
  std::vector<Piece> out;
  for (int r = 0; r < kRows; ++r) {
    const Row& row = loose_[static_cast<std::size_t>(r)];
    // Read again only to learn whether a window hides the row; the words spoken come from the kept
    // row.
    Row now = read_row(shown_, r, 0, kCols - 1, true);
    if (!row_hidden(r, now)) say_row(out, -1, r, row, nullptr);
    for (const Frame& f : frames_) {
      auto rows = windows_.find(f);
      if (f.top == r && rows != windows_.end()) say_frame(out, f, rows->second);
    }
  }
  return join(out);
}

std::vector<std::string> ScreenReader::question() const {
  if (!have_shown_ || !question_layout()) return {"There is no question on this screen."};
  std::vector<Piece> out;
  // Rows a window hides are read as they were last seen.
  out.push_back(alone(loose_[10].text));
  // Stops short of row 23, whose markers are added below as choices. Region -1 and the real row
  // numbers let join() put a wrapped question back together.
  for (int r = 11; r <= 21; ++r) {
    const Row& row = loose_[static_cast<std::size_t>(r)];
    if (!row.text.empty()) out.push_back({-1, r, row});
  }
  for (const Marker& m : loose_[23].markers) out.push_back(alone(m.label));
  return join(out);
}

std::vector<std::string> ScreenReader::passage() const {
  if (!have_shown_ || !question_layout() || passage_.empty()) return {"There is no passage on this screen."};
  std::vector<Piece> out{alone("Passage:")};
  int r = 0;
  // Counting rows from 0 keeps wrapped lines adjacent for join(), wherever the window stood when
  // they were collected.
  for (const Row& row : passage_) out.push_back({2, r++, row});
  return join(out);
}

std::string ScreenReader::key_for(const std::string& word) const {
  std::u32string w;
  for (char ch : word) w += static_cast<char32_t>(ch);
  for (int r = 0; r < kRows; ++r) {
    std::u32string g = row_glyphs(shown_, r, 0, kCols - 1);
    for (std::size_t at = g.find(w); at != std::u32string::npos; at = g.find(w, at + 1)) {
      std::size_t close = at;
      while (close > 0 && is_space(g[close - 1])) --close;
      // The word also occurs in ordinary text; only a place directly behind a key name counts, so
      // the search goes on.
      if (close == 0 || g[close - 1] != U'>') continue;
      std::size_t open = g.rfind(U'<', close - 1);
      if (open == std::u32string::npos) continue;
      // For "<F2> TIME" the word is at 5 and `close` backs up to 4, just behind the ">". With "<"
      // at 0, the 4 - 2 - 0 = 2 characters from 1 on are "F2".
      return utf8(key_word(g.substr(open + 1, close - 2 - open)));
    }
  }
  return {};
}

std::vector<std::string> ScreenReader::time_left() const {
  if (have_shown_) {
    for (int r = 0; r < kRows; ++r) {
      std::u32string g = row_glyphs(shown_, r, 0, kCols - 1);
      std::size_t at = g.find(U"TIME");
      if (at == std::u32string::npos) continue;
      for (std::size_t p = at; p < g.size() && p < at + 24; ++p) {
        // Cuts from the word to the second digit after the colon: in "TIME 34:59" the colon is at
        // 7, so ten characters are taken. Looking only 24 cells ahead keeps out a clock that
        // belongs to something else on the row.
        if (g[p] == U':' && p + 2 < g.size() && in_clock(g, p + 1)) return {speakable(g.substr(at, p + 3 - at))};
      }
    }
  }
  std::string key = key_for("TIME");
  if (!key.empty()) return {"The clock is not on the screen; " + key + " shows it."};
  return {"The clock is not on the screen."};
}

std::vector<std::string> ScreenReader::status_counts() const {
  for (const Frame& f : frames_) {
    if (f.title.find("STATUS") == std::string::npos) continue;
    std::vector<Piece> out;
    auto rows = windows_.find(f);
    // Reads the window in full from the kept rows, whether or not its counts have changed since
    // they were last spoken.
    if (rows != windows_.end()) say_frame(out, f, rows->second);
    return join(out);
  }
  std::string key = key_for("STATUS");
  if (!key.empty()) return {"The status counts are not on the screen; " + key + " shows them."};
  return {"The status counts are not on the screen."};
}

std::vector<std::string> ScreenReader::answer(uint16_t key) const {
  switch (key) {
    case keys::kScreen: return whole_screen();
    case keys::kQuestion: return question();
    case keys::kPassage: return passage();
    case keys::kTime: return time_left();
    case keys::kCounts: return status_counts();
    case keys::kHelp: return {std::begin(kReaderHelp), std::end(kReaderHelp)};
  }
  return {};
}

}  // namespace zeb::pc::reading
