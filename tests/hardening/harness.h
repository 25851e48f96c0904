// Runs the programs of the suite as separate processes under a wrapper
// (strace, unshare, a kill timer) and classifies how they ended.
#pragma once
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "script_runner/script_runner.h"

namespace zeb::testing {

// How a run ended (the scenario harness's result).
using Ended = RunResult;

Ended run_wrapped(const CourseDir& dir, const std::vector<std::string>& argv,
                  const std::string& script, const Env& env = {}, int timeout_ms = 60000);

// Names of the writer's temporary files left in the directory.
std::vector<std::string> score_temps(const CourseDir& dir);

// The score file bytes of a record, as the programs' writer lays them out.
std::string score_bytes(const std::string& name, int time_left, int status, int reserved,
                        const std::string& answers40);

// What the header line of a question of a compiled course says.
struct CourseQuestion {
  int number = 0;
  int best = 0;        // 1-4
  int passage = 0;     // 1-7
  int letter_set = 0;  // 1: F G H J
  int graph = 0;       // 0: none
  char best_letter() const { return (letter_set == 1 ? "fghj" : "abcd")[best >= 1 && best <= 4 ? best - 1 : 0]; }
};

// The questions of the compiled course in `dir`, in order, from the header
// lines of its four question files.
std::vector<CourseQuestion> course_questions(const std::string& dir);

// True when the score file bytes are a well-formed file of the writer:
// name line, four numbers in their widths, forty digit answers.
bool score_file_well_formed(const std::string& bytes, std::string* why);

}  // namespace zeb::testing
