// Checks a folder of compiled course files against every limit the programs
// rely on: line lengths per window, block sizes, header fields, page tables,
// picture records and sizes, and the answer key against the headers.
#pragma once
#include <string>
#include <vector>

#include "tools/course.h"

namespace zeb::course {

std::vector<Diagnostic> lint_directory(const std::string& dir);

}  // namespace zeb::course
