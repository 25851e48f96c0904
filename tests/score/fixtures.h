// Small course files for the score program, written by each test so that
// the edge cases do not depend on the delivered course.
#pragma once
#include <string>

#include "script_runner/script_runner.h"

namespace zeb::testing::score {

// The best answers "1234" over and over.
std::string cycled_best();
// Topics: questions 1-16 topic 1, 17-30 topic 2, 31-40 topic 3.
std::string topics_16_14_10();
// A topic file: a heading line, then the given 80 (or fewer) characters.
std::string topic_file(const std::string& best, const std::string& topics,
                       const std::string& between = "");
// Answer codes that are right for the questions `right(i)` says (i from
// 0) and a wrong choice for the others.
template <typename Pred>
std::string answers_where(const std::string& best, Pred right) {
  std::string out;
  for (int i = 0; i < 40; ++i) {
    char b = best[static_cast<std::size_t>(i)];
    out += right(i) ? b : static_cast<char>('1' + (b - '0') % 4);
  }
  return out;
}

// Help pages: page 0 is lines 2-3, page 1 lines 4-5.
std::string help_file();
extern const char kHelpPage0Line1[];
extern const char kHelpPage1Line1[];

// Writes the help file, the topic file and the score file.
void lay_out(const CourseDir& dir, const std::string& name, const std::string& answers,
             const std::string& topic_bytes);

}  // namespace zeb::testing::score
