// DOS file services: text files read with DOS text handling (a carriage
// return before a line feed dropped, 1Ah ends the file) and raw byte files.
#pragma once
#include <cstdio>
#include <string>

namespace zeb::pc {

// What a reader of a course file tells its program: the file could not be
// opened, or reading it failed or found more than the format allows. The
// score file's writer tells the same of its writing.
enum class ReadStatus { kOk, kCantOpen, kIoError };

// Opens a file of the course for reading, as a stream of bytes. Only a
// regular file is opened: a FIFO, a device or a directory in a course
// file's place gives nullptr at once (the open would block or the reads
// fail), with errno set.
std::FILE* open_regular_file(const char* path);

class TextFile {
 public:
  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  ~TextFile();

  bool open(const char* path);  // for reading
  void close();

  // Next character, or EOF at the end of the file (or 1Ah) or on error.
  int get();
  // Puts back one character that get() returned.
  void unget(int ch);
  // As fgets: at most size-1 characters, up to and including a newline,
  // then a zero. False when nothing could be read.
  bool gets(char* buffer, int size);
  bool error() const { return error_; }
  bool at_end() const { return ended_; }

 private:
  std::FILE* file_ = nullptr;
  int pushed_ = -1;
  bool ended_ = false;
  bool error_ = false;
};

// A number of the three-column fields of the course files (help page
// tables, question headers and index lines, the passage count): read from
// the column on, blanks skipped, an optional sign, digits; a column past
// the line's end reads as 0.
int read_field(const char* line, int column);

}  // namespace zeb::pc
