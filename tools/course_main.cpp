// zeb_course SOURCE_DIR OUT_DIR: compiles the readable course into the data
// files the programs read.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "tools/course.h"

namespace fs = std::filesystem;
using namespace zeb::course;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: zeb_course SOURCE_DIR OUT_DIR\n";
    return 2;
  }
  const fs::path src = argv[1];
  const fs::path out = argv[2];
  Course course;
  std::vector<Diagnostic> problems;
  load_course(src.string(), course, problems);
  for (const Diagnostic& d : problems) std::cerr << format(d) << "\n";
  if (!problems.empty()) return 1;
  std::cout << summary(course);

  const auto files = build_files(course);
  std::error_code ec;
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
