// Small wrong results of the real programs: a student's name taken for
// window markup, a question file over its line limit reported under the
// wrong reader, and a huge score file read to its end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <sstream>

#include "tests/hardening/harness.h"

namespace zeb::testing {
namespace {

struct Shows {
  const char* program;
  const char* keys;  // up to a dump of a screen with the name
};

const Shows kNameScreens[] = {
    {"zeb_menu", "Space dump Esc"},        {"zeb_s", "Space dump Esc"},
    {"zeb_st", "Space dump Esc"},          {"zeb_sx", "Space F1 F1 dump Esc Esc"},
    {"zeb_ss", "Space dump Esc"},
};

Screen first_dump(const CourseDir& dir, const Shows& s, const std::string& name) {
  dir.write("ss_zeb.dat", score_bytes(name, 2000, 1, 99, "1" + std::string(39, '0')));
  Ended e = run_wrapped(dir, {s.program}, s.keys, {{"ZEB_GRAPHICS", "0"}});
  EXPECT_EQ(e.exit_code, 157) << e.out;
  for (const Screen& screen : e.screens)
    if (screen.reason == "dump") return screen;
  ADD_FAILURE() << "no dump";
  return {};
}

// Wherever the name is shown, its markup characters are characters: the
// screen is the one a name of plain letters gives, but for the name itself,
// and the name keeps its own colour.
TEST(NameIsText, EveryScreenThatShowsTheName) {
  const std::string marked = "A@B{C}~1";
  const std::string plain = "AxBxCxxx";
  for (const Shows& s : kNameScreens) {
    SCOPED_TRACE(s.program);
    CourseDir dir;
    Screen with_markup = first_dump(dir, s, marked);
    Screen with_letters = first_dump(dir, s, plain);
    ASSERT_EQ(with_markup.rows.size(), 25u);
    ASSERT_EQ(with_letters.rows.size(), 25u);
    EXPECT_EQ(with_markup.attrs, with_letters.attrs) << with_markup.str();
    int name_row = -1;
    for (int row = 0; row < 25; ++row) {
      if (with_markup.text(row) == with_letters.text(row)) continue;
      EXPECT_EQ(name_row, -1) << "a second row differs: " << row;
      name_row = row;
    }
    ASSERT_GE(name_row, 0);
    std::string row = with_markup.text(name_row);
    std::size_t at = row.find(marked);
    ASSERT_NE(at, std::string::npos) << row;
    EXPECT_EQ(row.replace(at, marked.size(), plain), with_letters.text(name_row));
    EXPECT_EQ(with_markup.attr(name_row, static_cast<int>(at)), 0x03);
  }
}

// A question file over 248 lines ends each presenting program with the
// report of the question file's reader.
TEST(QuestionFileLimit, OverTheLimitIsTheReadersError) {
  struct Run {
    const char* program;
    const char* keys;
    int status;  // where the program finds questions to show
  };
  for (const Run& s : {Run{"zeb_s", "Space b Esc", 1}, Run{"zeb_st", "Space a Esc", 5},
                       Run{"zeb_sx", "Space F1 F1 Esc Esc", 4}}) {
    SCOPED_TRACE(s.program);
    CourseDir dir;
    dir.write("ss_zeb.dat", score_bytes("STUDENT", 2000, s.status, 99, std::string(40, s.status == 4 ? '1' : '0')));
    std::string questions = dir.read("zebs01.dat");
    int lines = 0;
    for (char c : questions) lines += c == '\n';
    ASSERT_LE(lines, 248);
    for (int i = lines; i < 249; ++i) questions += "padding\r\n";
    dir.write("zebs01.dat", questions);
    Ended e = run_wrapped(dir, {s.program}, s.keys, {{"ZEB_GRAPHICS", "0"}});
    EXPECT_EQ(e.exit_code, 99);
    EXPECT_EQ(e.out, fatal_report("I/O error", "READ_FILE"));
  }
}

// Bytes a traced program read from the file of that name.
long long bytes_read_from(const std::string& trace, const std::string& name) {
  static const std::regex open_call("^openat\\(.*\"" + name + "\".*\\) = (\\d+)");
  static const std::regex read_call(R"(^read\((\d+),.*\) = (\d+))");
  static const std::regex close_call(R"(^close\((\d+)\))");
  std::istringstream in(trace);
  std::string line;
  long long total = 0;
  int fd = -1;
  while (std::getline(in, line)) {
    std::smatch m;
    if (std::regex_search(line, m, open_call)) {
      fd = std::stoi(m[1]);
    } else if (fd >= 0 && std::regex_search(line, m, read_call) && std::stoi(m[1]) == fd) {
      total += std::stoll(m[2]);
    } else if (fd >= 0 && std::regex_search(line, m, close_call) && std::stoi(m[1]) == fd) {
      fd = -1;
    }
  }
  return total;
}

// A score file of many megabytes is read no further than its format
// reaches, whatever it holds.
TEST(ScoreFileSize, AHugeFileIsReadOnlyToTheFormatsLimits) {
  if (system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
  const std::size_t size = 8 << 20;
  const std::string cases[] = {
      std::string(size, '7'),
      "Ann\r\n" + std::string(size, '7'),
      "Ann\r\n" + std::string(size, ' '),
      "Ann\r\n2100\r\n2100\r\n1\r\n99\r\n" + std::string(size, '\n'),
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes.substr(0, 8));
    CourseDir dir;
    dir.write("ss_zeb.dat", bytes);
    std::string trace = dir.file(".trace");
    Ended e = run_wrapped(dir, {"strace", "-o", trace, "-e", "trace=openat,read,close", "zeb_menu"},
                          "Space Esc", {{"ZEB_GRAPHICS", "0"}});
    EXPECT_EQ(e.exit_code, 157) << e.out;
    long long read = bytes_read_from(dir.read(".trace"), "ss_zeb.dat");
    EXPECT_GT(read, 0);
    EXPECT_LT(read, 64 * 1024);
  }
}

}  // namespace
}  // namespace zeb::testing
