// Waits outside the key wait, and the start of child processes: every wait
// here can be ended by the stop signals, and a child never inherits the
// program's signal settings. Only platform code includes this.
#pragma once
#include <signal.h>
#include <spawn.h>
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

// For a forked child before exec: no signal blocked and every disposition
// the programs change back to its default. Async-signal-safe.
void reset_signals_for_exec();
// The same for posix_spawn: fills an initialised attribute object.
void clean_signals_for_spawn(posix_spawnattr_t* attr);

// The signals that take the orderly way out of a program.
inline constexpr int kStopSignals[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};

}  // namespace zeb::pc
