// Runs a command in a private tmux server and reads its screen back, for
// tests that drive the terminal console through a real terminal.
#pragma once
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/shell.h"

namespace zeb::testing {

// How many bytes the process has read so far (rchar of /proc/PID/io), or
// -1. A program idle in its key wait reads nothing but its terminal.
inline long bytes_read(pid_t pid) {
  std::istringstream in(read_text_file("/proc/" + std::to_string(pid) + "/io"));
  std::string key;
  long value = -1;
  while (in >> key >> value)
    if (key == "rchar:") return value;
  return -1;
}

// Waits until the process has read `count` more bytes than `before`.
inline bool wait_bytes_read(pid_t pid, long before, long count, int ms = 5000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (bytes_read(pid) >= before + count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

class Tmux {
 public:
  // `command` runs through dash in `dir`, in a pane of width x height.
  Tmux(const std::string& dir, const std::string& command, int width = 80, int height = 25) {
    static int counter = 0;
    socket_ = "zebterm-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    // A UTF-8 terminal, whatever the test run's locale; a command may set
    // its own.
    std::string inner = "cd " + shell_quote(dir) + " && export LC_ALL=C.UTF-8 && " + command;
    tmux("new-session -d -s s -x " + std::to_string(width) + " -y " + std::to_string(height) + " " +
         shell_quote("dash -c " + shell_quote(inner)));
  }
  ~Tmux() { tmux("kill-server"); }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  std::string tmux(const std::string& args) const {
    return run_capture("tmux -L " + socket_ + " -f /dev/null " + args + " 2>/dev/null");
  }
  void keys(const std::string& args) const { tmux("send-keys -t s " + args); }
  std::string screen() const { return tmux("capture-pane -p -t s"); }
  std::string screen_with_escapes() const { return tmux("capture-pane -p -e -t s"); }
  std::string display(const std::string& format) const {
    std::string s = tmux("display -p -t s " + shell_quote(format));
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
  }
  std::string row(int r) const {
    std::istringstream in(screen());
    std::string line;
    for (int i = 0; i <= r && std::getline(in, line); ++i) {
    }
    return line;
  }

  // Polls the screen until it shows `text`; false (after `ms`) otherwise.
  bool wait_for(const std::string& text, int ms = 5000) const {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      if (screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  bool wait_gone(const std::string& text, int ms = 5000) const {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      if (screen().find(text) == std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  std::string socket_;
};

}  // namespace zeb::testing
