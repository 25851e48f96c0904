// The printer behind the first parallel port: a file, a parallel-port
// device, or a print command, chosen by ZEB_PRINTER.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zeb::pc::printer {

enum class TargetKind { kNone, kFile, kDevice, kCommand };

struct Target {
  TargetKind kind = TargetKind::kNone;
  std::string path;                // file or device
  std::vector<std::string> argv;   // command words, no shell
};

// Reads a ZEB_PRINTER value; nullptr means unset (then `lp` when it exists).
Target parse_target(const char* setting);

// BIOS status byte: 90h ready, 80h not selected, 10h busy and selected...
uint8_t status();
bool write(std::string_view bytes);
// Ends the report written since the last one as a job of its own: a file or
// device is closed; a command gets the end of its input and is waited for a
// few seconds (one still at work is left to finish). False when the report
// did not get through whole, or its command failed.
bool end_job();
// A file or device printer that cannot be opened for writing: its file name,
// for the notice; empty otherwise (a command, or one that opens).
std::string unwritable();
// The file name of a file printer; empty for a device or a print command.
std::string file_name();
// At the program's end: the last job ended, and the commands still at work
// waited for a few seconds, or hung up when the terminal hung up.
void close();

// The print queue of an `lp` command line: its -d word, else LPDEST, else
// PRINTER; empty for the default queue.
std::string lp_destination(const std::vector<std::string>& argv, const char* lpdest,
                           const char* printer);
// The queue named by the output of `lpstat -d`; empty when there is none.
std::string default_destination(std::string_view lpstat_d);
// From the output of `lpstat -p QUEUE -a QUEUE`: the queue is enabled and
// accepts jobs.
bool queue_ready(const std::string& queue, std::string_view lpstat_pa);

// Splits a command line into words: blanks separate, quotes group.
std::vector<std::string> split_words(std::string_view line);

}  // namespace zeb::pc::printer
