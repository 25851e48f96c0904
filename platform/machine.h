// The machine state behind the pc:: services, and the interface a console
// implements to present it. Only platform code includes this.
#pragma once
#include <array>
#include <csignal>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/pc.h"
#include "platform/spawn.h"

namespace zeb::pc {

struct Machine {
  // One 16 KiB adapter memory: text cells in modes 2, 3 and 7, the picture
  // in mode 4 (even rows at 0000h, odd rows at 2000h).
  std::array<uint8_t, kVideoBytes> vram{};
  std::array<unsigned char, kLabelCols * kRows> labels{};
  int mode = 3;
  int start_mode = 3;
  bool mono = false;  // a monochrome adapter: colour text modes read as 7
  int cursor_row = 0;
  int cursor_col = 0;
  int cursor_start = 6;
  int cursor_end = 7;
  std::string program = "zeb";
  // A printer status the scripted console fixes for tests; -1: none.
  int printer_status_override = -1;
};

Machine& machine();

// Why a program stopped: set by the signal handlers, acted on in waits.
extern volatile sig_atomic_t g_stop_signal;

// What a console is to the machine, one interface for each of its roles.

// The keyboard and the clock: what the programs wait on.
class KeysAndClock {
 public:
  virtual ~KeysAndClock() = default;
  // Waits for a key and returns its word; shows video memory first.
  // Returns 0 when a stop signal interrupted the wait.
  virtual uint16_t read_key() = 0;
  // Blocks until a key is waiting or the next clock second begins.
  virtual bool key_waiting() = 0;
  virtual uint32_t clock_seconds() = 0;
  virtual void sleep_until(uint32_t second) = 0;
  // The local date and time as seconds since 1970 in local time (so that
  // gmtime of it gives the wall clock's fields).
  virtual int64_t local_seconds();
};

// The display that shows video memory.
class Presentation {
 public:
  virtual ~Presentation() = default;
  // The text mode the display is in when the program starts (2, 3 or 7).
  virtual int start_mode() = 0;
  virtual bool mono() = 0;
  virtual bool graphics_available() = 0;
  // Shows the machine now (called at waits and at exit).
  virtual void present() = 0;
  // Restores the display for good (exit, fatal error, signals).
  virtual void shutdown(int exit_code) = 0;
};

// The display lent to a program this one starts, and to its parent.
class ChildHandOver {
 public:
  virtual ~ChildHandOver() = default;
  // Around a child program: give the display away, then take it back.
  virtual void suspend() = 0;
  virtual void resume() = 0;
  // What a child needs to share this display: environment changes and
  // descriptors, added to how it is started (called after suspend).
  virtual void prepare_child(ChildPlan& /*child*/) {}
  // After shutdown, when nothing more goes to the display: the program
  // that started this one may take the screen as it stands.
  virtual void hand_back_screen() {}
};

class Console : public KeysAndClock, public Presentation, public ChildHandOver {};

// Starts the machine on the console `make` makes (console/choose.h picks
// it). It is made after the machine's own signal handlers are in, so that
// a console's handlers take their place.
void boot(const char* program_name, std::unique_ptr<Console> (*make)());

// Acts on a pending stop signal: runs the stop hook and exits.
void handle_stop_if_requested();

// What a program of the suite hands to the programs it starts: the number
// of the descriptor that holds the course directory's lock, and its own
// process id, so the child notices when its parent is gone.
inline constexpr const char* kLockFdVariable = "ZEB_LOCK_FD";
inline constexpr const char* kParentVariable = "ZEB_PARENT";
// The exit code of a copy that found its course directory in use.
inline constexpr int kDirectoryInUseExit = 1;
// The descriptor holding the course directory's lock, or -1.
int course_lock_fd();

// On the way down after a crash signal: the running child (if any) is told
// to end as on a hang-up and given a moment to save. Async-signal-safe.
void end_child_for_crash();

}  // namespace zeb::pc
