#include "console/child_terminfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/spawn.h"

namespace zeb::pc {
namespace {

namespace fs = std::filesystem;

// Runs a tool with standard output into `out_fd` (or /dev/null when -1),
// standard error on /dev/null; true when it ends with 0. With `captured`,
// standard output is read into it instead.
bool run_tool(const std::vector<std::string>& argv, std::string* captured) {
  int fds[2] = {-1, -1};
  if (captured && pipe2(fds, O_CLOEXEC) != 0) return false;
  ChildPlan tool;
  tool.path = argv[0];
  tool.argv = argv;
  tool.fds = {{STDIN_FILENO, STDIN_FILENO}, {STDOUT_FILENO, captured ? fds[1] : -1}, {STDERR_FILENO, -1}};
  pid_t pid = spawn(tool).pid;
  if (captured) {
    close(fds[1]);
    // Read while the tool runs: its output may not fit the pipe's buffer.
    if (pid > 0) {
      char buf[4096];
      for (;;) {
        ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        captured->append(buf, static_cast<size_t>(n));
      }
    }
    close(fds[0]);
  }
  if (pid < 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The description of `term` as source without smcup and rmcup, named
// `name`; empty when infocmp does not know the terminal.
std::string stripped_source(const std::string& term, const std::string& name) {
  std::string source;
  if (!run_tool({"infocmp", "-x", "-1", term}, &source)) return "";
  std::string filtered;
  bool named = false;
  size_t pos = 0;
  while (pos < source.size()) {
    size_t end = source.find('\n', pos);
    if (end == std::string::npos) end = source.size();
    std::string line = source.substr(pos, end - pos);
    pos = end + 1;
    std::string trimmed = line.substr(std::min(line.find_first_not_of(" \t"), line.size()));
    if (trimmed.rfind("smcup=", 0) == 0 || trimmed.rfind("rmcup=", 0) == 0) continue;
    if (!named && !line.empty() && line[0] != '#' && line[0] != ' ' && line[0] != '\t') {
      size_t cut = line.find_first_of("|,");
      line = name + (cut == std::string::npos ? std::string(",") : line.substr(cut));
      named = true;
    }
    filtered += line + "\n";
  }
  return named ? filtered : "";
}

// Compiles the stripped description into `dir`.
bool compile_into(const std::string& term, const std::string& name, const std::string& dir) {
  std::string source = stripped_source(term, name);
  if (source.empty()) return false;
  std::string src_path = dir + "/noca.src";
  {
    std::ofstream out(src_path);
    out << source;
    if (!out) return false;
  }
  bool ok = run_tool({"tic", "-x", "-o", dir, src_path}, nullptr);
  std::error_code ec;
  fs::remove(src_path, ec);
  return ok;
}

// Where tic puts the compiled entry `name` under `dir`: a folder named by
// its first letter, or by that letter's code in hexadecimal.
bool has_entry(const std::string& dir, const std::string& name) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(name[0]));
  std::error_code ec;
  return fs::exists(dir + "/" + name.substr(0, 1) + "/" + name, ec) ||
         fs::exists(dir + "/" + hex + "/" + name, ec);
}

std::string make_temp_dir(const std::string& pattern) {
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) return "";
  return buf.data();
}

}  // namespace

std::string default_terminfo_cache() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/zeb-science/terminfo";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.cache/zeb-science/terminfo";
  return "";
}

std::string installed_description(const std::string& term) {
  if (term.empty()) return "";
  std::vector<std::string> dirs;
  if (const char* t = std::getenv("TERMINFO"); t && *t) dirs.push_back(t);
  if (const char* h = std::getenv("HOME"); h && *h) dirs.push_back(std::string(h) + "/.terminfo");
  if (const char* list = std::getenv("TERMINFO_DIRS"); list && *list) {
    std::string all = list;
    size_t start = 0;
    while (start <= all.size()) {
      size_t end = all.find(':', start);
      if (end == std::string::npos) end = all.size();
      if (end > start) dirs.push_back(all.substr(start, end - start));
      start = end + 1;
    }
  }
  for (const char* d : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo", "/usr/lib/terminfo"})
    dirs.push_back(d);
  char hex[8];
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(term[0]));
  for (const std::string& d : dirs) {
    for (const std::string& sub : {term.substr(0, 1), std::string(hex)}) {
      std::string path = d + "/" + sub + "/" + term;
      struct stat st {};
      if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return path;
    }
  }
  return "";
}

ChildTerminfo child_terminfo(const std::string& term, const std::string& cache_root) {
  ChildTerminfo result;
  std::string name = term + "-noca";
  std::string entry = installed_description(term);
  struct stat st {};
  if (!cache_root.empty() && !entry.empty() && stat(entry.c_str(), &st) == 0) {
    // A new or changed description gets a folder of its own.
    std::string key = term + "-" + std::to_string(st.st_size) + "-" +
                      std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
    std::string final_dir = cache_root + "/" + key;
    if (has_entry(final_dir, name)) return {final_dir, name, false};
    std::error_code ec;
    fs::create_directories(cache_root, ec);
    std::string build = make_temp_dir(cache_root + "/.build-XXXXXX");
    if (!build.empty()) {
      if (compile_into(term, name, build) && has_entry(build, name)) {
        // Another program may have finished first: then its copy is used.
        if (rename(build.c_str(), final_dir.c_str()) != 0) fs::remove_all(build, ec);
        if (has_entry(final_dir, name)) return {final_dir, name, false};
      } else {
        fs::remove_all(build, ec);
      }
    }
  }
  // No cache to keep it in: a folder for this run.
  std::string dir = make_temp_dir(fs::temp_directory_path().string() + "/zeb-terminfo-XXXXXX");
  if (dir.empty()) return result;
  if (!compile_into(term, name, dir)) {
    std::error_code ec;
    fs::remove_all(dir, ec);
    return result;
  }
  return {dir, name, true};
}

}  // namespace zeb::pc
