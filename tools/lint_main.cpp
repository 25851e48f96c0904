// zeb_lint DIR: checks a folder of compiled course files; exit status 1 when
// anything is wrong.
#include <iostream>

#include "tools/lint.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: zeb_lint DIR\n";
    return 2;
  }
  const auto problems = zeb::course::lint_directory(argv[1]);
  for (const auto& d : problems) std::cout << zeb::course::format(d) << "\n";
  if (!problems.empty()) {
    std::cout << problems.size() << " problem(s) in " << argv[1] << "\n";
    return 1;
  }
  std::cout << argv[1] << ": course is within every limit\n";
  return 0;
}
