#include "platform/printer.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/process.h"
#include "platform/spawn.h"

namespace zeb::pc::printer {
namespace {

constexpr uint8_t kReady = 0x90;        // not busy, selected
constexpr uint8_t kNotSelected = 0x80;  // not busy, off line
constexpr uint8_t kBusy = 0x10;         // busy, selected
// How long the program's end waits for a print command to finish.
constexpr int kCommandExitWaitMs = 3000;
// How long a question to the print scheduler may take.
constexpr int kQuestionWaitMs = 5000;

struct State {
  bool parsed = false;
  Target target;
  int fd = -1;
  pid_t child = 0;                 // the command of the report being written
  bool write_failed = false;       // a write of this report did not get through
  std::vector<pid_t> unfinished;   // commands still at work on earlier reports
};
State g;

// Reaps the earlier commands that have finished meanwhile.
void reap_finished() {
  std::erase_if(g.unfinished, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

void close_fd() {
  if (g.fd >= 0) ::close(g.fd);
  g.fd = -1;
}

const Target& target() {
  if (!g.parsed) {
    g.target = parse_target(std::getenv("ZEB_PRINTER"));
    g.parsed = true;
  }
  return g.target;
}

// Where a command word would be found; a path must name a program that runs.
std::string find_command(const std::string& word) {
  if (word.find('/') != std::string::npos) return access(word.c_str(), X_OK) == 0 ? word : "";
  return find_program(word);
}

// Which of a child's standard streams is the pipe to the program.
enum class Piped { kInput, kOutput };

// Starts `program` with `argv`, no shell, the one stream on a pipe and the
// others on /dev/null; a child whose output is read runs in the C locale so
// that its words can be read. The program's end of the pipe goes to *fd;
// the child's pid, or -1 when it could not start.
pid_t start_child(const std::string& program, const std::vector<std::string>& argv, Piped piped,
                  int* fd) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  const bool output = piped == Piped::kOutput;
  ChildPlan child;
  child.path = program;
  child.argv = argv;
  child.fds = {{output ? 1 : 0, output ? fds[1] : fds[0]}, {output ? 0 : 1, -1}, {2, -1}};
  if (output) child.env.emplace_back("LC_ALL", "C");
  // A question has a group of its own, so that whatever it started ends
  // with it; a print command stays in ours and hears the terminal hang up.
  child.own_group = output;
  pid_t pid = spawn(child).pid;
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return -1;
  }
  ::close(output ? fds[1] : fds[0]);
  *fd = output ? fds[0] : fds[1];
  return pid;
}

// Runs a command and reads what it writes; true when it ends with 0.
bool run_and_read(const std::vector<std::string>& argv, std::string* out) {
  std::string program = find_command(argv[0]);
  if (program.empty()) return false;
  int from = -1;
  pid_t pid = start_child(program, argv, Piped::kOutput, &from);
  if (pid < 0) return false;
  // A scheduler that does not answer within the time, or a stop signal,
  // ends the question: the printer then reads as not ready.
  bool answered = true;
  char buffer[1024];
  struct timespec start {};
  clock_gettime(CLOCK_MONOTONIC, &start);
  auto left_ms = [&start] {
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    long spent = (now.tv_sec - start.tv_sec) * 1000L + (now.tv_nsec - start.tv_nsec) / 1000000L;
    return spent >= kQuestionWaitMs ? 0 : static_cast<int>(kQuestionWaitMs - spent);
  };
  for (;;) {
    if (wait_for_fd(from, POLLIN, left_ms()) != WaitEnd::kReady) {
      answered = false;
      break;
    }
    ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out->append(buffer, static_cast<std::size_t>(n));
  }
  ::close(from);
  int st = 0;
  if (!answered || wait_for_child(pid, &st, left_ms()) != WaitEnd::kReady) {
    // The question and all it started end here, and the question is reaped.
    kill(-pid, SIGKILL);
    wait_for_child(pid, &st, -1, false);
    return false;
  }
  return WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

// Whether the print queue behind an `lp` command would take and print a
// job now; a stopped or rejecting queue would swallow the report without a
// word. Where the queue's state cannot be asked (no lpstat), it counts as
// ready, as any other print command does.
bool lp_queue_ready(const std::vector<std::string>& argv) {
  if (find_command("lpstat").empty()) return true;
  std::string queue = lp_destination(argv, std::getenv("LPDEST"), std::getenv("PRINTER"));
  if (queue.empty()) {
    std::string text;
    if (!run_and_read({"lpstat", "-d"}, &text)) return false;
    queue = default_destination(text);
    if (queue.empty()) return false;
  }
  std::string text;
  if (!run_and_read({"lpstat", "-p", queue, "-a", queue}, &text)) return false;
  return queue_ready(queue, text);
}

// The last part of a path, as a notice names the file.
std::string base_name(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool is_device(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

bool open_command() {
  const Target& t = target();
  std::string program = find_command(t.argv[0]);
  if (program.empty()) return false;
  reap_finished();
  pid_t pid = start_child(program, t.argv, Piped::kInput, &g.fd);
  if (pid < 0) return false;
  g.child = pid;
  int flags = fcntl(g.fd, F_GETFL);
  if (flags >= 0) fcntl(g.fd, F_SETFL, flags | O_NONBLOCK);
  return true;
}

// Whether a write would go through now. A FIFO nobody reads any more, a
// full pipe or a stalled device must not be written: that would block.
enum class Room { kTakes, kFull, kGone };

Room room(int fd) {
  struct pollfd p {};
  p.fd = fd;
  p.events = POLLOUT;
  if (poll(&p, 1, 0) != 1) return Room::kFull;
  if ((p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return Room::kGone;
  return (p.revents & POLLOUT) != 0 ? Room::kTakes : Room::kFull;
}

// The status of a target that is open: busy while it cannot take bytes;
// gone (its reader closed) it is off line, and the next look opens it
// afresh.
uint8_t open_target_status() {
  switch (room(g.fd)) {
    case Room::kTakes: return kReady;
    case Room::kFull: return kBusy;
    case Room::kGone: break;
  }
  close_fd();
  return kNotSelected;
}

bool ensure_open() {
  if (g.fd >= 0) return true;
  const Target& t = target();
  switch (t.kind) {
    case TargetKind::kNone: return false;
    // Never opened to block: a FIFO without a reader fails at once (ENXIO)
    // and an off-line printer cannot hang the open. The writes wait for a
    // slow printer in a wait that the stop signals end.
    case TargetKind::kFile:
      g.fd = open(t.path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0644);
      return g.fd >= 0;
    case TargetKind::kDevice:
      g.fd = open(t.path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      return g.fd >= 0;
    case TargetKind::kCommand: return open_command();
  }
  return false;
}

}  // namespace

std::vector<std::string> split_words(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  char quote = 0;
  for (char ch : line) {
    if (quote) {
      if (ch == quote) {
        quote = 0;
      } else {
        word += ch;
      }
      continue;
    }
    if (ch == '\'' || ch == '"') {
      quote = ch;
      in_word = true;
      continue;
    }
    if (ch == ' ' || ch == '\t') {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
      continue;
    }
    word += ch;
    in_word = true;
  }
  if (in_word) words.push_back(word);
  return words;
}

Target parse_target(const char* setting) {
  Target t;
  if (setting == nullptr) {
    if (find_command("lp").empty()) return t;
    t.kind = TargetKind::kCommand;
    t.argv = {"lp"};
    return t;
  }
  std::string_view s(setting);
  if (s.empty()) return t;
  if (s.front() == '|') {
    t.argv = split_words(s.substr(1));
    if (!t.argv.empty()) t.kind = TargetKind::kCommand;
    return t;
  }
  t.path = std::string(s);
  t.kind = is_device(t.path) ? TargetKind::kDevice : TargetKind::kFile;
  return t;
}

uint8_t status() {
  const Target& t = target();
  switch (t.kind) {
    case TargetKind::kNone: return kNotSelected;
    case TargetKind::kFile:
      if (!ensure_open()) return kNotSelected;
      return open_target_status();
    case TargetKind::kDevice: {
      int fd = g.fd >= 0 ? g.fd : open(t.path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) return kNotSelected;
      int raw = 0;
      int rc = ioctl(fd, LPGETSTATUS, &raw);
      Room r = room(fd);
      if (fd != g.fd) ::close(fd);
      if (rc != 0) return kNotSelected;
      // The BIOS turns the raw port into its status byte this way.
      uint8_t s = static_cast<uint8_t>((raw & 0xF8) ^ 0x48);
      if (s == kReady && r != Room::kTakes) return kBusy;
      return s;
    }
    case TargetKind::kCommand: {
      std::string program = find_command(t.argv[0]);
      if (program.empty()) return kNotSelected;
      std::string base = program.substr(program.rfind('/') + 1);
      if (base == "lp" && !lp_queue_ready(t.argv)) return kNotSelected;
      return g.fd >= 0 ? open_target_status() : kReady;
    }
  }
  return kNotSelected;
}

std::string lp_destination(const std::vector<std::string>& argv, const char* lpdest,
                           const char* printer) {
  for (std::size_t i = 1; i < argv.size(); ++i) {
    const std::string& w = argv[i];
    if (w == "-d" && i + 1 < argv.size()) return argv[i + 1];
    if (w.size() > 2 && w.compare(0, 2, "-d") == 0) return w.substr(2);
  }
  if (lpdest && *lpdest) return lpdest;
  if (printer && *printer) return printer;
  return "";
}

std::string default_destination(std::string_view lpstat_d) {
  constexpr std::string_view kLead = "system default destination: ";
  std::size_t at = lpstat_d.find(kLead);
  if (at == std::string_view::npos) return "";
  std::string_view rest = lpstat_d.substr(at + kLead.size());
  std::size_t end = rest.find_first_of(" \t\r\n");
  return std::string(rest.substr(0, end));
}

bool queue_ready(const std::string& queue, std::string_view lpstat_pa) {
  std::string printer_line = "printer " + queue + " ";
  std::string accepting = "\n" + queue + " accepting requests";
  std::string text = "\n" + std::string(lpstat_pa);
  std::size_t p = text.find("\n" + printer_line);
  if (p == std::string::npos) return false;
  if (text.compare(p + 1 + printer_line.size(), 8, "disabled") == 0) return false;
  return text.find(accepting) != std::string::npos;
}

bool write(std::string_view bytes) {
  if (!ensure_open()) {
    g.write_failed = true;
    return false;
  }
  while (!bytes.empty()) {
    ssize_t n = ::write(g.fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      // A slow printer: wait until it takes more. The short pause keeps a
      // driver that always reports itself writable from spinning.
      if (wait_for_fd(g.fd, POLLOUT, -1) != WaitEnd::kReady ||
          wait_for_fd(-1, 0, 10) == WaitEnd::kStopped) {
        g.write_failed = true;
        return false;
      }
      continue;
    }
    if (n <= 0) {  // EPIPE included: the printer went away
      g.write_failed = true;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool end_job() {
  bool whole = !g.write_failed;
  g.write_failed = false;
  // A file or device is closed after each report; a command gets the end
  // of its input, which is what makes lp send the job.
  if (g.fd >= 0 && ::close(g.fd) != 0 && target().kind != TargetKind::kCommand) whole = false;
  g.fd = -1;
  if (g.child > 0) {
    int st = 0;
    switch (wait_for_child(g.child, &st, kCommandExitWaitMs)) {
      case WaitEnd::kReady:
        if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) whole = false;
        break;
      case WaitEnd::kTimeout:
      case WaitEnd::kStopped:
      case WaitEnd::kError:
        // Still at work: it finishes on its own, or ends with the terminal.
        g.unfinished.push_back(g.child);
        break;
    }
    g.child = 0;
  }
  return whole;
}

std::string unwritable() {
  const Target& t = target();
  if (t.kind != TargetKind::kFile && t.kind != TargetKind::kDevice) return "";
  if (g.fd >= 0) return "";
  // Asked without making the file: a report that is not printed leaves none.
  int fd = open(t.path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
    return "";
  }
  // A FIFO without a reader is a printer switched off, not a wrong path.
  if (errno == ENXIO) return "";
  if (errno == ENOENT && t.kind == TargetKind::kFile) {
    std::string dir = t.path.substr(0, t.path.find_last_of('/') + 1);
    if (dir.empty()) dir = ".";
    struct stat st {};
    if (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(dir.c_str(), W_OK | X_OK) == 0)
      return "";  // the file is made with the first report
  }
  return base_name(t.path);
}

std::string file_name() {
  const Target& t = target();
  return t.kind == TargetKind::kFile ? base_name(t.path) : "";
}

void close() {
  end_job();
  reap_finished();
  // The terminal hung up: the commands still at work end with it, as the
  // commands started from its shell do. Otherwise a command gets a few
  // seconds to finish and then goes on by itself.
  const bool hang_up = g_stop_signal == SIGHUP;
  for (pid_t pid : g.unfinished) {
    if (hang_up) {
      kill(pid, SIGHUP);
      kill(pid, SIGCONT);
    }
    wait_for_child(pid, nullptr, kCommandExitWaitMs, !hang_up);
  }
  g.unfinished.clear();
}

}  // namespace zeb::pc::printer
