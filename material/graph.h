// Graph files zebs01.g1 - zebs04.g1: records of bytes for the picture in
// video memory in mode 4.
#pragma once

#include "platform/dosfile.h"

namespace zeb::material {

extern const char* const kGraphFileNames[5];  // index 0: blanks

constexpr int kGraphMaxRecords = 16000;

// The chart file's records into video memory (offsets outside the picture
// are dropped). Returns false when the file cannot be opened.
bool apply_graph_records(const char* file_name);

}  // namespace zeb::material
