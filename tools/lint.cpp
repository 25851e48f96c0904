#include "tools/lint.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "material/questions.h"
#include "tools/picture.h"
#include "tools/text.h"

namespace zeb::course {
namespace {

namespace fs = std::filesystem;

struct Linter {
  std::string dir;
  std::vector<Diagnostic> out;
  // Best answer and topic of each question as its header gives them; 0 when
  // the header could not be read.
  std::array<int, 40> best{};
  std::array<int, 40> topic{};

  void report(const std::string& file, int line, const std::string& message) {
    out.push_back({file, line, message});
  }

  bool read(const std::string& name, std::string& bytes) {
    std::ifstream in(fs::path(dir) / name, std::ios::binary);
    if (!in) {
      report(name, 0, "file is missing");
      return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    bytes = s.str();
    return true;
  }

  std::vector<std::string> text_lines(const std::string& name, const std::string& bytes) {
    bool bare = false;
    auto lines = split_dos_lines(bytes, bare);
    if (bare) report(name, 0, "a line ends in a bare line feed; the course is written with CR LF");
    if (!bytes.empty() && bytes.back() != '\n') {
      report(name, static_cast<int>(lines.size()), "the last line has no line end");
    }
    return lines;
  }

  // A three-column field as the programs read it: blanks, then digits. The
  // course writes every field right-aligned, so anything else is an error.
  bool field(const std::string& line, size_t col, int& value) {
    if (line.size() < col + 3) return false;
    const std::string f = line.substr(col, 3);
    size_t i = 0;
    while (i < 3 && f[i] == ' ') ++i;
    if (i == 3) return false;
    value = 0;
    for (; i < 3; ++i) {
      if (!std::isdigit(static_cast<unsigned char>(f[i]))) return false;
      value = value * 10 + (f[i] - '0');
    }
    return true;
  }

  // Markup that leaks past its line changes the colour of everything written
  // after it, and a "~" waits for the next "1" wherever it comes.
  void markup(const std::string& name, int line_no, const std::string& line, bool degree) {
    bool open = false;
    for (size_t i = 0; i < line.size(); ++i) {
      const char ch = line[i];
      if (ch == '{' || ch == '@') open = true;
      if (ch == '}') open = false;
      if (degree && ch == '~' && (i + 1 >= line.size() || line[i + 1] != '1')) {
        report(name, line_no, "\"~\" is not followed by \"1\"; the degree sign would land on a later digit");
      }
    }
    if (open) report(name, line_no, "highlight opened with \"{\" or \"@\" is not closed by \"}\" on its line");
  }

  void width(const std::string& name, int line_no, const std::string& line, int max_cells,
             const char* what) {
    const int w = visible_width(line, true);
    if (w > max_cells) {
      report(name, line_no, std::string(what) + " is " + std::to_string(w) +
                                " cells wide; its window keeps the line end only up to " +
                                std::to_string(max_cells));
    }
  }

  void question_file(int f) {
    char name[16];
    std::snprintf(name, sizeof name, "zebs%02d.dat", f);
    std::string bytes;
    if (!read(name, bytes)) return;
    const auto lines = text_lines(name, bytes);
    const int n = static_cast<int>(lines.size());
    // The question reader's own limits: its line slots, less the line end.
    constexpr int kMaxLines = zeb::material::kQuestionFileMaxLines;
    constexpr std::size_t kMaxChars = zeb::material::kQuestionSlotBytes - 2;
    if (n > kMaxLines)
      report(name, kMaxLines + 1,
             "file has " + std::to_string(n) + " lines; the reader keeps at most " + std::to_string(kMaxLines));
    for (int i = 0; i < n; ++i) {
      if (lines[static_cast<size_t>(i)].size() > kMaxChars) {
        report(name, i + 1, "line is " + std::to_string(lines[static_cast<size_t>(i)].size()) +
                                " characters; the reader takes at most " + std::to_string(kMaxChars) +
                                " before the line end");
      }
    }
    if (n < 3) {
      report(name, 0, "file holds no question");
      return;
    }
    constexpr int kPerFile = zeb::material::kQuestionsPerFile;
    std::array<int, kPerFile> start{};
    std::array<int, kPerFile> length{};
    start[0] = 3;
    int r = 3;
    for (int k = 1; k < kPerFile; ++k) {
      int v = 0;
      if (!field(lines[0], static_cast<size_t>(3 * k), v)) {
        report(name, 1, "index field " + std::to_string(k) + " is not a right-aligned number");
        return;
      }
      length[static_cast<size_t>(k - 1)] = v;
      r = v == 0 ? 0 : r + v;
      start[static_cast<size_t>(k)] = r;
    }
    for (int p = 0; p < kPerFile; ++p) {
      const int s = start[static_cast<size_t>(p)];
      if (s == 0) {
        report(name, 1, "index line ends the file after " + std::to_string(p) +
                            " questions; each file holds ten");
        return;
      }
      const int end = p < kPerFile - 1 ? s + length[static_cast<size_t>(p)] - 1 : n;
      if (s > n || end > n) {
        report(name, 1, "index line puts question " + std::to_string(p + 1) +
                            " past the end of the file");
        return;
      }
      question(name, f, p, lines, s, end);
    }
  }

  void question(const std::string& name, int f, int p, const std::vector<std::string>& lines,
                int s, int end) {
    const std::string& h = lines[static_cast<size_t>(s - 1)];
    std::array<int, 16> v{};
    for (size_t k = 0; k < 16; ++k) {
      if (!field(h, 3 * k, v[k])) {
        report(name, s, "header field " + std::to_string(k + 1) + " (columns " +
                            std::to_string(3 * k) + "-" + std::to_string(3 * k + 2) +
                            ") is not a right-aligned number");
        return;
      }
    }
    const int t = v[0];
    const std::array<int, 4> c = {v[1], v[2], v[3], v[4]};
    const int hint = v[5], number = v[6], best_answer = v[7];
    const std::array<int, 4> rows = {v[8], v[9], v[10], v[11]};
    const int passage = v[12], letter_set = v[13], topic_no = v[14], graph = v[15];
    const int expected = zeb::material::kQuestionsPerFile * (f - 1) + p + 1;
    bool ok = true;
    const auto range = [&](int value, int lo, int hi, const std::string& what) {
      if (value >= lo && value <= hi) return;
      report(name, s, what + " is " + std::to_string(value) + "; it must be " +
                          std::to_string(lo) + " to " + std::to_string(hi));
      ok = false;
    };
    if (number != expected) {
      report(name, s, "question number is " + std::to_string(number) + "; position " +
                          std::to_string(p + 1) + " of this file is question " +
                          std::to_string(expected));
    }
    range(t, 1, 11, "text_lines (rows of window 1)");
    for (int k = 0; k < 4; ++k) range(c[static_cast<size_t>(k)], 1, 20, "choice_lines " + std::to_string(k + 1));
    range(hint, 1, 20, "hint_lines");
    range(best_answer, 1, 4, "best_answer");
    range(passage, 1, 7, "passage");
    range(letter_set, 0, 1, "letter_set");
    range(topic_no, 1, 3, "topic");
    range(graph, 0, 4, "graph");
    if (!ok) return;
    if (number == expected) {
      best[static_cast<size_t>(number - 1)] = best_answer;
      topic[static_cast<size_t>(number - 1)] = topic_no;
    }
    // Explanation mode shows the best answer's lines, its label, and for a
    // wrong or skipped answer the student's lines and label, in at most 18.
    const int cb = c[static_cast<size_t>(best_answer - 1)];
    for (int m = 1; m <= 4; ++m) {
      if (m == best_answer) continue;
      const int l = cb + 1 + c[static_cast<size_t>(m - 1)] + 1;
      if (l > 18) {
        report(name, s, "explanation window for choice " + std::to_string(m) + " needs " +
                            std::to_string(l) + " lines; it holds at most 18");
      }
    }
    if (cb + 3 > 18) report(name, s, "explanation window for a skipped answer needs more than 18 lines");
    const int parts = 1 + t + c[0] + c[1] + c[2] + c[3] + hint;
    if (s + parts - 1 > end) {
      report(name, s, "the header counts " + std::to_string(parts) + " lines but the block has " +
                          std::to_string(end - s + 1));
      return;
    }
    const char* letters = kLetters[letter_set];
    int prev = -1;
    for (int k = 0; k < 4; ++k) {
      const int row = rows[static_cast<size_t>(k)];
      if (row < 0 || row >= t || row <= prev) {
        report(name, s, "choice_rows " + std::to_string(k + 1) + " is " + std::to_string(row) +
                            "; it must lie in the text block (0 to " + std::to_string(t - 1) +
                            ") after the choice before it");
        prev = row;
        continue;
      }
      prev = row;
      const std::string& l = lines[static_cast<size_t>(s + row)];
      if (l.size() < 2 || l[0] != letters[k] || l[1] != ' ') {
        report(name, s + 1 + row, std::string("choice row does not start with \"") + letters[k] +
                                      " \" (letter_set " + std::to_string(letter_set) + ")");
      }
    }
    for (int i = s + 1; i < s + parts; ++i) {
      const std::string& l = lines[static_cast<size_t>(i - 1)];
      markup(name, i, l, true);
      const char* what = i <= s + t ? "question text line" : i > s + parts - 1 - hint ? "hint line" : "explanation line";
      width(name, i, l, kQuestionWidth, what);
    }
  }

  void passage_file(int p) {
    char name[16];
    std::snprintf(name, sizeof name, "zebs%02d.p1", p);
    std::string bytes;
    if (!read(name, bytes)) return;
    const auto lines = text_lines(name, bytes);
    const int n = static_cast<int>(lines.size());
    if (n == 0) {
      report(name, 0, "passage is empty");
      return;
    }
    if (n > 79) report(name, 80, "passage has " + std::to_string(n) + " lines; the reader keeps 79");
    for (int i = 0; i < n; ++i) {
      const std::string& l = lines[static_cast<size_t>(i)];
      if (l.size() > 70) {
        report(name, i + 1, "line is " + std::to_string(l.size()) +
                                " characters; the passage reader takes at most 70 before the line end");
      }
      markup(name, i + 1, l, true);
    }
    size_t i = 0;
    while (i < lines[0].size() && lines[0][i] == ' ') ++i;
    int count = 0;
    bool digits = false;
    while (i < lines[0].size() && std::isdigit(static_cast<unsigned char>(lines[0][i]))) {
      count = count * 10 + (lines[0][i] - '0');
      digits = true;
      ++i;
    }
    if (!digits) {
      report(name, 1, "line 1 does not begin with the number of text lines");
      return;
    }
    if (count > 78) report(name, 1, "N is " + std::to_string(count) + "; a passage holds at most 78 text lines");
    if (count != n - 1) {
      report(name, 1, "N is " + std::to_string(count) + " but the passage has " +
                          std::to_string(n - 1) + " text lines");
    }
  }

  void graph_file(int g) {
    char name[16];
    std::snprintf(name, sizeof name, "zebs%02d.g1", g);
    std::string bytes;
    if (!read(name, bytes)) return;
    if (bytes.size() % 3 != 0) report(name, 0, "size " + std::to_string(bytes.size()) + " is not a whole number of 3-byte records");
    const size_t records = bytes.size() / 3;
    if (records > static_cast<size_t>(kMaxGraphRecords)) {
      report(name, 0, std::to_string(records) + " records; the display reads at most 16000");
    }
    for (size_t k = 0; k < records; ++k) {
      const int offset = static_cast<unsigned char>(bytes[3 * k]) |
                         (static_cast<unsigned char>(bytes[3 * k + 1]) << 8);
      const bool inside = (offset >= 0 && offset < kBankBytes) ||
                          (offset >= kBankOffset && offset < kBankOffset + kBankBytes);
      if (!inside) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "record %zu has offset %04Xh, outside 0000h-1F3Fh and 2000h-3F3Fh", k + 1, offset);
        report(name, 0, buf);
        return;
      }
    }
  }

  struct HelpRule {
    const char* name;
    int max_lines;
    int rows;
    int columns;
    int pages;
    bool degree;
  };

  void help_file(const HelpRule& rule) {
    std::string bytes;
    if (!read(rule.name, bytes)) return;
    const auto lines = text_lines(rule.name, bytes);
    const int n = static_cast<int>(lines.size());
    if (n > rule.max_lines) {
      report(rule.name, rule.max_lines + 1, "help file has " + std::to_string(n) +
                                                " lines; the program reads " +
                                                std::to_string(rule.max_lines));
    }
    for (int i = 0; i < n; ++i) {
      if (lines[static_cast<size_t>(i)].size() > 73) {
        report(rule.name, i + 1, "line is " + std::to_string(lines[static_cast<size_t>(i)].size()) +
                                     " characters; the help reader takes at most 73 before the line end");
      }
    }
    if (n == 0) {
      report(rule.name, 0, "help file is empty");
      return;
    }
    for (int page = 0; page < rule.pages; ++page) {
      int first = 0, last = 0;
      if (!field(lines[0], static_cast<size_t>(3 * page), first) ||
          !field(lines[0], static_cast<size_t>(27 + 3 * page), last)) {
        report(rule.name, 1, "page table has no right-aligned numbers for page " + std::to_string(page));
        continue;
      }
      if (first < 2 || last < first || last > std::min(n, rule.max_lines)) {
        report(rule.name, 1, "page " + std::to_string(page) + " is lines " + std::to_string(first) +
                                 "-" + std::to_string(last) + "; it must lie in lines 2-" +
                                 std::to_string(std::min(n, rule.max_lines)));
        continue;
      }
      if (last - first + 1 > rule.rows) {
        report(rule.name, 1, "page " + std::to_string(page) + " has " + std::to_string(last - first + 1) +
                                 " lines; the help window shows " + std::to_string(rule.rows));
      }
      for (int i = first; i <= last; ++i) {
        const std::string& l = lines[static_cast<size_t>(i - 1)];
        markup(rule.name, i, l, rule.degree);
        const int w = visible_width(l, rule.degree);
        if (w >= rule.columns) {
          report(rule.name, i, "help line is " + std::to_string(w) + " cells wide; the window is " +
                                   std::to_string(rule.columns) + " wide and keeps the line end only up to " +
                                   std::to_string(rule.columns - 1));
        }
      }
    }
  }

  void topic_file() {
    std::string bytes;
    if (!read("as_zeb.dat", bytes)) return;
    const size_t nl = bytes.find('\n');
    if (nl == std::string::npos) {
      report("as_zeb.dat", 1, "no heading line");
      return;
    }
    std::string heading = bytes.substr(0, nl);
    if (!heading.empty() && heading.back() == '\r') heading.pop_back();
    if (heading.size() > 22) report("as_zeb.dat", 1, "heading is " + std::to_string(heading.size()) + " characters; at most 22");
    const std::string key = bytes.substr(nl + 1);
    if (key.size() < 80) {
      report("as_zeb.dat", 2, "only " + std::to_string(key.size()) + " characters after the heading; 80 are read");
    }
    std::array<int, 3> per_topic{};
    for (size_t k = 0; k < 80 && k < key.size(); ++k) {
      const char ch = key[k];
      const bool is_best = k < 40;
      const size_t q = is_best ? k : k - 40;
      const int lo = 1, hi = is_best ? 4 : 3;
      if (ch < '0' + lo || ch > '0' + hi) {
        report("as_zeb.dat", 2, std::string(is_best ? "best answer" : "topic") + " of question " +
                                    std::to_string(q + 1) + " is '" + std::string(1, ch) +
                                    "'; it must be a digit " + std::to_string(lo) + "-" + std::to_string(hi));
        continue;
      }
      const int value = ch - '0';
      const int header = is_best ? best[q] : topic[q];
      if (!is_best) ++per_topic[static_cast<size_t>(value - 1)];
      if (header != 0 && header != value) {
        report("as_zeb.dat", 2, std::string(is_best ? "best answer" : "topic") + " of question " +
                                    std::to_string(q + 1) + " is " + std::to_string(value) +
                                    " but its header says " + std::to_string(header));
      }
    }
    for (int t = 0; t < 3; ++t) {
      if (key.size() >= 80 && per_topic[static_cast<size_t>(t)] == 0) {
        report("as_zeb.dat", 2, "topic " + std::to_string(t + 1) + " has no question; its percentage would divide by zero");
      }
    }
  }

  void logo() {
    std::string bytes;
    if (!read("zeblogo.pic", bytes)) return;
    if (bytes.size() != static_cast<size_t>(kLogoBytes)) {
      report("zeblogo.pic", 0, "size is " + std::to_string(bytes.size()) + " bytes; the picture is exactly 16384");
    }
  }
};

}  // namespace

std::vector<Diagnostic> lint_directory(const std::string& dir) {
  Linter l;
  l.dir = dir;
  for (int f = 1; f <= 4; ++f) l.question_file(f);
  for (int p = 1; p <= 7; ++p) l.passage_file(p);
  for (int g = 1; g <= 4; ++g) l.graph_file(g);
  // Window 4 of each program: text rows and columns of its interior.
  static constexpr Linter::HelpRule kHelp[] = {
      {"zeb_s.hlp", 49, 20, 72, 2, true},
      {"zeb_sx.hlp", 49, 20, 72, 2, true},
      {"zeb_st.hlp", 49, 20, 72, 2, true},
      {"menu1.hlp", 74, 19, 65, 1, false},
      {"zeb_ss.hlp", 49, 21, 75, 2, false},
  };
  for (const auto& rule : kHelp) l.help_file(rule);
  l.topic_file();
  l.logo();
  return l.out;
}

}  // namespace zeb::course
