#include "material/questions.h"

#include <cstring>
#include <memory>

#include "platform/dosfile.h"
#include "platform/pc.h"

namespace zeb::material {

using pc::read_field;

const char* const kQuestionFileNames[5] = {"        ", "zebs01.dat", "zebs02.dat", "zebs03.dat",
                                           "zebs04.dat"};

const char* const kTopicNames[4] = {" ", " DATA REPRESENTATION   ", " RESEARCH SUMMARIES    ",
                                    " CONFLICTING VIEWPOINTS"};

QuestionBuffer::QuestionBuffer() : data_{} {}

const char* QuestionBuffer::line(int n) const {
  if (n < 1 || n >= kQuestionSlots || n > lines_) return "";
  return data_[n];
}

char* QuestionBuffer::slot(int n) { return data_[n]; }

pc::ReadStatus READ_FILE(QuestionFile& file, const char* file_name, const ReadFileOptions& options) {
  uint32_t started = options.deadline ? pc::clock_seconds() : 0;
  pc::TextFile in;
  if (!in.open(file_name)) return pc::ReadStatus::kCantOpen;
  for (int i = 1; i < kQuestionSlots; ++i) {
    char line[kQuestionSlotBytes];
    if (in.gets(line, kQuestionSlotBytes)) {
      std::memcpy(file.buffer.slot(i), line, std::strlen(line) + 1);
      continue;
    }
    if (in.error()) return pc::ReadStatus::kIoError;
    in.close();
    file.buffer.set_lines(i - 1);
    std::memcpy(file.index_line, file.buffer.line(1), std::strlen(file.buffer.line(1)) + 1);
    int r = 3;
    file.question_start[0] = 3;
    for (int k = 1; k < kQuestionsPerFile; ++k) {
      int length = read_field(file.index_line, 3 * k);
      r = length != 0 ? r + length : 0;
      if (r > 30000 || r < -30000) r = 0;  // damaged counts: no question there
      file.question_start[k] = static_cast<int16_t>(r);
    }
    if (options.skipped_line) {
      std::strcpy(file.buffer.slot(2), "skipped\n");
      if (file.buffer.lines() < 2) file.buffer.set_lines(2);
    }
    if (options.deadline) *options.deadline += static_cast<int32_t>(pc::clock_seconds() - started);
    return pc::ReadStatus::kOk;
  }
  // More than 248 lines: not a question file the screens could address.
  in.close();
  return pc::ReadStatus::kIoError;
}

void read_question_passages(int (&passages)[40]) {
  for (int& p : passages) p = 0;
  auto file = std::make_unique<QuestionFile>();
  for (int f = 1; f <= kQuestionFiles; ++f) {
    *file = QuestionFile{};
    if (READ_FILE(*file, kQuestionFileNames[f]) != pc::ReadStatus::kOk) continue;
    for (int k = 0; k < kQuestionsPerFile; ++k) {
      const int start = file->question_start[k];
      if (start <= 0 || start > file->buffer.lines()) continue;
      const QuestionHeader h = decode_header(file->buffer.line(start));
      if (h.number >= 1 && h.number <= 40) passages[h.number - 1] = h.passage;
    }
  }
}

QuestionHeader decode_header(const char* line) {
  QuestionHeader h;
  h.text_lines = read_field(line, 0);
  for (int i = 0; i < 4; ++i) h.choice_lines[i] = read_field(line, 3 + 3 * i);
  h.hint_lines = read_field(line, 15);
  h.number = read_field(line, 18);
  h.best_answer = read_field(line, 21);
  for (int i = 0; i < 4; ++i) h.choice_rows[i] = read_field(line, 24 + 3 * i);
  h.passage = read_field(line, 36);
  h.letter_set = read_field(line, 39) == 1 ? LetterSet::kFGHJ : LetterSet::kABCD;
  h.topic = read_field(line, 42);
  h.graph = read_field(line, 45);
  return h;
}

QuestionBlocks block_ranges(int header_line, const QuestionHeader& header) {
  QuestionBlocks b;
  b.header_line = header_line;
  b.text = {header_line + 1, header_line + header.text_lines};
  int next = header_line + header.text_lines + 1;
  for (int i = 0; i < 4; ++i) {
    b.choice[i] = {next, next + header.choice_lines[i] - 1};
    next += header.choice_lines[i];
  }
  b.hint = {next, next + header.hint_lines - 1};
  return b;
}

const char* choice_letters(LetterSet set) { return set == LetterSet::kFGHJ ? "FGHJ" : "ABCD"; }

void CourseCursor::load(int file) {
  file_ = file;
  const pc::ReadStatus status = READ_FILE(questions_, kQuestionFileNames[file], options_);
  if (status != pc::ReadStatus::kOk) on_failure_(status);
}

void CourseCursor::go_to(int question) {
  load(file_of_question(question));
  position_ = position_of_question(question);
}

bool CourseCursor::next() {
  if (position_ + 1 < kQuestionsPerFile) {
    ++position_;
  } else if (file_ < kQuestionFiles) {
    load(file_ + 1);
    position_ = 0;
  } else {
    return false;
  }
  return true;
}

bool CourseCursor::previous() {
  if (position_ > 0) {
    --position_;
  } else if (file_ > 1) {
    load(file_ - 1);
    position_ = kQuestionsPerFile - 1;
  } else {
    return false;
  }
  return true;
}

}  // namespace zeb::material
