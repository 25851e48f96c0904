/*
 * Builds the small, fixed inputs that the score tests run on: answer keys, topic digits, a topic
 * file and a two-page help file. The string builders touch no disk; lay_out puts their results
 * into a course directory, and has to run before the program is started there.
 */
#include "tests/score/fixtures.h"

namespace zeb::testing::score {

const char kHelpPage0Line1[] = "Scores by topic: first help page";
const char kHelpPage1Line1[] = "Printing: second help page";

std::string cycled_best() {
  std::string best;
  for (int i = 0; i < 10; ++i) best += "1234";
  return best;
}

std::string topics_16_14_10() {
  return std::string(16, '1') + std::string(14, '2') + std::string(10, '3');
}

std::string topic_file(const std::string& best, const std::string& topics,
                       const std::string& between) {
  return "ANSWER KEY\r\n" + best + between + topics + "\r\n";
}

std::string help_file() {
  // Page k: first line number at column 3k, last at column 27 + 3k.
  std::string table = "  2  4";
  table.resize(27, ' ');
  table += "  3  5";
  return table + "\r\n" + kHelpPage0Line1 + "\r\nPress Space to go on\r\n" + kHelpPage1Line1 +
         "\r\nPress Space to go back\r\n";
}

void lay_out(const CourseDir& dir, const std::string& name, const std::string& answers,
             const std::string& topic_bytes) {
  dir.write("zeb_ss.hlp", help_file());
  dir.write("as_zeb.dat", topic_bytes);
  // The 0 is the time left and the 4 the status of a completed test.
  dir.write_scores(name, 0, 4, answers);
}

}  // namespace zeb::testing::score
