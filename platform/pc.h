// The emulated PC: what the programs would have reached through the BIOS,
// video memory, the graphics library and DOS. Programs call these services
// and never touch the terminal; a console presents the machine to the user.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zeb::pc {

constexpr uint16_t kSegmentColour = 0xB800;  // colour text modes and mode 4
constexpr uint16_t kSegmentMono = 0xB000;    // mode 7
constexpr int kRows = 25;
constexpr int kCols = 80;
constexpr int kLabelCols = 40;  // text cells in mode 4
constexpr int kPixelWidth = 320;
constexpr int kPixelHeight = 200;
constexpr std::size_t kVideoBytes = 16384;
constexpr int kRowBytes = 2 * kCols;  // a text row: character and attribute per cell

// Where a text cell's character byte lies in video memory; its attribute follows.
constexpr std::size_t cell_offset(int row, int col) {
  return static_cast<std::size_t>(kRowBytes * row + 2 * col);
}

// Text attributes: background in the high nibble, foreground in the low.
namespace attr {
constexpr uint8_t kNormal = 0x07, kCyan = 0x03, kRed = 0x04, kLightGreen = 0x0A, kLightRed = 0x0C,
                  kMagenta = 0x0D, kYellow = 0x0E, kReverse = 0x70;
}  // namespace attr

// Key words: scan code << 8 | ASCII.
namespace key {
constexpr uint16_t kEnter = 0x1C0D, kEscape = 0x011B, kBackspace = 0x0E08,
                   kSpace = 0x3920, kTab = 0x0F09, kF1 = 0x3B00, kF2 = 0x3C00,
                   kF3 = 0x3D00, kF4 = 0x3E00, kF5 = 0x3F00, kF6 = 0x4000,
                   kF7 = 0x4100, kF8 = 0x4200, kF9 = 0x4300, kF10 = 0x4400,
                   kHome = 0x4700, kUp = 0x4800, kPgUp = 0x4900, kLeft = 0x4B00,
                   kRight = 0x4D00, kEnd = 0x4F00, kDown = 0x5000, kPgDn = 0x5100,
                   kInsert = 0x5200, kDelete = 0x5300, kShiftTab = 0x0F00,
                   kShiftF1 = 0x5400, kCtrlF1 = 0x5E00;  // Shift/Ctrl+F2-F10 follow on
// The key word a plain character key gives (letters, digits, punctuation,
// control characters), as the PC keyboard reports it.
uint16_t from_ascii(unsigned char ch);
// The two halves of a key word: its ASCII code (0 for an extended key) and
// its scan code.
constexpr uint8_t ascii(uint16_t word) { return static_cast<uint8_t>(word & 0xFF); }
constexpr uint8_t scan(uint16_t word) { return static_cast<uint8_t>(word >> 8); }
}  // namespace key

// ---- Video (interrupt 10h) ----
// Sets a mode and clears the screen (mode 4: every pixel 0). On a monochrome
// machine a colour text mode request leaves the mode at 7.
void set_mode(int mode);
int get_mode();
void set_cursor(int row, int col);
int cursor_row();
int cursor_col();
void set_cursor_shape(int start_line, int end_line);
// Scrolls the rectangle one or more lines; the new lines get `attr`.
void scroll_rect(bool up, int lines, uint8_t attr, int top, int left, int bottom, int right);
// Video memory seen at segment:0 (text cells or the mode-4 picture).
uint8_t* memory(uint16_t segment);

// Mode-4 helpers for consoles and tests.
int pixel(int x, int y);
void set_pixel(int x, int y, int colour);
// The label grid: text written to standard output in mode 4 (0 = none).
unsigned char label_at(int row, int col);

// ---- DOS standard output ----
// One character as DOS console output would draw it: in mode 4 into the
// label grid at the cursor; in text modes as the BIOS teletype does.
void teletype(char ch);
void teletype(std::string_view text);

// ---- Graphics library ----
// Asks for mode 4; false when this console cannot show it.
bool graphics_set_mode4();
// Returns to the text mode that was in force when the program started.
void graphics_set_default_mode();

// ---- Keyboard (interrupt 16h) ----
uint16_t read_key();
// Blocks until a key is waiting (true) or the next whole clock second
// begins (false), so a polling loop uses no CPU.
bool key_waiting();

// ---- Clock ----
// Whole seconds from a monotonic source; never wraps.
uint32_t clock_seconds();
// Waits without CPU until clock_seconds() >= second. Keys stay queued.
void sleep_until(uint32_t second);

// ---- Date and time of day (DOS functions 2Ah and 2Ch) ----
struct DateTime {
  int year = 1970, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
};
// The local wall clock. The scripted console's date is a setting and its
// time of day follows its own clock, so tests see dates they chose.
DateTime date_time();

// ---- Printer (interrupt 17h, first parallel port) ----
// BIOS status byte: bit 7 not busy, bit 4 selected.
uint8_t printer_status();
namespace printer_bit {
constexpr uint8_t kNotBusy = 0x80, kSelected = 0x10;
}
// Hands bytes to the printer at once; false when they could not be delivered.
bool printer_write(std::string_view bytes);
// Ends the report handed over so far as one finished job (a print command
// gets the end of its input); false when it did not get through whole.
bool printer_end_job();
// A printer file or device that cannot be opened for writing: its file name;
// empty when there is no such problem.
std::string printer_unwritable();
// The file name of a printer that is a file; empty for a device or a print
// command.
std::string printer_file_name();

// ---- DOS program start ----
// Starts a program by its protocol name ("zeb_s.exe" -> ./zeb_s) with one
// argument, its argv[0] ("exec"), and waits for it. Returns its exit byte, or -1 with *error set
// to the system's error number when it could not be started. The program
// gets no descriptor of this one but the standard streams, the course lock
// and `pass_fd` (when not negative), each at the same number.
int run_program(std::string_view protocol_name, const char* argument, int* error, int pass_fd = -1);

// ---- Process ----
// Called once, on the orderly way out after SIGHUP, SIGTERM, SIGINT or
// SIGQUIT is noticed in a wait, never in a signal handler. The hook may
// save state, which it holds itself; the program then ends with exit code
// -99 (the hook may also end it itself).
void set_stop_hook(std::function<void()> hook);
// Ends the program: the console is restored first, then `stdout_text` goes
// to the real standard output, then the process exits with `code`.
[[noreturn]] void exit_program(int code, std::string_view stdout_text = {});

// ---- Course directory ----
// One copy of the suite works in a course directory (the current one) at a
// time. A copy that finds it in use says so in one line on standard error
// and exits at once, before the terminal is touched; the programs a copy
// starts belong to it. Every program of the suite calls this before it
// boots the machine.
void claim_course_directory();

}  // namespace zeb::pc
