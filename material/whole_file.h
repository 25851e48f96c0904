// Files of the course directory that are written whole: the new contents go
// to a temporary file beside the old one, which its writer holds locked from
// its creation to the rename, synced, then renamed over the old one. The
// score file and the exam-tools file are written this way.
#pragma once
#include <cstddef>
#include <string>
#include <sys/types.h>

namespace zeb::material {

// One file written whole, and the name pattern of its temporary files: the
// prefix and six letters or digits. `longest` bounds what its writer ever
// writes; a temporary file that is longer was not made by it.
struct WholeFile {
  const char* name;
  const char* temp_prefix;
  off_t longest;
};

// A run of bytes; each piece goes to the file in a write call of its own.
struct Piece {
  const char* data;
  int length;
};

enum class WriteResult { kDone, kCantOpen, kIoError };

// Writes the pieces in order and renames the result over the file. On any
// failure the old file stays as it was and no temporary file is left.
WriteResult write_whole_file(const WholeFile& file, const Piece* pieces, std::size_t count);

// Reads the file whole into `text`: false when it is missing, not a regular
// file, longer than `longest` or unreadable. A pipe or a device in its
// place does not block the reader.
bool read_small_file(const WholeFile& file, std::string& text);
// Whether a writer may put a new file in place of this one: there is none
// yet, or it is a regular file the effective user may write. A read-only
// file, or a directory in its place, is left alone.
bool may_replace(const WholeFile& file);

// Whether a directory entry is a temporary file of this file's writer.
bool is_temp_name(const WholeFile& file, const char* name);
// Removes the temporary files of this file's writers that are gone: only
// names of the pattern, regular files no longer than `longest`, that no
// living writer holds locked.
void remove_stale_temps(const WholeFile& file);

// System calls of the writer, replaceable so that tests can fail each one.
struct FileWriteOps {
  int (*create_temp)(char* path_template);
  ssize_t (*write)(int fd, const void* data, size_t size);
  int (*sync)(int fd);
  int (*close)(int fd);
  int (*rename)(const char* from, const char* to);
};
FileWriteOps& file_write_ops();
void reset_file_write_ops();

}  // namespace zeb::material
