// Scoring of the forty answer codes against the answer key, and the texts
// of the score screen and the printed report built from the figures.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "material/answer_key.h"
#include "material/score_file.h"

namespace zeb::score {

constexpr const char* kTopicFileName = material::kAnswerKeyFileName;
constexpr const char* kHelpFileName = "zeb_ss.hlp";
constexpr int kTopicSlots = material::kKeyTopicSlots;
constexpr int kShownTopics = 3;

using material::AnswerKey;
using material::TopicTally;
using material::Totals;
using material::tally_answers;

// Labels of topics 1 to 3, thirty characters each.
extern const char* const kTopicLabels[kShownTopics + 1];

// The topic file's reader; the score program reports its failure under
// the name of the score reader, as both files are read at its start.
using material::read_answer_key;
constexpr const char* kTopicReaderTag = "READ_SCORES";

// Percentages in single precision, as the figures are kept.
float overall_percent(int correct);
float topic_percent(const TopicTally& tally, int topic);

// Tenths of a percentage, halves rounded up.
int percent_tenths(float value);
// "%<width>.1f" of the value with halves rounded up.
std::string format_percent(float value, int width);

// One topic row of the score screen (66 characters).
std::string screen_topic_row(const Totals& totals, int topic);

// The name as the printed report carries it: a control character of a
// hand-edited name line would act wherever the report is shown, so each
// becomes the stand-in; the screen shows the name as it is.
constexpr char kControlStandIn = '?';
std::string printable_name(const char* student_name);

// The twelve writes of the printed report, in order.
std::array<std::string, 12> report_writes(const char* student_name, const Totals& totals);

}  // namespace zeb::score
