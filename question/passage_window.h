// The passage window (slot 7) of the three question programs: the lines of
// the question's passage, their one-line scroll steps, the full-screen
// view in window 4 and the hint that names the keys.
#pragma once

#include "material/passage.h"
#include "platform/dosfile.h"

namespace zeb::question {

void show_passage(material::PassageState& state);
void scroll_passage_up(material::PassageState& state);
void scroll_passage_down(material::PassageState& state);
void view_passage(material::PassageState& state);
void draw_passage_hint(int row, int col, const char* label);

// Loads and shows the question's passage when it is not the one on screen.
// The test program loads for every number; the others skip passage 0. A
// passage file that cannot be read is not shown: the status says why.
[[nodiscard]] pc::ReadStatus load_passage(material::PassageState& state, int passage, bool test_mode);

}  // namespace zeb::question
