// The suite's web server: serves the page and runs one menu program per
// session as a child on the web console, relaying frames and keys. It holds
// no program logic: what the student sees is what the programs wrote.
#pragma once
#include <string>

namespace zeb::web {

struct Config {
  // One student on this machine: the course directory and a URL token.
  std::string course_dir;
  // A class: DIR holds the roster file and a course directory per student.
  std::string class_dir;
  std::string address = "127.0.0.1";
  unsigned short port = 0;
  std::string assets_dir;  // the page's files
  std::string fonts_dir = "/usr/share/consolefonts";
  std::string progress_tool;  // prints a course directory's progress
  int grace_seconds = 30;     // a dropped page may come back this long
  int idle_seconds = 0;       // no key for this long hangs up (0 = never)
  int max_sessions = 64;
  int max_connections = 512;
};

// Runs until SIGINT, SIGTERM or SIGHUP; returns the process exit code.
int serve(const Config& config);

}  // namespace zeb::web
