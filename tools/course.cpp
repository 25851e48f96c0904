#include "tools/course.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "material/graph_labels.h"
#include "tools/chart_tables.h"
#include "tools/charts.h"
#include "tools/picture.h"
#include "tools/text.h"

namespace zeb::course {

std::string format(const Diagnostic& d) {
  std::string out = d.file;
  if (d.line > 0) out += ":" + std::to_string(d.line);
  return out + ": " + d.message;
}

std::string join_dos_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

std::vector<std::string> split_dos_lines(const std::string& bytes, bool& bare_lf) {
  std::vector<std::string> lines;
  std::string cur;
  bare_lf = false;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char ch = bytes[i];
    if (ch != '\n') {
      cur += ch;
      continue;
    }
    if (!cur.empty() && cur.back() == '\r') {
      cur.pop_back();
    } else {
      bare_lf = true;
    }
    lines.push_back(cur);
    cur.clear();
  }
  if (!cur.empty()) lines.push_back(cur);
  return lines;
}

namespace {

std::vector<std::string> split_source_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string cur;
  for (const char ch : text) {
    if (ch == '\n') {
      if (!cur.empty() && cur.back() == '\r') cur.pop_back();
      lines.push_back(cur);
      cur.clear();
      continue;
    }
    cur += ch;
  }
  if (!cur.empty()) lines.push_back(cur);
  return lines;
}

std::vector<std::string> words_of(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

bool to_int(const std::string& s, int& value) {
  if (s.empty()) return false;
  size_t used = 0;
  try {
    value = std::stoi(s, &used);
  } catch (...) {
    return false;
  }
  return used == s.size();
}

std::string format_number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

void trim_blank_ends(std::vector<std::string>& lines) {
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  size_t first = 0;
  while (first < lines.size() && lines[first].empty()) ++first;
  lines.erase(lines.begin(), lines.begin() + static_cast<long>(first));
}

// One section of a question or passage: the raw source lines and where they
// start, turned into stored lines by the rules of its kind.
struct Section {
  std::string name;
  int line = 0;
  std::vector<std::pair<int, std::string>> body;
};

enum class Kind { kPassage, kQuestionText, kExplanation };

// Where a "*A " paragraph put its choice: the letter, the first row of the
// text block, and the choice as written with its source line.
struct ChoiceStart {
  char letter = ' ';
  int row = 0;
  std::string source;
  int line = 0;
};

// Source rules: a line is a paragraph and is wrapped to the window; a line
// starting with "|" is kept as it is (tables); an empty line stays an empty
// row. In question text, "*A " starts choice A with a hanging indent; in a
// passage, a line "^^" moves on to the next page of the full view.
std::vector<std::string> render(const Section& s, Kind kind, const std::string& path,
                                std::vector<Diagnostic>& problems,
                                std::vector<ChoiceStart>* choice_starts) {
  std::vector<std::string> out;
  const int width = kind == Kind::kPassage ? kPassageBytes : kQuestionWidth;
  const int bytes = kind == Kind::kPassage ? kPassageBytes : kQuestionBytes;
  for (const auto& [line_no, raw] : s.body) {
    if (raw.empty()) {
      out.emplace_back();
      continue;
    }
    // "^^" in a passage starts a new page of the full-screen view, which
    // shows file lines 1-19, 20-38, ...; text line k is file line k + 1.
    if (kind == Kind::kPassage && raw == "^^") {
      while ((out.size() + 2) % 19 != 1) out.emplace_back();
      continue;
    }
    std::string error;
    if (raw[0] == '|') {
      const auto text = to_cp437(raw.substr(1), true, error);
      if (!text) {
        problems.push_back({path, line_no, error});
        continue;
      }
      if (static_cast<int>(text->size()) > bytes || visible_width(*text, true) > width) {
        problems.push_back({path, line_no,
                            "table line of " + std::to_string(text->size()) +
                                " bytes is longer than the window allows (" +
                                std::to_string(bytes) + ")"});
      }
      out.push_back(*text);
      continue;
    }
    std::string para = raw;
    std::string prefix;
    std::string indent;
    if (kind == Kind::kQuestionText && para.size() >= 3 && para[0] == '*' && para[2] == ' ') {
      prefix = std::string(1, para[1]) + "  ";
      indent = "   ";
      para = para.substr(3);
      if (choice_starts != nullptr) {
        choice_starts->push_back(
            {para.empty() ? ' ' : prefix[0], static_cast<int>(out.size()), para, line_no});
      }
    }
    const auto text = to_cp437(para, true, error);
    if (!text) {
      problems.push_back({path, line_no, error});
      continue;
    }
    const auto lines = wrap(*text, prefix, indent, width, bytes, true, error);
    if (!lines) {
      problems.push_back({path, line_no, error});
      continue;
    }
    out.insert(out.end(), lines->begin(), lines->end());
  }
  trim_blank_ends(out);
  return out;
}

std::vector<Section> split_sections(const std::vector<std::string>& lines) {
  std::vector<Section> sections;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    const int line_no = static_cast<int>(i) + 1;
    if (l.rfind("::", 0) == 0) {
      sections.push_back({l.substr(2), line_no, {}});
      continue;
    }
    if (!l.empty() && l[0] == '#') continue;  // comment
    if (sections.empty()) continue;
    sections.back().body.push_back({line_no, l});
  }
  return sections;
}

}  // namespace

void parse_questions_source(const std::string& path, const std::string& text,
                            Course& course, std::vector<Diagnostic>& problems) {
  const auto sections = split_sections(split_source_lines(text));
  int passage = 0;
  Question* q = nullptr;
  int choice_index = 0;
  for (const Section& s : sections) {
    const auto w = words_of(s.name);
    if (w.empty()) {
      problems.push_back({path, s.line, "empty section heading"});
      continue;
    }
    if (w[0] == "passage") {
      Passage p;
      if (w.size() < 2 || !to_int(w[1], p.number)) {
        problems.push_back({path, s.line, "passage heading needs a number"});
        continue;
      }
      const size_t at = s.name.find(w[1]) + w[1].size();
      std::string error;
      std::string heading = s.name.substr(at);
      while (!heading.empty() && heading[0] == ' ') heading.erase(0, 1);
      const auto h = to_cp437(heading, true, error);
      if (!h) problems.push_back({path, s.line, error});
      p.heading = h.value_or("");
      p.lines = render(s, Kind::kPassage, path, problems, nullptr);
      for (const auto& [line_no, raw] : s.body)
        if (!raw.empty() && raw[0] == '|') p.table_lines.emplace_back(line_no, raw.substr(1));
      // The passage window shows six lines; a run of blank lines fills most
      // of it and reads as the end of the passage.
      for (size_t k = 0; k < p.lines.size();) {
        size_t end = k;
        while (end < p.lines.size() && p.lines[end].empty()) ++end;
        if (end - k > static_cast<size_t>(kMaxBlankRun)) {
          problems.push_back({path, s.line, "passage " + std::to_string(p.number) +
                                                ": text lines " + std::to_string(k + 1) + "-" +
                                                std::to_string(end) + " are blank; more than " +
                                                std::to_string(kMaxBlankRun) +
                                                " blank lines in a row look like the end of the "
                                                "passage in its six-line window"});
        }
        k = end == k ? k + 1 : end;
      }
      p.file = path;
      p.line = s.line;
      passage = p.number;
      course.passages.push_back(p);
      q = nullptr;
      continue;
    }
    if (w[0] == "question") {
      Question nq;
      nq.file = path;
      nq.line = s.line;
      nq.passage = passage;
      if (passage == 0) problems.push_back({path, s.line, "question before any passage"});
      if (w.size() < 2 || !to_int(w[1], nq.number)) {
        problems.push_back({path, s.line, "question heading needs a number"});
      }
      std::string answer;
      for (size_t k = 2; k + 1 < w.size(); k += 2) {
        if (w[k] == "topic" && to_int(w[k + 1], nq.topic)) continue;
        if (w[k] == "graph" && to_int(w[k + 1], nq.graph)) continue;
        if (w[k] == "level" && to_int(w[k + 1], nq.level)) continue;
        if (w[k] == "reads") {
          nq.reads = w[k + 1];
          continue;
        }
        if (w[k] == "answer") {
          answer = w[k + 1];
          continue;
        }
        problems.push_back({path, s.line, "unknown question setting \"" + w[k] + "\""});
      }
      std::vector<ChoiceStart> starts;
      nq.text = render(s, Kind::kQuestionText, path, problems, &starts);
      // The letter set follows from the choices the text names.
      nq.letter_set = !starts.empty() && starts[0].letter == 'F' ? 1 : 0;
      if (starts.size() != 4) {
        problems.push_back({path, s.line,
                            "question text has " + std::to_string(starts.size()) +
                                " choices; it needs four"});
      }
      for (size_t k = 0; k < starts.size() && k < 4; ++k) {
        if (starts[k].letter != kLetters[nq.letter_set][k]) {
          problems.push_back({path, s.line, std::string("choice ") + starts[k].letter +
                                                " is out of order (expected " +
                                                kLetters[nq.letter_set][k] + ")"});
        }
        nq.choice_rows[k] = starts[k].row;
        nq.choice_source[k] = starts[k].source;
        nq.choice_line[k] = starts[k].line;
      }
      for (int k = 0; k < 4; ++k) {
        if (answer.size() == 1 && answer[0] == kLetters[nq.letter_set][k]) nq.best = k + 1;
      }
      if (nq.best == 0) {
        problems.push_back({path, s.line, "answer \"" + answer + "\" is not one of the choices"});
      }
      course.questions.push_back(nq);
      q = &course.questions.back();
      choice_index = 0;
      continue;
    }
    if (q == nullptr) {
      problems.push_back({path, s.line, "section \"" + w[0] + "\" outside a question"});
      continue;
    }
    if (w[0] == "hint") {
      q->hint = render(s, Kind::kExplanation, path, problems, nullptr);
      continue;
    }
    if (w[0].size() == 1 && choice_index < 4 && w[0][0] == kLetters[q->letter_set][choice_index]) {
      q->choices[static_cast<size_t>(choice_index)] =
          render(s, Kind::kExplanation, path, problems, nullptr);
      q->explanation_line[static_cast<size_t>(choice_index)] = s.line;
      ++choice_index;
      continue;
    }
    problems.push_back({path, s.line, "unexpected section \"" + s.name + "\""});
  }
}

void parse_help_source(const std::string& path, const std::string& text,
                       const std::string& name, Course& course,
                       std::vector<Diagnostic>& problems) {
  HelpSource help;
  help.name = name;
  // The plain-form windows of the menu and the score program show "~" as it
  // is, so only the question programs' help may carry a degree sign.
  const bool degree = name == "zeb_s.hlp" || name == "zeb_sx.hlp" || name == "zeb_st.hlp";
  for (const Section& s : split_sections(split_source_lines(text))) {
    const auto w = words_of(s.name);
    int page = -1;
    if (w.size() != 2 || w[0] != "page" || !to_int(w[1], page) ||
        page != static_cast<int>(help.pages.size())) {
      problems.push_back({path, s.line, "expected \":: page " +
                                            std::to_string(help.pages.size()) + "\""});
      continue;
    }
    std::vector<std::string> lines;
    for (const auto& [line_no, raw] : s.body) {
      std::string error;
      const auto t = to_cp437(raw, degree, error);
      if (!t) {
        problems.push_back({path, line_no, error});
        continue;
      }
      lines.push_back(*t);
    }
    trim_blank_ends(lines);
    help.pages.push_back(lines);
  }
  course.help.push_back(help);
}

namespace {

bool numbers_of(const std::vector<std::string>& f, size_t from, std::vector<double>& out) {
  for (size_t k = from; k < f.size(); ++k) {
    try {
      size_t used = 0;
      out.push_back(std::stod(f[k], &used));
      if (used != f[k].size()) return false;
    } catch (...) {
      return false;
    }
  }
  return true;
}

// The frame lines of a chart: "frame LEFT TOP RIGHT BOTTOM XMIN XMAX YMIN
// YMAX", "xticks V...", "yticks V...", "hline Y COLOUR", "swatch COLOUR ROW
// COLUMN". False when the line is not one of them.
bool parse_frame_line(const std::vector<std::string>& f, Frame& frame, const std::string& path,
                      int line_no, std::vector<Diagnostic>& problems) {
  const std::string& k = f[0];
  if (k != "frame" && k != "xticks" && k != "yticks" && k != "hline" && k != "swatch") return false;
  std::vector<double> v;
  if (!numbers_of(f, 1, v)) {
    problems.push_back({path, line_no, "values must be numbers"});
    return true;
  }
  if (k == "frame") {
    if (v.size() != 8 || v[0] >= v[2] || v[1] >= v[3] || v[4] == v[5] || v[6] == v[7] ||
        v[0] < 0 || v[2] > 319 || v[1] < 0 || v[3] > 199) {
      problems.push_back({path, line_no,
                          "frame needs LEFT TOP RIGHT BOTTOM inside 320 x 200 and XMIN XMAX "
                          "YMIN YMAX, each pair different"});
      return true;
    }
    frame.set = true;
    frame.line = line_no;
    frame.left = static_cast<int>(v[0]);
    frame.top = static_cast<int>(v[1]);
    frame.right = static_cast<int>(v[2]);
    frame.bottom = static_cast<int>(v[3]);
    frame.x_min = v[4];
    frame.x_max = v[5];
    frame.y_min = v[6];
    frame.y_max = v[7];
  } else if (k == "xticks") {
    frame.x_ticks = v;
  } else if (k == "yticks") {
    frame.y_ticks = v;
  } else if (k == "hline") {
    if (v.size() != 2 || v[1] < 1 || v[1] > 3) {
      problems.push_back({path, line_no, "hline needs Y and a colour 1-3"});
      return true;
    }
    frame.levels.push_back({v[0], static_cast<int>(v[1])});
  } else {
    if (v.size() != 3 || v[0] < 1 || v[0] > 3 || v[1] < 0 || v[1] > 24 || v[2] < 0 || v[2] > 38) {
      problems.push_back({path, line_no, "swatch needs a colour 1-3, a row 0-24 and a column 0-38"});
      return true;
    }
    frame.swatches.push_back({static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2])});
  }
  return true;
}

// The table lines of a chart: "table TITLE", "xaxis DECIMALS NAME", "yaxis
// DECIMALS NAME", "legend SERIES NAME", "at X...", "note TEXT". False when
// the line is not one of them.
bool parse_table_line(const std::string& raw, const std::vector<std::string>& f, TableSource& t,
                      const std::string& path, int line_no, std::vector<Diagnostic>& problems) {
  const std::string& k = f[0];
  if (k != "table" && k != "xaxis" && k != "yaxis" && k != "legend" && k != "at" && k != "note")
    return false;
  // The text after the first `skip` words, in the PC character set.
  const auto rest = [&](size_t skip, std::string& out) {
    size_t at = 0;
    for (size_t n = 0; n < skip; ++n) {
      at = raw.find_first_not_of(" \t", at);
      at = raw.find_first_of(" \t", at);
    }
    at = at == std::string::npos ? raw.size() : raw.find_first_not_of(" \t", at);
    std::string error;
    const auto text = to_cp437(at == std::string::npos ? "" : raw.substr(at), false, error);
    if (!text || text->empty()) {
      problems.push_back({path, line_no, text ? k + " needs its text" : error});
      return false;
    }
    out = *text;
    return true;
  };
  t.set = true;
  if (t.line == 0) t.line = line_no;
  if (k == "table") {
    rest(1, t.title);
  } else if (k == "xaxis" || k == "yaxis") {
    int decimals = 0;
    if (f.size() < 3 || !to_int(f[1], decimals) || decimals < 0 || decimals > 3) {
      problems.push_back({path, line_no, k + " needs DECIMALS 0-3 and a name with its unit"});
      return true;
    }
    rest(2, k == "xaxis" ? t.x_name : t.y_name);
    (k == "xaxis" ? t.x_decimals : t.y_decimals) = decimals;
  } else if (k == "legend") {
    std::string name;
    if (f.size() < 3) {
      problems.push_back({path, line_no, "legend needs SERIES and its legend name"});
      return true;
    }
    if (rest(2, name)) t.legends.emplace_back(f[1], name);
  } else if (k == "at") {
    std::vector<double> v;
    if (!numbers_of(f, 1, v) || v.empty()) {
      problems.push_back({path, line_no, "at needs the x values, numbers"});
      return true;
    }
    t.at = v;
  } else {
    std::string note;
    if (rest(1, note)) t.notes.push_back(note);
  }
  return true;
}

}  // namespace

int Frame::px(double x) const {
  return static_cast<int>(std::lround(left + (right - left) * (x - x_min) / (x_max - x_min)));
}

int Frame::py(double y) const {
  return static_cast<int>(std::lround(bottom - (bottom - top) * (y - y_min) / (y_max - y_min)));
}

void parse_chart_source(const std::string& path, const std::string& text,
                        Course& course, std::vector<Diagnostic>& problems) {
  const auto lines = split_source_lines(text);
  for (const Section& s : split_sections(lines)) {
    const auto w = words_of(s.name);
    Chart chart;
    chart.file = path;
    chart.line = s.line;
    if (w.size() != 2 || w[0] != "graph" || !to_int(w[1], chart.graph)) {
      problems.push_back({path, s.line, "expected \":: graph N\""});
      continue;
    }
    std::vector<std::pair<int, std::vector<std::string>>> styles;
    for (const auto& [line_no, raw] : s.body) {
      const auto f = words_of(raw);
      if (f.empty()) continue;
      if (f[0] == "style") {
        styles.emplace_back(line_no, f);
        continue;
      }
      if (parse_frame_line(f, chart.frame, path, line_no, problems)) continue;
      if (parse_table_line(raw, f, chart.table, path, line_no, problems)) continue;
      Series series;
      series.kind = f[0];
      series.line = line_no;
      static const std::set<std::string> kKinds = {"curve", "antoine", "panel", "line", "hill",
                                                   "titration"};
      if (f.size() < 3 || kKinds.count(series.kind) == 0) {
        problems.push_back({path, line_no,
                            "expected curve, line, antoine, panel, hill or titration: KIND NAME "
                            "COLOUR VALUES, or frame, xticks, yticks, hline, swatch"});
        continue;
      }
      series.name = f[1];
      if (!to_int(f[2], series.colour) || series.colour < 1 || series.colour > 3) {
        problems.push_back({path, line_no, "colour must be 1, 2 or 3"});
        continue;
      }
      bool ok = true;
      for (size_t k = 3; k < f.size(); ++k) {
        try {
          series.values.push_back(std::stod(f[k]));
        } catch (...) {
          ok = false;
        }
      }
      if (!ok) {
        problems.push_back({path, line_no, "values must be numbers"});
        continue;
      }
      chart.series.push_back(series);
    }
    // "style SERIES solid|dashed|dotted", on a chart with a frame.
    for (const auto& [line_no, f] : styles) {
      Series* target = nullptr;
      for (Series& x : chart.series)
        if (f.size() == 3 && x.name == f[1]) target = &x;
      if (f.size() != 3 || (f[2] != "solid" && f[2] != "dashed" && f[2] != "dotted")) {
        problems.push_back({path, line_no, "style needs SERIES and solid, dashed or dotted"});
      } else if (target == nullptr) {
        problems.push_back({path, line_no, "style of \"" + f[1] + "\": the chart has no such series"});
      } else if (!chart.frame.set) {
        problems.push_back({path, line_no, "style needs a chart with a frame"});
      } else {
        target->style = f[2];
      }
    }
    course.charts.push_back(chart);
  }
}

void parse_label_source(const std::string& path, const std::string& text, Course& course,
                        std::vector<Diagnostic>& problems) {
  course.has_labels = true;
  for (const Section& s : split_sections(split_source_lines(text))) {
    const auto w = words_of(s.name);
    int graph = 0;
    if (w.size() != 2 || w[0] != "graph" || !to_int(w[1], graph) || graph < 1 || graph > 4) {
      problems.push_back({path, s.line, "expected \":: graph N\" with N 1-4"});
      continue;
    }
    for (const auto& [line_no, raw] : s.body) {
      if (raw.empty()) continue;
      // ROW COLUMN |TEXT: the bar keeps the caption's leading blanks.
      const size_t bar = raw.find('|');
      const auto f = words_of(raw.substr(0, bar == std::string::npos ? raw.size() : bar));
      LabelSource l;
      l.graph = graph;
      l.file = path;
      l.line = line_no;
      if (bar == std::string::npos || f.size() != 2 || !to_int(f[0], l.row) ||
          !to_int(f[1], l.column)) {
        problems.push_back({path, line_no, "expected ROW COLUMN |TEXT"});
        continue;
      }
      std::string error;
      const auto t = to_cp437(raw.substr(bar + 1), false, error);
      if (!t) {
        problems.push_back({path, line_no, error});
        continue;
      }
      l.text = *t;
      course.labels.push_back(l);
    }
  }
}

void parse_test_card(const std::string& path, const std::string& text, Course& course,
                     std::vector<Diagnostic>& problems) {
  TestCard& card = course.card;
  card.present = true;
  card.file = path;
  // The places of the nine title lines in the menu's window (interior
  // columns 0-76): a line may run up to column 76.
  static constexpr int kTitleColumns[9] = {36, 29, 16, 29, 27, 13, 13, 13, 13};
  for (const Section& s : split_sections(split_source_lines(text))) {
    const std::string name = words_of(s.name).empty() ? "" : words_of(s.name)[0];
    std::vector<std::string> lines;
    for (const auto& [line_no, raw] : s.body) {
      std::string error;
      const auto t = to_cp437(raw, false, error);
      if (!t) {
        problems.push_back({path, line_no, error});
        continue;
      }
      lines.push_back(*t);
    }
    if (name == "name") {
      trim_blank_ends(lines);
      if (lines.size() != 1 || lines[0].empty() || lines[0].size() > 12) {
        problems.push_back({path, s.line, "the test's name is one line of 1 to 12 characters"});
        continue;
      }
      card.name = lines[0];
    } else if (name == "title") {
      while (!lines.empty() && lines.back().empty()) lines.pop_back();
      if (lines.size() > 9) {
        problems.push_back({path, s.line, "the title has " + std::to_string(lines.size()) +
                                              " lines; the title screen shows 9"});
        lines.resize(9);
      }
      for (size_t k = 0; k < lines.size(); ++k) {
        if (kTitleColumns[k] + static_cast<int>(lines[k].size()) > 77) {
          problems.push_back({path, s.line + 1 + static_cast<int>(k),
                              "title line " + std::to_string(k + 1) + " is " +
                                  std::to_string(lines[k].size()) + " characters; from column " +
                                  std::to_string(kTitleColumns[k]) + " at most " +
                                  std::to_string(77 - kTitleColumns[k]) + " fit"});
        }
      }
      card.title = lines;
    } else {
      problems.push_back({path, s.line, "expected \":: name\" or \":: title\""});
    }
  }
  if (card.name.empty()) problems.push_back({path, 0, "the test card has no \":: name\""});
}

std::string label_file(const Course& course) {
  std::vector<std::string> lines = {"ZEB SCIENCE CHART LABELS"};
  char fields[16];
  for (int g = 1; g <= 4; ++g) {
    for (const LabelSource& l : course.labels) {
      if (l.graph != g) continue;
      std::snprintf(fields, sizeof fields, "%3d%3d%3d", l.graph, l.row, l.column);
      lines.push_back(fields + l.text);
    }
  }
  return join_dos_lines(lines);
}

std::string test_card_file(const TestCard& card) {
  std::vector<std::string> lines = {card.name};
  for (size_t k = 0; k < 9; ++k) lines.push_back(k < card.title.size() ? card.title[k] : "");
  return join_dos_lines(lines);
}

void check_labels(const Course& course, std::vector<Diagnostic>& problems) {
  if (!course.has_labels) return;
  for (const Chart& chart : course.charts) {
    const Picture picture = draw_chart(chart);
    // Cells taken so far on this graph, and by which caption; the question
    // header takes row 1 from column 1, the prompt row 23.
    std::map<std::pair<int, int>, int> taken;
    for (int c = 1; c <= 13; ++c) taken[{1, c}] = 0;
    for (int c = 0; c < 31; ++c) taken[{23, c}] = 0;
    // The line under the prompt names the table key.
    if (chart.table.set)
      for (int c = 0; c < static_cast<int>(graph_labels::kTableKey.size()); ++c)
        taken[{graph_labels::kTableKeyRow, graph_labels::kTableKeyColumn + c}] = 0;
    std::vector<const LabelSource*> mine;
    for (const LabelSource& l : course.labels) {
      if (l.graph == chart.graph) mine.push_back(&l);
    }
    for (const LabelSource* l : mine) {
      const int len = static_cast<int>(l->text.size());
      if (l->row < 0 || l->row > 24 || l->column < 0 || l->column + len > 40 || len == 0) {
        problems.push_back({l->file, l->line, "caption runs outside the 40 x 25 grid of the chart"});
        continue;
      }
      for (int c = l->column; c < l->column + len; ++c) {
        const auto at = taken.find({l->row, c});
        if (at != taken.end()) {
          problems.push_back({l->file, l->line,
                              at->second == 0
                                  ? "caption covers the question header or the prompt"
                                  : "caption overlaps the caption of line " +
                                        std::to_string(at->second)});
          break;
        }
        taken[{l->row, c}] = l->line;
        if (l->text[static_cast<size_t>(c - l->column)] == ' ') continue;
        bool drawn = false;
        for (int y = 8 * l->row; y < 8 * l->row + 8; ++y)
          for (int x = 8 * c; x < 8 * c + 8; ++x) drawn = drawn || picture.at(x, y) != kBlack;
        if (drawn) {
          problems.push_back({l->file, l->line, "caption cell (row " + std::to_string(l->row) +
                                                    ", column " + std::to_string(c) +
                                                    ") would erase a part of the chart"});
          break;
        }
      }
    }
    if (!chart.frame.set) continue;
    // A tick stands in the cell of its caption: the number's row beside a
    // y tick, a column of the number's digits under an x tick.
    const auto captioned = [&](double value, bool x_axis) {
      const int px = chart.frame.px(value), py = chart.frame.py(value);
      for (const LabelSource* l : mine) {
        size_t at = 0;
        while (at < l->text.size()) {
          const size_t start = l->text.find_first_not_of(' ', at);
          if (start == std::string::npos) break;
          size_t end = l->text.find(' ', start);
          if (end == std::string::npos) end = l->text.size();
          double v = 0;
          bool number = false;
          try {
            size_t used = 0;
            v = std::stod(l->text.substr(start, end - start), &used);
            number = used == end - start;
          } catch (...) {
          }
          if (number && std::fabs(v - value) < 1e-9) {
            const int c0 = l->column + static_cast<int>(start);
            const int c1 = l->column + static_cast<int>(end) - 1;
            if (x_axis && 8 * l->row > chart.frame.bottom && px / 8 >= c0 && px / 8 <= c1) return true;
            if (!x_axis && py / 8 == l->row && 8 * (c1 + 1) <= chart.frame.left) return true;
          }
          at = end;
        }
      }
      return false;
    };
    for (const double v : chart.frame.x_ticks) {
      if (!captioned(v, true)) {
        problems.push_back({chart.file, chart.frame.line,
                            "x tick " + format_number(v) + " of graph " + std::to_string(chart.graph) +
                                " has no caption under it in column " +
                                std::to_string(chart.frame.px(v) / 8)});
      }
    }
    for (const double v : chart.frame.y_ticks) {
      if (!captioned(v, false)) {
        problems.push_back({chart.file, chart.frame.line,
                            "y tick " + format_number(v) + " of graph " + std::to_string(chart.graph) +
                                " has no caption left of the axis in row " +
                                std::to_string(chart.frame.py(v) / 8)});
      }
    }
  }
}

void check_course(const Course& course, std::vector<Diagnostic>& problems) {
  for (size_t i = 0; i < course.questions.size(); ++i) {
    const Question& q = course.questions[i];
    if (q.number != static_cast<int>(i) + 1) {
      problems.push_back({q.file, q.line, "question " + std::to_string(q.number) +
                                              " is out of order; expected " +
                                              std::to_string(i + 1)});
    }
    if (q.topic < 1 || q.topic > 3) problems.push_back({q.file, q.line, "topic must be 1-3"});
    if (q.graph < 0 || q.graph > 4) problems.push_back({q.file, q.line, "graph must be 0-4"});
    if (q.level < 1 || q.level > 3) {
      problems.push_back({q.file, q.line, "level must be 1 (one-step lookup), 2 (two steps or a "
                                          "comparison) or 3 (hard); write \"level N\" in the heading"});
    }
    if (q.text.size() > static_cast<size_t>(kTextRows)) {
      problems.push_back({q.file, q.line, "question text takes " + std::to_string(q.text.size()) +
                                              " rows; window 1 has 11"});
    }
    for (size_t k = 0; k < 4; ++k) {
      const size_t n = q.choices[k].size();
      if (n < 1 || n > 6) {
        problems.push_back({q.file, q.line, std::string("explanation of ") +
                                                kLetters[q.letter_set][k] + " has " +
                                                std::to_string(n) + " lines; write 1 to 6"});
      }
    }
    if (q.hint.empty() || q.hint.size() > 3) {
      problems.push_back({q.file, q.line, "hint has " + std::to_string(q.hint.size()) +
                                              " lines; write 1 to 3"});
    }
  }
  if (course.questions.size() != 40) {
    problems.push_back({"course", 0, "the course has " + std::to_string(course.questions.size()) +
                                         " questions; it needs 40"});
  }
  std::set<int> numbers;
  for (const Passage& p : course.passages) numbers.insert(p.number);
  for (int n = 1; n <= 7; ++n) {
    if (numbers.count(n) == 0) problems.push_back({"course", 0, "passage " + std::to_string(n) + " is missing"});
  }
  std::set<int> graphs;
  for (const Chart& c : course.charts) graphs.insert(c.graph);
  for (int n = 1; n <= 4; ++n) {
    if (graphs.count(n) == 0) problems.push_back({"course", 0, "chart " + std::to_string(n) + " is missing"});
  }
  check_items(course, problems);
  check_cues(course, problems);
  check_chart_rules(course, problems);
  const std::set<std::string> help_names = {"menu1.hlp", "zeb_s.hlp", "zeb_sx.hlp", "zeb_st.hlp", "zeb_ss.hlp"};
  std::set<std::string> have;
  for (const HelpSource& h : course.help) have.insert(h.name);
  for (const std::string& n : help_names) {
    if (have.count(n) == 0) problems.push_back({"course", 0, "help file " + n + " is missing"});
  }
}

int choice_length(const std::string& utf8) {
  int n = 0;
  for (const char ch : utf8) n += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
  return n;
}

bool key_is_longest(const Question& q) {
  if (q.best < 1 || q.best > 4) return false;
  const int key = choice_length(q.choice_source[static_cast<size_t>(q.best - 1)]);
  for (int k = 0; k < 4; ++k) {
    if (k + 1 != q.best && choice_length(q.choice_source[static_cast<size_t>(k)]) >= key) return false;
  }
  return true;
}

bool key_dominates(const Question& q) {
  if (q.best < 1 || q.best > 4) return false;
  const int key = choice_length(q.choice_source[static_cast<size_t>(q.best - 1)]);
  for (int k = 0; k < 4; ++k) {
    if (k + 1 != q.best && 2 * key <= 3 * choice_length(q.choice_source[static_cast<size_t>(k)])) {
      return false;
    }
  }
  return true;
}

namespace {

std::string number_list(const std::vector<const Question*>& qs) {
  std::string out;
  for (const Question* q : qs) out += (out.empty() ? "" : ", ") + std::to_string(q->number);
  return out;
}

std::string position_name(int position) {
  return std::to_string(position) + " (" + kLetters[0][position - 1] + "/" +
         kLetters[1][position - 1] + ")";
}

}  // namespace

void check_items(const Course& course, std::vector<Diagnostic>& problems) {
  std::vector<const Question*> longest;
  std::vector<const Question*> dominant;
  std::array<std::vector<const Question*>, 4> by_position;
  for (const Question& q : course.questions) {
    // Odd questions lettered A-D and even ones F-J, as on the real section,
    // show at once an answer marked on the wrong question's row.
    const int letter_set = q.number % 2 == 0 ? 1 : 0;
    if (q.letter_set != letter_set) {
      const auto set_name = [](int set) {
        return std::string{kLetters[set][0], ' ', kLetters[set][1], ' ', kLetters[set][2], ' ',
                           kLetters[set][3]};
      };
      problems.push_back({q.file, q.line, "question " + std::to_string(q.number) +
                          ": choices are lettered " + set_name(q.letter_set) + "; " +
                          (letter_set == 0 ? "odd" : "even") + "-numbered questions are lettered " +
                          set_name(letter_set)});
    }
    if (q.best < 1 || q.best > 4) continue;
    if (key_is_longest(q)) longest.push_back(&q);
    if (key_dominates(q)) dominant.push_back(&q);
    by_position[static_cast<size_t>(q.best - 1)].push_back(&q);
    // The tutorial shows the best answer's explanation after two wrong
    // tries as well, so it must not congratulate.
    const auto& first = q.choices[static_cast<size_t>(q.best - 1)];
    if (!first.empty() && first[0].rfind("Correct", 0) == 0) {
      problems.push_back({q.file, q.explanation_line[static_cast<size_t>(q.best - 1)],
                          "question " + std::to_string(q.number) +
                              ": the best answer's explanation opens with \"Correct\"; it is "
                              "also shown after two wrong tries, so say why the answer is right"});
    }
  }
  // A rule broken over the course is reported at the question that broke it.
  if (static_cast<int>(longest.size()) > kMaxKeyLongest) {
    const Question& q = *longest[kMaxKeyLongest];
    problems.push_back({q.file, q.line, "question " + std::to_string(q.number) + ": the key is the "
                        "longest choice in " + std::to_string(longest.size()) + " questions (" +
                        number_list(longest) + "); at most " + std::to_string(kMaxKeyLongest) +
                        " may be"});
  }
  if (static_cast<int>(dominant.size()) > kMaxKeyDominant) {
    const Question& q = *dominant[kMaxKeyDominant];
    problems.push_back({q.file, q.line, "question " + std::to_string(q.number) + ": the key is "
                        "more than 1.5 times as long as every other choice in " +
                        std::to_string(dominant.size()) + " questions (" + number_list(dominant) +
                        "); at most " + std::to_string(kMaxKeyDominant) + " may be"});
  }
  if (course.questions.empty()) return;
  for (int p = 1; p <= 4; ++p) {
    const auto& keyed = by_position[static_cast<size_t>(p - 1)];
    const int n = static_cast<int>(keyed.size());
    if (n > kMaxKeysPerPosition) {
      const Question& q = *keyed[kMaxKeysPerPosition];
      problems.push_back({q.file, q.line, "question " + std::to_string(q.number) + ": position " +
                          position_name(p) + " is the key of " + std::to_string(n) +
                          " questions (" + number_list(keyed) + "); each position may be the key " +
                          std::to_string(kMinKeysPerPosition) + " to " +
                          std::to_string(kMaxKeysPerPosition) + " times"});
    } else if (n < kMinKeysPerPosition) {
      const Question& q = course.questions.back();
      problems.push_back({q.file, q.line, "position " + position_name(p) + " is the key of only " +
                          std::to_string(n) + " questions" +
                          (keyed.empty() ? "" : " (" + number_list(keyed) + ")") +
                          "; each position must be the key " + std::to_string(kMinKeysPerPosition) +
                          " to " + std::to_string(kMaxKeysPerPosition) + " times"});
    }
  }
}

std::string summary(const Course& course) {
  std::array<int, 4> levels{};
  std::array<int, 4> positions{};
  int longest = 0, dominant = 0, numeric = 0, middle = 0;
  std::array<int, 5> readings{};
  for (const Question& q : course.questions) {
    double unused = 0;
    bool all_numbers = q.best >= 1;
    for (const std::string& c : q.choice_source) all_numbers = all_numbers && leading_number(c, unused);
    numeric += all_numbers;
    middle += key_is_middle(q);
    if (!q.reads.empty() && q.graph >= 1 && q.graph <= 4) ++readings[static_cast<size_t>(q.graph)];
    if (q.level >= 1 && q.level <= 3) ++levels[static_cast<size_t>(q.level)];
    if (q.best >= 1 && q.best <= 4) ++positions[static_cast<size_t>(q.best - 1)];
    longest += key_is_longest(q);
    dominant += key_dominates(q);
  }
  const std::string n = std::to_string(course.questions.size());
  return "levels: " + std::to_string(levels[1]) + " one-step, " + std::to_string(levels[2]) +
         " two-step, " + std::to_string(levels[3]) + " hard\n" + "keys by position: " +
         std::to_string(positions[0]) + " A/F, " + std::to_string(positions[1]) + " B/G, " +
         std::to_string(positions[2]) + " C/H, " + std::to_string(positions[3]) + " D/J\n" +
         "key is the longest choice in " + std::to_string(longest) + " of " + n +
         " (at most " + std::to_string(kMaxKeyLongest) + "), over 1.5 times every other in " +
         std::to_string(dominant) + " (at most " + std::to_string(kMaxKeyDominant) + ")\n" +
         "key is a middle value in " + std::to_string(middle) + " of " + std::to_string(numeric) +
         " questions with numeric choices (at most " + std::to_string(kMaxMiddleKeyPercent) + "%)\n" +
         "questions that only their chart answers: " + std::to_string(readings[1]) + ", " +
         std::to_string(readings[2]) + ", " + std::to_string(readings[3]) + ", " +
         std::to_string(readings[4]) + " for graphs 1-4 (at least " +
         std::to_string(kMinChartReadings) + " each)\n";
}

namespace {

bool read_all(const std::filesystem::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

}  // namespace

void load_course(const std::string& dir, Course& course, std::vector<Diagnostic>& problems) {
  namespace fs = std::filesystem;
  const fs::path src = dir;
  std::vector<fs::path> question_files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(src / "questions", ec)) {
    if (e.path().extension() == ".txt") question_files.push_back(e.path());
  }
  if (ec) problems.push_back({(src / "questions").string(), 0, ec.message()});
  std::sort(question_files.begin(), question_files.end());
  std::string text;
  for (const fs::path& p : question_files) {
    if (!read_all(p, text)) {
      problems.push_back({p.string(), 0, "cannot read"});
      continue;
    }
    parse_questions_source(p.string(), text, course, problems);
  }
  for (const char* name : {"menu1", "zeb_s", "zeb_sx", "zeb_st", "zeb_ss"}) {
    const fs::path p = src / "help" / (std::string(name) + ".txt");
    if (!read_all(p, text)) {
      problems.push_back({p.string(), 0, "cannot read"});
      continue;
    }
    parse_help_source(p.string(), text, std::string(name) + ".hlp", course, problems);
  }
  const fs::path charts = src / "charts.txt";
  if (read_all(charts, text)) {
    parse_chart_source(charts.string(), text, course, problems);
  } else {
    problems.push_back({charts.string(), 0, "cannot read"});
  }
  // The second and later tests carry their own captions and test card.
  if (read_all(src / "labels.txt", text)) parse_label_source((src / "labels.txt").string(), text, course, problems);
  if (read_all(src / "test.txt", text)) parse_test_card((src / "test.txt").string(), text, course, problems);
  check_course(course, problems);
  check_labels(course, problems);
  check_chart_tables(course, problems);
}

namespace {

std::string fields(const std::vector<int>& values) {
  std::string out;
  char buf[8];
  for (const int v : values) {
    std::snprintf(buf, sizeof buf, "%3d", v);
    out += buf;
  }
  return out;
}

std::string header_line(const Question& q) {
  return fields({static_cast<int>(q.text.size()), static_cast<int>(q.choices[0].size()),
                 static_cast<int>(q.choices[1].size()), static_cast<int>(q.choices[2].size()),
                 static_cast<int>(q.choices[3].size()), static_cast<int>(q.hint.size()), q.number,
                 q.best, q.choice_rows[0], q.choice_rows[1], q.choice_rows[2], q.choice_rows[3],
                 q.passage, q.letter_set, q.topic, q.graph});
}

std::vector<std::string> question_block(const Question& q) {
  std::vector<std::string> block = {header_line(q)};
  block.insert(block.end(), q.text.begin(), q.text.end());
  for (const auto& c : q.choices) block.insert(block.end(), c.begin(), c.end());
  block.insert(block.end(), q.hint.begin(), q.hint.end());
  return block;
}

}  // namespace

std::map<std::string, std::string> build_files(const Course& course) {
  std::map<std::string, std::string> files;
  char name[16];
  for (int f = 0; f < 4; ++f) {
    std::vector<std::vector<std::string>> blocks;
    for (int p = 0; p < 10; ++p) {
      const size_t i = static_cast<size_t>(f * 10 + p);
      if (i < course.questions.size()) blocks.push_back(question_block(course.questions[i]));
    }
    // The index line: the first field counts the file's questions (no program
    // reads it), then the length of blocks 1 to 9.
    std::vector<int> index = {static_cast<int>(blocks.size())};
    for (size_t k = 0; k < 9; ++k) index.push_back(k < blocks.size() ? static_cast<int>(blocks[k].size()) : 0);
    std::vector<std::string> lines = {fields(index),
                                      "ZEB SCIENCE question file " + std::to_string(f + 1)};
    for (const auto& b : blocks) lines.insert(lines.end(), b.begin(), b.end());
    std::snprintf(name, sizeof name, "zebs%02d.dat", f + 1);
    files[name] = join_dos_lines(lines);
  }
  for (const Passage& p : course.passages) {
    // Line 1 must begin with the count; it is also the first line the
    // student sees in the full view, so it says what the count is.
    std::vector<std::string> lines = {std::to_string(p.lines.size()) + " lines in " + p.heading};
    lines.insert(lines.end(), p.lines.begin(), p.lines.end());
    std::snprintf(name, sizeof name, "zebs%02d.p1", p.number);
    files[name] = join_dos_lines(lines);
  }
  for (const HelpSource& h : course.help) {
    std::vector<int> first(9, 0);
    std::vector<int> last(9, 0);
    std::vector<std::string> lines = {""};
    for (size_t k = 0; k < h.pages.size() && k < 9; ++k) {
      first[k] = static_cast<int>(lines.size()) + 1;
      lines.insert(lines.end(), h.pages[k].begin(), h.pages[k].end());
      last[k] = static_cast<int>(lines.size());
    }
    std::vector<int> table = first;
    table.insert(table.end(), last.begin(), last.end());
    lines[0] = fields(table);
    files[h.name] = join_dos_lines(lines);
  }
  // The score program takes the heading line and then 80 digits with nothing
  // between them: best answers first, then topics.
  std::string key = "ZEB SCIENCE ANSWER KEY\r\n";
  for (const Question& q : course.questions) key += static_cast<char>('0' + q.best);
  for (const Question& q : course.questions) key += static_cast<char>('0' + q.topic);
  files["as_zeb.dat"] = key + "\r\n";
  for (const Chart& c : course.charts) {
    std::snprintf(name, sizeof name, "zebs%02d.g1", c.graph);
    files[name] = draw_chart(c).graph_records();
  }
  files["zeblogo.pic"] = draw_logo().logo_image();
  if (course.has_labels) files["zeblabel.dat"] = label_file(course);
  if (std::string tables = chart_table_file(course); !tables.empty()) files["zebtable.dat"] = tables;
  if (course.card.present) files["zebtest.dat"] = test_card_file(course.card);
  return files;
}

}  // namespace zeb::course
