// Stand-in used only until the terminal console is in the tree.
#include "platform/machine.h"
#include "platform/scripted_console.h"
namespace zeb::pc {
std::unique_ptr<Console> make_terminal_console() { return make_scripted_console(); }
}  // namespace zeb::pc
