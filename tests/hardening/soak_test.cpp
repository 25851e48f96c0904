// A random-key soak: the menu and every program it starts, driven by a
// seeded stream of keys and clock jumps on the scripted console. Every
// program the menu starts is wrapped so that the score file is checked the
// moment that program ends.
//
// ZEB_SOAK_KEYS (words per seed, default 20000), ZEB_SOAK_SEEDS (comma
// separated, default 1,2) and ZEB_SOAK_BIN (the programs to soak, default
// this build's; point it at the sanitizer build's bin) change the run.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "tests/hardening/harness.h"

namespace zeb::testing {
namespace {

const char* const kChildren[] = {"zeb_s", "zeb_sx", "zeb_st", "zeb_ss", "qs_set", "intro"};

// The keys the programs use, weighted so that the student mostly answers
// and moves, and now and then leaves, asks for help or waits a while.
std::string random_word(std::mt19937& random) {
  static const char* const kUsed[] = {
      "a", "b", "c", "d", "f", "g", "h", "j", "A", "B", "C", "D", "E", "F", "y", "n", "Y", "N", "s", "S",
      "1", "2", "3", "4", "Space", "Space", "Space", "Space", "Enter", "Enter", "Enter", "Backspace",
      "F1", "F3", "F5", "F6", "F7", "F8", "F9", "Home", "End", "PgUp", "PgDn", "Up", "Down", "Left",
      "Right", "Up", "Down"};
  static const char* const kOthers[] = {"Tab", "F2", "F4", "F10", "Ins", "Del", "x", "z", "Q", "0",
                                        "9", "!", "~", "{", "@", "}"};
  int pick = static_cast<int>(random() % 1000);
  if (pick < 20) return "Esc";
  if (pick < 45) return "+" + std::to_string(1 + random() % 120) + "s";
  if (pick < 48) return "+" + std::to_string(300 + random() % 1800) + "s";
  if (pick < 60) {
    char word[16];
    std::snprintf(word, sizeof word, "key:%04X", static_cast<unsigned>(random() & 0xFFFF));
    return word;
  }
  if (pick < 100) return kOthers[random() % (sizeof kOthers / sizeof kOthers[0])];
  return kUsed[random() % (sizeof kUsed / sizeof kUsed[0])];
}

int env_int(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != 0 ? std::atoi(v) : fallback;
}

std::vector<uint32_t> seeds() {
  const char* v = std::getenv("ZEB_SOAK_SEEDS");
  std::string text = v != nullptr && *v != 0 ? v : "1,2";
  std::vector<uint32_t> out;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) out.push_back(static_cast<uint32_t>(std::stoul(item)));
  return out;
}

std::string soak_bin() {
  const char* v = std::getenv("ZEB_SOAK_BIN");
  return v != nullptr && *v != 0 ? v : bin_dir();
}

// A program the menu starts, as a script that runs the real one and keeps
// a copy of the score file with the exit code the moment it ends.
std::string wrapper(const std::string& real, const std::string& name) {
  return "#!/bin/sh\n"
         "\"" + real + "\"\n"
         "rc=$?\n"
         "n=$(cat .runs 2>/dev/null || echo 0)\n"
         "n=$((n + 1))\n"
         "echo $n > .runs\n"
         "cp ss_zeb.dat \".after.$n." + name + ".$rc\"\n"
         "exit $rc\n";
}

struct Figures {
  int menu_starts = 0;
  int words = 0;
  std::map<std::string, int> runs;   // program -> count
  std::map<int, int> exit_codes;     // exit code -> count
};

TEST(Soak, RandomKeysThroughTheMenuAndEveryProgram) {
  const int words = env_int("ZEB_SOAK_KEYS", 20000);
  const std::string bin = soak_bin();
  for (uint32_t seed : seeds()) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    CourseDir dir;
    for (const char* child : kChildren) {
      dir.remove(child);
      dir.write(child, wrapper(bin + "/" + child, child));
      chmod(dir.file(child).c_str(), 0755);
    }
    std::mt19937 random(seed);
    std::string stream;
    for (int i = 0; i < words; ++i) stream += random_word(random) + (i % 16 == 15 ? "\n" : " ");
    dir.write(".keys", stream);
    int keys = open(dir.file(".keys").c_str(), O_RDONLY);
    ASSERT_GE(keys, 0);
    Figures f;
    f.words = words;
    auto t0 = std::chrono::steady_clock::now();
    // The menu is started again each time the student leaves it, until the
    // stream is used up.
    for (;;) {
      off_t at = lseek(keys, 0, SEEK_CUR);
      if (at >= static_cast<off_t>(stream.size())) break;
      ++f.menu_starts;
      std::fflush(stdout);
      pid_t pid = fork();
      if (pid == 0) {
        setpgid(0, 0);
        if (chdir(dir.path().c_str()) != 0) _exit(120);
        dup2(keys, 0);
        int out = open(".stdout", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(".stderr", O_WRONLY | O_CREAT | O_APPEND, 0644);
        dup2(out, 1);
        dup2(err, 2);
        setenv("ZEB_CONSOLE", "script", 1);
        setenv("ZEB_DUMP", "/dev/null", 1);
        setenv("ZEB_PRINTER", (dir.path() + "/.printer").c_str(), 1);
        setenv("ZEB_PRINTER_STATUS", "0x90", 1);
        setenv("ASAN_OPTIONS", "exitcode=66:detect_leaks=0", 1);
        setenv("UBSAN_OPTIONS", "exitcode=66:print_stacktrace=1", 1);
        std::string menu = bin + "/zeb_menu";
        execl(menu.c_str(), "exec", static_cast<char*>(nullptr));
        _exit(122);
      }
      int status = 0;
      auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
      bool hung = false;
      while (waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > deadline) {
          hung = true;
          kill(-pid, SIGKILL);
          waitpid(pid, &status, 0);
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      ASSERT_FALSE(hung) << "the menu or its child hung at byte " << lseek(keys, 0, SEEK_CUR);
      int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      ++f.exit_codes[code];
      ++f.runs["zeb_menu"];
      ASSERT_TRUE(code == 157 || code == 168 || code == 86) << "zeb_menu ended with " << code << "\n"
                                             << dir.read(".stdout") << dir.read(".stderr");
      std::string why;
      ASSERT_TRUE(score_file_well_formed(dir.read("ss_zeb.dat"), &why)) << why;
      if (lseek(keys, 0, SEEK_CUR) == at) break;  // nothing read: nothing more will be
    }
    close(keys);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    // Every program the menu started: how it ended and the file it left.
    DIR* d = opendir(dir.path().c_str());
    ASSERT_NE(d, nullptr);
    int checked = 0;
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name.rfind(".after.", 0) != 0) continue;
      std::string rest = name.substr(7);
      std::string program = rest.substr(rest.find('.') + 1);
      int code = std::atoi(program.substr(program.rfind('.') + 1).c_str());
      program = program.substr(0, program.rfind('.'));
      ++f.runs[program];
      ++f.exit_codes[code];
      ++checked;
      EXPECT_TRUE(code == 157 || code == 86) << name << "\n" << dir.read(".stderr").substr(0, 4000);
      std::string why;
      EXPECT_TRUE(score_file_well_formed(dir.read(name), &why)) << name << ": " << why << "\n"
                                                               << dir.read(name);
    }
    closedir(d);
    std::printf("soak seed %u: %d words, %.1f s, menu started %d times; runs:", seed, f.words, seconds,
                f.menu_starts);
    for (const auto& [p, n] : f.runs) std::printf(" %s %d", p.c_str(), n);
    std::printf("; exit codes:");
    for (const auto& [c, n] : f.exit_codes) std::printf(" %d x%d", c, n);
    std::printf("\n");
    // A soak that never left the menu proves little.
    EXPECT_GT(checked, 5);
    EXPECT_GE(f.runs.size(), 5u) << "too few of the programs were reached";
  }
}

}  // namespace
}  // namespace zeb::testing
