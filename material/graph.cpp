#include "material/graph.h"

#include <cstdio>

#include "platform/dosfile.h"
#include "platform/pc.h"

namespace zeb::material {

const char* const kGraphFileNames[5] = {"         ", "zebs01.g1", "zebs02.g1", "zebs03.g1",
                                        "zebs04.g1"};

namespace {

bool inside_picture(unsigned offset) {
  return offset <= 0x1F3F || (offset >= 0x2000 && offset <= 0x3F3F);
}

}  // namespace

bool apply_graph_records(const char* file_name) {
  std::FILE* f = pc::open_regular_file(file_name);
  if (!f) return false;
  uint8_t* video = pc::memory(pc::kSegmentColour);
  for (int i = 0; i < kGraphMaxRecords; ++i) {
    int lo = std::fgetc(f);
    if (lo == EOF) break;
    int hi = std::fgetc(f);
    if (hi == EOF) break;
    int value = std::fgetc(f);  // a missing value byte stores EOF's low byte, FFh
    unsigned offset = static_cast<unsigned>(lo | (hi << 8));
    if (!inside_picture(offset)) continue;
    video[offset] = static_cast<uint8_t>(value & 0xFF);
  }
  std::fclose(f);
  return true;
}

}  // namespace zeb::material
