// Saves that must not be lost or hidden, through the real programs: the
// sweep of dead writers' temporary files beside a living writer, saves that
// cannot work (read-only score file, unwritable directory, a directory in
// the file's place), the menu keeping a program's fatal report on screen,
// and damaged name lines that must survive the trip through a program.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "tests/hardening/harness.h"
#include "tests/support/shell.h"

namespace zeb::testing {
namespace {

const std::string kZeros(40, '0');

bool have_strace() { return system("strace -V >/dev/null 2>&1") == 0; }

std::vector<std::string> dir_entries(const CourseDir& dir) {
  std::vector<std::string> names;
  for (const std::string& n : score_temps(dir)) names.push_back(n);
  return names;
}

bool has_entry(const CourseDir& dir, const std::string& name) {
  struct stat st {};
  return lstat(dir.file(name).c_str(), &st) == 0;
}

// ---- The sweep ----

// Files beside the score file when a program starts: only the writer's own
// temporary files that no living writer holds locked are removed.
TEST(StaleTemporaries, OnlyUnlockedFilesOfTheWritersPatternGo) {
  struct Entry {
    const char* name;
    bool locked;   // held by a living process (this test)
    bool removed;
  };
  const Entry entries[] = {
      {".ss_zeb.dat.saving-Ab12Cd", false, true},
      {".ss_zeb.dat.saving-000000", false, true},
      {".ss_zeb.dat.saving-Ef34Gh", true, false},
      {".ss_zeb.dat.backup", false, false},
      {".ss_zeb.dat.Xy9876", false, false},
      {".ss_zeb.dat.saving-Ab12C", false, false},
      {".ss_zeb.dat.saving-Ab12Cde", false, false},
      {".ss_zeb.dat.saving-Ab_2Cd", false, false},
      {"ss_zeb.dat.saving-Ab12Cd", false, false},
  };
  struct Start {
    const char* program;
    const char* keys;
  };
  for (const Start& start : {Start{"zeb_menu", "Space Esc"}, Start{"zeb_ss", "Space Esc"},
                             Start{"zeb_sx", "Space F1 F1 Esc Esc"}}) {
    SCOPED_TRACE(start.program);
    CourseDir dir;
    dir.write_scores("STUDENT", 2000, 4, "1234" + std::string(36, '1'));
    std::vector<int> held;
    for (const Entry& e : entries) {
      dir.write(e.name, "STUDENT\r\n2100\r\n");
      if (!e.locked) continue;
      int fd = open(dir.file(e.name).c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(flock(fd, LOCK_EX), 0);
      held.push_back(fd);
    }
    // A directory of the pattern is nobody's temporary file either.
    ASSERT_EQ(mkdir(dir.file(".ss_zeb.dat.saving-Dir000").c_str(), 0755), 0);
    Ended e = run_wrapped(dir, {start.program}, start.keys, {{"ZEB_GRAPHICS", "0"}});
    EXPECT_EQ(e.exit_code, 157) << e.out;
    for (const Entry& entry : entries)
      EXPECT_EQ(has_entry(dir, entry.name), !entry.removed) << entry.name;
    EXPECT_TRUE(has_entry(dir, ".ss_zeb.dat.saving-Dir000"));
    for (int fd : held) close(fd);
  }
}

// The process the tracer started (its one child).
pid_t traced_child(pid_t tracer) {
  std::string path = "/proc/" + std::to_string(tracer) + "/task/" + std::to_string(tracer) + "/children";
  std::FILE* in = std::fopen(path.c_str(), "r");
  if (in == nullptr) return -1;
  int pid = -1;
  if (std::fscanf(in, "%d", &pid) != 1) pid = -1;
  std::fclose(in);
  return pid;
}

// Whether the process runs the program.
bool is_program(pid_t pid, const std::string& program) {
  return read_text_file("/proc/" + std::to_string(pid) + "/stat").find("(" + program + ")") !=
         std::string::npos;
}

// The ordinal of the sync of the program's last score-file save among its
// syncs, from a trace of a run of the script.
int last_save_sync(const CourseDir& dir, const std::string& program, const std::string& script) {
  const std::string trace = dir.file(".trace");
  run_wrapped(dir, {"strace", "-o", trace, "-e", "trace=openat,fsync", program}, script);
  std::istringstream in(dir.read(".trace"));
  std::string line;
  int syncs = 0, found = 0;
  bool in_save = false;
  while (std::getline(in, line)) {
    if (line.rfind("openat(", 0) == 0) in_save = line.find("\".ss_zeb.dat.saving-") != std::string::npos;
    if (line.rfind("fsync(", 0) != 0) continue;
    ++syncs;
    if (in_save) found = syncs;
    in_save = false;
  }
  dir.remove(".trace");
  return found;
}

// Two programs on one course: the test program is stopped in the middle of
// its save (the tracer stops it on entry to its sync, with the new file
// complete) while the score program starts and sweeps. The save then goes
// on, and completes. (One copy per course directory is the rule; a second
// runs beside the first only when the first's lock file was lost, as here.)
TEST(StaleTemporaries, ASweepBesideALivingWriterLeavesItsSaveAlone) {
  if (!have_strace()) GTEST_SKIP() << "strace is not installed";
  CourseDir dir;
  const std::string old_bytes = score_bytes("STUDENT", 2100, 1, 99, kZeros);
  dir.write("ss_zeb.dat", old_bytes);
  const std::string saved_bytes = score_bytes("STUDENT", 2100, 1, 99, "2" + std::string(39, '0'));
  // The save at the end of the run: the test saved the answer at once
  // as well, and that save is the one the sweep may not take for a dead one's.
  const int sync = last_save_sync(dir, "zeb_s", "Space b Esc");
  ASSERT_GT(sync, 1);
  dir.write("ss_zeb.dat", old_bytes);
  dir.remove("ss_exam.txt");
  const std::string stops = dir.file(".stops");
  pid_t tracer = launch(dir,
                        {"strace", "-o", stops, "-e", "trace=fsync", "-e",
                         "inject=fsync:signal=SIGSTOP:when=" + std::to_string(sync), "zeb_s"},
                        "Space b Esc");
  // Wait until the tracer reports the writer stopped: it is then past its
  // lock, with its temporary file whole, at the sync.
  std::vector<std::string> during;
  pid_t writer = -1;
  for (int i = 0; i < 30000 && during.empty(); ++i) {
    if (read_text_file(stops).find("stopped by SIGSTOP") != std::string::npos) {
      // (strace's first children are its own probes.)
      writer = traced_child(tracer);
      for (const std::string& name : dir_entries(dir))
        if (dir.read(name).size() == saved_bytes.size()) during.push_back(name);
    }
    if (during.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(writer > 0 && is_program(writer, "zeb_s"));
  ASSERT_EQ(during.size(), 1u) << "the writer never wrote its file";
  dir.remove(".zeb.lock");
  // The other program's start sweeps.
  Ended other = run_wrapped(dir, {"zeb_ss"}, "Space Esc");
  EXPECT_EQ(other.exit_code, 157);
  EXPECT_EQ(dir_entries(dir), during);
  // Until the writer has gone on (a continue sent before its stop is lost).
  for (int i = 0; i < 60000 && kill(writer, 0) == 0; ++i) {
    kill(writer, SIGCONT);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (dir_entries(dir).empty()) break;  // renamed into place
  }
  Ended saved = collect(dir, tracer);
  EXPECT_EQ(saved.exit_code, 157) << saved.out;
  EXPECT_EQ(dir.read("ss_zeb.dat"), saved_bytes);
  EXPECT_TRUE(dir_entries(dir).empty());
  dir.remove(".stops");
}

// ---- Saves that cannot work ----

// Runs `program` as an ordinary user: as root the rights of files would not
// apply, so the run drops to the unprivileged "nobody".
std::vector<std::string> as_ordinary_user(const std::string& program) {
  if (geteuid() != 0) return {program};
  return {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "./" + program, "exec"};
}

bool can_drop_privileges() {
  return geteuid() != 0 ||
         system("setpriv --reuid=65534 --regid=65534 --clear-groups true >/dev/null 2>&1") == 0;
}

// The ordinary user must reach the programs wherever the build tree lives
// (a clone in a home directory of mode 0700 is out of its reach), so the
// course directory gets copies of them in place of its links. Empty when
// that user can then start the menu there; otherwise why it cannot.
std::string reachable_by_ordinary_user(const CourseDir& dir) {
  if (geteuid() != 0) return "";
  namespace fs = std::filesystem;
  for (const auto& e : fs::directory_iterator(dir.path())) {
    if (!e.is_symlink()) continue;
    fs::path target = fs::canonical(e.path());
    fs::remove(e.path());
    fs::copy_file(target, e.path());
    fs::permissions(e.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  }
  chmod(dir.path().c_str(), 0755);
  std::string check = "setpriv --reuid=65534 --regid=65534 --clear-groups test -x '" +
                      dir.file("zeb_menu") + "' 2>/dev/null";
  if (system(check.c_str()) != 0) return "the user nobody cannot reach " + dir.path();
  return "";
}

enum class Block { kNone, kReadOnlyFile, kReadOnlyDirectory };

// Sets the course directory's rights; the score file as given.
void block_saving(const CourseDir& dir, Block block) {
  chmod(dir.file("ss_zeb.dat").c_str(), block == Block::kReadOnlyFile ? 0444 : 0666);
  chmod(dir.path().c_str(), block == Block::kReadOnlyDirectory ? 0555 : 0777);
}

const char kDirectoryNotice[] = "NOTE: this course directory cannot be written; nothing will be saved.";
const char kFileNotice[] = "NOTE: the score file ss_zeb.dat is read-only; nothing will be saved.";

struct SaveCase {
  const char* what;
  Block block;
  const char* program;  // started by the menu through its letter
  const char* keys;     // in the program, up to its save
  const char* notice;   // the menu's line, or nullptr
};

const SaveCase kSaveCases[] = {
    {"test_read_only_file", Block::kReadOnlyFile, "b", "Space b Esc", kFileNotice},
    {"tutorial_read_only_file", Block::kReadOnlyFile, "d", "Space a Esc", kFileNotice},
    {"name_read_only_file", Block::kReadOnlyFile, "f", "y \"New\" Enter", kFileNotice},
    {"test_read_only_directory", Block::kReadOnlyDirectory, "b", "Space b Esc", kDirectoryNotice},
    {"tutorial_read_only_directory", Block::kReadOnlyDirectory, "d", "Space a Esc", kDirectoryNotice},
    {"name_read_only_directory", Block::kReadOnlyDirectory, "f", "y \"New\" Enter", kDirectoryNotice},
};

void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.what; }

class SaveBlocked : public ::testing::TestWithParam<SaveCase> {};

// The menu says at once that nothing will be saved; the program's save
// ends in "can't open file", which stays on the screen until a key; the
// score file is as it was.
TEST_P(SaveBlocked, TheMenuSaysSoAndKeepsTheReport) {
  if (!can_drop_privileges()) GTEST_SKIP() << "cannot run as an ordinary user";
  const SaveCase& c = GetParam();
  CourseDir dir;
  if (std::string why = reachable_by_ordinary_user(dir); !why.empty()) GTEST_SKIP() << why;
  const std::string before = score_bytes("STUDENT", 2100, 0, 99, kZeros);
  dir.write("ss_zeb.dat", before);
  block_saving(dir, c.block);
  std::string script = std::string("Space dump ") + c.program + " " + c.keys + " dump x dump Esc";
  Ended e = run_wrapped(dir, as_ordinary_user("zeb_menu"), script, {{"ZEB_GRAPHICS", "0"}});
  block_saving(dir, Block::kNone);
  EXPECT_EQ(e.exit_code, 157) << e.out << dir.read(".stderr");
  EXPECT_EQ(dir.read("ss_zeb.dat"), before);
  EXPECT_TRUE(dir_entries(dir).empty());
  std::vector<const Screen*> menu;
  for (const Screen& s : e.screens)
    if (s.program == "zeb_menu" && s.reason == "dump") menu.push_back(&s);
  ASSERT_EQ(menu.size(), 3u);
  // Before any work: the one line, in the menu.
  EXPECT_EQ(menu[0]->text(20, 1, 77), c.notice + std::string(77 - std::string(c.notice).size(), ' '))
      << menu[0]->str();
  EXPECT_EQ(menu[0]->attr(20, 1), 0x0C);
  // After the failed save: the report, as the program wrote it.
  const std::string line = "ERROR : can't open file WRITE_SCORES";
  for (int row = 0; row < 23; ++row)
    EXPECT_EQ(menu[1]->text(row), line + std::string(80 - line.size(), ' ')) << menu[1]->str();
  // A key: the menu again, with its line.
  EXPECT_TRUE(menu[2]->contains(" ZEB SCIENCE MENU : TEST #1 ")) << menu[2]->str();
  EXPECT_TRUE(menu[2]->contains(c.notice));
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveBlocked, ::testing::ValuesIn(kSaveCases),
                         [](const ::testing::TestParamInfo<SaveCase>& i) { return std::string(i.param.what); });

// Saving works: no line on the menu, and a program that ends normally is
// followed by the menu at once.
TEST(SaveBlocked, NoLineWhenSavingWorks) {
  if (!can_drop_privileges()) GTEST_SKIP() << "cannot run as an ordinary user";
  CourseDir dir;
  if (std::string why = reachable_by_ordinary_user(dir); !why.empty()) GTEST_SKIP() << why;
  dir.write("ss_zeb.dat", score_bytes("STUDENT", 2100, 0, 99, kZeros));
  block_saving(dir, Block::kNone);
  Ended e = run_wrapped(dir, as_ordinary_user("zeb_menu"), "Space dump b Space b Esc dump Esc",
                        {{"ZEB_GRAPHICS", "0"}});
  EXPECT_EQ(e.exit_code, 157) << e.out;
  std::vector<const Screen*> menu;
  for (const Screen& s : e.screens)
    if (s.program == "zeb_menu" && s.reason == "dump") menu.push_back(&s);
  ASSERT_EQ(menu.size(), 2u);
  for (const Screen* s : menu) EXPECT_EQ(s->text(20, 1, 77), std::string(77, ' ')) << s->str();
  EXPECT_TRUE(menu[1]->contains("Test Mode in progress"));
}

// A history that cannot take the attempt: the menu says so in one line
// (under the score file's line), the test that ends still saves its score
// file, and what is in the history's place stays as it was. A history that
// can be written gets no line, and the attempt.
TEST(SaveBlocked, AHistoryThatCannotBeWrittenHasItsLine) {
  if (!can_drop_privileges()) GTEST_SKIP() << "cannot run as an ordinary user";
  const std::string notice = "NOTE: the history ss_history.txt cannot be written; attempts go unrecorded.";
  struct Kind {
    const char* what;
    void (*make)(const CourseDir& dir);
    bool refused;
  } kinds[] = {
      {"a directory", [](const CourseDir& d) { mkdir(d.file("ss_history.txt").c_str(), 0777); }, true},
      {"a FIFO", [](const CourseDir& d) { mkfifo(d.file("ss_history.txt").c_str(), 0666); }, true},
      {"a symlink to a file",
       [](const CourseDir& d) {
         d.write("elsewhere", "");
         chmod(d.file("elsewhere").c_str(), 0666);
         symlink("elsewhere", d.file("ss_history.txt").c_str());
       },
       true},
      {"a symlink to /dev/zero",
       [](const CourseDir& d) { symlink("/dev/zero", d.file("ss_history.txt").c_str()); }, true},
      {"an unreadable file",
       [](const CourseDir& d) {
         d.write("ss_history.txt", "");
         chmod(d.file("ss_history.txt").c_str(), 0222);
       },
       true},
      {"a file that can be written",
       [](const CourseDir& d) {
         d.write("ss_history.txt", "");
         chmod(d.file("ss_history.txt").c_str(), 0666);
       },
       false},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.what);
    CourseDir dir;
    // Five seconds left: the test's clock runs out, and the ended test
    // would go into the history.
    dir.write("ss_zeb.dat", score_bytes("STUDENT", 5, 1, 99, "2" + std::string(39, '0')));
    block_saving(dir, Block::kNone);
    k.make(dir);
    struct stat before {};
    lstat(dir.file("ss_history.txt").c_str(), &before);
    Ended e = run_wrapped(dir, as_ordinary_user("zeb_menu"), "Space dump b Space +10s Space dump Esc",
                          {{"ZEB_GRAPHICS", "0"}});
    EXPECT_EQ(e.exit_code, 157) << e.out << dir.read(".stderr");
    std::vector<const Screen*> menu;
    for (const Screen& s : e.screens)
      if (s.program == "zeb_menu" && s.reason == "dump") menu.push_back(&s);
    ASSERT_EQ(menu.size(), 2u);
    for (const Screen* s : menu) {
      EXPECT_EQ(s->text(20, 1, 77), std::string(77, ' ')) << s->str();
      EXPECT_EQ(s->text(21, 1, 77), k.refused ? notice + std::string(77 - notice.size(), ' ')
                                              : std::string(77, ' '))
          << s->str();
      if (k.refused) {
        EXPECT_EQ(s->attr(21, 1), 0x0C);
      }
    }
    // The score file's own save.
    EXPECT_EQ(dir.read("ss_zeb.dat"), score_bytes("STUDENT", 0, 4, 99, "2" + std::string(39, '0')));
    EXPECT_TRUE(menu[1]->contains("Test Mode completed")) << menu[1]->str();
    struct stat after {};
    lstat(dir.file("ss_history.txt").c_str(), &after);
    EXPECT_EQ(after.st_mode, before.st_mode);
    if (k.refused) {
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_size, before.st_size);
    } else {
      EXPECT_GT(after.st_size, 0) << "the attempt was not recorded";
    }
  }
}

// The writers on their own: a read-only score file or a directory in its
// place is "can't open file", and is left as it was.
TEST(SaveBlocked, WritersRefuseAReadOnlyFileOrADirectory) {
  if (!can_drop_privileges()) GTEST_SKIP() << "cannot run as an ordinary user";
  struct Writer {
    const char* program;
    const char* keys;
  };
  const Writer writers[] = {{"zeb_s", "Space b Esc"}, {"zeb_st", "Space a Esc"}, {"qs_set", "y \"New\" Enter"}};
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.program);
    CourseDir dir;
    if (std::string why = reachable_by_ordinary_user(dir); !why.empty()) GTEST_SKIP() << why;
    const std::string before = score_bytes("STUDENT", 2100, 0, 99, kZeros);
    dir.write("ss_zeb.dat", before);
    block_saving(dir, Block::kReadOnlyFile);
    Ended e = run_wrapped(dir, as_ordinary_user(w.program), w.keys);
    EXPECT_EQ(e.exit_code, 99);
    EXPECT_EQ(e.out, fatal_report("can't open file", "WRITE_SCORES"));
    struct stat st {};
    ASSERT_EQ(stat(dir.file("ss_zeb.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    block_saving(dir, Block::kNone);
    EXPECT_EQ(dir.read("ss_zeb.dat"), before);
    EXPECT_TRUE(dir_entries(dir).empty());
  }
  // Only the name entry writes without reading first.
  CourseDir dir;
  if (std::string why = reachable_by_ordinary_user(dir); !why.empty()) GTEST_SKIP() << why;
  dir.remove("ss_zeb.dat");
  ASSERT_EQ(mkdir(dir.file("ss_zeb.dat").c_str(), 0777), 0);
  block_saving(dir, Block::kNone);
  Ended e = run_wrapped(dir, as_ordinary_user("qs_set"), "y \"New\" Enter");
  EXPECT_EQ(e.exit_code, 99);
  EXPECT_EQ(e.out, fatal_report("can't open file", "WRITE_SCORES"));
  struct stat st {};
  EXPECT_EQ(stat(dir.file("ss_zeb.dat").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

// ---- Damaged name lines through the programs ----

// The test and the tutorial on a file whose name line is damaged: the
// answers read are kept, and what they write reads back as the same record,
// so a second run writes the very same bytes.
TEST(DamagedNameLine, SurvivesTheTripThroughTheWriters) {
  struct Case {
    const char* what;
    std::string name_line;  // up to and including its line end
    const char* name;       // the name then shown and written
  };
  const Case cases[] = {
      {"NUL first byte", std::string("\0Kim\r\n", 6), "Kim"},
      {"only a NUL", std::string("\0\r\n", 3), ""},
      {"no line end in 23 characters", "Alexandra Maria Bertolucci-Brown\r\n", "Alexandra Maria Bertol"},
      {"carriage return alone", "Kim\r", "Kim"},
  };
  struct Writer {
    const char* program;
    int status;
    const char* keys;
    char answer;  // recorded for question 2 (letters F G H J)
  };
  const Writer writers[] = {{"zeb_s", 1, "Space g Esc", '2'}, {"zeb_st", 5, "Space f Esc", '1'}};
  for (const Case& c : cases) {
    for (const Writer& w : writers) {
      SCOPED_TRACE(std::string(c.what) + " " + w.program);
      CourseDir dir;
      std::string line_end = c.name_line.back() == '\r' ? "\r" : "\r\n";
      std::string numbers = "1800" + line_end + "1800" + line_end + std::to_string(w.status) + line_end +
                            "42" + line_end;
      dir.write("ss_zeb.dat", c.name_line + numbers + "3" + std::string(39, '0'));
      Ended first = run_wrapped(dir, {w.program}, w.keys);
      EXPECT_EQ(first.exit_code, 157) << first.out;
      std::string written = dir.read("ss_zeb.dat");
      std::string why;
      EXPECT_TRUE(score_file_well_formed(written, &why) || std::string(c.name).empty()) << why << written;
      EXPECT_EQ(written.substr(0, written.find("\r\n")), c.name) << written;
      // The answer that was read is still there, beside the new one.
      EXPECT_EQ(written.substr(written.size() - 40, 2), std::string("3") + w.answer) << written;
      EXPECT_NE(written.find("\r\n42\r\n"), std::string::npos) << written;
      Ended second = run_wrapped(dir, {w.program}, "Space Esc");
      EXPECT_EQ(second.exit_code, 157);
      EXPECT_EQ(dir.read("ss_zeb.dat"), written);
    }
  }
}

}  // namespace
}  // namespace zeb::testing
