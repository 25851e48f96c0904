// Process-level proof that the score file survives failures of the writer:
// an error injected at each of its system calls, a full disk, and the
// writing process killed at random moments.
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <regex>
#include <sstream>
#include <thread>

#include "tests/hardening/harness.h"

namespace zeb::testing {
namespace {

const std::string kCantOpen = "can't open file";
const std::string kIoError = "I/O error";

// A program that writes the score file, the key script that makes it write,
// the file it starts from and the file it writes.
struct Writer {
  const char* program;
  const char* script;
  std::string old_bytes;
  std::string new_bytes;
};

std::vector<Writer> writers() {
  const std::string zeros(40, '0');
  return {
      {"zeb_s", "Space b Esc", score_bytes("STUDENT", 2100, 1, 99, zeros),
       score_bytes("STUDENT", 2100, 1, 99, "2" + std::string(39, '0'))},
      {"zeb_st", "Space a Esc", score_bytes("STUDENT", 2100, 5, 99, zeros),
       score_bytes("STUDENT", 2100, 5, 99, "1" + std::string(39, '0'))},
      {"qs_set", "y \"New\" Enter", score_bytes("OLD NAME", 1234, 4, 99, "1234" + std::string(36, '9')),
       score_bytes("New", 2100, 0, 99, zeros)},
  };
}

bool have_strace() { return system("strace -V >/dev/null 2>&1") == 0; }

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// One system call of the writer as the trace shows it: its name and its
// ordinal among the calls of that name in the process (1 = first).
struct WriterCall {
  std::string name;
  int ordinal;
  std::string line;
};

const char kTraced[] = "openat,write,fsync,fdatasync,close,rename,renameat,renameat2";

// Picks the writer's saves out of a trace, in order: for each, the creation
// of the temporary file, every call on its descriptor up to its close, and
// the rename.
std::vector<std::vector<WriterCall>> writer_saves(const std::string& trace) {
  std::vector<std::vector<WriterCall>> saves;
  std::vector<WriterCall> calls;
  std::map<std::string, int> seen;
  std::istringstream in(trace);
  std::string line;
  int fd = -1;
  bool closed = false;
  static const std::regex call(R"(^([a-z0-9_]+)\((.*)\)\s+=\s+(-?\d+))");
  while (std::getline(in, line)) {
    std::smatch m;
    if (!std::regex_search(line, m, call)) continue;
    std::string name = m[1];
    int n = ++seen[name];
    std::string args = m[2];
    int result = std::stoi(m[3]);
    if (fd < 0 && !closed && name == "openat" && args.find("\".ss_zeb.dat.") != std::string::npos) {
      fd = result;
      calls.push_back({name, n, line});
      continue;
    }
    bool on_fd = args.rfind(std::to_string(fd) + ",", 0) == 0 || args == std::to_string(fd);
    bool fd_call = name == "write" || name == "fsync" || name == "fdatasync" || name == "close";
    if (fd >= 0 && !closed && fd_call && on_fd) {
      calls.push_back({name, n, line});
      if (name == "close") closed = true;
      continue;
    }
    if (closed && name.rfind("rename", 0) == 0 && args.find("ss_zeb.dat") != std::string::npos) {
      calls.push_back({name, n, line});
      saves.push_back(std::move(calls));
      calls.clear();
      fd = -1;
      closed = false;
    }
  }
  return saves;
}

// The calls of the first save.
std::vector<WriterCall> writer_calls(const std::string& trace) {
  std::vector<std::vector<WriterCall>> saves = writer_saves(trace);
  return saves.empty() ? std::vector<WriterCall>{} : saves.front();
}

class StraceFaults : public ::testing::TestWithParam<int> {};

// Every system call of every save fails in turn. The save at the end of
// the run ends the program with the fatal report of its kind and leaves
// the file as the save before it left it (test mode and the tutorial save
// each answer at once, the name entry writes once); a save of an answer
// that fails is made up for by the next one, and the run ends normally.
TEST_P(StraceFaults, EveryCallOfTheWriterFailsInTurn) {
  if (!have_strace()) GTEST_SKIP() << "strace is not installed";
  Writer w = writers()[static_cast<std::size_t>(GetParam())];
  CourseDir dir;
  dir.write("ss_zeb.dat", w.old_bytes);
  std::string trace = dir.file(".trace");
  Ended dry = run_wrapped(dir, {"strace", "-o", trace, "-e", std::string("trace=") + kTraced, w.program},
                          w.script);
  ASSERT_EQ(dry.exit_code, 157) << dry.out;
  ASSERT_EQ(dir.read("ss_zeb.dat"), w.new_bytes);
  std::vector<std::vector<WriterCall>> saves = writer_saves(read_all(trace));
  const bool one_save = std::string(w.program) == "qs_set";
  ASSERT_EQ(saves.size(), one_save ? 1u : 2u) << read_all(trace);
  for (std::size_t save = 0; save < saves.size(); ++save) {
    const std::vector<WriterCall>& calls = saves[save];
    const bool last = save + 1 == saves.size();
    // Create, the name and the four number lines and the answers, sync,
    // close, rename.
    ASSERT_EQ(calls.size(), 10u) << read_all(trace);
    ASSERT_EQ(calls.front().name, "openat");
    ASSERT_EQ(calls.back().name.rfind("rename", 0), 0u);

    for (const WriterCall& c : calls) {
      SCOPED_TRACE("save " + std::to_string(save + 1) + ": " + c.line);
      dir.write("ss_zeb.dat", w.old_bytes);
      // Each run starts as the traced one did: test mode's exam-tools file,
      // which that run wrote, would add its reading to the calls counted.
      dir.remove("ss_exam.txt");
      std::string inject = "inject=" + c.name + ":error=ENOSPC:when=" + std::to_string(c.ordinal);
      Ended e = run_wrapped(dir, {"strace", "-o", trace, "-e", "trace=" + c.name, "-e", inject, w.program},
                            w.script);
      // The call that failed is the writer's own: the trace marks it.
      std::string injected_trace = read_all(trace);
      std::size_t mark = injected_trace.find("(INJECTED)");
      ASSERT_NE(mark, std::string::npos) << injected_trace;
      std::size_t line_start = injected_trace.rfind('\n', mark);
      std::string injected_line =
          injected_trace.substr(line_start == std::string::npos ? 0 : line_start + 1,
                                mark - (line_start == std::string::npos ? 0 : line_start + 1));
      EXPECT_EQ(injected_line.rfind(c.name + "(", 0), 0u) << injected_line;
      if (c.name == "openat" || c.name.rfind("rename", 0) == 0) {
        EXPECT_NE(injected_line.find(".ss_zeb.dat."), std::string::npos) << injected_line;
      }

      if (last) {
        const std::string& message = c.name == "openat" ? kCantOpen : kIoError;
        EXPECT_EQ(e.exit_code, 99);
        EXPECT_EQ(e.out, fatal_report(message, "WRITE_SCORES"));
        EXPECT_EQ(dir.read("ss_zeb.dat"), one_save ? w.old_bytes : w.new_bytes);
      } else {
        EXPECT_EQ(e.exit_code, 157) << e.out;
        EXPECT_EQ(e.out, "");
        EXPECT_EQ(dir.read("ss_zeb.dat"), w.new_bytes);
      }
      EXPECT_TRUE(score_temps(dir).empty()) << "the temporary file stays behind";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Writers, StraceFaults, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return std::string(writers()[static_cast<std::size_t>(i.param)].program);
                         });

bool have_unshare() {
  return system("unshare -Urm sh -c 'mount -t tmpfs -o size=64k tmpfs /mnt' >/dev/null 2>&1") == 0;
}

// A full disk: the course directory on a small tmpfs filled to the last
// page. The writer cannot write its name line; the old file stays.
TEST(FullDisk, EveryWriterEndsWithTheReportAndKeepsTheOldFile) {
  if (!have_unshare()) GTEST_SKIP() << "unshare -Urm cannot mount a tmpfs here";
  for (const Writer& w : writers()) {
    SCOPED_TRACE(w.program);
    CourseDir dir;
    dir.write("ss_zeb.dat", w.old_bytes);
    dir.write("keys", w.script);
    dir.write("disk.sh",
              "set -e\n"
              "mkdir -p disk\n"
              "mount -t tmpfs -o size=1m tmpfs disk\n"
              "cp -a *.dat *.p1 *.g1 *.hlp *.pic zeb_s zeb_st qs_set keys disk/\n"
              "dd if=/dev/zero of=disk/fill bs=4096 2>/dev/null || true\n"
              "dd if=/dev/zero of=disk/fill2 bs=1 2>/dev/null || true\n"
              "cd disk\n"
              "set +e\n"
              "./" + std::string(w.program) + " exec <keys >../.disk_out\n"
              "echo $? >../.disk_rc\n"
              "cp ss_zeb.dat ../.disk_after\n"
              "ls -a >../.disk_ls\n");
    Ended e = run_wrapped(dir, {"unshare", "-Urm", "sh", "disk.sh", "exec"}, "");
    ASSERT_EQ(e.exit_code, 0) << e.out;
    EXPECT_EQ(dir.read(".disk_rc"), "99\n");
    EXPECT_EQ(dir.read(".disk_out"), fatal_report(kIoError, "WRITE_SCORES"));
    EXPECT_EQ(dir.read(".disk_after"), w.old_bytes);
    EXPECT_EQ(dir.read(".disk_ls").find(".ss_zeb.dat."), std::string::npos) << dir.read(".disk_ls");
  }
}

// The old file or the new one, whichever moment the writer dies at.
enum class Outcome { kOld, kNew, kOther };

Outcome classify(const CourseDir& dir, const Writer& w) {
  std::string now = dir.read("ss_zeb.dat");
  if (now == w.old_bytes) return Outcome::kOld;
  if (now == w.new_bytes) return Outcome::kNew;
  return Outcome::kOther;
}

// The process killed on entry to each of the writer's calls: the file is
// still the old one (the rename never ran), a temporary file at most is left.
TEST(KillAtEachCall, TheOldFileStaysWhole) {
  if (!have_strace()) GTEST_SKIP() << "strace is not installed";
  Writer w = writers()[0];
  CourseDir dir;
  dir.write("ss_zeb.dat", w.old_bytes);
  std::string trace = dir.file(".trace");
  run_wrapped(dir, {"strace", "-o", trace, "-e", std::string("trace=") + kTraced, w.program}, w.script);
  std::vector<WriterCall> calls = writer_calls(read_all(trace));
  ASSERT_EQ(calls.size(), 10u);
  for (const WriterCall& c : calls) {
    SCOPED_TRACE(c.line);
    dir.write("ss_zeb.dat", w.old_bytes);
    // Each run starts as the traced one did: test mode's exam-tools file,
    // which that run wrote, would add its reading to the calls counted.
    dir.remove("ss_exam.txt");
    std::string inject = "inject=" + c.name + ":signal=SIGKILL:when=" + std::to_string(c.ordinal);
    Ended e = run_wrapped(dir, {"strace", "-o", "/dev/null", "-e", "trace=" + c.name, "-e", inject, w.program},
                          w.script);
    EXPECT_EQ(classify(dir, w), Outcome::kOld);
    if (c.name != "openat") {
      EXPECT_EQ(score_temps(dir).size(), 1u) << "the kill came inside the writer";
    }
    // The next writer clears what the killed one left.
    Ended again = run_wrapped(dir, {w.program}, w.script);
    EXPECT_EQ(again.exit_code, 157);
    EXPECT_EQ(classify(dir, w), Outcome::kNew);
    EXPECT_TRUE(score_temps(dir).empty());
  }
}

// Children of a process, from the parent field of every /proc/PID/stat.
std::vector<pid_t> children_of(pid_t pid) {
  std::vector<pid_t> kids;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return kids;
  while (dirent* e = readdir(proc)) {
    if (e->d_name[0] < '1' || e->d_name[0] > '9') continue;
    // Processes come and go while we look; a vanished one reads as empty.
    std::string stat;
    if (std::FILE* in = std::fopen((std::string("/proc/") + e->d_name + "/stat").c_str(), "r")) {
      char buf[512];
      std::size_t n = std::fread(buf, 1, sizeof buf, in);
      stat.assign(buf, n);
      std::fclose(in);
    }
    std::size_t close_paren = stat.rfind(')');
    if (close_paren == std::string::npos) continue;
    char state = 0;
    int parent = 0;
    if (std::sscanf(stat.c_str() + close_paren + 1, " %c %d", &state, &parent) == 2 && parent == pid)
      kids.push_back(static_cast<pid_t>(std::atoi(e->d_name)));
  }
  closedir(proc);
  return kids;
}

struct KillTally {
  int old_file = 0, new_file = 0, other = 0, inside_writer = 0;
};

// Runs the writer `runs` times and kills it with SIGKILL after a delay drawn
// from [0, span_us). With `slowed`, strace stretches each write and sync
// to 2 ms so that more of the kills land inside the writer; the kill then
// goes to the traced program itself.
KillTally kill_at_random(const Writer& w, int runs, int span_us, bool slowed, uint32_t seed) {
  KillTally t;
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delay(0, span_us - 1);
  CourseDir dir;
  for (int i = 0; i < runs; ++i) {
    dir.write("ss_zeb.dat", w.old_bytes);
    for (const std::string& name : score_temps(dir)) dir.remove(name);
    std::vector<std::string> argv = {w.program};
    if (slowed)
      argv = {"strace", "-o", "/dev/null", "-e", "trace=write,fsync", "-e", "inject=write:delay_enter=2000",
              "-e", "inject=fsync:delay_enter=2000", w.program};
    pid_t pid = launch(dir, argv, w.script);
    pid_t victim = pid;
    if (slowed) {
      // Wait for strace to start the program.
      for (int tries = 0; tries < 20000; ++tries) {
        std::vector<pid_t> kids = children_of(pid);
        if (!kids.empty()) {
          victim = kids.front();
          break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(50));
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    kill(victim, SIGKILL);
    collect(dir, pid);
    switch (classify(dir, w)) {
      case Outcome::kOld: ++t.old_file; break;
      case Outcome::kNew: ++t.new_file; break;
      case Outcome::kOther: ++t.other; break;
    }
    if (!score_temps(dir).empty()) ++t.inside_writer;
  }
  return t;
}

int median_run_us(const Writer& w, const std::vector<std::string>& argv) {
  CourseDir dir;
  std::vector<int> times;
  for (int i = 0; i < 9; ++i) {
    dir.write("ss_zeb.dat", w.old_bytes);
    auto t0 = std::chrono::steady_clock::now();
    run_wrapped(dir, argv, w.script);
    times.push_back(static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(
                                         std::chrono::steady_clock::now() - t0)
                                         .count()));
  }
  std::sort(times.begin(), times.end());
  return times[4];
}

TEST(KillAtRandomMoments, TheFileIsAlwaysTheOldOrTheNewOne) {
  const uint32_t seed = 20240611;
  const Writer w = writers()[0];
  int span = median_run_us(w, {w.program});
  KillTally plain = kill_at_random(w, 200, span, false, seed);
  std::printf("kill at random moments (seed %u, delays 0..%d us, 200 runs): old %d, new %d, "
              "killed inside the writer %d, other %d\n",
              seed, span, plain.old_file, plain.new_file, plain.inside_writer, plain.other);
  EXPECT_EQ(plain.other, 0);
  EXPECT_EQ(plain.old_file + plain.new_file, 200);
  if (!have_strace()) return;
  // The slowed writer spends about 16 ms in its six writes and its sync.
  int slow_span = median_run_us(w, {"strace", "-o", "/dev/null", "-e", "trace=write,fsync", "-e",
                                    "inject=write:delay_enter=2000", "-e", "inject=fsync:delay_enter=2000",
                                    w.program});
  KillTally slowed = kill_at_random(w, 200, slow_span, true, seed + 1);
  std::printf("kill at random moments, writes slowed (seed %u, delays 0..%d us, 200 runs): old %d, "
              "new %d, killed inside the writer %d, other %d\n",
              seed + 1, slow_span, slowed.old_file, slowed.new_file, slowed.inside_writer, slowed.other);
  EXPECT_EQ(slowed.other, 0);
  EXPECT_EQ(slowed.old_file + slowed.new_file, 200);
  // The slowed runs must really have hit the writer, or they prove nothing.
  EXPECT_GT(slowed.inside_writer, 0);
}

}  // namespace
}  // namespace zeb::testing
