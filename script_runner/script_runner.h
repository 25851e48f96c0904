// Runs the real programs on the scripted console in a scratch course
// directory and reads back their screen dumps.
#pragma once
#include <array>
#include <cstdint>
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace zeb::testing {

// One dump of the scripted console.
struct Screen {
  std::string program;
  std::string reason;  // "exit:157", "dump", "script-end"
  int mode = 3;
  int cursor_row = 0;
  int cursor_col = 0;
  std::vector<std::string> rows;                  // 25 rows, UTF-8
  std::vector<std::array<uint8_t, 80>> attrs;     // text modes
  std::vector<std::string> pixels;                // mode 4: 200 rows of '0'-'3'
  std::vector<std::string> labels;                // mode 4: 25 rows of 40 glyphs

  // Text of a row (or of `length` cells from `col`) as UTF-8.
  std::string text(int row) const { return rows.at(static_cast<std::size_t>(row)); }
  std::string text(int row, int col, int length) const;
  uint8_t attr(int row, int col) const {
    return attrs.at(static_cast<std::size_t>(row))[static_cast<std::size_t>(col)];
  }
  // True when some row contains the text.
  bool contains(const std::string& needle) const;
  // The whole screen, for failure messages.
  std::string str() const;
};

std::vector<Screen> parse_dumps(const std::string& text);

struct RunResult {
  int exit_code = -1;          // the exit byte (-99 reads as 157), or 128 + signal
  bool timed_out = false;      // killed after the time allowed
  std::string out;             // standard output
  std::string err;             // standard error
  std::vector<Screen> screens;  // every dump, in order
  const Screen& last() const { return screens.back(); }
};

// A scratch course directory: the compiled course, the programs, and a
// fresh score file; removed at the end of the test.
class CourseDir {
 public:
  explicit CourseDir(bool with_course = true);
  ~CourseDir();
  CourseDir(const CourseDir&) = delete;
  CourseDir& operator=(const CourseDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;
  void remove(const std::string& name) const;
  // A score file as the name-entry program writes it, then changed.
  void write_scores(const std::string& name, int time_left, int status,
                    const std::string& answers40) const;

 private:
  std::string path_;
};

using Env = std::map<std::string, std::string>;

// Starts `argv` (its last word names the program, run as "./NAME exec"
// unless `argv` already ends with "exec"; words before it are a wrapper
// such as strace, found on PATH) in the course directory, in a process
// group of its own, with the scripted console and the key script on
// standard input.
pid_t launch(const CourseDir& dir, const std::vector<std::string>& argv, const std::string& script,
             const Env& env = {});
// Starts `argv` exactly as given (a path or a name on PATH), otherwise as
// launch() does: in the course directory, with the scripted console.
pid_t launch_command(const CourseDir& dir, const std::vector<std::string>& argv,
                     const std::string& script, const Env& env = {});
// Waits for the process; after `timeout_ms` its group is killed and
// timed_out set.
RunResult collect(const CourseDir& dir, pid_t pid, int timeout_ms = 60000);

// Runs a program of the suite ("zeb_s", "zeb_menu", ...) in the directory
// with the key script on standard input. `env` adds or overrides settings
// (ZEB_GRAPHICS, ZEB_VIDEO_MODE, ZEB_PRINTER_STATUS, ZEB_PRINTER...).
RunResult run(const CourseDir& dir, const std::string& program, const std::string& script,
              const std::map<std::string, std::string>& env = {});

// The fatal report as the programs write it: "ERROR : <message> <tag>" 23 times.
std::string fatal_report(const std::string& message, const std::string& tag);

// Where the build put the programs and the compiled course.
std::string bin_dir();
std::string course_data_dir();

}  // namespace zeb::testing
