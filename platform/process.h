// Waits outside the key wait: every wait here can be ended by the stop
// signals. Children are started by platform/spawn.h. Only platform code and
// the consoles include this.
#pragma once
#include <signal.h>
#include <sys/types.h>

namespace zeb::pc {

enum class WaitEnd { kReady, kTimeout, kStopped, kError };

// Sleeps until `fd` has one of `events` (poll flags), `timeout_ms` passes
// (negative: no limit) or, when `stoppable`, a stop signal is noticed. The
// stop signals get through only while it sleeps, so one that came just
// before is not lost. A negative `fd` makes it a plain sleep.
WaitEnd wait_for_fd(int fd, short events, int timeout_ms, bool stoppable = true);

// Waits for the child `pid` to end and reaps it (*status as waitpid gives
// it). kTimeout and kStopped leave the child unreaped.
WaitEnd wait_for_child(pid_t pid, int* status, int timeout_ms, bool stoppable = true);

// The signals that take the orderly way out of a program.
inline constexpr int kStopSignals[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};

}  // namespace zeb::pc
