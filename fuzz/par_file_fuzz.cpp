// A passage file: the reader, the window, both scroll steps to their ends,
// and the full view paged forward and back.
#include "fuzz/harness.h"
#include "material/passage.h"
#include "question/passage_window.h"
#include "question/question_screen.h"

namespace m = zeb::material;
namespace q = zeb::question;
namespace s = zeb::screen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static m::PassageState* state = nullptr;
  zeb::fuzz::boot_once(true);
  if (!state) {
    state = new m::PassageState;
    s::MAKE_WINDOW(0, "", 0, 0, 24, 79, 0);
    s::show_window(0, 1);
    s::MAKE_WINDOW(q::kPassageWindow, "", 2, 3, 9, 75, 1);
    s::show_window(q::kPassageWindow, 1);
    s::MAKE_WINDOW(q::kViewWindow, "", 3, 4, 24, 77, 1);
  }
  zeb::fuzz::write_file("zebs01.p1", data, size);
  state->current_passage = -1;
  // The file is always there and readable.
  if (q::load_passage(*state, 1, true) != zeb::pc::ReadStatus::kOk) __builtin_trap();
  // Each scroll runs until it stops moving, which it must.
  for (int i = 0; i < 200; ++i) {
    int top = state->passage_top;
    q::scroll_passage_up(*state);
    if (state->passage_top == top) break;
    if (i == 199) __builtin_trap();
  }
  for (int i = 0; i < 200; ++i) {
    int top = state->passage_top;
    q::scroll_passage_down(*state);
    if (state->passage_top == top) break;
    if (i == 199) __builtin_trap();
  }
  zeb::pc::script::feed("PgUp PgUp PgUp PgUp PgUp PgDn PgUp PgDn PgDn PgDn PgDn PgDn End");
  q::view_passage(*state);
  return 0;
}
