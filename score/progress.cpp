#include "score/progress.h"

#include <algorithm>
#include <cstdio>

#include "score/formatted.h"
#include "screen/screen.h"

namespace zeb::score {
namespace {

using material::Attempt;
using material::AttemptMode;
using material::kQuestions;

constexpr int kProgressWindow = 5;
constexpr int kKeyRow = 22;
constexpr char kFullBlock = static_cast<char>(0xDB);
constexpr char kLowerHalf = static_cast<char>(0xDC);

// A quarter of the chart's height between two labels.
constexpr const char* kChartLabels[kChartRows] = {"100", "   ", " 75", "   ",
                                                  " 50", "   ", " 25", "   "};

// Minutes and seconds, "-" for an unknown figure.
std::string clock_text(long seconds) {
  if (seconds < 0) return "-";
  return formatted("%ld:%02ld", seconds / 60, seconds % 60);
}

std::string signed_clock(long seconds) {
  const char sign = seconds < 0 ? '-' : '+';
  const long s = seconds < 0 ? -seconds : seconds;
  return formatted("%c%ld:%02ld", sign, s / 60, s % 60);
}

const char* mode_name(AttemptMode mode) {
  switch (mode) {
    case AttemptMode::kTest: return "Test";
    case AttemptMode::kTutorial: return "Tutorial";
    case AttemptMode::kRetake: return "Retake missed";
    case AttemptMode::kTestUnfinished: return "Test (part)";
    case AttemptMode::kTutorialUnfinished: return "Tutorial (part)";
  }
  return "?";
}

// The mode, with the extended time the attempt was given: "Test 1.5x".
std::string mode_text(const Attempt& a) {
  for (material::TestTime t : {material::TestTime::kOneAndAHalf, material::TestTime::kDouble})
    if (a.seconds_given == material::clock_seconds(t)) {
      const char* name = a.mode == AttemptMode::kTestUnfinished ? "Test part" : mode_name(a.mode);
      return std::string(name) + " " + material::time_factor(t);
    }
  return mode_name(a.mode);
}

std::string fraction(const Attempt& a, int correct, int asked) {
  if (!a.scored) return "-";
  return formatted("%d/%d", correct, asked);
}

// Eighths of the chart's height, in halves of a row: 0 to 16.
int bar_halves(const Attempt& a) {
  if (!a.scored || a.asked <= 0) return -1;
  return (a.correct * 2 * kChartRows * 2 + a.asked) / (2 * a.asked);
}

std::string row_format(const char* date, const char* time, const char* mode, const std::string& total,
                       const std::string& t1, const std::string& t2, const std::string& t3,
                       const std::string& used) {
  return formatted(" %-10s %-5s %-15s %5s  %8s  %8s  %8s  %6s", date, time, mode, total.c_str(),
                   t1.c_str(), t2.c_str(), t3.c_str(), used.c_str());
}

// Even pace for `n` questions of a test of `given` seconds, in whole
// seconds, halves rounded up.
long even_seconds(int n, long given) { return (static_cast<long>(n) * given * 2 + kQuestions) / (2 * kQuestions); }

// Seconds a question at the even pace, without trailing zeros: "52.5", "105".
std::string pace_text(long given) {
  std::string text = formatted("%.2f", static_cast<double>(given) / kQuestions);
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

// The test time as the student was given it: "52:30, extended 1.5x".
std::string given_text(material::TestTime t) {
  const std::string clock = clock_text(material::clock_seconds(t));
  const char* factor = material::time_factor(t);
  return *factor ? clock + ", extended " + factor : clock + ", standard";
}

std::string pace_columns(const char* label, const std::string& questions, const std::string& time,
                         const std::string& even, const std::string& difference) {
  return formatted(" %-26s %9s %9s %11s %12s", label, questions.c_str(), time.c_str(), even.c_str(),
                   difference.c_str());
}

std::string pace_row(const std::string& label, int questions, long seconds, long given) {
  const long even = even_seconds(questions, given);
  return pace_columns(label.c_str(), std::to_string(questions), clock_text(seconds), clock_text(even),
                      signed_clock(seconds - even));
}

void write_lines(const std::vector<std::string>& lines, int first_row) {
  int row = first_row;
  for (const std::string& line : lines) screen::put_at(kProgressWindow, row++, 0, line.c_str(), pc::attr::kNormal);
}

// Waits for Escape or the window's own key, then gives the score screen back.
void wait_and_close(uint16_t own_key) {
  screen::put_at(kProgressWindow, kKeyRow, 0, "<ESC> BACK TO THE SCORES", pc::attr::kNormal);
  for (;;) {
    const uint16_t key = screen::WINDOW_GETCHE(kProgressWindow);
    if (pc::key::ascii(key) == pc::key::ascii(pc::key::kEscape) || key == own_key) break;
  }
  screen::hide_window(kProgressWindow, 1);
}

void open_window(const char* title) {
  screen::MAKE_WINDOW(kProgressWindow, title, 0, 0, 24, 78, 1);
  screen::show_window(kProgressWindow);
  screen::clear_window(kProgressWindow);
}

}  // namespace

char mode_letter(AttemptMode mode) {
  switch (mode) {
    case AttemptMode::kTest: return 'T';
    case AttemptMode::kTutorial: return 'U';
    case AttemptMode::kRetake: return 'R';
    case AttemptMode::kTestUnfinished: return 't';
    case AttemptMode::kTutorialUnfinished: return 'u';
  }
  return '?';
}

std::string history_heading() {
  return row_format("DATE", "TIME", "MODE", "TOTAL", "DATA REP", "RESEARCH", "CONFLICT", "USED");
}

std::vector<std::string> history_table(const std::vector<Attempt>& attempts) {
  std::vector<std::string> rows;
  const std::size_t first =
      attempts.size() > kHistoryTableRows ? attempts.size() - kHistoryTableRows : 0;
  for (std::size_t i = first; i < attempts.size(); ++i) {
    const Attempt& a = attempts[i];
    const std::string date = formatted("%04d-%02d-%02d", a.when.year, a.when.month, a.when.day);
    const std::string time = formatted("%02d:%02d", a.when.hour, a.when.minute);
    rows.push_back(row_format(date.c_str(), time.c_str(), mode_text(a).c_str(),
                              fraction(a, a.correct, a.asked),
                              fraction(a, a.topic_correct[1], a.topic_asked[1]),
                              fraction(a, a.topic_correct[2], a.topic_asked[2]),
                              fraction(a, a.topic_correct[3], a.topic_asked[3]),
                              clock_text(a.seconds_used)));
  }
  return rows;
}

std::vector<std::string> history_chart(const std::vector<Attempt>& attempts) {
  const std::size_t first = attempts.size() > kChartAttempts ? attempts.size() - kChartAttempts : 0;
  std::vector<int> halves;
  std::string letters = "     ";
  for (std::size_t i = first; i < attempts.size(); ++i) {
    halves.push_back(bar_halves(attempts[i]));
    letters += ' ';
    letters += mode_letter(attempts[i].mode);
    letters += ' ';
  }
  std::vector<std::string> rows;
  for (int r = 0; r < kChartRows; ++r) {
    const int level = kChartRows - 1 - r;  // 0 is the bottom row
    std::string row = std::string(kChartLabels[r]) + " |";
    for (int h : halves) {
      char cell = ' ';
      if (h >= 2 * level + 2) cell = kFullBlock;
      else if (h == 2 * level + 1) cell = kLowerHalf;
      // An attempt without a score shows a mark of its own, not an empty bar.
      if (h < 0 && level == 0) cell = '?';
      row += ' ';
      row += cell;
      row += cell;
    }
    rows.push_back(row);
  }
  rows.push_back("  0 +" + std::string(3 * halves.size(), '-'));
  rows.push_back(letters);
  return rows;
}

Pacing pacing_lines(const uint32_t (&seconds)[kQuestions], const material::AnswerKey& key,
                    const int (&passages)[kQuestions], material::TestTime test_time) {
  Pacing p;
  long total = 0;
  for (uint32_t s : seconds) total += s;
  if (total == 0) return p;
  p.timed = true;
  const long given = material::clock_seconds(test_time);
  p.lines.push_back(" TIME SPENT AGAINST THE EVEN PACE OF " + pace_text(given) + " SECONDS A QUESTION");
  // Extended time says so: the even pace is of the student's own time.
  p.lines.push_back(test_time == material::TestTime::kStandard ? std::string()
                                                                : " YOUR TEST TIME: " + given_text(test_time));
  p.lines.push_back(pace_columns("TOPIC", "QUESTIONS", "TIME", "EVEN PACE", "OVER/UNDER"));
  static const char* const kTopics[4] = {"", "Data Representation", "Research Summaries",
                                         "Conflicting Viewpoints"};
  for (int t = 1; t <= 3; ++t) {
    int n = 0;
    long s = 0;
    for (int i = 0; i < kQuestions; ++i)
      if (key.topics[i] == t) {
        ++n;
        s += seconds[i];
      }
    p.lines.push_back(pace_row(kTopics[t], n, s, given));
  }
  p.lines.push_back(pace_row("All questions", kQuestions, total, given));
  p.lines.push_back("");
  p.lines.push_back(pace_columns("PASSAGE", "QUESTIONS", "TIME", "EVEN PACE", "OVER/UNDER"));
  int most = 0;
  for (int passage : passages) most = std::max(most, passage);
  for (int passage = 1; passage <= most && passage < 100; ++passage) {
    int n = 0, lowest = 0, highest = 0;
    long s = 0;
    for (int i = 0; i < kQuestions; ++i) {
      if (passages[i] != passage) continue;
      if (n++ == 0) lowest = i + 1;
      highest = i + 1;
      s += seconds[i];
    }
    if (n == 0) continue;
    const std::string label = highest - lowest + 1 == n
                                  ? formatted("Passage %d, questions %d-%d", passage, lowest, highest)
                                  : formatted("Passage %d", passage);
    p.lines.push_back(pace_row(label, n, s, given));
  }
  p.lines.push_back("");
  // The five that took longest; a tie goes to the earlier question.
  int order[kQuestions];
  for (int i = 0; i < kQuestions; ++i) order[i] = i;
  std::stable_sort(order, order + kQuestions, [&](int a, int b) { return seconds[a] > seconds[b]; });
  std::string longest = " LONGEST:";
  for (int k = 0; k < 5 && seconds[order[k]] > 0; ++k)
    longest += formatted("  Q%d %s", order[k] + 1, clock_text(seconds[order[k]]).c_str());
  p.lines.push_back(longest);
  return p;
}

std::vector<std::string> report_added_writes(const material::ScoreRecord& record,
                                             const material::AnswerKey& key, const pc::DateTime& now,
                                             material::TestTime test_time) {
  const int full_seconds = material::clock_seconds(test_time);
  std::vector<std::string> w;
  w.push_back(formatted("   Date                 = %04d-%02d-%02d %02d:%02d\n", now.year, now.month,
                        now.day, now.hour, now.minute));
  const char* mode = "No options in progress";
  const bool test = record.status == material::STATUS_TEST_IN_PROGRESS ||
                    record.status == material::STATUS_TEST_COMPLETED;
  switch (record.status) {
    case material::STATUS_TEST_IN_PROGRESS: mode = "Test Mode in progress"; break;
    case material::STATUS_TEST_COMPLETED: mode = "Test Mode completed"; break;
    case material::STATUS_TUTORIAL_IN_PROGRESS: mode = "Tutorial Mode in progress"; break;
    case material::STATUS_TUTORIAL_COMPLETED: mode = "Tutorial Mode completed"; break;
    default: break;
  }
  w.push_back(formatted("   Mode                 = %s\n", mode));
  if (test) {
    int left = record.time_left < 0 ? 0 : std::min<int>(record.time_left, full_seconds);
    w.push_back(formatted("   Time Used            = %s\n", clock_text(full_seconds - left).c_str()));
    // An accommodation is on record beside the time it gave.
    if (test_time != material::TestTime::kStandard)
      w.push_back(formatted("   Time Given           = %s\n", given_text(test_time).c_str()));
  } else {
    w.push_back("   Time Used            = not timed\n");
  }
  // Fifteen numbers a line, under the first one.
  std::string line = "   Missed Questions     =";
  bool missed[kQuestions];
  const int count = material::missed_questions(record.answers, key, missed);
  int on_line = 0;
  for (int i = 0; i < kQuestions; ++i) {
    if (!missed[i]) continue;
    if (on_line == 15) {
      w.push_back(line + "\n");
      line = "                         ";
      on_line = 0;
    }
    line += formatted(" %d", i + 1);
    ++on_line;
  }
  if (count == 0) line += " none";
  w.push_back(line + "\n");
  w.push_back("\n");
  return w;
}

void show_history(const std::string& student, const std::vector<Attempt>& attempts) {
  std::string shown_name;
  for (char c : student) shown_name += static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E ? '?' : c;
  // The window keeps the title while it is up.
  static std::string title;
  title = " ZEB SCIENCE - [Attempt History of " + shown_name + "] ";
  open_window(title.c_str());
  if (attempts.empty()) {
    screen::put_at(kProgressWindow, 2, 1, "No attempts recorded yet.", pc::attr::kNormal);
    wait_and_close(pc::key::kF5);
    return;
  }
  screen::put_at(kProgressWindow, 0, 0, history_heading().c_str(), pc::attr::kNormal);
  write_lines(history_table(attempts), 1);
  const std::size_t shown = std::min<std::size_t>(attempts.size(), kHistoryTableRows);
  const std::string note = formatted(" The last %zu of %zu attempts; percent correct, oldest to newest:",
                                     shown, attempts.size());
  screen::put_at(kProgressWindow, 10, 0, note.c_str(), pc::attr::kNormal);
  write_lines(history_chart(attempts), 11);
  screen::put_at(kProgressWindow, kKeyRow, 26,
                 ":  T test  U tutorial  R retake  t u part, cleared", pc::attr::kNormal);
  wait_and_close(pc::key::kF5);
}

void show_pacing(const Pacing& pacing) {
  if (!pacing.timed) return;
  open_window(" ZEB SCIENCE - [Pacing] ");
  write_lines(pacing.lines, 0);
  wait_and_close(pc::key::kF6);
}

}  // namespace zeb::score
