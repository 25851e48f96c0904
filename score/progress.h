// The score program's views of progress: the history of attempts with its
// chart (F5), the pacing of a timed test (F6) and the lines the printed
// report gains. The texts are made here without the screens, so the unit
// tests can read them; the show_ functions put them on the screen.
#pragma once
#include <string>
#include <vector>

#include "material/answer_key.h"
#include "material/extra_time.h"
#include "material/history.h"
#include "material/score_file.h"
#include "platform/pc.h"

namespace zeb::score {

// ---- History (F5) ----
// The table shows the newest attempts that fit; the chart the newest ones
// that fit its width.
constexpr int kHistoryTableRows = 8;
constexpr int kChartAttempts = 20;
constexpr int kChartRows = 8;  // each row an eighth of 100 percent

// The column heading and one row per attempt (the newest kHistoryTableRows).
std::string history_heading();
std::vector<std::string> history_table(const std::vector<material::Attempt>& attempts);
// The chart of percent correct, oldest to newest: kChartRows rows of bars,
// the axis, then the row of mode letters under the bars.
std::vector<std::string> history_chart(const std::vector<material::Attempt>& attempts);
// The letter under an attempt's bar.
char mode_letter(material::AttemptMode mode);

// ---- Pacing (F6) ----
// The even pace is the student's own test time over 40 questions: 52.5
// seconds at the standard 35 minutes, 78.75 at 1.5x, 105 at 2x.

struct Pacing {
  bool timed = false;  // false: no times recorded, nothing is shown
  std::vector<std::string> lines;
};
// The pacing of the test on record, from the seconds test mode kept for
// each question, by topic (from the answer key) and by passage (from the
// question files; `passages[i]` is question i+1's passage, 0 when not
// known), and the five questions that took longest.
Pacing pacing_lines(const uint32_t (&seconds)[material::kQuestions], const material::AnswerKey& key,
                    const int (&passages)[material::kQuestions],
                    material::TestTime test_time = material::TestTime::kStandard);

// ---- Report ----
// The lines after the existing report: the date and time of printing, the
// mode of the record, the time used (tests only) and the numbers of the
// missed questions (wrong, skipped or unanswered). `test_time` gave the
// clock the test started from; a test's report of extended time states it
// beside the time used.
std::vector<std::string> report_added_writes(const material::ScoreRecord& record,
                                             const material::AnswerKey& key,
                                             const pc::DateTime& now, material::TestTime test_time);

// ---- On the screen ----
// Both windows cover the score screen until Escape (or their own key
// again) and then give it back as it was.
// The history is the current student's, named in the title.
void show_history(const std::string& student, const std::vector<material::Attempt>& attempts);
void show_pacing(const Pacing& pacing);

}  // namespace zeb::score
