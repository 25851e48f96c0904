#include "tests/support/course_fixture.h"

#include <cstdio>
#include <vector>

#include "tests/support/course_files.h"

namespace zeb::testing {
namespace {

const char* const kLetters[2] = {"ABCD", "FGHJ"};

std::string numbered(const char* pattern, int n) {
  char name[16];
  std::snprintf(name, sizeof name, pattern, n);
  return name;
}

FixtureBlock block(const FixtureQuestion& fq, const FixtureTexts& texts) {
  FixtureBlock b;
  b.number = fq.number;
  b.best_answer = fq.best_answer;
  b.passage = fq.passage;
  b.letter_set = fq.letter_set;
  b.topic = fq.topic;
  b.graph = fq.graph;
  b.text.push_back(texts.question(fq));
  for (int c = 1; c <= 4; ++c) {
    b.text.push_back(texts.choice(fq, c));
    for (int k = 1; k <= fq.choice_lines[static_cast<std::size_t>(c - 1)]; ++k)
      b.choices[static_cast<std::size_t>(c - 1)].push_back(texts.explanation(fq, c, k));
  }
  for (int k = 1; k <= fq.hint_lines; ++k) b.hint.push_back(texts.hint(fq, k));
  return b;
}

}  // namespace

CourseFixture::CourseFixture() {
  for (int n = 1; n <= 40; ++n) {
    q(n).number = n;
    q(n).passage = (n - 1) / 10 + 1;
  }
}

char CourseFixture::letter(int number, int choice) const {
  const int set = q(number).letter_set == 1 ? 1 : 0;
  return static_cast<char>(kLetters[set][choice - 1] + ('a' - 'A'));
}

void CourseFixture::write_question_files(const CourseDir& dir, const FixtureTexts& texts) const {
  for (int file = 1; file <= 4; ++file) {
    const int count = file == 4 ? questions_in_file4 : 10;
    std::vector<FixtureBlock> blocks;
    for (int p = 0; p < count; ++p) blocks.push_back(block(q(10 * (file - 1) + p + 1), texts));
    dir.write(numbered("zebs%02d.dat", file), question_file(blocks, texts.placeholder));
  }
}

void write_fixture_charts(const CourseDir& dir, const std::string& records) {
  for (int g = 1; g <= 4; ++g) dir.write(numbered("zebs%02d.g1", g), records);
}

}  // namespace zeb::testing
