// The bytes the terminal console sends, read off a pseudo-terminal: the
// characters fit the terminal's set, and a program that polls the clock
// keeps the cursor hidden.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>

namespace {

// The demo's output on an 80x25 pseudo-terminal for `ms`, under `env`.
std::string demo_output(const std::map<std::string, std::string>& env, int ms) {
  struct winsize ws {};
  ws.ws_row = 25;
  ws.ws_col = 80;
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid == 0) {
    setenv("TERM", "tmux-256color", 1);
    unsetenv("ZEB_CONSOLE");
    unsetenv("ZEB_CHARSET");
    unsetenv("ZEB_BLOCKS");
    for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
    if (chdir(ZEB_DEMO_DIR) != 0) _exit(126);
    execl("./demo", "demo", static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string out;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    end - std::chrono::steady_clock::now())
                                    .count());
    if (left <= 0) break;
    struct pollfd p {master, POLLIN, 0};
    if (poll(&p, 1, left) <= 0) continue;
    char buf[4096];
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  close(master);
  return out;
}

bool all_ascii(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

TEST(TerminalCharset, CharactersFitTheTerminalsSet) {
  const std::string kCorner = "\xE2\x95\x94";  // the box's double corner in UTF-8
  const std::string kDegreeUtf8 = "\xC2\xB0";
  const std::string kLineDrawingOn = "\x0e";  // smacs of tmux-256color
  struct Case {
    const char* what;
    std::map<std::string, std::string> env;
    bool ascii_only;
    std::string present;  // bytes that must be there
    std::string absent;   // bytes that must not
  } cases[] = {
      {"UTF-8 locale", {{"LC_ALL", "C.UTF-8"}}, false, kCorner, kLineDrawingOn},
      {"C locale: ASCII and line drawing", {{"LC_ALL", "C"}}, true, kLineDrawingOn, ""},
      {"setting: ASCII in a UTF-8 locale", {{"LC_ALL", "C.UTF-8"}, {"ZEB_CHARSET", "ascii"}}, true,
       kLineDrawingOn, ""},
      {"setting: Latin-1", {{"LC_ALL", "C"}, {"ZEB_CHARSET", "latin1"}}, false, "\xB0",
       kDegreeUtf8},
      {"setting: UTF-8 in the C locale", {{"LC_ALL", "C"}, {"ZEB_CHARSET", "utf-8"}}, false,
       kCorner, kLineDrawingOn},
  };
  for (const Case& c : cases) {
    std::string out = demo_output(c.env, 1500);
    ASSERT_NE(out.find("ZEB terminal demo"), std::string::npos) << c.what << "\n" << out;
    if (c.ascii_only) {
      EXPECT_TRUE(all_ascii(out)) << c.what;
    }
    EXPECT_NE(out.find(c.present), std::string::npos) << c.what;
    if (!c.absent.empty()) {
      EXPECT_EQ(out.find(c.absent), std::string::npos) << c.what;
    }
  }
}

// The demo polls the clock and redraws its seconds: the cursor is hidden
// once and never shown again.
TEST(TerminalCursor, HiddenWhileTheProgramPollsTheClock) {
  std::string out = demo_output({{"LC_ALL", "C.UTF-8"}}, 3500);
  std::size_t first = out.find("Seconds: 0");
  ASSERT_NE(first, std::string::npos) << out;
  EXPECT_GT(out.size(), out.find("q quit") + 10) << "no clock tick after the first frame";
  const std::string civis = "\x1b[?25l", cnorm = "\x1b[34h\x1b[?25h";  // tmux-256color's
  EXPECT_NE(out.find(civis), std::string::npos);
  EXPECT_EQ(out.find(cnorm), std::string::npos) << "the cursor was shown";
}

}  // namespace
