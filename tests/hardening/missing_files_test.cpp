// Every file a program reads, taken away or made unreadable: the program
// ends with the fatal report of the routine that reads it, exit code 99,
// and the score file as it was.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/hardening/harness.h"

namespace zeb::testing {
namespace {

struct Read {
  const char* program;
  const char* script;  // reaches the read
  const char* file;
  const char* tag;
  bool graphics;       // the logo and the charts need the graphics probe to pass
};

// F9 on question 1 of the course opens its chart, the third.
const Read kReads[] = {
    {"zeb_menu", "Space Esc", "ss_zeb.dat", "READ_SCORES", false},
    {"zeb_menu", "Space Esc", "menu1.hlp", "HELP_FILE", false},
    {"zeb_menu", "Space Esc", "zeblogo.pic", "DISPLAY", true},
    {"zeb_s", "Space b Esc", "ss_zeb.dat", "READ_SCORES", false},
    {"zeb_s", "Space b Esc", "zeb_s.hlp", "HELP_FILE", false},
    {"zeb_s", "Space b Esc", "zebs01.dat", "READ_FILE", false},
    {"zeb_s", "Space b Esc", "zebs01.p1", "PAR_FILE", false},
    {"zeb_s", "Space F9 Space Esc", "zebs03.g1", "LOAD_GRAPH", true},
    {"zeb_st", "Space a Esc", "ss_zeb.dat", "READ_SCORES", false},
    {"zeb_st", "Space a Esc", "zeb_st.hlp", "HELP_FILE", false},
    {"zeb_st", "Space a Esc", "zebs01.dat", "READ_FILE", false},
    {"zeb_st", "Space a Esc", "zebs01.p1", "PAR_FILE", false},
    {"zeb_st", "Space F9 Space Esc", "zebs03.g1", "LOAD_GRAPH", true},
    {"zeb_sx", "Space F1 F1 Esc Esc", "ss_zeb.dat", "READ_SCORES", false},
    {"zeb_sx", "Space F1 F1 Esc Esc", "zeb_sx.hlp", "HELP_FILE", false},
    {"zeb_sx", "Space F1 F1 Esc Esc", "zebs01.dat", "READ_FILE", false},
    {"zeb_sx", "Space F1 F1 Esc Esc", "zebs01.p1", "PAR_FILE", false},
    {"zeb_sx", "Space F1 F1 F9 Space Esc Esc", "zebs03.g1", "LOAD_GRAPH", true},
    {"zeb_ss", "Space Esc", "ss_zeb.dat", "READ_SCORES", false},
    {"zeb_ss", "Space Esc", "zeb_ss.hlp", "HELP_FILE", false},
    {"zeb_ss", "Space Esc", "as_zeb.dat", "READ_SCORES", false},
};

// A test that is finished, so every program has questions to show.
std::string started_scores() {
  return score_bytes("STUDENT", 2000, 1, 99, std::string(40, '0'));
}

Env env_for(const Read& r) { return {{"ZEB_GRAPHICS", r.graphics ? "1" : "0"}}; }

std::string name_of(const Read& r) {
  std::string n = std::string(r.program) + "_" + r.file;
  for (char& c : n)
    if (c == '.') c = '_';
  return n;
}

void PrintTo(const Read& r, std::ostream* os) { *os << name_of(r); }

class FileReads : public ::testing::TestWithParam<Read> {};

// The script really reaches the read: with every file there it ends
// normally, so the fatal end below is the missing file's doing.
TEST_P(FileReads, RunsToTheEndWithEveryFile) {
  const Read& r = GetParam();
  CourseDir dir;
  dir.write("ss_zeb.dat", started_scores());
  Ended e = run_wrapped(dir, {r.program}, r.script, env_for(r));
  EXPECT_EQ(e.exit_code, 157) << e.out << (e.screens.empty() ? "" : e.screens.back().str());
}

TEST_P(FileReads, MissingFileEndsWithTheReport) {
  const Read& r = GetParam();
  CourseDir dir;
  dir.write("ss_zeb.dat", started_scores());
  std::string before = dir.read("ss_zeb.dat");
  dir.remove(r.file);
  Ended e = run_wrapped(dir, {r.program}, r.script, env_for(r));
  EXPECT_EQ(e.exit_code, 99);
  EXPECT_EQ(e.out, fatal_report("can't open file", r.tag));
  if (std::string(r.file) != "ss_zeb.dat") {
    EXPECT_EQ(dir.read("ss_zeb.dat"), before);
  }
}

bool can_drop_privileges() { return system("unshare -U true >/dev/null 2>&1") == 0; }

// The same file present but unreadable. The program runs as an unmapped
// user in a user namespace, so that the owner's rights do not apply.
TEST_P(FileReads, UnreadableFileEndsWithTheReport) {
  if (!can_drop_privileges()) GTEST_SKIP() << "unshare -U is not available";
  const Read& r = GetParam();
  CourseDir dir;
  dir.write("ss_zeb.dat", started_scores());
  std::string before = dir.read("ss_zeb.dat");
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  ASSERT_EQ(chmod(dir.file(r.file).c_str(), 0), 0);
  Ended e = run_wrapped(dir, {"unshare", "-U", std::string("./") + r.program, "exec"}, r.script, env_for(r));
  EXPECT_EQ(e.exit_code, 99) << dir.read(".stderr");
  EXPECT_EQ(e.out, fatal_report("can't open file", r.tag));
  chmod(dir.file(r.file).c_str(), 0644);
  EXPECT_EQ(dir.read("ss_zeb.dat"), before);
}

// A FIFO in the file's place would hold the open until someone writes to
// it, and a directory opens but reads nothing: neither is a file of the
// course, and both end at once with the report of a file not there.
TEST_P(FileReads, NotARegularFileEndsWithTheReportAtOnce) {
  const Read& r = GetParam();
  struct Kind {
    const char* what;
    int (*make)(const char* path);
  } kinds[] = {{"FIFO", [](const char* p) { return mkfifo(p, 0644); }},
               {"directory", [](const char* p) { return mkdir(p, 0755); }}};
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.what);
    CourseDir dir;
    dir.write("ss_zeb.dat", started_scores());
    std::string before = dir.read("ss_zeb.dat");
    dir.remove(r.file);
    ASSERT_EQ(k.make(dir.file(r.file).c_str()), 0);
    Ended e = run_wrapped(dir, {r.program}, r.script, env_for(r), 20000);
    EXPECT_FALSE(e.timed_out) << "the program hung on the " << k.what;
    EXPECT_EQ(e.exit_code, 99);
    EXPECT_EQ(e.out, fatal_report("can't open file", r.tag));
    if (std::string(r.file) != "ss_zeb.dat") {
      EXPECT_EQ(dir.read("ss_zeb.dat"), before);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryRead, FileReads, ::testing::ValuesIn(kReads),
                         [](const ::testing::TestParamInfo<Read>& i) { return name_of(i.param); });

// The score file as an empty file and as a directory: nothing can be read
// for the name line.
TEST(ScoreFileUnreadable, EmptyOrADirectoryIsAnIoError) {
  for (const char* program : {"zeb_menu", "zeb_s", "zeb_st", "zeb_sx", "zeb_ss"}) {
    SCOPED_TRACE(program);
    CourseDir dir;
    dir.write("ss_zeb.dat", "");
    Ended empty = run_wrapped(dir, {program}, "Space Esc", {{"ZEB_GRAPHICS", "0"}});
    EXPECT_EQ(empty.exit_code, 99);
    EXPECT_EQ(empty.out, fatal_report("I/O error", "READ_SCORES"));
    dir.remove("ss_zeb.dat");
    ASSERT_EQ(mkdir(dir.file("ss_zeb.dat").c_str(), 0755), 0);
    Ended directory = run_wrapped(dir, {program}, "Space Esc", {{"ZEB_GRAPHICS", "0"}});
    EXPECT_EQ(directory.exit_code, 99);
    EXPECT_EQ(directory.out.substr(0, 8), "ERROR : ") << directory.out;
    EXPECT_NE(directory.out.find("READ_SCORES"), std::string::npos);
  }
}

}  // namespace
}  // namespace zeb::testing
