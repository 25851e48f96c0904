// The logo picture: any file becomes a full picture in graphics memory,
// moved up one text row, and the text mode comes back.
#include "fuzz/harness.h"
#include "menu/menu.h"
#include "platform/pc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zeb::fuzz::boot_once();
  zeb::fuzz::write_file("zeblogo.pic", data, size);
  zeb::menu::load_logo();
  if (zeb::pc::get_mode() != 4) __builtin_trap();
  // The bottom text row shows the background after the move.
  for (int x = 0; x < 320; x += 7)
    if (zeb::pc::pixel(x, 199) != 0) __builtin_trap();
  zeb::pc::graphics_set_default_mode();
  return 0;
}
