#include "tutorial/tutorial.h"

namespace zeb::tutorial {

Tutorial& tut() {
  static Tutorial state;
  return state;
}

const char* const kMarkerLine =
    " [ ]    [ ]    [ ]    [ ] :                                               \n";
const char* const kLettersRows[2] = {"  A      B      C      D", "  F      G      H      J"};

int find_resume_question(const material::ScoreRecord& record) {
  for (int i = 0; i < material::kQuestions; ++i)
    if (record.answers[i] == material::ANSWER_NONE) return i;
  return -1;
}

}  // namespace zeb::tutorial
