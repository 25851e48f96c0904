// What every fuzz target shares: a scripted console booted once, and the
// input written to the file the reader under test opens.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/scripted_console.h"
#include "screen/screen.h"

namespace zeb::fuzz {

// `full_form`: the question programs' form of the screen library.
inline void boot_once(bool full_form = false) {
  static bool booted = false;
  if (booted) return;
  booted = true;
  // A memory file system keeps the reader's open and read cheap.
  char dir[] = "/dev/shm/zeb-fuzz-XXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) std::abort();
  setenv("ZEB_CONSOLE", "script", 1);
  setenv("ZEB_DUMP", "/dev/null", 1);
  screen::start_up(screen::StartupOptions{"fuzz", false, true, screen::kPassageScroll, nullptr, full_form});
  screen::begin_screen();
}

inline void write_file(const char* name, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(name, "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

}  // namespace zeb::fuzz
