#include "script_runner/script_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace zeb::testing {
namespace {

const char* const kPrograms[] = {"zeb_menu", "zeb_s", "zeb_sx", "zeb_st",
                                 "zeb_ss",   "qs_set", "intro"};

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Byte offset of the n-th UTF-8 character of s.
std::size_t utf8_offset(const std::string& s, int n) {
  std::size_t i = 0;
  while (n > 0 && i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    --n;
  }
  return i;
}

int field_int(const std::string& head, const std::string& key) {
  auto at = head.find(key + "=");
  if (at == std::string::npos) return -1;
  return std::atoi(head.c_str() + at + key.size() + 1);
}

std::string field_str(const std::string& head, const std::string& key) {
  auto at = head.find(key + "=");
  if (at == std::string::npos) return "";
  auto start = at + key.size() + 1;
  auto end = head.find(' ', start);
  return head.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

std::string Screen::text(int row, int col, int length) const {
  const std::string& r = rows.at(static_cast<std::size_t>(row));
  std::size_t a = utf8_offset(r, col);
  std::size_t b = utf8_offset(r, col + length);
  return r.substr(a, b - a);
}

bool Screen::contains(const std::string& needle) const {
  for (const std::string& r : rows)
    if (r.find(needle) != std::string::npos) return true;
  for (const std::string& r : labels)
    if (r.find(needle) != std::string::npos) return true;
  return false;
}

std::string Screen::str() const {
  std::string out = "[" + program + " " + reason + " mode " + std::to_string(mode) + "]\n";
  for (const std::string& r : rows) out += "|" + r + "|\n";
  for (const std::string& r : labels) out += "|" + r + "|\n";
  return out;
}

std::vector<Screen> parse_dumps(const std::string& text) {
  std::vector<Screen> screens;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("=== screen", 0) != 0 && line.rfind("=== graphics", 0) != 0) continue;
    Screen s;
    s.program = field_str(line, "program");
    s.reason = field_str(line, "reason");
    s.mode = field_int(line, "mode");
    auto cur = line.find("cursor=");
    if (cur != std::string::npos)
      std::sscanf(line.c_str() + cur, "cursor=%d,%d", &s.cursor_row, &s.cursor_col);
    if (line.rfind("=== screen", 0) == 0) {
      for (int r = 0; r < 25 && std::getline(in, line); ++r) s.rows.push_back(line);
      std::getline(in, line);  // --- attributes
      for (int r = 0; r < 25 && std::getline(in, line); ++r) {
        std::array<uint8_t, 80> a{};
        for (int c = 0; c < 80 && 2 * c + 1 < static_cast<int>(line.size()); ++c)
          a[static_cast<std::size_t>(c)] = static_cast<uint8_t>(
              std::strtol(line.substr(static_cast<std::size_t>(2 * c), 2).c_str(), nullptr, 16));
        s.attrs.push_back(a);
      }
    } else {
      for (int r = 0; r < 200 && std::getline(in, line); ++r) s.pixels.push_back(line);
      std::getline(in, line);  // --- labels
      for (int r = 0; r < 25 && std::getline(in, line); ++r) s.labels.push_back(line);
    }
    screens.push_back(std::move(s));
  }
  return screens;
}

std::string fatal_report(const std::string& message, const std::string& tag) {
  std::string out;
  for (int i = 0; i < 23; ++i) out += "ERROR : " + message + " " + tag + "\n";
  return out;
}

std::string bin_dir() { return ZEB_TEST_BIN_DIR; }
std::string course_data_dir() { return ZEB_TEST_COURSE_DIR; }

CourseDir::CourseDir(bool with_course) {
  char tmpl[] = "/tmp/zeb-test-XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
  path_ = tmpl;
  if (with_course && fs::exists(course_data_dir())) {
    for (const auto& e : fs::directory_iterator(course_data_dir()))
      fs::copy_file(e.path(), fs::path(path_) / e.path().filename());
  }
  for (const char* p : kPrograms) {
    fs::path exe = fs::path(bin_dir()) / p;
    if (fs::exists(exe)) fs::create_symlink(exe, fs::path(path_) / p);
  }
  write_scores("STUDENT", 2100, 0, std::string(40, '0'));
}

CourseDir::~CourseDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void CourseDir::write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string CourseDir::read(const std::string& name) const { return slurp(file(name)); }

bool CourseDir::exists(const std::string& name) const { return fs::exists(file(name)); }

void CourseDir::remove(const std::string& name) const { fs::remove(file(name)); }

void CourseDir::write_scores(const std::string& name, int time_left, int status,
                             const std::string& answers40) const {
  char nums[64];
  std::snprintf(nums, sizeof nums, "%04d\r\n%04d\r\n%d\r\n99\r\n", time_left, time_left, status);
  write("ss_zeb.dat", name + "\r\n" + nums + answers40);
}

pid_t launch(const CourseDir& dir, const std::vector<std::string>& argv, const std::string& script,
             const Env& env) {
  std::vector<std::string> words = argv;
  if (words.back() != "exec") {
    words.back() = "./" + words.back();
    words.push_back("exec");
  }
  return launch_command(dir, words, script, env);
}

pid_t launch_command(const CourseDir& dir, const std::vector<std::string>& argv,
                     const std::string& script, const Env& env) {
  dir.write(".script", script);
  std::string dump = dir.file(".dump");
  std::string out = dir.file(".stdout");
  std::remove(dump.c_str());
  // Open to everybody: some runs drop to an unprivileged user.
  int fd = open(dump.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd >= 0) {
    fchmod(fd, 0666);
    close(fd);
  }
  std::vector<std::string> words = argv;
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid != 0) return pid;
  setpgid(0, 0);
  if (chdir(dir.path().c_str()) != 0) _exit(120);
  int in = open(".script", O_RDONLY);
  int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  int err = open(".stderr", O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (in < 0 || o < 0 || err < 0) _exit(121);
  dup2(in, 0);
  dup2(o, 1);
  dup2(err, 2);
  setenv("ZEB_CONSOLE", "script", 1);
  setenv("ZEB_DUMP", dump.c_str(), 1);
  unsetenv("ZEB_PRINTER");
  for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
  std::vector<char*> args;
  for (std::string& w : words) args.push_back(w.data());
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(122);
}

RunResult collect(const CourseDir& dir, pid_t pid, int timeout_ms) {
  RunResult r;
  int status = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    pid_t got = waitpid(pid, &status, WNOHANG);
    if (got == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      r.timed_out = true;
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = slurp(dir.file(".stdout"));
  r.err = slurp(dir.file(".stderr"));
  r.screens = parse_dumps(slurp(dir.file(".dump")));
  return r;
}

RunResult run(const CourseDir& dir, const std::string& program, const std::string& script,
              const std::map<std::string, std::string>& env) {
  return collect(dir, launch(dir, {program}, script, env));
}

}  // namespace zeb::testing
