#include "tests/support/course_files.h"

#include <cstdio>

namespace zeb::testing {

std::string fields(const std::vector<int>& values) {
  std::string out;
  char f[16];
  for (int v : values) {
    std::snprintf(f, sizeof f, "%3d", v);
    out += f;
  }
  return out;
}

std::string dos_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

namespace {

std::vector<std::string> block_lines(const FixtureBlock& b) {
  std::vector<int> header{static_cast<int>(b.text.size())};
  for (const auto& c : b.choices) header.push_back(static_cast<int>(c.size()));
  header.push_back(static_cast<int>(b.hint.size()));
  header.push_back(b.number);
  header.push_back(b.best_answer);
  for (int r : b.choice_rows) header.push_back(r);
  header.push_back(b.passage);
  header.push_back(b.letter_set);
  header.push_back(b.topic);
  header.push_back(b.graph);
  std::vector<std::string> lines{fields(header)};
  lines.insert(lines.end(), b.text.begin(), b.text.end());
  for (const auto& c : b.choices) lines.insert(lines.end(), c.begin(), c.end());
  lines.insert(lines.end(), b.hint.begin(), b.hint.end());
  return lines;
}

}  // namespace

std::string question_file(const std::vector<FixtureBlock>& blocks, const std::string& placeholder) {
  std::vector<std::vector<std::string>> all;
  for (const FixtureBlock& b : blocks) all.push_back(block_lines(b));
  std::vector<int> index{0};
  // Field k holds block k's length while a block follows it; 0 says the
  // file ends with block k.
  for (std::size_t k = 0; k < 9; ++k)
    index.push_back(k + 1 < all.size() ? static_cast<int>(all[k].size()) : 0);
  std::vector<std::string> lines{fields(index), placeholder};
  for (const auto& b : all) lines.insert(lines.end(), b.begin(), b.end());
  return dos_lines(lines);
}

}  // namespace zeb::testing
