// zeb_progress: one line about the course directory it runs in, for the
// teacher's page: tab-separated name on the suite, status, questions
// answered, questions correct, and the three topics' results. It reads the
// score file and the topic file with the suite's own readers and scoring.
// The status of a later test's directory starts with the test's name.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "console/choose.h"
#include "material/score_file.h"
#include "platform/pc.h"
#include "score/analysis.h"
#include "screen/screen.h"

namespace {

const char* status_text(int status) {
  switch (status) {
    case zeb::material::STATUS_NONE: return "nothing started";
    case zeb::material::STATUS_TEST_IN_PROGRESS: return "test in progress";
    case zeb::material::STATUS_TEST_COMPLETED: return "test completed";
    case zeb::material::STATUS_TUTORIAL_IN_PROGRESS: return "tutorial in progress";
    case zeb::material::STATUS_TUTORIAL_COMPLETED: return "tutorial completed";
  }
  return "unknown";
}

// The name on the first line of the directory's test card; none for the
// first test, which has no card.
std::string test_name() {
  std::ifstream card("zebtest.dat", std::ios::binary);
  std::string name;
  if (!card || !std::getline(card, name)) return "";
  if (!name.empty() && name.back() == '\r') name.pop_back();
  return name;
}

}  // namespace

int main() {
  // No screen: a damaged file ends the run through the suite's fatal
  // report, which goes nowhere, and the page says the file is unreadable.
  setenv("ZEB_CONSOLE", "script", 1);
  setenv("ZEB_DUMP", "/dev/null", 1);
  zeb::consoles::boot("progress");
  zeb::material::ScoreRecord record;
  zeb::screen::check_read(zeb::material::read_score_file(record), "READ_SCORES");
  zeb::score::AnswerKey key;
  zeb::screen::check_read(zeb::score::read_answer_key(key), zeb::score::kTopicReaderTag);
  zeb::score::Totals totals = zeb::score::tally_answers(record.answers, key);
  int answered = 0;
  for (int16_t a : record.answers) answered += a >= 1 && a <= 4;
  std::string name = record.student_name;
  while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
  std::string status = status_text(record.status);
  if (const std::string test = test_name(); !test.empty()) status = test + ": " + status;
  std::string out = name + "\t" + status + "\t" +
                    std::to_string(answered) + " of 40\t" + std::to_string(totals.correct) + " (" +
                    zeb::score::format_percent(zeb::score::overall_percent(totals.correct), 1) + "%)";
  for (int t = 1; t <= zeb::score::kShownTopics; ++t) {
    out += "\t" + std::to_string(totals.tally.correct[t]) + " of " + std::to_string(totals.tally.questions[t]) +
           " (" + zeb::score::format_percent(zeb::score::topic_percent(totals.tally, t), 1) + "%)";
  }
  out += "\n";
  zeb::pc::exit_program(0, out);
}
