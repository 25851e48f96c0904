// The tutorial over the compiled course: all forty questions, every
// explanation window of every question.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "script_runner/script_runner.h"

namespace zeb::testing {
namespace {

struct Key {
  int number = 0;
  int best = 0;
  int letter_set = 0;
  int topic = 0;
};

int field(const std::string& line, std::size_t col) {
  if (col >= line.size()) return 0;
  return std::atoi(line.c_str() + col);
}

std::vector<std::string> lines_of(const std::string& bytes) {
  std::vector<std::string> lines{""};
  std::string cur;
  for (char ch : bytes) {
    if (ch == '\r') continue;
    if (ch == '\n') {
      lines.push_back(cur);
      cur.clear();
      continue;
    }
    cur += ch;
  }
  if (!cur.empty()) lines.push_back(cur);
  return lines;
}

// The header fields of the forty questions, read straight from the files.
std::vector<Key> read_keys(const CourseDir& dir) {
  std::vector<Key> keys;
  for (int f = 1; f <= 4; ++f) {
    std::vector<std::string> lines = lines_of(dir.read("zebs0" + std::to_string(f) + ".dat"));
    int start = 3;
    for (int k = 0; k < 10; ++k) {
      if (k > 0) start += field(lines.at(1), static_cast<std::size_t>(3 * k));
      const std::string& h = lines.at(static_cast<std::size_t>(start));
      keys.push_back(Key{field(h, 18), field(h, 21), field(h, 39), field(h, 42)});
    }
  }
  return keys;
}

char letter(const Key& k, int choice) { return (k.letter_set == 1 ? "fghj" : "abcd")[choice - 1]; }

class RealCourse : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(course_data_dir() + "/zebs04.dat"))
      GTEST_SKIP() << "the compiled course is not built";
    keys = read_keys(dir);
  }
  CourseDir dir;
  std::vector<Key> keys;
};

TEST_F(RealCourse, AllFortyRightAtTheFirstTry) {
  std::string script = "Space ";
  for (const Key& k : keys) script += std::string(1, letter(k, k.best)) + " dump Space ";
  RunResult r = run(dir, "zeb_st", script + "dump Esc");
  ASSERT_EQ(r.exit_code, 157);
  ASSERT_EQ(r.screens.size(), 42u);
  int per_topic[4] = {};
  std::string expected;
  for (std::size_t i = 0; i < 40; ++i) {
    const Key& k = keys[i];
    ASSERT_EQ(k.number, static_cast<int>(i) + 1);
    const Screen& s = r.screens[i];
    char number[8];
    std::snprintf(number, sizeof number, " %2d ", k.number);
    EXPECT_EQ(s.text(10, 13, 4), number) << s.str();
    EXPECT_TRUE(s.contains(std::string(" BEST ANSWER ") + static_cast<char>(letter(k, k.best) - 32) + " "))
        << s.str();
    ++per_topic[k.topic];
    expected += static_cast<char>('0' + k.best);
  }
  const Screen& table = r.screens[40];
  EXPECT_EQ(table.text(22, 28, 16), "-LAST QUESTION- ") << table.str();
  for (int t = 1; t <= 3; ++t) {
    char counts[32];
    std::snprintf(counts, sizeof counts, "%2d        %2d      %2d", per_topic[t], per_topic[t], 0);
    EXPECT_EQ(table.text(17 + t, 38, 20), counts) << table.str();
  }
  std::string file = dir.read("ss_zeb.dat");
  EXPECT_EQ(file.substr(file.size() - 40), expected);
  EXPECT_NE(file.find("\r\n8\r\n"), std::string::npos);
}

TEST_F(RealCourse, TwoWrongAnswersOnEveryQuestionShowEveryExplanation) {
  std::string script = "Space ";
  for (const Key& k : keys) {
    std::vector<int> wrong;
    for (int c = 1; c <= 4; ++c)
      if (c != k.best) wrong.push_back(c);
    script += std::string(1, letter(k, wrong[0])) + " F5 F5 Space " + letter(k, wrong[1]) +
              " Space dump Space ";
  }
  RunResult r = run(dir, "zeb_st", script + "Esc");
  ASSERT_EQ(r.exit_code, 157) << r.last().str();
  ASSERT_EQ(r.screens.size(), 41u);
  for (std::size_t i = 0; i < 40; ++i) {
    const Key& k = keys[i];
    EXPECT_TRUE(r.screens[i].contains(std::string(" BEST ANSWER ") +
                                      static_cast<char>(letter(k, k.best) - 32) + " "))
        << r.screens[i].str();
  }
  // Every first try was wrong, and only the first try is on record.
  std::string file = dir.read("ss_zeb.dat");
  for (std::size_t i = 0; i < 40; ++i) EXPECT_NE(file[file.size() - 40 + i] - '0', keys[i].best);
}

}  // namespace
}  // namespace zeb::testing
