#include "score/analysis.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/dosfile.h"
#include "score/formatted.h"

namespace zeb::score {

const char* const kTopicLabels[kShownTopics + 1] = {
    "",
    " Data Representation          ",
    " Research Summaries           ",
    " Conflicting Viewpoints       ",
};

namespace {

constexpr char LF[] = "\n";

bool in_tally(int topic) { return topic >= 0 && topic < kTopicSlots; }

}  // namespace

std::string formatted(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (n < 0) return {};
  if (n >= static_cast<int>(sizeof text)) n = static_cast<int>(sizeof text) - 1;
  return std::string(text, static_cast<std::size_t>(n));
}


float overall_percent(int correct) {
  float fraction = static_cast<float>(correct) / 40.0f;
  return fraction * 100.0f;
}

float topic_percent(const TopicTally& tally, int topic) {
  if (!in_tally(topic)) return 0.0f;
  // Only a damaged topic file leaves a topic without questions.
  if (tally.questions[topic] == 0) return 0.0f;
  float fraction =
      static_cast<float>(tally.correct[topic]) / static_cast<float>(tally.questions[topic]);
  return fraction * 100.0f;
}

int percent_tenths(float value) {
  if (!(value > 0.0f)) return 0;
  // Taken to four decimals first, so that a float lying just below a decimal
  // half (its nearest binary value) still rounds up as the decimal does.
  long ten_thousandths = std::lround(static_cast<double>(value) * 10000.0);
  return static_cast<int>((ten_thousandths + 500) / 1000);
}

std::string format_percent(float value, int width) {
  int tenths = percent_tenths(value);
  return formatted("%*d.%d", width - 2, tenths / 10, tenths % 10);
}

std::string screen_topic_row(const Totals& totals, int topic) {
  return formatted(" %s       %2d        %2d      %s     ", kTopicLabels[topic],
                   totals.tally.questions[topic], totals.tally.correct[topic],
                   format_percent(topic_percent(totals.tally, topic), 5).c_str());
}

std::string printable_name(const char* student_name) {
  std::string name = student_name;
  // The name's own line end stays: the report's layout counts on it.
  std::size_t end = !name.empty() && name.back() == '\n' ? name.size() - 1 : name.size();
  for (std::size_t i = 0; i < end; ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == 0x7F) name[i] = kControlStandIn;
  }
  return name;
}

std::array<std::string, 12> report_writes(const char* student_name, const Totals& totals) {
  std::array<std::string, 12> w;
  int incorrect = material::kQuestions - totals.correct;
  w[0] = formatted("%s%s%s", "      ZEB SCIENCE - [Score & Analysis]", LF, LF);
  w[1] = formatted("%s %s%s%s", "STUDENT:", printable_name(student_name).c_str(), LF, LF);
  w[2] = formatted("%s%s", "   Total Questions      = 40", LF);
  w[3] = formatted("%s%2d%s", "   Questions Correct    = ", totals.correct, LF);
  w[4] = formatted("%s%2d%s", "   Questions Incorrect  = ", incorrect, LF);
  w[5] = formatted("%s%s%s", "   Percent Correct      = ",
                   format_percent(overall_percent(totals.correct), 4).c_str(), LF);
  w[6] = formatted("%s", LF);
  w[7] = formatted("%s%s", "     TOPIC                         QUESTIONS   CORRECT  PERCENT", LF);
  for (int topic = 1; topic <= kShownTopics; ++topic) {
    w[static_cast<std::size_t>(7 + topic)] =
        formatted(" %s        %2d        %2d     %s%s", kTopicLabels[topic],
                  totals.tally.questions[topic], totals.tally.correct[topic],
                  format_percent(topic_percent(totals.tally, topic), 5).c_str(), LF);
  }
  w[11] = formatted("%s", LF);
  return w;
}

}  // namespace zeb::score
