// The one way a program of the suite, or its web server, starts another
// program. Whatever the caller's state, the child starts clean: no signal
// blocked, every disposition at its default, and no descriptor but those
// it is given.
#pragma once
#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zeb::pc {

struct ChildPlan {
  // A name without a slash is looked for on PATH.
  std::string path;
  // argv[0] first.
  std::vector<std::string> argv;
  // Changes to this program's environment: a value sets the variable,
  // nullopt removes it. The rest is passed on as it is.
  std::vector<std::pair<std::string, std::optional<std::string>>> env;
  // The child's working directory; empty keeps this program's.
  std::string dir;
  // The descriptors the child has: `child` becomes a copy of `parent`, or
  // /dev/null opened for reading and writing when `parent` is negative.
  // Every other descriptor is closed, whether or not it is close-on-exec.
  struct Fd {
    int child;
    int parent;
  };
  std::vector<Fd> fds;
  // A process group of its own, so that one signal reaches all it starts.
  bool own_group = false;
  // The child gets SIGHUP when the thread that started it ends.
  bool hang_up_with_parent = false;
};

struct Spawned {
  pid_t pid = -1;  // -1: nothing runs
  int error = 0;   // errno of what failed, the exec's included
};

// Starts the program and returns once it runs (or failed to). Safe to call
// from a program with threads: the child makes only async-signal-safe
// calls before the exec.
Spawned spawn(const ChildPlan& plan);

// Where a program of that name would be found: a path as it stands, a bare
// name on PATH (or in /usr/bin and /bin without one); "" when none is there.
std::string find_program(const std::string& name);

// The descriptors to give a child that shares this program's standard
// input, output and error.
std::vector<ChildPlan::Fd> standard_streams();

}  // namespace zeb::pc
