// Many students at once through the real server: each signs in, opens the
// WebSocket as the page does, starts the test, answers three questions and
// goes back to the menu. With every session idle at the menu, and again
// with every session back on a question with the test's clock running, the
// server's and the sessions' memory and CPU are read from /proc; at the end
// every score file is checked.
//
//   web_sessions_bench [--sessions N] [--idle-seconds S]
//
// Needs the build's programs and the VGA console fonts; exits 1 when a
// session failed or a score file is not as the keys left it, 77 when the
// fonts are missing.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "web/bench/student.h"
#include "web/server/roster.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using zeb::web::bench::kExpectedAnswers;
using zeb::web::bench::Result;
using zeb::web::bench::Shared;

namespace {

const std::string kBuild = ZEB_BUILD_DIR;
const std::string kFonts = "/usr/share/consolefonts";

std::vector<int> children_of(int pid) {
  std::vector<int> out;
  for (const auto& e : fs::directory_iterator("/proc")) {
    std::string name = e.path().filename();
    if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
    std::ifstream st(e.path() / "stat");
    std::string line;
    std::getline(st, line);
    auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state;
    int ppid;
    rest >> state >> ppid;
    if (ppid == pid) out.push_back(std::stoi(name));
  }
  return out;
}

long kib_field(int pid, const char* file, const char* field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
  return 0;
}

// utime + stime in clock ticks.
long cpu_ticks(int pid) {
  std::ifstream st("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(st, line);
  auto close = line.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(line.substr(close + 2));
  std::string f;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15; ++i) {
    rest >> f;
    if (i == 14) utime = std::stol(f);
    if (i == 15) stime = std::stol(f);
  }
  return utime + stime;
}

std::string read_file(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void copy_course(const fs::path& to) {
  fs::create_directories(to);
  for (const char* from : {"course-data", "bin"})
    for (const auto& e : fs::directory_iterator(fs::path(kBuild) / from))
      fs::copy_file(e.path(), to / e.path().filename(), fs::copy_options::overwrite_existing);
  // The new student's score file, as the launcher has the suite write it.
  const std::string command = "cd '" + to.string() + "' && ./qs_set --new-student";
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "cannot write %s/ss_zeb.dat\n", to.c_str());
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
  int sessions = 50;
  int idle_seconds = 5;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--sessions") sessions = std::atoi(argv[i + 1]);
    if (a == "--idle-seconds") idle_seconds = std::atoi(argv[i + 1]);
  }
  if (!fs::exists(kFonts + "/Uni2-VGA16.psf.gz")) {
    std::printf("skipped: no VGA console fonts in %s\n", kFonts.c_str());
    return 77;
  }
  fs::path klass = fs::temp_directory_path() / ("zeb-web-bench-" + std::to_string(getpid()));
  fs::create_directories(klass);
  {
    std::ofstream roster(klass / "roster");
    for (int i = 0; i < sessions; ++i) {
      std::string id = "s" + std::to_string(i);
      roster << "student " << id << " " << zeb::web::hash_password("password-" + id) << " Student " << i << "\n";
      copy_course(klass / id);
    }
  }

  int out_pipe[2];
  if (pipe(out_pipe) != 0) return 1;
  pid_t server = fork();
  if (server == 0) {
    dup2(out_pipe[1], 1);
    close(out_pipe[0]);
    std::string tool = kBuild + "/tools/zeb_serve";
    std::string max = std::to_string(sessions + 10);
    execl(tool.c_str(), tool.c_str(), "--class", klass.c_str(), "--listen", "127.0.0.1:0", "--assets",
          (kBuild + "/web/page").c_str(), "--max-sessions", max.c_str(), "--grace", "1", nullptr);
    _exit(127);
  }
  close(out_pipe[1]);
  std::string url;
  char c;
  while (::read(out_pipe[0], &c, 1) == 1 && c != '\n') url += c;
  auto colon = url.rfind(':');
  if (url.rfind("http://127.0.0.1:", 0) != 0 || colon == std::string::npos) {
    std::printf("the server printed no URL\n");
    return 1;
  }
  int port = std::atoi(url.c_str() + colon + 1);

  Shared sh;
  sh.port = static_cast<unsigned short>(port);
  sh.host = sh.address + ":" + std::to_string(port);
  std::vector<Result> results(static_cast<std::size_t>(sessions));
  auto started = Clock::now();
  std::vector<std::thread> students;
  for (int i = 0; i < sessions; ++i)
    students.emplace_back(zeb::web::bench::student, i, std::ref(sh), std::ref(results[static_cast<std::size_t>(i)]));

  auto nap = [](auto d) { std::this_thread::sleep_for(d); };
  // The measurement, while the students wait where it wants them.
  while (sh.idle_at_menu + sh.finished < sessions && Clock::now() - started < std::chrono::seconds(180))
    nap(std::chrono::milliseconds(20));
  double all_at_menu_s = std::chrono::duration<double>(Clock::now() - started).count();
  std::vector<int> menus = children_of(server);
  long idle_sessions = static_cast<long>(menus.size());
  long idle_server_kib = kib_field(server, "status", "VmRSS:");
  long idle_sessions_pss_kib = 0;
  for (int m : menus) idle_sessions_pss_kib += kib_field(m, "smaps_rollup", "Pss:");
  long before = cpu_ticks(server);
  for (int m : menus) before += cpu_ticks(m);
  auto t0 = Clock::now();
  nap(std::chrono::seconds(idle_seconds));
  long after = cpu_ticks(server);
  for (int m : menus) after += cpu_ticks(m);
  double secs = std::chrono::duration<double>(Clock::now() - t0).count();
  double idle_cpu_percent = 100.0 * static_cast<double>(after - before) / static_cast<double>(sysconf(_SC_CLK_TCK)) / secs;
  sh.release = true;

  while (sh.idle_in_test + sh.finished < sessions && Clock::now() - started < std::chrono::seconds(240))
    nap(std::chrono::milliseconds(20));
  std::vector<int> all;
  for (int m : children_of(server)) {
    all.push_back(m);
    for (int p : children_of(m)) all.push_back(p);
  }
  long test_processes = static_cast<long>(all.size());
  long test_pss_kib = 0;
  for (int p : all) test_pss_kib += kib_field(p, "smaps_rollup", "Pss:");
  before = cpu_ticks(server);
  for (int p : all) before += cpu_ticks(p);
  t0 = Clock::now();
  nap(std::chrono::seconds(idle_seconds));
  after = cpu_ticks(server);
  for (int p : all) after += cpu_ticks(p);
  secs = std::chrono::duration<double>(Clock::now() - t0).count();
  double test_cpu_percent = 100.0 * static_cast<double>(after - before) / static_cast<double>(sysconf(_SC_CLK_TCK)) / secs;
  sh.release_test = true;

  // A student still waiting for a screen after this long is stuck: the
  // server goes, which ends its read, and the run fails.
  while (sh.finished < sessions && Clock::now() - started < std::chrono::seconds(300)) nap(std::chrono::milliseconds(20));
  if (sh.finished < sessions) kill(server, SIGKILL);
  for (std::thread& t : students) t.join();

  // The pages are gone; the server hangs up the sessions and ends.
  kill(server, SIGTERM);
  int status = 0;
  waitpid(server, &status, 0);

  int failures = 0, wrong_files = 0;
  std::vector<double> lat;
  for (std::size_t i = 0; i < results.size(); ++i) {
    if (!results[i].ok) {
      ++failures;
      if (failures <= 5) std::printf("failed: %s\n", results[i].error.c_str());
    }
    lat.insert(lat.end(), results[i].latencies_ms.begin(), results[i].latencies_ms.end());
    std::string file = read_file((klass / ("s" + std::to_string(i)) / "ss_zeb.dat").string());
    auto lines_at = file.rfind("\r\n");
    std::string answers = lines_at == std::string::npos ? "" : file.substr(lines_at + 2);
    bool right = answers == kExpectedAnswers && file.find("\r\n1\r\n99\r\n") != std::string::npos;
    if (!right) {
      ++wrong_files;
      if (wrong_files <= 5) std::printf("score file of s%zu: %s\n", i, file.c_str());
    }
  }
  std::printf("sessions                      %d (%d failed)\n", sessions, failures);
  std::printf("all signed in and at the menu %.2f s after the start\n", all_at_menu_s);
  std::printf("key to its screen             median %.1f ms, 95th %.1f ms, max %.1f ms (%zu keys)\n",
              percentile(lat, 0.5), percentile(lat, 0.95), percentile(lat, 1.0), lat.size());
  std::printf("idle sessions measured        %ld menu processes\n", idle_sessions);
  std::printf("server memory (RSS)           %ld KiB\n", idle_server_kib);
  if (idle_sessions > 0)
    std::printf("per idle session (PSS)        %ld KiB\n", idle_sessions_pss_kib / idle_sessions);
  std::printf("CPU, server and idle sessions %.2f %% of one core over %d s\n", idle_cpu_percent, idle_seconds);
  std::printf("on a question, clock running  %ld processes, %ld KiB PSS per session\n", test_processes,
              sessions > 0 ? test_pss_kib / sessions : 0);
  std::printf("CPU, server and sessions      %.2f %% of one core over %d s, every test program waking each second\n",
              test_cpu_percent, idle_seconds);
  std::printf("score files as the keys left  %d of %d\n", sessions - wrong_files, sessions);
  std::printf("server exit                   %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  fs::remove_all(klass);
  return failures == 0 && wrong_files == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
