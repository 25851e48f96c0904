// zeb_course SOURCE_DIR OUT_DIR: compiles the readable course into the data
// files the programs read.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/course.h"

namespace fs = std::filesystem;
using namespace zeb::course;

namespace {

bool read_all(const fs::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: zeb_course SOURCE_DIR OUT_DIR\n";
    return 2;
  }
  const fs::path src = argv[1];
  const fs::path out = argv[2];
  Course course;
  std::vector<Diagnostic> problems;

  std::vector<fs::path> question_files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(src / "questions", ec)) {
    if (e.path().extension() == ".txt") question_files.push_back(e.path());
  }
  if (ec) {
    std::cerr << (src / "questions").string() << ": " << ec.message() << "\n";
    return 1;
  }
  std::sort(question_files.begin(), question_files.end());
  std::string text;
  for (const fs::path& p : question_files) {
    if (!read_all(p, text)) {
      problems.push_back({p.string(), 0, "cannot read"});
      continue;
    }
    parse_questions_source(p.string(), text, course, problems);
  }
  for (const char* name : {"menu1", "zeb_s", "zeb_sx", "zeb_st", "zeb_ss"}) {
    const fs::path p = src / "help" / (std::string(name) + ".txt");
    if (!read_all(p, text)) {
      problems.push_back({p.string(), 0, "cannot read"});
      continue;
    }
    parse_help_source(p.string(), text, std::string(name) + ".hlp", course, problems);
  }
  const fs::path charts = src / "charts.txt";
  if (read_all(charts, text)) {
    parse_chart_source(charts.string(), text, course, problems);
  } else {
    problems.push_back({charts.string(), 0, "cannot read"});
  }
  check_course(course, problems);
  for (const Diagnostic& d : problems) std::cerr << format(d) << "\n";
  if (!problems.empty()) return 1;

  const auto files = build_files(course);
  fs::create_directories(out, ec);
  // The folder holds exactly the course: files left from an earlier build
  // under other names go.
  for (const auto& e : fs::directory_iterator(out, ec)) {
    if (e.is_regular_file() && files.count(e.path().filename().string()) == 0) {
      fs::remove(e.path(), ec);
    }
  }
  for (const auto& [name, bytes] : files) {
    std::ofstream f(out / name, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f) {
      std::cerr << (out / name).string() << ": cannot write\n";
      return 1;
    }
  }
  return 0;
}
