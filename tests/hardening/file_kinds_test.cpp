// Every file the suite reads, with a FIFO, a directory or a symlink to
// /dev/zero in its place, in every program that reads it, through the real
// terminal: a file the program needs ends it at once with its report; a
// file of our own beside the course (the test card, the chart captions and
// tables, the exam-tools file, the history, the extended time) is gone
// without, and stays as it was. A program that waits on the FIFO or reads
// /dev/zero for good fails the case by its time limit.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/hardening/harness.h"
#include "tests/terminal/tmux_harness.h"

namespace zeb::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kCaseLimitMs = 20000;

// Wait for a text on the screen, then send keys.
struct Step {
  std::string wait;
  std::string keys;
};

// One way through a program that reads some of the files.
struct Walk {
  std::string name;
  std::string program;
  std::string scores;  // the score file it starts from
  std::vector<Step> steps;
};

std::string answered(int first_open) {
  return std::string(static_cast<std::size_t>(first_open - 1), '1') +
         std::string(static_cast<std::size_t>(41 - first_open), '0');
}

std::string question_label(const std::string& program, int q) {
  char text[32];
  std::snprintf(text, sizeof text, program == "zeb_s" ? "QUESTION: %2d" : "QUESTION: %3d", q);
  return text;
}

Walk menu() {
  return {"the menu", "zeb_menu", score_bytes("STUDENT", 0, 4, 99, std::string(40, '1')),
          {{"<SPACE BAR> START", "Space"}, {"ZEB SCIENCE MENU", "Escape"}}};
}

// Test mode or the tutorial resumed at question q; with `chart`, F9 there,
// T for the chart's table and Space back.
Walk question_at(const std::string& program, int q, bool chart) {
  const bool test = program == "zeb_s";
  Walk w{(test ? "the test at question " : "the tutorial at question ") + std::to_string(q) +
             (chart ? ", its chart" : ""),
         program, score_bytes("STUDENT", 2100, test ? 1 : 5, 99, answered(q)), {}};
  w.steps.push_back({test ? "start the clock" : "SPACE BAR", "Space"});
  const std::string label = question_label(program, q);
  if (chart) {
    w.steps.push_back({label, "F9"});
    w.steps.push_back({"C O N T I N U E", "t Space"});
  }
  w.steps.push_back({label, "Escape"});
  return w;
}

// The test's last question answered and the test ended: the history gets
// the attempt, scored with the answer key and timed from the exam file.
Walk test_end(char last_letter) {
  return {"the test to its end", "zeb_s", score_bytes("STUDENT", 2100, 1, 99, answered(40)),
          {{"start the clock", "Space"},
           {question_label("zeb_s", 40), std::string(1, last_letter)},
           {"LAST QUESTION", "Escape"}}};
}

Walk explanation() {
  return {"the explanation of question 1", "zeb_sx", score_bytes("STUDENT", 0, 4, 99, std::string(40, '1')),
          {{"Press the SPACE BAR to go on.", "Space"},
           {"F1 to Examine ALL Answers", "F1"},
           {"Start from beginning", "F1"},
           {"MY CHOICE", "Escape"},
           {"F1 to Examine ALL Answers", "Escape"}}};
}

Walk score_and_history() {
  return {"the score and its history", "zeb_ss", score_bytes("STUDENT", 0, 4, 99, std::string(40, '1')),
          {{"SCORE & ANALYSIS", "Space"},
           {"Percent Correct", "F5"},
           {"Attempt History", "Escape"},
           {"Percent Correct", "Escape"}}};
}

// Clearing a test in progress records it as unfinished first.
Walk name_entry() {
  return {"the name entry", "qs_set", score_bytes("STUDENT", 2000, 1, 99, "12" + std::string(38, '0')),
          {{"Clear score file", "y KIM Enter"}}};
}

struct FileCase {
  std::string file;
  // The tag of the report the program ends with, or "" for a file it goes
  // on without.
  std::string tag;
  std::vector<Walk> walks;
};

std::vector<FileCase> file_cases() {
  // The first question of each passage and of each chart of the course.
  int passage_start[8] = {}, chart_start[5] = {}, first_chart = 0;
  char last_letter = 'a';
  for (const CourseQuestion& q : course_questions(course_data_dir())) {
    if (q.passage >= 1 && q.passage <= 7 && passage_start[q.passage] == 0) passage_start[q.passage] = q.number;
    if (q.graph >= 1 && q.graph <= 4 && chart_start[q.graph] == 0) chart_start[q.graph] = q.number;
    if (q.graph != 0 && first_chart == 0) first_chart = q.number;
    if (q.number == 40) last_letter = q.best_letter();
  }
  std::vector<FileCase> cases = {
      {"ss_zeb.dat", "READ_SCORES",
       {menu(), question_at("zeb_s", 1, false), question_at("zeb_st", 1, false), explanation(),
        score_and_history()}},
      {"menu1.hlp", "HELP_FILE", {menu()}},
      {"zeblogo.pic", "DISPLAY", {menu()}},
      {"zeb_s.hlp", "HELP_FILE", {question_at("zeb_s", 1, false)}},
      {"zeb_st.hlp", "HELP_FILE", {question_at("zeb_st", 1, false)}},
      {"zeb_sx.hlp", "HELP_FILE", {explanation()}},
      {"zeb_ss.hlp", "HELP_FILE", {score_and_history()}},
      {"as_zeb.dat", "READ_SCORES", {score_and_history()}},
      {"zebtest.dat", "", {menu()}},
      {"zeblabel.dat", "", {question_at("zeb_s", first_chart, true), question_at("zeb_st", first_chart, true)}},
      {"zebtable.dat", "", {question_at("zeb_s", first_chart, true), question_at("zeb_st", first_chart, true)}},
      {"ss_exam.txt", "", {question_at("zeb_s", 1, false), test_end(last_letter), score_and_history()}},
      {"ss_history.txt", "", {test_end(last_letter), score_and_history(), name_entry()}},
      {"ss_zeb.ext", "", {menu(), question_at("zeb_s", 1, false), name_entry()}},
  };
  for (int f = 1; f <= 4; ++f) {
    const int q = 10 * f - 9;
    FileCase c{"zebs0" + std::to_string(f) + ".dat", "READ_FILE",
               {question_at("zeb_s", q, false), question_at("zeb_st", q, false)}};
    if (f == 1) c.walks.push_back(explanation());
    cases.push_back(c);
  }
  for (int p = 1; p <= 7; ++p) {
    FileCase c{"zebs0" + std::to_string(p) + ".p1", "PAR_FILE",
               {question_at("zeb_s", passage_start[p], false), question_at("zeb_st", passage_start[p], false)}};
    if (p == 1) c.walks.push_back(explanation());
    cases.push_back(c);
  }
  for (int g = 1; g <= 4; ++g)
    cases.push_back({"zebs0" + std::to_string(g) + ".g1", "LOAD_GRAPH",
                     {question_at("zeb_s", chart_start[g], true), question_at("zeb_st", chart_start[g], true)}});
  return cases;
}

struct Kind {
  const char* what;
  void (*make)(const std::string& path);
  mode_t type;  // as lstat tells it
};

const Kind kKinds[] = {
    {"a FIFO", [](const std::string& p) { mkfifo(p.c_str(), 0644); }, S_IFIFO},
    {"a directory", [](const std::string& p) { mkdir(p.c_str(), 0755); }, S_IFDIR},
    {"a symlink to /dev/zero", [](const std::string& p) { (void)symlink("/dev/zero", p.c_str()); }, S_IFLNK},
};

// Runs the walk in a terminal until the shell reports the exit code or the
// time is up; the screen as it was then.
std::string run_walk(const CourseDir& dir, const Walk& w) {
  Tmux t(dir.path(), "ZEB_TEST_SKIP_LOGO_WAIT=1 ./" + w.program + "; echo rc=$?; exec sleep 600");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCaseLimitMs);
  auto wait = [&](const std::string& text) {
    for (;;) {
      const std::string s = t.screen();
      if (s.find("rc=") != std::string::npos) return false;
      if (s.find(text) != std::string::npos) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
  };
  for (const Step& step : w.steps) {
    if (!wait(step.wait)) break;
    t.keys(step.keys);
  }
  wait("rc=");
  return t.screen();
}

// The shell's line with the program's exit code, or "" when there is none.
std::string exit_line(const std::string& screen) {
  std::istringstream in(screen);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("rc=", 0) == 0) return line;
  return "";
}

void PrintTo(const FileCase& c, std::ostream* out) { *out << c.file; }

class FileKinds : public ::testing::TestWithParam<FileCase> {};

TEST_P(FileKinds, EndsAtOnceOrGoesOnWithout) {
  const FileCase& c = GetParam();
  for (const Kind& k : kKinds) {
    for (const Walk& w : c.walks) {
      SCOPED_TRACE(c.file + " is " + k.what + ", " + w.name);
      CourseDir dir;
      dir.write("ss_zeb.dat", w.scores);
      const std::string path = dir.file(c.file);
      fs::remove(path);
      k.make(path);
      const auto started = std::chrono::steady_clock::now();
      const std::string screen = run_walk(dir, w);
      const long ms = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now() - started)
                                            .count());
      const std::string ended = exit_line(screen);
      if (!c.tag.empty()) {
        EXPECT_EQ(ended, "rc=99") << ms << " ms\n" << screen;
        EXPECT_NE(screen.find("ERROR : can't open file " + c.tag), std::string::npos) << screen;
      } else {
        EXPECT_EQ(ended, "rc=157") << ms << " ms\n" << screen;
      }
      // What was in the file's place is still there.
      struct stat st {};
      ASSERT_EQ(lstat(path.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & S_IFMT, k.type);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryFile, FileKinds, ::testing::ValuesIn(file_cases()),
                         [](const ::testing::TestParamInfo<FileCase>& i) {
                           std::string name = i.param.file;
                           for (char& ch : name)
                             if (ch == '.') ch = '_';
                           return name;
                         });

}  // namespace
}  // namespace zeb::testing
