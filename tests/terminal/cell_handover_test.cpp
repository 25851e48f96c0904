#include "console/cell_handover.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string>

namespace zeb::pc::term {
namespace {

using Cells = std::array<int, 8>;

// The child's side of the same file, as a started program finds it.
void name_for_child(int fd) { setenv(kCellsVariable, std::to_string(dup(fd)).c_str(), 1); }

TEST(CellHandOver, CellsGoToTheChildAndComeBack) {
  CellHandOver parent;
  const Cells menu{1, 2, 3, 4, 5, 6, 7, 8};
  int fd = parent.offer(menu.data(), sizeof menu);
  ASSERT_GE(fd, 3);
  Cells back{};
  EXPECT_FALSE(parent.take_back(back.data(), sizeof back)) << "nothing was returned yet";
  fd = parent.offer(menu.data(), sizeof menu);
  name_for_child(fd);
  {
    CellHandOver child;
    Cells got{};
    ASSERT_TRUE(child.take_from_parent(got.data(), sizeof got));
    EXPECT_EQ(got, menu);
    EXPECT_EQ(std::getenv(kCellsVariable), nullptr) << "the variable is for this program only";
    const Cells test{8, 7, 6, 5, 4, 3, 2, 1};
    child.return_to_parent(test.data(), sizeof test);
  }
  ASSERT_TRUE(parent.take_back(back.data(), sizeof back));
  EXPECT_EQ(back, (Cells{8, 7, 6, 5, 4, 3, 2, 1}));
  EXPECT_FALSE(parent.take_back(back.data(), sizeof back)) << "taken once";
}

// Whatever does not end in a returned screen leaves the parent to redraw.
TEST(CellHandOver, NoScreenBackUnlessTheChildReturnedIt) {
  struct Case {
    const char* what;
    bool offered;   // the parent knew its cells
    bool started;   // the child took part
    bool returned;  // the child ended in order
    std::size_t child_size;
    bool child_takes, parent_takes_back;
  } cases[] = {
      {"a crash after the start", true, true, false, sizeof(Cells), true, false},
      {"a program that does not take part", true, false, false, sizeof(Cells), false, false},
      {"a parent behind a notice", false, true, true, sizeof(Cells), false, true},
      {"cells of another shape", true, true, true, sizeof(Cells) / 2, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CellHandOver parent;
    const Cells cells{1, 1, 1, 1, 1, 1, 1, 1};
    int fd = parent.offer(c.offered ? cells.data() : nullptr, sizeof cells);
    ASSERT_GE(fd, 3);
    if (c.started) {
      name_for_child(fd);
      CellHandOver child;
      std::array<int, 8> got{};
      EXPECT_EQ(child.take_from_parent(got.data(), c.child_size), c.child_takes);
      if (c.returned) child.return_to_parent(cells.data(), c.child_size);
    }
    Cells back{};
    EXPECT_EQ(parent.take_back(back.data(), sizeof back), c.parent_takes_back);
  }
}

TEST(CellHandOver, ABadVariableIsNoHandOver) {
  for (const char* value : {"", "x", "2", "-1", "99999999", "0"}) {
    setenv(kCellsVariable, value, 1);
    CellHandOver child;
    Cells got{};
    EXPECT_FALSE(child.take_from_parent(got.data(), sizeof got)) << value;
    EXPECT_EQ(std::getenv(kCellsVariable), nullptr);
  }
}

}  // namespace
}  // namespace zeb::pc::term
