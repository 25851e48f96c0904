// The suite as a student gets it: installed into a scratch prefix (and, in
// the package test, unpacked from the Debian package), started through the
// installed launcher on the scripted console.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/scenario.h"
#include "tests/support/shell.h"

namespace fs = std::filesystem;

namespace zeb::testing {
namespace {

const char* const kPrograms[] = {"zeb_menu", "zeb_s", "zeb_sx", "zeb_st",
                                 "zeb_ss",   "qs_set", "intro"};
const std::string kVersion = ZEB_TEST_VERSION;
const std::string kOldScores =
    "Maria Lopez\r\n1687\r\n1687\r\n1\r\n99\r\n2330000000000000000000000000000000000000";

// The practice tests: their numbers, the compiled course of each in the
// build tree and the menu title that shows which one runs.
const int kTests[] = {1, 2};

fs::path built_course(int test) {
  return test == 1 ? fs::path(course_data_dir()) : fs::path(ZEB_TEST_COURSE2_DIR);
}

std::string menu_title(int test) { return "ZEB SCIENCE MENU : TEST #" + std::to_string(test); }

// The course files of test N, which the launcher copies into its course
// directory beside the programs, the manual and the score file.
std::vector<std::string> course_files(int test) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(built_course(test)))
    names.push_back(e.path().filename());
  return names;
}

// An installed tree under a scratch root, removed at the end.
class InstalledTree {
 public:
  InstalledTree() {
    char tmpl[] = "/tmp/zeb-install-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    root_ = tmpl;
    // Readable to the unprivileged user some cases run as.
    fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
  }
  ~InstalledTree() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  const fs::path& root() const { return root_; }
  fs::path usr() const { return root_ / "usr"; }
  fs::path launcher() const { return usr() / "bin/zeb-science"; }
  fs::path programs() const { return usr() / "libexec/zeb-science"; }
  fs::path course(int test) const {
    return usr() / "share/zeb-science" / ("test" + std::to_string(test));
  }
  fs::path docs() const { return usr() / "share/doc/zeb-science"; }

 private:
  fs::path root_;
};

class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tree_ = new InstalledTree;
    std::string log;
    install_status_ = shell(shell_quote(ZEB_TEST_CMAKE) + " --install " + shell_quote(ZEB_TEST_BUILD_DIR) +
                                " --strip --prefix " + shell_quote(tree_->usr()),
                            &log);
    install_log_ = log;
  }
  static void TearDownTestSuite() {
    delete tree_;
    tree_ = nullptr;
  }
  void SetUp() override { ASSERT_EQ(install_status_, 0) << install_log_; }

  const InstalledTree& tree() const { return *tree_; }
  std::string home() const { return dir_.file("home"); }

  // The installed launcher with `words`, in the scratch directory, with
  // ZEB_HOME at home() unless `env` says otherwise.
  RunResult launch(const std::vector<std::string>& words, const std::string& script,
                   Env env = {}) const {
    if (!env.count("ZEB_HOME")) env["ZEB_HOME"] = home();
    env.emplace("ZEB_GRAPHICS", "0");
    std::vector<std::string> argv{tree_->launcher()};
    argv.insert(argv.end(), words.begin(), words.end());
    return collect(dir_, launch_command(dir_, argv, script, env));
  }

  CourseDir dir_{false};

 private:
  static InstalledTree* tree_;
  static int install_status_;
  static std::string install_log_;
};

InstalledTree* Installed::tree_ = nullptr;
int Installed::install_status_ = -1;
std::string Installed::install_log_;

// What a launcher must have laid out in the course directory `home` of
// test N, from the tree it came from.
void expect_prepared(const std::string& home, const InstalledTree& tree, int test = 1) {
  for (const std::string& name : course_files(test))
    EXPECT_EQ(read_text_file(fs::path(home) / name), read_text_file(tree.course(test) / name)) << name;
  for (const char* p : kPrograms) {
    fs::path copy = fs::path(home) / p;
    EXPECT_EQ(read_text_file(copy), read_text_file(tree.programs() / p)) << p;
    EXPECT_FALSE(fs::is_symlink(copy)) << p;
    EXPECT_NE(fs::status(copy).permissions() & fs::perms::owner_exec, fs::perms::none) << p;
  }
  EXPECT_EQ(read_text_file(fs::path(home) / "manual.txt"), read_text_file(tree.docs() / "manual.txt"));
}

TEST_F(Installed, LaysOutTheGnuDirectories) {
  for (const char* p : kPrograms) {
    fs::path exe = tree().programs() / p;
    EXPECT_TRUE(fs::is_regular_file(exe)) << exe;
    EXPECT_EQ(access(exe.c_str(), X_OK), 0) << exe;
    EXPECT_FALSE(fs::exists(tree().usr() / "bin" / p)) << "only the launcher goes in bin: " << p;
  }
  EXPECT_EQ(access(tree().launcher().c_str(), X_OK), 0);
  for (int test : kTests)
    for (const std::string& name : course_files(test))
      EXPECT_EQ(read_text_file(tree().course(test) / name), read_text_file(built_course(test) / name))
          << test << " " << name;
  // Both tests carry their charts as tables.
  EXPECT_EQ(course_files(1).size(), 23u);
  // TEST #2 carries its own chart captions and test card besides.
  EXPECT_EQ(course_files(2).size(), 25u);
  for (int test : kTests) EXPECT_TRUE(fs::is_regular_file(tree().course(test) / "zebtable.dat")) << test;
  for (const char* own : {"zeblabel.dat", "zebtest.dat"}) {
    EXPECT_TRUE(fs::is_regular_file(tree().course(2) / own)) << own;
    EXPECT_FALSE(fs::exists(tree().course(1) / own)) << own;
  }

  std::string manual = read_text_file(tree().docs() / "manual.txt");
  EXPECT_NE(manual.find("Student's Manual"), std::string::npos);
  EXPECT_EQ(manual.find("!["), std::string::npos) << "picture markup left in the text";
  EXPECT_NE(manual.find("charts/chart1-water-intake.png"), std::string::npos);
  EXPECT_NE(manual.find("charts/test2-chart1-oxygen-binding.png"), std::string::npos);
  for (const char* chart :
       {"chart1-water-intake.png", "chart2-protein.png", "chart3-vapor-pressure.png",
        "chart4-conductivity.png", "title-picture.png", "test2-chart1-oxygen-binding.png",
        "test2-chart2-speed-of-sound.png", "test2-chart3-titration.png",
        "test2-chart4-atmosphere.png"})
    EXPECT_EQ(read_text_file(tree().docs() / "charts" / chart).substr(1, 3), "PNG") << chart;

  std::string page;
  ASSERT_EQ(shell("gzip -dc " + shell_quote(tree().usr() / "share/man/man1/zeb-science.1.gz"), &page),
            0);
  EXPECT_NE(page.find(".TH ZEB-SCIENCE 1"), std::string::npos);
  EXPECT_NE(page.find("ZEB Science " + kVersion), std::string::npos);
  EXPECT_NE(page.find("ZEB_HOME"), std::string::npos);
}

// Each test in its own course directory under the data directory, which
// does not exist yet, two levels down; the other test's stays unmade.
TEST_F(Installed, LauncherPreparesTheCourseDirectoryOfTheTestAndStartsTheMenu) {
  std::string data = dir_.file("new/place/data");
  struct Case {
    std::vector<std::string> words;
    int test;
  } cases[] = {
      {{}, 1}, {{"--test", "1"}, 1}, {{"--test", "2"}, 2}, {{"--test=2"}, 2},
  };
  for (const Case& c : cases) {
    fs::remove_all(data);
    RunResult r = launch(c.words, "Space dump Esc", {{"ZEB_HOME", data}});
    std::string home = data + "/test" + std::to_string(c.test);
    std::string other = data + "/test" + std::to_string(3 - c.test);
    EXPECT_EQ(r.exit_code, 0) << c.test << " " << r.err;
    ASSERT_FALSE(r.screens.empty()) << c.test << " " << r.err;
    EXPECT_EQ(r.screens.front().program, "zeb_menu");
    EXPECT_TRUE(r.screens.front().contains(menu_title(c.test))) << c.test;
    EXPECT_TRUE(r.screens.front().contains("NEW STUDENT")) << c.test;
    expect_prepared(home, tree(), c.test);
    EXPECT_EQ(read_text_file(fs::path(home) / "ss_zeb.dat").substr(0, 13), "NEW STUDENT\r\n");
    EXPECT_FALSE(fs::exists(other)) << c.test;
    EXPECT_FALSE(fs::exists(data + "/ss_zeb.dat")) << c.test;
  }
}

// The tests keep their records apart: a start of one leaves the other's
// course directory as it was, to the byte and the time stamp.
TEST_F(Installed, OneTestNeverTouchesTheOthersFiles) {
  for (int test : kTests) {
    fs::remove_all(home());
    int other = 3 - test;
    fs::path mine = fs::path(home()) / ("test" + std::to_string(test));
    fs::path theirs = fs::path(home()) / ("test" + std::to_string(other));
    ASSERT_EQ(launch({"--prepare", "--test", std::to_string(other)}, "", {}).exit_code, 0);
    write_text_file(theirs / "ss_zeb.dat", kOldScores);
    write_text_file(theirs / "zeb_resume.dat", "a side file of the suite\n");
    shell("touch -d '2001-01-01 00:00' " + shell_quote(theirs) + " " + shell_quote(theirs / "ss_zeb.dat") +
          " " + shell_quote(theirs / "zeb_resume.dat"));
    struct stat before {};
    ASSERT_EQ(stat((theirs / "ss_zeb.dat").c_str(), &before), 0);

    // A new student's name entered in this test's menu is written to its
    // own score file only.
    RunResult r = launch({"--test", std::to_string(test)}, "Space f y \"Ada\" Enter dump Esc", {});
    EXPECT_EQ(r.exit_code, 0) << test << " " << r.err;
    ASSERT_FALSE(r.screens.empty()) << test << " " << r.err;
    const Screen* dumped = nullptr;
    for (const auto& screen : r.screens)
      if (screen.program == "zeb_menu" && screen.reason == "dump") dumped = &screen;
    ASSERT_NE(dumped, nullptr) << test;
    const auto& menu = *dumped;
    EXPECT_TRUE(menu.contains(menu_title(test))) << test << "\n" << menu.str();
    EXPECT_TRUE(menu.contains("Ada")) << test;
    EXPECT_EQ(read_text_file(mine / "ss_zeb.dat").substr(0, 5), "Ada\r\n") << test;
    EXPECT_EQ(read_text_file(theirs / "ss_zeb.dat"), kOldScores) << test;
    EXPECT_EQ(read_text_file(theirs / "zeb_resume.dat"), "a side file of the suite\n") << test;
    struct stat after {};
    ASSERT_EQ(stat((theirs / "ss_zeb.dat").c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec) << test;
    struct stat dir_after {};
    ASSERT_EQ(stat(theirs.c_str(), &dir_after), 0);
    EXPECT_EQ(dir_after.st_mtim.tv_sec, before.st_mtim.tv_sec) << test << ": a file came or went";
  }
}

// The data directory of the one-folder layout held TEST #1's score file
// itself: it moves into test1 at the next start of either test, keeping its
// inode, and is never lost or laid over another.
TEST_F(Installed, OldOneFolderScoreFileMovesIntoTestOne) {
  const std::string test1_scores =
      "Ada Byron\r\n2100\r\n2100\r\n5\r\n99\r\n1000000000000000000000000000000000000000";
  enum Start { kTest1, kTest2, kOwnDir };
  struct Case {
    const char* what;
    Start start;
    bool test1_has_scores;  // test1 already holds a score file of its own
    bool old_is_link;
    bool moves;
    std::string err;
  } cases[] = {
      {"TEST #1 starts", kTest1, false, false, true, ""},
      {"TEST #2 starts", kTest2, false, false, true, ""},
      {"test1 has its own", kTest1, true, false, false,
       "zeb-science: an older score file stays where it is, as test1 has its own: "},
      {"a link is not a score file", kTest1, false, true, false, ""},
      {"a course directory of its own", kOwnDir, false, false, false, ""},
  };
  for (const Case& c : cases) {
    fs::remove_all(home());
    fs::create_directories(home());
    fs::path h = home();
    fs::path old = h / "ss_zeb.dat";
    if (c.old_is_link) {
      write_text_file(h / "elsewhere.dat", kOldScores);
      fs::create_symlink("elsewhere.dat", old);
    } else {
      write_text_file(old, kOldScores);
    }
    write_text_file(h / "zeb_menu", "#!/bin/sh\nexit 3\n");  // the old layout's own copy
    if (c.test1_has_scores) {
      fs::create_directories(h / "test1");
      write_text_file(h / "test1/ss_zeb.dat", test1_scores);
    }
    struct stat before {};
    ASSERT_EQ(stat(old.c_str(), &before), 0);

    std::vector<std::string> words;
    if (c.start == kTest2) words = {"--test", "2"};
    if (c.start == kOwnDir) words = {"--dir", dir_.file("own")};
    RunResult r = launch(words, "Space dump Esc", {});
    EXPECT_EQ(r.exit_code, 0) << c.what << "\n" << r.err;
    ASSERT_FALSE(r.screens.empty()) << c.what << "\n" << r.err;
    EXPECT_EQ(r.err, c.err.empty() ? "" : c.err + old.string() + "\n") << c.what;
    EXPECT_EQ(read_text_file(h / "zeb_menu"), "#!/bin/sh\nexit 3\n") << c.what;
    if (c.moves) {
      EXPECT_FALSE(fs::exists(old)) << c.what;
      EXPECT_EQ(read_text_file(h / "test1/ss_zeb.dat"), kOldScores) << c.what;
      struct stat moved {};
      ASSERT_EQ(stat((h / "test1/ss_zeb.dat").c_str(), &moved), 0);
      EXPECT_EQ(moved.st_ino, before.st_ino) << c.what;
      EXPECT_EQ(moved.st_nlink, 1u) << c.what;
      EXPECT_EQ(r.screens.front().contains("Maria Lopez"), c.start == kTest1) << c.what;
    } else {
      EXPECT_EQ(read_text_file(old), kOldScores) << c.what;
      EXPECT_EQ(fs::is_symlink(old), c.old_is_link) << c.what;
      if (c.test1_has_scores) {
        EXPECT_EQ(read_text_file(h / "test1/ss_zeb.dat"), test1_scores) << c.what;
      }
      EXPECT_FALSE(r.screens.front().contains("Maria Lopez")) << c.what;
    }
    if (c.start == kOwnDir) {
      EXPECT_FALSE(fs::exists(h / "test1")) << c.what;
    }
  }
}

// Which directory is the course directory, from the settings.
TEST_F(Installed, CourseDirectoryComesFromTheSettings) {
  std::string zeb_home = dir_.file("zh"), xdg = dir_.file("xdg"), user = dir_.file("user");
  struct Case {
    const char* what;
    Env env;
    std::string expected;
  } cases[] = {
      {"ZEB_HOME first", {{"ZEB_HOME", zeb_home}, {"XDG_DATA_HOME", xdg}, {"HOME", user}},
       zeb_home},
      {"then XDG_DATA_HOME", {{"ZEB_HOME", ""}, {"XDG_DATA_HOME", xdg}, {"HOME", user}},
       xdg + "/zeb-science"},
      {"then the home directory", {{"ZEB_HOME", ""}, {"XDG_DATA_HOME", ""}, {"HOME", user}},
       user + "/.local/share/zeb-science"},
  };
  for (const Case& c : cases) {
    RunResult r = launch({"--prepare"}, "", c.env);
    EXPECT_EQ(r.exit_code, 0) << c.what << ": " << r.err;
    EXPECT_TRUE(r.screens.empty()) << c.what << ": --prepare starts nothing";
    EXPECT_TRUE(fs::exists(fs::path(c.expected) / "test1/ss_zeb.dat")) << c.what;
    expect_prepared(c.expected + "/test1", tree());
    fs::remove_all(c.expected);
  }
}

// A course directory from an older version: stale course files and
// programs, a missing help file, a student's progress and files of others.
TEST_F(Installed, StartBringsAnOlderCourseDirectoryUpToDateAndKeepsTheStudentsFiles) {
  fs::path h = fs::path(home()) / "test1";
  fs::create_directories(h);
  for (const std::string& name : course_files(1))
    fs::copy_file(tree().course(1) / name, h / name);
  write_text_file(h / "zebs01.dat", "an older question file\r\n");
  fs::remove(h / "menu1.hlp");
  write_text_file(h / "zeb_s", "#!/bin/sh\nexit 3\n");
  fs::permissions(h / "zeb_s", fs::perms::owner_all);
  fs::create_symlink("/nonexistent/zeb_st", h / "zeb_st");
  write_text_file(h / "ss_zeb.dat", kOldScores);
  write_text_file(h / "notes.txt", "the student's own notes\n");
  write_text_file(h / "zeb_resume.dat", "a side file of the suite\n");
  // Old enough that a rewrite would show in the time stamps.
  shell("touch -d '2001-01-01 00:00' " + shell_quote(h / "ss_zeb.dat") + " " +
        shell_quote(h / "notes.txt") + " " + shell_quote(h / "zeb_resume.dat"));
  struct stat before {};
  ASSERT_EQ(stat((h / "ss_zeb.dat").c_str(), &before), 0);

  RunResult r = launch({}, "Space dump Esc", {});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  ASSERT_FALSE(r.screens.empty()) << r.err;
  EXPECT_TRUE(r.screens.front().contains("Maria Lopez"));
  EXPECT_TRUE(r.screens.front().contains("Test Mode in progress"));
  expect_prepared(h, tree());
  EXPECT_EQ(read_text_file(h / "ss_zeb.dat"), kOldScores);
  EXPECT_EQ(read_text_file(h / "notes.txt"), "the student's own notes\n");
  EXPECT_EQ(read_text_file(h / "zeb_resume.dat"), "a side file of the suite\n");
  struct stat after {};
  ASSERT_EQ(stat((h / "ss_zeb.dat").c_str(), &after), 0);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_ino, before.st_ino);
  for (const auto& e : fs::directory_iterator(h))
    EXPECT_EQ(e.path().filename().string().find(".new."), std::string::npos)
        << "temporary file left: " << e.path();
}

// The command line and the ways a start can fail, as the student sees them.
TEST_F(Installed, CommandLineConventions) {
  std::string a_file = dir_.file("a-file");
  write_text_file(a_file, "not a directory\n");
  struct Case {
    const char* what;
    std::vector<std::string> words;
    Env env;
    int exit_code;
    std::string out;  // expected standard output, or a part of it after '~'
    std::string err;
  } cases[] = {
      {"help", {"--help"}, {}, 0, "~Usage: zeb-science [OPTION]", ""},
      {"short help", {"-h"}, {}, 0, "~--prepare ", ""},
      {"help lists the tests", {"--help"}, {}, 0,
       "~Tests:\n  --test 1   TEST #1 (the default)\n  --test 2   TEST #2\n", ""},
      {"help after a test", {"--test", "2", "--help"}, {}, 0, "~--test N ", ""},
      {"version", {"--version"}, {}, 0, "zeb-science (ZEB Science) " + kVersion + "\n", ""},
      {"short version", {"-V"}, {}, 0, "zeb-science (ZEB Science) " + kVersion + "\n", ""},
      {"unknown option", {"--fast"}, {}, 2, "",
       "zeb-science: unknown word '--fast' (try: zeb-science --help)\n"},
      {"unknown word", {"start"}, {}, 2, "",
       "zeb-science: unknown word 'start' (try: zeb-science --help)\n"},
      {"no such test", {"--test", "3"}, {}, 2, "",
       "zeb-science: there is no test '3'; the tests are 1 and 2 (try: zeb-science --help)\n"},
      {"a test by name", {"--test=two"}, {}, 2, "",
       "zeb-science: there is no test 'two'; the tests are 1 and 2 (try: zeb-science --help)\n"},
      {"an empty test", {"--test", ""}, {}, 2, "",
       "zeb-science: there is no test ''; the tests are 1 and 2 (try: zeb-science --help)\n"},
      {"a test without its number", {"--prepare", "--test"}, {}, 2, "",
       "zeb-science: --test needs the number of a test (try: zeb-science --help)\n"},
      {"a directory without its name", {"--dir"}, {}, 2, "",
       "zeb-science: --dir needs a directory (try: zeb-science --help)\n"},
      {"an empty directory name", {"--dir="}, {}, 2, "",
       "zeb-science: --dir needs a directory (try: zeb-science --help)\n"},
      {"course directory is a file", {"--dir", a_file}, {}, 1, "",
       "zeb-science: the course directory is not a directory: " + a_file + "\n"},
      {"data directory is a file", {"--test", "2"}, {{"ZEB_HOME", a_file}}, 1, "",
       "zeb-science: the course directory is under a file: " + a_file + "/test2\n"},
      {"home under a file", {}, {{"ZEB_HOME", a_file + "/course"}}, 1, "",
       "zeb-science: the course directory is under a file: " + a_file + "/course/test1\n"},
      {"home cannot be made", {}, {{"ZEB_HOME", "/proc/zeb-science/course"}}, 1, "",
       "zeb-science: the course directory cannot be created: /proc/zeb-science/course/test1\n"},
  };
  for (const Case& c : cases) {
    RunResult r = launch(c.words, "Space Esc", c.env);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.what << "\n" << r.err;
    if (!c.out.empty() && c.out[0] == '~')
      EXPECT_NE(r.out.find(c.out.substr(1)), std::string::npos) << c.what << "\n" << r.out;
    else
      EXPECT_EQ(r.out, c.out) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
    EXPECT_TRUE(r.screens.empty()) << c.what << ": nothing may start";
  }
  EXPECT_FALSE(fs::exists(home())) << "help, version and refusals prepare nothing";
  EXPECT_EQ(read_text_file(a_file), "not a directory\n");
}

// A directory the student may not write to: as root the permission bits do
// not bind, so the launcher runs as an unprivileged user there.
TEST_F(Installed, UnwritableCourseDirectoryIsRefused) {
  std::string course = home() + "/test1";
  fs::create_directories(course);
  fs::permissions(course, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
  std::vector<std::string> argv;
  if (geteuid() == 0) {
    if (shell("command -v setpriv") != 0) GTEST_SKIP() << "running as root without setpriv";
    fs::permissions(dir_.path(), fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::add);
    argv = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  }
  argv.push_back(tree().launcher());
  RunResult r = collect(
      dir_, launch_command(dir_, argv, "Space Esc", {{"ZEB_HOME", home()}}));
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_EQ(r.err, "zeb-science: the course directory is not writable: " + course + "\n");
  EXPECT_TRUE(r.screens.empty());
  EXPECT_TRUE(fs::is_empty(course));
}

// Leaving normally is success; everything else keeps the program's code.
TEST_F(Installed, ExitCodesOfTheSuite) {
  struct Case {
    const char* what;
    std::string script;
    bool damaged_scores;
    int exit_code;
  } cases[] = {
      {"Escape on the menu", "Space Esc", false, 0},
      {"Escape on the title screen", "Esc", false, 0},
      {"a mode and back, then Escape", "Space b Space Esc Esc", false, 0},
      {"the script runs out in the menu", "Space", false, 86},
      {"the menu's fatal error", "Space Esc", true, 99},
  };
  for (const Case& c : cases) {
    fs::remove_all(home());
    if (c.damaged_scores) fs::create_directories(fs::path(home()) / "test1/ss_zeb.dat");
    RunResult r = launch({}, c.script, {});
    EXPECT_EQ(r.exit_code, c.exit_code) << c.what << "\n" << r.err;
    EXPECT_FALSE(r.screens.empty()) << c.what;
  }
  // The installed programs themselves still end with -99.
  CourseDir course;
  RunResult own = collect(
      course, launch_command(course, {tree().programs() / "zeb_s"}, "Space Esc", {}));
  EXPECT_EQ(own.exit_code, 157) << own.err;
  ASSERT_FALSE(own.screens.empty());
  EXPECT_EQ(own.screens.back().program, "zeb_s");
}

// Every installed program answers --help and --version without a screen,
// in a directory without any course file.
TEST_F(Installed, ProgramsAnswerHelpAndVersion) {
  for (const char* p : kPrograms) {
    fs::path exe = tree().programs() / p;
    struct Case {
      const char* word;
      std::string expected;  // standard output, or a part of it after '~'
    } cases[] = {
        {"--version", std::string(p) + " (ZEB Science) " + kVersion + "\n"},
        {"-V", std::string(p) + " (ZEB Science) " + kVersion + "\n"},
        {"--help", std::string("~Usage: ") + p + " [--help | --version]\n"},
        {"-h", "~zeb-science"},
    };
    for (const Case& c : cases) {
      RunResult r = collect(
          dir_, launch_command(dir_, {exe, c.word}, "Space Esc", {}));
      EXPECT_EQ(r.exit_code, 0) << p << " " << c.word << "\n" << r.err;
      if (c.expected[0] == '~')
        EXPECT_NE(r.out.find(c.expected.substr(1)), std::string::npos) << p << " " << c.word;
      else
        EXPECT_EQ(r.out, c.expected) << p << " " << c.word;
      EXPECT_TRUE(r.screens.empty()) << p << " " << c.word << ": no screen";
      EXPECT_EQ(r.err, "") << p << " " << c.word;
    }
  }
}

// The Debian package: built by CPack from the same build, its contents and
// dependencies read back, and unpacked without installing it.
TEST(Package, BuildsListsItsContentsAndRunsUnpacked) {
  if (shell("command -v dpkg-deb && command -v dpkg-shlibdeps") != 0)
    GTEST_SKIP() << "dpkg-deb and dpkg-shlibdeps (dpkg-dev) are needed to build the package";
  InstalledTree tree;
  fs::path out = tree.root() / "dist";
  std::string log;
  ASSERT_EQ(shell("cd " + shell_quote(ZEB_TEST_BUILD_DIR) + " && " + shell_quote(ZEB_TEST_CPACK) +
                      " -G DEB -B " + shell_quote(out),
                  &log),
            0)
      << log;
  fs::path deb = out / ("zeb-science_" + kVersion + "_amd64.deb");
  if (!fs::exists(deb)) {
    for (const auto& e : fs::directory_iterator(out))
      if (e.path().extension() == ".deb") deb = e.path();
  }
  ASSERT_TRUE(fs::exists(deb)) << log;

  std::string contents;
  ASSERT_EQ(shell("dpkg-deb -c " + shell_quote(deb), &contents), 0) << contents;
  std::vector<std::string> paths{"./usr/bin/zeb-science", "./usr/share/man/man1/zeb-science.1.gz",
                                 "./usr/share/doc/zeb-science/manual.txt",
                                 "./usr/share/doc/zeb-science/charts/chart1-water-intake.png"};
  for (const char* p : kPrograms) paths.push_back(std::string("./usr/libexec/zeb-science/") + p);
  for (int test : kTests)
    for (const std::string& name : course_files(test))
      paths.push_back("./usr/share/zeb-science/test" + std::to_string(test) + "/" + name);
  for (const std::string& p : paths)
    EXPECT_NE(contents.find(" " + p + "\n"), std::string::npos) << p << "\n" << contents;
  EXPECT_EQ(contents.find("/tests/"), std::string::npos) << "no test in the package";

  std::string fields;
  ASSERT_EQ(shell("dpkg-deb -f " + shell_quote(deb) + " Package Version Depends Section", &fields), 0);
  EXPECT_NE(fields.find("Package: zeb-science\n"), std::string::npos) << fields;
  EXPECT_NE(fields.find("Version: " + kVersion + "\n"), std::string::npos) << fields;
  for (const char* lib : {"libc6", "libncursesw6", "libstdc++6"})
    EXPECT_NE(fields.find(lib), std::string::npos) << lib << "\n" << fields;
  EXPECT_NE(fields.find("Section: education"), std::string::npos) << fields;

  fs::path unpacked = tree.root() / "unpacked";
  ASSERT_EQ(shell("dpkg -x " + shell_quote(deb) + " " + shell_quote(unpacked), &log), 0) << log;
  CourseDir dir(false);
  std::string home = dir.file("home");
  for (int test : kTests) {
    RunResult r = collect(
        dir, launch_command(
                 dir, {unpacked / "usr/bin/zeb-science", "--test", std::to_string(test)},
                 "Space dump Esc", {{"ZEB_HOME", home}, {"ZEB_GRAPHICS", "0"}}));
    fs::path course = fs::path(home) / ("test" + std::to_string(test));
    EXPECT_EQ(r.exit_code, 0) << test << " " << r.err;
    ASSERT_FALSE(r.screens.empty()) << test << " " << r.err;
    EXPECT_TRUE(r.screens.front().contains(menu_title(test))) << test;
    EXPECT_EQ(read_text_file(course / "zeb_menu"), read_text_file(unpacked / "usr/libexec/zeb-science/zeb_menu"));
    for (const std::string& name : course_files(test))
      EXPECT_EQ(read_text_file(course / name), read_text_file(built_course(test) / name)) << test << " " << name;
  }
}

}  // namespace
}  // namespace zeb::testing
