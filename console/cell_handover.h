// What a terminal shows, handed from a program of the suite to the one it
// starts and back again, so that neither clears and redraws a screen the
// other left standing. A memory file holds a state word and the cells; the
// child finds it by the descriptor named in kCellsVariable.
//
// The parent offers its cells; the child takes them when it starts (from
// then on the terminal is its own) and returns its last cells when it ends
// in order. Anything else (a crash, a program that does not take part,
// text written after the end) leaves the parent to clear and redraw.
#pragma once
#include <cstddef>

namespace zeb::pc::term {

inline constexpr const char* kCellsVariable = "ZEB_TERMINAL_CELLS";

class CellHandOver {
 public:
  CellHandOver() = default;
  CellHandOver(const CellHandOver&) = delete;
  CellHandOver& operator=(const CellHandOver&) = delete;
  ~CellHandOver();

  // ---- As the parent ----
  // Writes `size` bytes of cells for the child (nullptr: what the terminal
  // shows is not known); the descriptor to pass it, at the same number, or
  // -1.
  int offer(const void* cells, std::size_t size);
  // After the child ended: true, with its cells copied into `cells`, when
  // it returned them.
  bool take_back(void* cells, std::size_t size);

  // ---- As the child ----
  // At the start: true, with the parent's cells in `cells`, when it
  // offered them. The variable is removed either way.
  bool take_from_parent(void* cells, std::size_t size);
  // At the end, once nothing more goes to the terminal.
  void return_to_parent(const void* cells, std::size_t size);

 private:
  int own_fd_ = -1;     // the file offered to this program's children
  int parent_fd_ = -1;  // the file this program was given, or -1
};

}  // namespace zeb::pc::term
