// The terminal description a child program is started with: the user's own
// without the switch to and from the alternate screen, so that a child
// that starts curses draws on the screen its parent is on, with no flash.
//
// Compiling it (infocmp, then tic) costs milliseconds and memory, so it is
// kept in the user's cache directory, keyed by the terminal's name and the
// installed description it came from, and built only when that changes.
#pragma once
#include <string>

namespace zeb::pc {

struct ChildTerminfo {
  std::string dir;   // for TERMINFO; empty when none could be made
  std::string name;  // for TERM
  bool temporary = false;  // a directory of this run only, to remove at its end
};

// `term` is TERM (a plain name); `cache_root` the directory the compiled
// descriptions are kept under (empty: no cache, a temporary directory).
ChildTerminfo child_terminfo(const std::string& term, const std::string& cache_root);

// $XDG_CACHE_HOME/zeb-science/terminfo, or ~/.cache/zeb-science/terminfo;
// empty without either.
std::string default_terminfo_cache();

// The installed description of `term` in the directories curses searches,
// or empty.
std::string installed_description(const std::string& term);

}  // namespace zeb::pc
