// Runs the programs of the suite as separate processes under a wrapper
// (strace, unshare, a kill timer) and classifies how they ended.
#pragma once
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/scenario.h"

namespace zeb::testing {

using Env = std::map<std::string, std::string>;

struct Ended {
  int exit_code = -1;   // exit byte, or 128 + signal
  bool timed_out = false;
  std::string out;      // standard output
  std::vector<Screen> screens;
};

// Starts `argv` (its last word names the program, run as "./NAME exec"
// unless `argv` already ends with "exec") in the course directory with
// the scripted console and the key script on standard input.
pid_t launch(const CourseDir& dir, const std::vector<std::string>& argv, const std::string& script,
             const Env& env = {});
// Waits for the process; after `timeout_ms` it is killed and timed_out set.
Ended collect(const CourseDir& dir, pid_t pid, int timeout_ms = 60000);
Ended run_wrapped(const CourseDir& dir, const std::vector<std::string>& argv,
                  const std::string& script, const Env& env = {}, int timeout_ms = 60000);

// The 23 lines of the fatal report.
std::string fatal_report(const std::string& message, const std::string& tag);

// Names of the writer's temporary files left in the directory.
std::vector<std::string> score_temps(const CourseDir& dir);

// The score file bytes of a record, as the programs' writer lays them out.
std::string score_bytes(const std::string& name, int time_left, int status, int reserved,
                        const std::string& answers40);

// True when the score file bytes are a well-formed file of the writer:
// name line, four numbers in their widths, forty digit answers.
bool score_file_well_formed(const std::string& bytes, std::string* why);

}  // namespace zeb::testing
