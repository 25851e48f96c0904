// Damaged course files run through every screen that reads them: over-long
// lines, huge and negative numbers, files cut short, binary garbage. Each
// program must end normally or through the fatal report, never crash,
// hang or (in the sanitizer build) touch memory it does not own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>

#include "tests/hardening/harness.h"

namespace zeb::testing {
namespace {

using Mutate = std::string (*)(const std::string&, std::mt19937&);

// Repeats each line until it has at least 3000 characters: one of 70 becomes 43 copies, 3010
// characters. An empty line becomes 3000 X's, and each line is ended with CR LF whatever it had
// before.
std::string long_lines(const std::string& in, std::mt19937&) {
  std::string out;
  std::size_t start = 0;
  while (start < in.size()) {
    std::size_t end = in.find('\n', start);
    // A last line without a newline runs to the end of the text; start then passes the size and
    // the loop stops.
    if (end == std::string::npos) end = in.size();
    std::string line = in.substr(start, end - start);
    // The CR is taken off first, or it would be repeated inside the long line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string longer = line.empty() ? "X" : line;
    while (longer.size() < 3000) longer += line.empty() ? "X" : line;
    out += longer + "\r\n";
    start = end + 1;
  }
  return out;
}

// Replaces each run of digits and leaves the rest, so the field layout survives: with "-1", the
// text "12,5" becomes "-1,-1". A sign already there stays, and "-3" becomes "--1".
std::string replace_numbers(const std::string& in, const std::string& with) {
  static const std::regex digits("[0-9]+");
  return std::regex_replace(in, digits, with);
}
// Eleven nines do not fit a 32-bit integer, whose signed maximum is 2147483647.
std::string huge_numbers(const std::string& in, std::mt19937&) {
  return replace_numbers(in, "99999999999");
}
// The lowest value of a signed 16-bit integer.
std::string negative_numbers(const std::string& in, std::mt19937&) {
  return replace_numbers(in, "-32768");
}
std::string minus_one(const std::string& in, std::mt19937&) { return replace_numbers(in, "-1"); }
// The cut ignores line ends, so it can fall inside a line or a number.
std::string cut_in_half(const std::string& in, std::mt19937&) { return in.substr(0, in.size() / 2); }
// Keeps the newline, so the one line left is whole and the file ends where a second is expected.
std::string first_line_only(const std::string& in, std::mt19937&) {
  std::size_t end = in.find('\n');
  return end == std::string::npos ? in : in.substr(0, end + 1);
}
std::string empty(const std::string&, std::mt19937&) { return ""; }
// The 64 extra bytes make the result longer than the file it replaces, and not empty even for an
// empty one.
std::string garbage(const std::string& in, std::mt19937& random) {
  std::string out(in.size() + 64, '\0');
  for (char& c : out) c = static_cast<char>(random() & 0xFF);
  return out;
}
// The size is fixed and does not follow the file, which makes a small file far larger than its
// reader expects.
std::string big_garbage(const std::string&, std::mt19937& random) {
  std::string out(100000, '\0');
  for (char& c : out) c = static_cast<char>(random() & 0xFF);
  return out;
}
std::string no_line_ends(const std::string& in, std::mt19937&) {
  std::string out;
  for (char c : in)
    if (c != '\r' && c != '\n') out += c;
  return out;
}

// The name is the key by which the test finds the function again, and it becomes part of the
// test's name, so it must keep to letters, digits and underscores.
struct Mutation {
  const char* name;
  Mutate apply;
};

// The test looks a name up in both tables and the later match wins, so a name found in both, such
// as "garbage", must stand for the same function.
const Mutation kTextMutations[] = {
    {"long_lines", long_lines},   {"huge_numbers", huge_numbers}, {"negative_numbers", negative_numbers},
    {"minus_one", minus_one},     {"cut_in_half", cut_in_half},   {"first_line_only", first_line_only},
    {"empty", empty},             {"garbage", garbage},           {"no_line_ends", no_line_ends},
};
const Mutation kByteMutations[] = {
    {"cut_in_half", cut_in_half}, {"empty", empty}, {"garbage", garbage}, {"big_garbage", big_garbage},
};

// The blank comes before each copy, so the result can be appended directly to a script that ends
// in a key.
std::string repeat(const std::string& words, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += " " + words;
  return out;
}

// Walks every question of the course: the passage scrolled and shown whole,
// the chart, the status window, an answer in both letter sets.
const std::string kEveryQuestion =
    repeat("Home PgDn PgUp End Down Down Up F9 Space F8 Space a f Enter", 45);

struct Program {
  const char* name;
  std::string script;
};

const Program kMenu{"zeb_menu", "Space F1 PgDn PgDn PgUp Esc Space F1 Space Esc Esc"};
// The walk leaves skipped questions, so the test's last Escape meets the
// check before the end, and a second one ends it.
const Program kTest{"zeb_s", "Space F1 PgDn Esc Space" + kEveryQuestion + " Esc Esc"};
// The scripts copy kEveryQuestion as they are built, so it has to stay defined above them in this
// file.
const Program kTutorial{"zeb_st", "Space F1 PgDn Esc Space" + kEveryQuestion + " Esc"};
const Program kReview{"zeb_sx", "Space F1 F1" + kEveryQuestion + " Esc Esc"};
const Program kScore{"zeb_ss", "Space F1 PgDn Esc Space F9 Space Space Esc"};

// Files of one sort, damaged together in one run, and the programs that are then run on them, each
// in a fresh directory. The bytes flag picks the table of mutations.
struct Kind {
  const char* name;
  std::vector<std::string> files;
  bool bytes;  // read as raw bytes
  std::vector<Program> programs;
};

std::vector<Kind> kinds() {
  return {
      {"questions", {"zebs01.dat", "zebs02.dat", "zebs03.dat", "zebs04.dat"}, false, {kTest, kTutorial, kReview}},
      {"passages",
       {"zebs01.p1", "zebs02.p1", "zebs03.p1", "zebs04.p1", "zebs05.p1", "zebs06.p1", "zebs07.p1"},
       false,
       {kTest, kTutorial, kReview}},
      {"graphs", {"zebs01.g1", "zebs02.g1", "zebs03.g1", "zebs04.g1"}, true, {kTest, kTutorial, kReview}},
      {"help",
       {"menu1.hlp", "zeb_s.hlp", "zeb_st.hlp", "zeb_sx.hlp", "zeb_ss.hlp"},
       false,
       {kMenu, kTest, kTutorial, kReview, kScore}},
      {"topic", {"as_zeb.dat"}, false, {kScore}},
      {"logo", {"zeblogo.pic"}, true, {kMenu}},
      {"scores", {"ss_zeb.dat"}, false, {kMenu, kTest, kTutorial, kReview, kScore}},
  };
}

// No question is answered yet, so the walk starts on an empty answer sheet.
std::string scores_for(const Program& p) {
  // The tutorial resumes a tutorial, the others a test in progress.
  int status = std::string(p.name) == "zeb_st" ? 5 : 1;
  return score_bytes("STUDENT", 2000, status, 99, std::string(40, '0'));
}

// The run ended in one of the sound ways; `why` says how it did not.
bool ended_soundly(const Ended& e, std::string* why) {
  if (e.timed_out) {
    *why = "hung";
    return false;
  }
  if (e.exit_code == 157 || e.exit_code == 86) return true;
  // The fatal report is one "ERROR : " line printed 23 times over, and this exit code counts as
  // sound just with that report.
  if (e.exit_code == 99) {
    std::istringstream in(e.out);
    std::string first, line;
    int lines = 0;
    std::getline(in, first);
    lines = 1;
    // The first line is already counted. Counting stops at the first line that differs, so later
    // output does no harm, but 22 or 24 copies are refused.
    while (std::getline(in, line)) {
      if (line != first) break;
      ++lines;
    }
    if (first.rfind("ERROR : ", 0) == 0 && lines == 23) return true;
    *why = "exit 99 without the 23 report lines: " + e.out.substr(0, 200);
    return false;
  }
  *why = "exit code " + std::to_string(e.exit_code);
  return false;
}

// Holds names, not function pointers, so that a case can be printed and turned into a test name.
struct Case {
  std::string kind;
  std::string mutation;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter in its
// messages.
void PrintTo(const Case& c, std::ostream* os) { *os << c.kind << ", " << c.mutation; }

class Damaged : public ::testing::TestWithParam<Case> {};

TEST_P(Damaged, EveryReaderEndsSoundly) {
  const Case& c = GetParam();
  Kind kind;
  for (const Kind& k : kinds())
    if (k.name == c.kind) kind = k;
  Mutate apply = nullptr;
  for (const Mutation& m : kTextMutations)
    if (m.name == c.mutation) apply = m.apply;
  for (const Mutation& m : kByteMutations)
    if (m.name == c.mutation) apply = m.apply;
  // A name that is in neither table stops the test here, before the null pointer is called.
  ASSERT_NE(apply, nullptr);
  // The fixed seed makes the garbage the same in each run of a case. The generator is shared by
  // the programs of the loop, so each of them meets different bytes, and the order of programs and
  // files matters for repeating a failure.
  std::mt19937 random(4242);
  for (const Program& p : kind.programs) {
    SCOPED_TRACE(p.name);
    CourseDir dir;
    dir.write("ss_zeb.dat", scores_for(p));
    // This must follow the writing of the sound score file: for the "scores" kind that same file
    // is the one damaged.
    for (const std::string& f : kind.files) dir.write(f, apply(dir.read(f), random));
    // A sanitizer report ends the program with 66, which ended_soundly does not accept, so a
    // memory error cannot pass as a normal end.
    Env env = {{"ZEB_GRAPHICS", "1"},
               {"ZEB_PRINTER", dir.file("printer.out")},
               {"ZEB_PRINTER_STATUS", "0x90"},
               {"ASAN_OPTIONS", "exitcode=66:detect_leaks=0"},
               {"UBSAN_OPTIONS", "exitcode=66:print_stacktrace=1"}};
    Ended e = run_wrapped(dir, {p.name}, p.script, env, 120000);
    std::string why;
    EXPECT_TRUE(ended_soundly(e, &why)) << why << "\n" << dir.read(".stderr").substr(0, 4000);
    // A program may not spoil the score file because its course data is bad. The "scores" kind is
    // left out, as its file was damaged on purpose.
    if (kind.name != std::string("scores")) {
      std::string bytes = dir.read("ss_zeb.dat");
      EXPECT_TRUE(score_file_well_formed(bytes, &why)) << why << "\n" << bytes;
    }
  }
}

// Five kinds read as text take nine mutations each and two read as bytes take four, which makes 53
// cases.
std::vector<Case> cases() {
  std::vector<Case> out;
  for (const Kind& k : kinds()) {
    if (k.bytes) {
      for (const Mutation& m : kByteMutations) out.push_back({k.name, m.name});
    } else {
      for (const Mutation& m : kTextMutations) out.push_back({k.name, m.name});
    }
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(Files, Damaged, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& i) {
                           // Gives names such as questions_long_lines; GoogleTest requires them to
                           // be unique.
                           return i.param.kind + "_" + i.param.mutation;
                         });

// The walk above really reaches every question, passage and chart file:
// on the undamaged course the test and review programs open all of them.
TEST(DamagedWalk, ReachesEveryCourseFile) {
  // The shell returns a nonzero status when it cannot find strace, and the test is then skipped,
  // not failed.
  if (system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
  for (const Program& p : {kTest, kReview}) {
    SCOPED_TRACE(p.name);
    CourseDir dir;
    dir.write("ss_zeb.dat", scores_for(p));
    std::string trace = dir.file(".trace");
    // The leak checker of the sanitizer build cannot run under a tracer.
    Ended e = run_wrapped(dir, {"strace", "-o", trace, "-e", "trace=openat", p.name}, p.script,
                          {{"ZEB_GRAPHICS", "1"}, {"ASAN_OPTIONS", "detect_leaks=0"}});
    EXPECT_EQ(e.exit_code, 157);
    std::string opened = dir.read(".trace");
    for (const Kind& k : kinds()) {
      // The other kinds are not checked in this loop, since the two programs do not open all of
      // their files; the charts are checked by name below.
      if (std::string(k.name) != "questions" && std::string(k.name) != "passages") continue;
      // The quotes are part of the search because strace prints the path in them, so only an open
      // by the bare file name matches.
      for (const std::string& f : k.files)
        EXPECT_NE(opened.find("\"" + f + "\""), std::string::npos) << f;
    }
    for (const char* chart : {"zebs01.g1", "zebs02.g1", "zebs03.g1"})
      EXPECT_NE(opened.find(std::string("\"") + chart + "\""), std::string::npos) << chart;
  }
}

}  // namespace
}  // namespace zeb::testing
