// The rules that keep a test-wise student from scoring without the science,
// beyond the length and position counts of check_items: where the key stands
// among numeric choices, key positions inside a passage, explanations, hints
// and stems that give a key away, and charts that carry their own
// information and read without colour.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <set>

#include "material/graph_labels.h"
#include "tools/charts.h"
#include "tools/course.h"
#include "tools/picture.h"
#include "tools/text.h"

namespace zeb::course {
namespace {

bool is_word_char(char ch) { return std::isalnum(static_cast<unsigned char>(ch)) != 0; }
bool is_digit(char ch) { return std::isdigit(static_cast<unsigned char>(ch)) != 0; }

// Lower case, one blank between words, no thousands commas ("1,000").
std::string normal(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == ',' && i > 0 && i + 1 < text.size() && is_digit(text[i - 1]) && is_digit(text[i + 1]))
      continue;
    if (ch == ' ' || ch == '\t') {
      if (!out.empty() && out.back() != ' ') out += ' ';
      continue;
    }
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string joined(const std::vector<std::string>& lines, size_t from = 0,
                   size_t to = std::numeric_limits<size_t>::max()) {
  std::string out;
  for (size_t k = from; k < lines.size() && k < to; ++k) out += lines[k] + " ";
  return out;
}

std::string cp437(const std::string& utf8) {
  std::string error;
  return to_cp437(utf8, true, error).value_or(utf8);
}

// The question text above its first choice.
std::string stem_of(const Question& q) {
  return joined(q.text, 0, static_cast<size_t>(std::max(q.choice_rows[0], 0)));
}

std::string key_source(const Question& q) {
  return q.choice_source[static_cast<size_t>(q.best - 1)];
}

std::string position_name(int position) {
  return std::to_string(position) + " (" + kLetters[0][position - 1] + "/" +
         kLetters[1][position - 1] + ")";
}

std::string numbers_text(const std::vector<int>& numbers) {
  std::string out;
  for (size_t k = 0; k < numbers.size(); ++k) {
    if (k > 0) out += k + 1 == numbers.size() ? " and " : ", ";
    out += std::to_string(numbers[k]);
  }
  return out;
}

std::string quoted_key(const Question& q) {
  return std::string(1, kLetters[q.letter_set][q.best - 1]) + " \"" + key_source(q) + "\"";
}

// Every number in a table line: "1,021", "-56.5", "0.80".
std::vector<double> numbers_in(const std::string& utf8) {
  std::vector<double> out;
  const std::string s = normal(utf8);
  for (size_t i = 0; i < s.size();) {
    if (!is_digit(s[i]) || (i > 0 && (is_digit(s[i - 1]) || s[i - 1] == '.'))) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < s.size() && (is_digit(s[end]) || (s[end] == '.' && end + 1 < s.size() && is_digit(s[end + 1]))))
      ++end;
    double v = std::stod(s.substr(i, end - i));
    // A minus sign, not the dash of a range such as "3.1-4.4".
    if (i > 0 && s[i - 1] == '-' && (i < 2 || !is_digit(s[i - 2]))) v = -v;
    out.push_back(v);
    i = end;
  }
  return out;
}

}  // namespace

bool leading_number(const std::string& utf8, double& value) {
  std::string s = normal(utf8);
  bool negative = false;
  if (s.rfind("-", 0) == 0) {
    negative = true;
    s.erase(0, 1);
  } else if (s.rfind("\xE2\x88\x92", 0) == 0) {  // the minus sign
    negative = true;
    s.erase(0, 3);
  }
  if (s.empty() || !(is_digit(s[0]) || (s[0] == '.' && s.size() > 1 && is_digit(s[1])))) return false;
  size_t used = 0;
  try {
    value = std::stod(s, &used);
  } catch (...) {
    return false;
  }
  if (negative) value = -value;
  return true;
}

bool key_is_middle(const Question& q) {
  if (q.best < 1 || q.best > 4) return false;
  std::array<double, 4> v{};
  for (size_t k = 0; k < 4; ++k)
    if (!leading_number(q.choice_source[k], v[k])) return false;
  const double key = v[static_cast<size_t>(q.best - 1)];
  int below = 0, above = 0;
  for (const double x : v) {
    below += x < key;
    above += x > key;
  }
  return below + above == 3 && below > 0 && above > 0;
}

bool states(const std::string& text, const std::string& choice) {
  const std::string t = normal(text);
  std::string c = normal(choice);
  while (!c.empty() && (c.back() == '.' || c.back() == ' ')) c.pop_back();
  if (c.empty()) return false;
  for (size_t at = t.find(c); at != std::string::npos; at = t.find(c, at + 1)) {
    const size_t end = at + c.size();
    if (at > 0 && is_word_char(c.front()) && is_word_char(t[at - 1])) continue;
    // "5 g" is not stated by "0.5 g", nor "-5" by "--5".
    if (at > 0 && is_digit(c.front()) && (t[at - 1] == '.' || t[at - 1] == '-')) continue;
    if (end < t.size() && is_word_char(c.back()) && is_word_char(t[end])) continue;
    // "12" is not stated by "12.5".
    if (is_digit(c.back()) && end + 1 < t.size() && t[end] == '.' && is_digit(t[end + 1])) continue;
    return true;
  }
  return false;
}

namespace {

// Questions with four numeric choices all take part; each must be numeric
// in its four choices, and the four numbers different, to count.
bool numeric_question(const Question& q) {
  if (q.best < 1 || q.best > 4) return false;
  std::set<double> seen;
  for (size_t k = 0; k < 4; ++k) {
    double v = 0;
    if (!leading_number(q.choice_source[k], v)) return false;
    seen.insert(v);
  }
  return seen.size() == 4;
}

void check_middle_values(const Course& course, std::vector<Diagnostic>& problems) {
  std::vector<int> numeric, middle;
  const Question* last = nullptr;
  for (const Question& q : course.questions) {
    if (!numeric_question(q)) continue;
    numeric.push_back(q.number);
    if (key_is_middle(q)) {
      middle.push_back(q.number);
      last = &q;
    }
  }
  // A student who always takes a middle value would score half of these
  // against a quarter by chance; more than 60% middle keys rewards it.
  if (last == nullptr || 100 * middle.size() <= kMaxMiddleKeyPercent * numeric.size()) return;
  problems.push_back({last->file, last->line,
                      "question " + std::to_string(last->number) + ": the key is one of the two "
                      "middle values in " + std::to_string(middle.size()) + " of the " +
                      std::to_string(numeric.size()) + " questions with four numeric choices (" +
                      numbers_text(middle) + "); at most " + std::to_string(kMaxMiddleKeyPercent) +
                      "% may be, so make the key the smallest or the largest value in some"});
}

void check_passage_positions(const Course& course, std::vector<Diagnostic>& problems) {
  for (const Passage& p : course.passages) {
    std::vector<const Question*> qs;
    for (const Question& q : course.questions)
      if (q.passage == p.number && q.best >= 1 && q.best <= 4) qs.push_back(&q);
    size_t run = 1;
    for (size_t k = 1; k < qs.size(); ++k) {
      run = qs[k]->best == qs[k - 1]->best ? run + 1 : 1;
      if (run != static_cast<size_t>(kMaxKeyRun) + 1) continue;
      std::vector<int> numbers;
      for (size_t j = k + 1 - run; j <= k; ++j) numbers.push_back(qs[j]->number);
      problems.push_back({qs[k]->file, qs[k]->line,
                          "question " + std::to_string(qs[k]->number) + ": questions " +
                              numbers_text(numbers) + " of passage " + std::to_string(p.number) +
                              " are all keyed at position " + position_name(qs[k]->best) +
                              "; at most " + std::to_string(kMaxKeyRun) +
                              " questions in a row of a passage may share a key position"});
    }
    if (qs.size() < static_cast<size_t>(kAllPositionsFrom)) continue;
    for (int position = 1; position <= 4; ++position) {
      const bool keyed = std::any_of(qs.begin(), qs.end(), [&](const Question* q) { return q->best == position; });
      if (keyed) continue;
      problems.push_back({p.file, p.line,
                          "passage " + std::to_string(p.number) + ": position " +
                              position_name(position) + " is the key of none of its " +
                              std::to_string(qs.size()) + " questions (" +
                              std::to_string(qs.front()->number) + "-" +
                              std::to_string(qs.back()->number) + "); a passage of " +
                              std::to_string(kAllPositionsFrom) +
                              " or more questions keys every position at least once"});
    }
  }
}

// The tutorial shows a wrong choice's explanation before the second try, and
// the hint before the first: neither may state the key.
void check_giveaways(const Course& course, std::vector<Diagnostic>& problems) {
  for (const Question& q : course.questions) {
    if (q.best < 1 || q.best > 4) continue;
    const std::string key = cp437(key_source(q));
    for (size_t k = 0; k < 4; ++k) {
      if (static_cast<int>(k) + 1 == q.best || !states(joined(q.choices[k]), key)) continue;
      problems.push_back({q.file, q.explanation_line[k],
                          "question " + std::to_string(q.number) + ": the explanation of " +
                              kLetters[q.letter_set][k] + " states the key " + quoted_key(q) +
                              "; the tutorial shows it before the second try, so say why " +
                              kLetters[q.letter_set][k] + " is wrong without naming the answer"});
    }
    if (states(joined(q.hint), key)) {
      problems.push_back({q.file, q.line,
                          "question " + std::to_string(q.number) + ": the hint states the key " +
                              quoted_key(q) + "; give a way to the answer, not the answer"});
    }
  }
}

// A question of the same passage that states a key gives it to a student
// who pages back. A numeric key is stated only by a stem: other questions'
// numeric choices are offers, not claims. A verbal key is a claim only from
// three words on ("Scientist 1" in another stem names a view, it does not
// answer), and it is stated by a stem or by a longer choice that holds it.
void check_cross_giveaways(const Course& course, std::vector<Diagnostic>& problems) {
  for (const Question& q : course.questions) {
    if (q.best < 1 || q.best > 4) continue;
    const std::string key = cp437(key_source(q));
    double unused = 0;
    const bool numeric = leading_number(key_source(q), unused);
    const std::string words = normal(key);
    if (!numeric && std::count(words.begin(), words.end(), ' ') < 2) continue;
    for (const Question& other : course.questions) {
      if (&other == &q || other.passage != q.passage) continue;
      std::string where;
      if (states(stem_of(other), key)) {
        where = "stem";
      } else if (!numeric) {
        for (size_t k = 0; k < 4 && where.empty(); ++k) {
          const std::string choice = cp437(other.choice_source[k]);
          if (normal(choice).size() > normal(key).size() && states(choice, key))
            where = std::string("choice ") + kLetters[other.letter_set][k];
        }
      }
      if (where.empty()) continue;
      problems.push_back({other.file, other.line,
                          "question " + std::to_string(other.number) + ": its " + where +
                              " states the key of question " + std::to_string(q.number) + ", " +
                              quoted_key(q) + "; a student can page back to it"});
    }
  }
}

// Words in upper case with one blank between them.
std::string upper(const std::string& text) {
  std::string out = normal(text);
  for (char& ch : out) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return out;
}

bool names(const std::string& caption, const std::string& name) {
  const std::string c = upper(caption), n = upper(name);
  if (n.empty()) return false;
  for (size_t at = c.find(n); at != std::string::npos; at = c.find(n, at + 1)) {
    const size_t end = at + n.size();
    if ((at == 0 || !is_word_char(c[at - 1])) && (end == c.size() || !is_word_char(c[end]))) return true;
  }
  return false;
}

struct Caption {
  int row, column;
  std::string text;
};

std::vector<Caption> captions_of(const Course& course, int graph) {
  std::vector<Caption> out;
  if (course.has_labels) {
    for (const LabelSource& l : course.labels)
      if (l.graph == graph) out.push_back({l.row, l.column, l.text});
  } else {
    for (const auto& l : graph_labels::labels_for(graph)) out.push_back({l.row, l.column, std::string(l.text)});
  }
  return out;
}

// The pixels one series adds to its chart's axes.
std::vector<std::pair<int, int>> series_pixels(const Chart& chart, const Series& s, const Picture& base) {
  Chart alone = chart;
  alone.series = {s};
  const Picture drawn = draw_chart(alone);
  std::vector<std::pair<int, int>> out;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (drawn.at(x, y) != kBlack && base.at(x, y) == kBlack) out.emplace_back(x, y);
  return out;
}

double distance_to(const std::vector<std::pair<int, int>>& pixels, int x0, int y0, int x1, int y1) {
  double best = std::numeric_limits<double>::infinity();
  for (const auto& [x, y] : pixels) {
    const int dx = x < x0 ? x0 - x : x > x1 ? x - x1 : 0;
    const int dy = y < y0 ? y0 - y : y > y1 ? y - y1 : 0;
    best = std::min(best, std::hypot(dx, dy));
  }
  return best;
}

std::string legend_name(const Chart& chart, const Series& s) {
  for (const auto& [series, name] : chart.table.legends)
    if (series == s.name) return name;
  return "";
}

// On a screen without colour, curves in one plot are told apart by a caption
// that stands at each, within reach of its curve and nearer to it than to
// any other; or by a line style no other series of the chart has, shown on
// a legend swatch of the series' own colour. The first test's panels each
// have a box of their own.
void check_series_captions(const Course& course, const Chart& chart, std::vector<Diagnostic>& problems) {
  std::vector<const Series*> plotted;
  for (const Series& s : chart.series)
    if (s.kind != "panel") plotted.push_back(&s);
  if (plotted.size() < 2) return;
  Chart empty = chart;
  empty.series.clear();
  const Picture base = draw_chart(empty);
  std::vector<std::vector<std::pair<int, int>>> pixels;
  for (const Series* s : plotted) pixels.push_back(series_pixels(chart, *s, base));
  const auto caps = captions_of(course, chart.graph);
  for (size_t i = 0; i < plotted.size(); ++i) {
    const Series& s = *plotted[i];
    const std::string legend = legend_name(chart, s);
    bool found = false;
    for (const Caption& c : caps) {
      if (!names(c.text, s.name) && !(legend.empty() ? false : names(c.text, legend))) continue;
      const size_t first = c.text.find_first_not_of(' ');
      if (first == std::string::npos) continue;
      const size_t last = c.text.find_last_not_of(' ');
      const int x0 = 8 * (c.column + static_cast<int>(first)), x1 = 8 * (c.column + static_cast<int>(last)) + 7;
      const int y0 = 8 * c.row, y1 = y0 + 7;
      const double mine = distance_to(pixels[i], x0, y0, x1, y1);
      bool nearest = mine <= kCaptionReach;
      for (size_t j = 0; j < plotted.size() && nearest; ++j)
        if (j != i && distance_to(pixels[j], x0, y0, x1, y1) <= mine) nearest = false;
      found = found || nearest;
    }
    const auto same_style = [&](const Series* o) { return o != &s && o->style == s.style; };
    const auto same_colour = [&](const Series* o) { return o != &s && o->colour == s.colour; };
    const bool swatch = std::any_of(chart.frame.swatches.begin(), chart.frame.swatches.end(),
                                    [&](const Frame::Swatch& w) { return w.colour == s.colour; });
    if (swatch && std::none_of(plotted.begin(), plotted.end(), same_style) &&
        std::none_of(plotted.begin(), plotted.end(), same_colour))
      found = true;
    if (found) continue;
    problems.push_back({chart.file, s.line,
                        "graph " + std::to_string(chart.graph) + ": no caption names " + s.name +
                            (legend.empty() ? "" : " (" + legend + ")") + " at its curve; without "
                            "colour its curve looks like the others, so caption it within " +
                            std::to_string(kCaptionReach) + " pixels of the curve and nearer to it "
                            "than to any other, or give it a line style of its own (\"style " +
                            s.name + " dashed\") and a swatch"});
  }
}

bool known_reading(const std::string& kind) {
  return std::any_of(std::begin(kReadings), std::end(kReadings), [&](const char* k) { return kind == k; });
}

std::string readings_list() {
  std::string out;
  for (const char* k : kReadings) out += (out.empty() ? "" : ", ") + std::string(k);
  return out;
}

}  // namespace

void check_cues(const Course& course, std::vector<Diagnostic>& problems) {
  check_middle_values(course, problems);
  check_passage_positions(course, problems);
  check_giveaways(course, problems);
  check_cross_giveaways(course, problems);
}

void check_chart_rules(const Course& course, std::vector<Diagnostic>& problems) {
  for (const Question& q : course.questions) {
    if (q.reads.empty()) continue;
    if (!known_reading(q.reads)) {
      problems.push_back({q.file, q.line, "question " + std::to_string(q.number) + ": \"reads " +
                                              q.reads + "\" is not a reading of a chart; write one "
                                              "of " + readings_list()});
      continue;
    }
    if (q.graph == 0) {
      problems.push_back({q.file, q.line, "question " + std::to_string(q.number) + ": it reads its "
                                              "chart, but offers none; write \"graph N\""});
      continue;
    }
    // A key that a table of the passage prints is a lookup, not a reading.
    double key = 0;
    if (q.best < 1 || q.best > 4 || !leading_number(key_source(q), key)) continue;
    for (const Passage& p : course.passages) {
      if (p.number != q.passage) continue;
      for (const auto& [line, text] : p.table_lines) {
        const auto values = numbers_in(text);
        if (std::none_of(values.begin(), values.end(), [&](double v) { return std::fabs(v - key) < 1e-9; }))
          continue;
        problems.push_back({q.file, q.line, "question " + std::to_string(q.number) + ": it reads "
                                                "the chart, but its key " + quoted_key(q) +
                                                " stands in a table of the passage (" + p.file +
                                                ":" + std::to_string(line) + ")"});
        break;
      }
    }
  }
  for (const Chart& chart : course.charts) {
    check_series_captions(course, chart, problems);
    std::vector<int> reading;
    for (const Question& q : course.questions)
      if (q.graph == chart.graph && known_reading(q.reads)) reading.push_back(q.number);
    if (static_cast<int>(reading.size()) >= kMinChartReadings) continue;
    problems.push_back({chart.file, chart.line,
                        "graph " + std::to_string(chart.graph) + ": " +
                            (reading.empty() ? std::string("no question reads")
                                             : "only question " + numbers_text(reading) + " reads") +
                            " what only this chart shows; at least " +
                            std::to_string(kMinChartReadings) + " must, each marked \"reads KIND\" "
                            "in its heading (" + readings_list() + ")"});
  }
}

}  // namespace zeb::course
