/*
 * Starts programs in a course directory and gives the tests their view of its files. One part
 * reads the compiled question files into records, another builds the bytes of a score file, and a
 * checker tests bytes a program wrote against that same layout. The functions share no state; each
 * works from its arguments and the directory's present contents.
 */
#include "tests/hardening/harness.h"

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/support/shell.h"

namespace zeb::testing {

Ended run_wrapped(const CourseDir& dir, const std::vector<std::string>& argv,
                  const std::string& script, const Env& env, int timeout_ms) {
  return collect(dir, launch(dir, argv, script, env), timeout_ms);
}

// Bare names in readdir's order, which is unspecified; a directory that cannot be opened gives an
// empty list, the same as one with no leftovers.
std::vector<std::string> score_temps(const CourseDir& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.path().c_str());
  if (d == nullptr) return names;
  while (dirent* e = readdir(d))
    if (std::strncmp(e->d_name, ".ss_zeb.dat.", 12) == 0) names.push_back(e->d_name);
  closedir(d);
  return names;
}

std::vector<CourseQuestion> course_questions(const std::string& dir) {
  std::vector<CourseQuestion> out;
  for (int f = 1; f <= 4; ++f) {
    // Starts with one empty line, so lines[0] exists even when the file gave no text.
    std::vector<std::string> lines(1);
    for (char c : read_text_file(dir + "/zebs0" + std::to_string(f) + ".dat")) {
      if (c == '\n') lines.emplace_back();
      else if (c != '\r') lines.back() += c;
    }
    // Columns count from 0. atoi skips leading blanks, and a column past the line's end gives 0,
    // which ends the walk below when it is a step.
    auto field = [](const std::string& line, std::size_t col) {
      return col < line.size() ? std::atoi(line.substr(col, 3).c_str()) : 0;
    };
    // The index line gives, in three-column field k, how many lines header
    // k lies after the one before; the first header is the third line.
    std::size_t header = 2;
    for (std::size_t k = 0; k < 10 && header < lines.size(); ++k) {
      if (k > 0) {
        const int step = field(lines[0], 3 * k);
        if (step <= 0) break;
        // Steps add up: from header 2, a step of 12 in columns 3-5 leads to line index 14.
        header += static_cast<std::size_t>(step);
        if (header >= lines.size()) break;
      }
      const std::string& h = lines[header];
      out.push_back({field(h, 18), field(h, 21), field(h, 36), field(h, 39), field(h, 45)});
    }
  }
  return out;
}

std::string score_bytes(const std::string& name, int time_left, int status, int reserved,
                        const std::string& answers40) {
  char nums[64];
  std::snprintf(nums, sizeof nums, "%04d\r\n%04d\r\n%d\r\n%02d\r\n", time_left, time_left, status,
                reserved);
  return name + "\r\n" + nums + answers40;
}

bool score_file_well_formed(const std::string& bytes, std::string* why) {
  auto fail = [&](const std::string& w) {
    if (why) *why = w;
    return false;
  };
  std::size_t at = bytes.find("\r\n");
  if (at == std::string::npos || at == 0 || at > 22) return fail("name line");
  std::size_t pos = at + 2;
  // Least digits, not exact widths; a leading minus is not counted.
  const int min_digits[4] = {4, 4, 1, 2};
  std::string first_time;
  for (int field = 0; field < 4; ++field) {
    std::size_t end = bytes.find("\r\n", pos);
    if (end == std::string::npos) return fail("number line " + std::to_string(field + 2));
    std::string number = bytes.substr(pos, end - pos);
    std::size_t digits_from = !number.empty() && number[0] == '-' ? 1 : 0;
    if (number.size() - digits_from < static_cast<std::size_t>(min_digits[field]))
      return fail("width of line " + std::to_string(field + 2));
    for (std::size_t i = digits_from; i < number.size(); ++i)
      if (number[i] < '0' || number[i] > '9') return fail("digits of line " + std::to_string(field + 2));
    if (field == 0) first_time = number;
    if (field == 1 && number != first_time) return fail("the two time lines differ");
    pos = end + 2;
  }
  // Everything left counts, so a line end after the answers makes 42 and fails.
  std::string answers = bytes.substr(pos);
  if (answers.size() != 40) return fail("answer count " + std::to_string(answers.size()));
  for (char c : answers)
    if (c != '0' && !(c >= '1' && c <= '4') && c != '9') return fail("answer code " + answers);
  return true;
}

}  // namespace zeb::testing
