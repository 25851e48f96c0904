// DOS file services: text files read with DOS text handling (a carriage
// return before a line feed dropped, 1Ah ends the file) and raw byte files.
#pragma once
#include <sys/types.h>

#include <cstdio>
#include <string>

namespace zeb::pc {

// What a reader of a course file tells its program: the file could not be
// opened, or reading it failed or found more than the format allows. The
// score file's writer tells the same of its writing.
enum class ReadStatus { kOk, kCantOpen, kIoError };

// The one open of every file of the course and every side file beside it.
// Only a regular file is opened: a FIFO, a device or a directory in its
// place gives -1 at once (the open would block, or the reads never end or
// fail), with errno EISDIR for a directory and ENXIO for anything else.
// `flags` are open(2)'s (O_RDONLY, or a write mode with O_CREAT, O_APPEND,
// O_NOFOLLOW); the descriptor is close-on-exec and blocking as usual.
int open_regular(const char* path, int flags, mode_t mode = 0644);

// A file of the course opened for reading as a stream of bytes, through
// open_regular; nullptr when it is missing or not a regular file.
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
