// The suite as a student gets it: installed into a scratch prefix (and, in
// the package test, unpacked from the Debian package), started through the
// installed launcher on the scripted console.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "script_runner/script_runner.h"
#include "tests/support/shell.h"

namespace fs = std::filesystem;

namespace zeb::testing {
namespace {

// The same list serves several checks: present in libexec but absent from bin, copied into a
// prepared course directory, listed in the package, and answering --help and --version. A program
// added here is therefore expected in all of these places.
const char* const kPrograms[] = {"zeb_menu", "zeb_s", "zeb_sx", "zeb_st",
                                 "zeb_ss",   "qs_set", "intro"};
// The web server and its helpers, beside the programs.
const char* const kServeTools[] = {"zeb_serve", "zeb_roster", "zeb_progress"};
// The installed copies are compared byte for byte with web/page in the build tree, so a file
// missing from either side shows up as a difference.
const char* const kWebPage[] = {"index.html", "signin.html", "teacher.html",
                                "style.css",  "screen.js",   "keys.js"};
// The two cases that start the server look for the 16-row font here and skip themselves when it is
// absent.
const char* const kFontsDir = "/usr/share/consolefonts";
const std::string kVersion = ZEB_TEST_VERSION;
// A score file as it looks in the middle of a test: the menu is expected to show the name on the
// first line together with "Test Mode in progress". The text ends without a line break, so a
// program that rewrote the file in its own form would most likely not reproduce it byte for byte.
const std::string kOldScores =
    "Maria Lopez\r\n1687\r\n1687\r\n1\r\n99\r\n2330000000000000000000000000000000000000";

// The practice tests: their numbers, the compiled course of each in the
// build tree and the menu title that shows which one runs.
const int kTests[] = {1, 2, 3};

// The build tree keeps the first test's course in a directory without a number. Test 2 comes from
// course-data-2 and test 3 from course-data-3.
fs::path built_course(int test) {
  return test == 1 ? fs::path(course_data_dir())
                   : fs::path(ZEB_TEST_BUILD_DIR) / ("course-data-" + std::to_string(test));
}

// Every test but `test`.
std::vector<int> others_of(int test) {
  // Keeps the order of kTests: others_of(2) gives 1 and 3.
  std::vector<int> out;
  for (int t : kTests)
    if (t != test) out.push_back(t);
  return out;
}

// Test 2 gives "ZEB SCIENCE MENU : TEST #2". The number at the end tells the menus of the tests
// apart.
std::string menu_title(int test) { return "ZEB SCIENCE MENU : TEST #" + std::to_string(test); }

// The course files of test N, which the launcher copies into its course
// directory beside the programs, the manual and the score file.
std::vector<std::string> course_files(int test) {
  // The names come from the build tree, not from the installed one, so a file that the install
  // rules forget is still looked for and reported. The order is whatever the directory yields;
  // callers go name by name or use the count.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(built_course(test)))
    names.push_back(e.path().filename());
  return names;
}

// An installed tree under a scratch root, removed at the end.
class InstalledTree {
 public:
  // mkdtemp creates the directory with access for its owner alone and writes the final name into
  // the array, which is why the template is a writable array and not a pointer to a literal.
  // Without a scratch directory no case can run, so a failure aborts.
  InstalledTree() {
    char tmpl[] = "/tmp/zeb-install-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    root_ = tmpl;
    // Readable to the unprivileged user some cases run as.
    fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
  }
  ~InstalledTree() {
    // The overload with an error code does not throw. An exception leaving a destructor would end
    // the whole test program over a leftover file.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  const fs::path& root() const { return root_; }
  fs::path usr() const { return root_ / "usr"; }
  fs::path launcher() const { return usr() / "bin/zeb-science"; }
  fs::path programs() const { return usr() / "libexec/zeb-science"; }
  // Follows the installed naming, where the first test has a number too: course(1) is
  // share/zeb-science/test1, although its build directory has none.
  fs::path course(int test) const {
    return usr() / "share/zeb-science" / ("test" + std::to_string(test));
  }
  fs::path docs() const { return usr() / "share/doc/zeb-science"; }
  fs::path web() const { return usr() / "share/zeb-science/web"; }

 private:
  fs::path root_;
};

// One installation is shared by all the cases of the suite, because installing is slow compared
// with a launch. The cases must leave the tree as they found it. What a case changes goes under
// its own dir_, which is made anew with the fixture object.
class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tree_ = new InstalledTree;
    std::string log;
    // The result is only stored here. SetUp asserts it before every case, so a failed installation
    // fails each case with the log of the install command instead of with puzzling errors about
    // missing files.
    install_status_ = shell(shell_quote(ZEB_TEST_CMAKE) + " --install " + shell_quote(ZEB_TEST_BUILD_DIR) +
                                " --strip --prefix " + shell_quote(tree_->usr()),
                            &log);
    install_log_ = log;
  }
  static void TearDownTestSuite() {
    delete tree_;
    tree_ = nullptr;
  }
  // A fatal failure in SetUp keeps the body of the test from running, so the cases may rely on a
  // complete tree.
  void SetUp() override { ASSERT_EQ(install_status_, 0) << install_log_; }

  const InstalledTree& tree() const { return *tree_; }
  // Only the path: the directory is not created here. Several cases depend on that, either to see
  // the launcher create it or to prove that a refused start created nothing.
  std::string home() const { return dir_.file("home"); }

  // The installed launcher with `words`, in the scratch directory, with
  // ZEB_HOME at home() unless `env` says otherwise.
  RunResult launch(const std::vector<std::string>& words, const std::string& script,
                   Env env = {}) const {
    // A case that passes ZEB_HOME as an empty string counts as having set it and keeps the empty
    // value. CourseDirectoryComesFromTheSettings uses this to reach the fallbacks.
    if (!env.count("ZEB_HOME")) env["ZEB_HOME"] = home();
    // emplace leaves an existing entry alone, so a case can still choose its own value for
    // ZEB_GRAPHICS.
    env.emplace("ZEB_GRAPHICS", "0");
    std::vector<std::string> argv{tree_->launcher()};
    argv.insert(argv.end(), words.begin(), words.end());
    return collect(dir_, launch_command(dir_, argv, script, env));
  }

  CourseDir dir_{false};

 private:
  static InstalledTree* tree_;
  static int install_status_;
  static std::string install_log_;
};

InstalledTree* Installed::tree_ = nullptr;
// Starts as a failure, so SetUp cannot pass unless the installation has really run and returned 0.
int Installed::install_status_ = -1;
std::string Installed::install_log_;

// What a launcher must have laid out in the course directory `home` of
// test N, from the tree it came from.
void expect_prepared(const std::string& home, const InstalledTree& tree, int test = 1) {
  // Compares the course directory with the installed tree, not with the build tree. Differences
  // are reported with EXPECT, so one run names every wrong file. Files beyond the expected ones
  // are not looked at, which lets the callers keep score files and notes in the same directory.
  for (const std::string& name : course_files(test))
    EXPECT_EQ(read_text_file(fs::path(home) / name), read_text_file(tree.course(test) / name)) << name;
  for (const char* p : kPrograms) {
    fs::path copy = fs::path(home) / p;
    EXPECT_EQ(read_text_file(copy), read_text_file(tree.programs() / p)) << p;
    // Reading follows links, so the comparison above would also pass for a link into the installed
    // tree. This line demands a real copy.
    EXPECT_FALSE(fs::is_symlink(copy)) << p;
    EXPECT_NE(fs::status(copy).permissions() & fs::perms::owner_exec, fs::perms::none) << p;
  }
  EXPECT_EQ(read_text_file(fs::path(home) / "manual.txt"), read_text_file(tree.docs() / "manual.txt"));
}

// Checks the installed tree in both directions: what must be there, compared with the build tree,
// and what must not be, such as programs in bin or extra entries in share/zeb-science.
TEST_F(Installed, LaysOutTheGnuDirectories) {
  for (const char* p : kPrograms) {
    fs::path exe = tree().programs() / p;
    EXPECT_TRUE(fs::is_regular_file(exe)) << exe;
    EXPECT_EQ(access(exe.c_str(), X_OK), 0) << exe;
    EXPECT_FALSE(fs::exists(tree().usr() / "bin" / p)) << "only the launcher goes in bin: " << p;
  }
  for (const char* t : kServeTools) {
    fs::path exe = tree().programs() / t;
    EXPECT_EQ(access(exe.c_str(), X_OK), 0) << exe;
    EXPECT_FALSE(fs::exists(tree().usr() / "bin" / t)) << t;
  }
  // The build tree's web/page is the reference, so the test needs no copy of the page's text of
  // its own.
  for (const char* f : kWebPage)
    EXPECT_EQ(read_text_file(tree().web() / f), read_text_file(fs::path(ZEB_TEST_BUILD_DIR) / "web/page" / f))
        << f;
  EXPECT_EQ(access(tree().launcher().c_str(), X_OK), 0);
  for (int test : kTests)
    for (const std::string& name : course_files(test))
      EXPECT_EQ(read_text_file(tree().course(test) / name), read_text_file(built_course(test) / name))
          << test << " " << name;
  // Every test carries its charts as tables.
  EXPECT_EQ(course_files(1).size(), 23u);
  // The later tests carry their own chart captions and test card besides.
  for (int test : others_of(1)) EXPECT_EQ(course_files(test).size(), 25u) << test;
  // The counts above would still hold if one file were replaced by another, so the files that
  // matter here are also looked for by name.
  for (int test : kTests) EXPECT_TRUE(fs::is_regular_file(tree().course(test) / "zebtable.dat")) << test;
  // These two belong to the later tests alone and make up the difference between their 25 files
  // and the first test's 23.
  for (const char* own : {"zeblabel.dat", "zebtest.dat"}) {
    for (int test : others_of(1)) EXPECT_TRUE(fs::is_regular_file(tree().course(test) / own)) << test << own;
    EXPECT_FALSE(fs::exists(tree().course(1) / own)) << own;
  }
  // Nothing but the tests' course directories and the page beside them.
  std::vector<std::string> shared;
  for (const auto& e : fs::directory_iterator(tree().usr() / "share/zeb-science"))
    shared.push_back(e.path().filename());
  // A directory is read in no particular order; sorting makes the comparison with the fixed list
  // possible.
  std::sort(shared.begin(), shared.end());
  EXPECT_EQ(shared, (std::vector<std::string>{"test1", "test2", "test3", "web"}));

  std::string manual = read_text_file(tree().docs() / "manual.txt");
  EXPECT_NE(manual.find("Student's Manual"), std::string::npos);
  // Markdown starts a picture with these two characters. The text manual must name the chart files
  // in plain words instead, as the next two checks require.
  EXPECT_EQ(manual.find("!["), std::string::npos) << "picture markup left in the text";
  EXPECT_NE(manual.find("charts/chart1-water-intake.png"), std::string::npos);
  EXPECT_NE(manual.find("charts/test2-chart1-oxygen-binding.png"), std::string::npos);
  // A PNG file begins with one byte outside ASCII followed by the letters PNG, so the three
  // characters from index 1 show that a real picture was installed and not an empty or a text
  // file.
  for (const char* chart :
       {"chart1-water-intake.png", "chart2-protein.png", "chart3-vapor-pressure.png",
        "chart4-conductivity.png", "title-picture.png", "test2-chart1-oxygen-binding.png",
        "test2-chart2-speed-of-sound.png", "test2-chart3-titration.png",
        "test2-chart4-atmosphere.png"})
    EXPECT_EQ(read_text_file(tree().docs() / "charts" / chart).substr(1, 3), "PNG") << chart;

  std::string page;
  // Unpacking through gzip also proves that the installed page is a valid compressed file before
  // its text is searched.
  ASSERT_EQ(shell("gzip -dc " + shell_quote(tree().usr() / "share/man/man1/zeb-science.1.gz"), &page),
            0);
  EXPECT_NE(page.find(".TH ZEB-SCIENCE 1"), std::string::npos);
  EXPECT_NE(page.find("ZEB Science " + kVersion), std::string::npos);
  EXPECT_NE(page.find("ZEB_HOME"), std::string::npos);
  for (const char* word : {".B zeb-science serve", ".B zeb-science roster", ".B ZEB_FONTS"})
    EXPECT_NE(page.find(word), std::string::npos) << word;
}

// One answer of the server at 127.0.0.1:port to a GET of `target`: the
// whole response, head and body, or empty when there was none.
std::string http_get(int port, const std::string& target, const std::string& cookie = "") {
  // Makes a fresh connection for one request, with no cookies remembered between calls: a caller
  // passes the cookie it wants sent. When the socket, the connection or the write fails, the
  // result is empty and status_of turns it into 0.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return {};
  // Bounds each single read to 30 seconds, so a server that accepts the connection and then stays
  // silent fails the test instead of hanging it. What had arrived by then is still returned.
  timeval limit{30, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    // "Connection: close" matters: the loop below reads until the server closes the connection and
    // does not look at Content-Length. On a connection kept open it would wait for the receive
    // timeout.
    std::string req = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                      "\r\nConnection: close\r\n";
    if (!cookie.empty()) req += "Cookie: " + cookie + "\r\n";
    req += "\r\n";
    // The answer is read only if the whole request went out in one write; a partly sent request
    // counts as no answer.
    if (write(fd, req.data(), req.size()) == static_cast<ssize_t>(req.size())) {
      char buf[8192];
      ssize_t n;
      while ((n = read(fd, buf, sizeof buf)) > 0) answer.append(buf, static_cast<size_t>(n));
    }
  }
  close(fd);
  return answer;
}

// "HTTP/1.1 303 See Other" gives 303. Anything that does not begin with such a status line, an
// empty answer included, gives 0, which equals none of the statuses the tests expect.
int status_of(const std::string& response) {
  std::smatch m;
  if (!std::regex_search(response, m, std::regex("^HTTP/1\\.1 (\\d{3}) "))) return 0;
  return std::stoi(m[1]);
}

std::string body_of(const std::string& response) {
  // The first empty line ends the head. Its four characters are skipped and the rest is returned
  // as it came, so the comparisons with files also require the server to send the body without a
  // transfer coding.
  auto at = response.find("\r\n\r\n");
  return at == std::string::npos ? std::string() : response.substr(at + 4);
}

// The installed launcher's serve, with its standard output on a pipe and
// its standard error in a file.
struct Served {
  pid_t pid = -1;
  int out = -1;
};

// Runs the launcher directly and not through the scripted console, since the server is to be
// driven over HTTP and by a signal. The returned process id is the one that was started here, so a
// signal and waitpid reach it without a shell in between.
Served start_serving(const fs::path& launcher, const std::vector<std::string>& words,
                     const std::string& zeb_home, const fs::path& err_file) {
  int p[2];
  if (pipe(p) != 0) std::abort();
  Served s;
  s.pid = fork();
  if (s.pid == 0) {
    // Standard output goes to the pipe so that the caller can wait for the URL. Errors go to a
    // file instead, where they cannot mix with that line and can be read after the process has
    // ended.
    dup2(p[1], 1);
    int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(err, 2);
    // With an empty standard input the server cannot take keys from the terminal the tests run in.
    int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    // After dup2 the descriptor 1 is the child's hold on the pipe. A spare copy left open would be
    // inherited over exec and could keep the pipe open after standard output was closed.
    close(p[0]);
    close(p[1]);
    // Changes the child's own environment after the fork; the test program's environment stays as
    // it is for the cases that follow.
    setenv("ZEB_HOME", zeb_home.c_str(), 1);
    // Without this a setting of the shell that runs the tests, or of the scripted console, could
    // change how the server starts.
    unsetenv("ZEB_CONSOLE");
    unsetenv("ZEB_FONTS");
    std::vector<std::string> argv{launcher.string()};
    argv.insert(argv.end(), words.begin(), words.end());
    // execv wants pointers to writable characters and a null pointer at the end. The pointers
    // refer to the strings in argv, so argv must not grow or change once this list is filled.
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    execv(args[0], args.data());
    // Reached only when execv fails. _exit leaves out the exit handlers and the output buffers
    // copied from the parent, which would otherwise print test output twice. 127 is the code a
    // shell uses for a command it cannot find.
    _exit(127);
  }
  // The parent must give up its writing end, or the pipe would never report its end and
  // read_output would run to its time limit even after the server had gone.
  close(p[1]);
  s.out = p[0];
  return s;
}

// What the server wrote on its standard output until `done` holds or it
// closed the pipe, waiting at most `seconds`.
std::string read_output(int fd, int seconds, bool until_line) {
  // With until_line set, the wait ends as soon as a newline has arrived, and whatever came in the
  // same read is kept. Without it the pipe is read until the other side closes it. When the time
  // runs out the text so far is returned, so the caller has to judge whether it is complete.
  std::string text;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (until_line && text.find('\n') != std::string::npos) break;
    pollfd pfd{fd, POLLIN, 0};
    // Waits in slices of 200 milliseconds so that the time limit is looked at again even when
    // nothing arrives; the limit can be passed by about one slice. A closed pipe also wakes poll,
    // and the read below then returns 0.
    if (poll(&pfd, 1, 200) <= 0) continue;
    char buf[512];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  return text;
}

// zeb-science serve from the scratch prefix: one URL on the loopback
// address with a token, the page only with that token, and SIGTERM ends it
// with success.
TEST_F(Installed, ServePrintsOneUrlAndServesThePageOnlyWithItsToken) {
  // The server is started with the fonts of this directory, so a machine without them skips the
  // case instead of failing it.
  if (!fs::exists(fs::path(kFontsDir) / "Uni2-VGA16.psf.gz"))
    GTEST_SKIP() << "no VGA console fonts in " << kFontsDir << " (console-setup-linux)";
  fs::path err_file = dir_.file("serve.err");
  Served s = start_serving(tree().launcher(), {"serve", "--test", "2"}, home(), err_file);
  // Waiting for the line is also how the test learns that the server is ready, so no fixed sleep
  // is needed before the first request.
  std::string line = read_output(s.out, 60, true);
  std::smatch m;
  // regex_match has to cover the whole output: one line, the loopback address, a port, a token of
  // 64 hexadecimal digits and nothing before or after.
  bool url = std::regex_match(line, m, std::regex("http://127\\.0\\.0\\.1:(\\d+)/\\?token=([0-9a-f]{64})\n"));
  EXPECT_TRUE(url) << "output: " << line << "\nerrors: " << read_text_file(err_file);
  // A condition and not an ASSERT: leaving the function here would skip the shutdown below and
  // leave a server running after the test.
  if (url) {
    int port = std::stoi(m[1]);
    std::string token = m[2];
    // The course directory of the test is prepared before the server starts.
    expect_prepared(home() + "/test2", tree(), 2);

    // The link with the token does not deliver the page itself. It answers with a redirect that
    // stores the token in a cookie, and the requests after it identify themselves by that cookie
    // alone.
    std::string link = http_get(port, "/?token=" + token);
    EXPECT_EQ(status_of(link), 303) << link;
    EXPECT_NE(link.find("Set-Cookie: zeb_token=" + token + "; Path=/; HttpOnly; SameSite=Strict"),
              std::string::npos)
        << link;
    std::string cookie = "zeb_token=" + token;
    std::string page = http_get(port, "/", cookie);
    EXPECT_EQ(status_of(page), 200) << page;
    // The server must hand out the installed page unchanged, to the byte.
    EXPECT_EQ(body_of(page), read_text_file(tree().web() / "index.html"));
    std::string script = http_get(port, "/screen.js", cookie);
    EXPECT_EQ(status_of(script), 200);
    EXPECT_EQ(body_of(script), read_text_file(tree().web() / "screen.js"));
    // The glyphs of the 16-row font, one byte a row for each of 256 codes.
    std::string font = http_get(port, "/font/16", cookie);
    EXPECT_EQ(status_of(font), 200);
    // 256 codes times 16 rows of one byte make 4096 bytes.
    EXPECT_EQ(body_of(font).size(), 256u * 16u);

    // Covers each way in, the address and the cookie, with the token missing or different, and the
    // script and the font as well as the page. A refusal must be 403 and must not contain any of
    // the page.
    struct Refused {
      const char* what;
      std::string target, cookie;
    } refused[] = {
        {"no token", "/", ""},
        {"a wrong token", "/?token=" + std::string(64, '0'), ""},
        {"a wrong cookie", "/", "zeb_token=" + std::string(64, '0')},
        {"the script without the token", "/screen.js", ""},
        {"the font without the token", "/font/16", ""},
    };
    for (const Refused& r : refused) {
      std::string answer = http_get(port, r.target, r.cookie);
      EXPECT_EQ(status_of(answer), 403) << r.what << "\n" << answer;
      EXPECT_EQ(answer.find("<html"), std::string::npos) << r.what;
    }
  }
  ASSERT_EQ(kill(s.pid, SIGTERM), 0);
  // Reads until the server has closed its output, which gives it up to 60 seconds to shut down and
  // collects anything it printed after the URL.
  std::string rest = read_output(s.out, 60, false);
  int status = 0;
  ASSERT_EQ(waitpid(s.pid, &status, 0), s.pid);
  close(s.out);
  // Separates a server that handled SIGTERM and exited by itself from one that the signal simply
  // killed; only the first has an exit status to check.
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0) << read_text_file(err_file);
  EXPECT_EQ(rest, "") << "the URL is the only output";
}

// A class takes the test that --test names, and a student listed in the
// class's tests file another one; a course directory that holds one test
// never gets another's course laid over it, nor a test that is not there.
TEST_F(Installed, ClassTakesItsTestAndAStudentTheirOwn) {
  if (!fs::exists(fs::path(kFontsDir) / "Uni2-VGA16.psf.gz"))
    GTEST_SKIP() << "no VGA console fonts in " << kFontsDir << " (console-setup-linux)";
  // The class directory holds the roster, the tests file and one course directory for each
  // student, named after the id.
  const fs::path klass = dir_.file("class");
  fs::create_directories(klass);
  for (const char* id : {"ann", "ben"}) {
    std::string log;
    // The roster command takes the password from standard input, so it is piped in. The first call
    // also has to create the roster file, as nothing else here makes it.
    ASSERT_EQ(shell("echo pass-word-7 | " + shell_quote(tree().launcher()) + " roster " +
                        shell_quote(klass / "roster") + " student " + id + " " + id,
                    &log),
              0)
        << log;
  }
  // The file may hold comment lines; an entry is a student's id and the number of a test. The
  // first student is not listed and so takes the class's test.
  write_text_file(klass / "tests", "# who takes another test than the class\nben 3\n");
  // Starts the class server, ends it again and returns its exit status with its error text. A
  // status of -1 means that it ended by a signal. Port 0 lets the system choose a free port, so
  // runs do not collide.
  const auto serve = [&](int test) {
    fs::path err_file = dir_.file("class.err");
    Served s = start_serving(tree().launcher(),
                             {"serve", "--class", klass, "--test", std::to_string(test), "--listen",
                              "127.0.0.1:0"},
                             home(), err_file);
    std::string line = read_output(s.out, 60, true);
    // A line of output means that the server is up and must be told to stop. A launcher that
    // refuses prints nothing on standard output and ends by itself; a signal sent then could hide
    // the exit status that is to be checked.
    if (!line.empty()) kill(s.pid, SIGTERM);
    read_output(s.out, 60, false);
    int status = 0;
    waitpid(s.pid, &status, 0);
    close(s.out);
    return std::pair{WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_text_file(err_file)};
  };
  auto [status, err] = serve(2);
  EXPECT_EQ(status, 0) << err;
  // Both directories are ready after a single start, although no student has signed in.
  expect_prepared(klass / "ann", tree(), 2);
  expect_prepared(klass / "ben", tree(), 3);
  // Kept to show after the refused start below that the student's record is still the same.
  const std::string bens = read_text_file(klass / "ben/ss_zeb.dat");
  // The teacher's page names each student's test, from the tool it runs in
  // the student's directory.
  for (const auto& [id, test] : {std::pair{"ann", "TEST #2"}, std::pair{"ben", "TEST #3"}}) {
    // One line with tabs between the fields: name, state, questions done, total score and the
    // three topics. The topics' 15, 18 and 7 questions add up to the 40. The name is the one of a
    // fresh score file, not the one in the roster.
    std::string row;
    EXPECT_EQ(shell("cd " + shell_quote(klass / id) + " && " + shell_quote(tree().programs() / "zeb_progress"), &row),
              0);
    EXPECT_EQ(row, std::string("NEW STUDENT\t") + test + ": nothing started\t0 of 40\t0 (0.0%)\t0 of 15 (0.0%)\t" +
                       "0 of 18 (0.0%)\t0 of 7 (0.0%)\n")
        << id;
  }

  // The directory was prepared with test 3 above, so this entry now contradicts what it holds.
  write_text_file(klass / "tests", "ben 2\n");
  std::tie(status, err) = serve(2);
  EXPECT_EQ(status, 1);
  // One student's conflict stops the start for the whole class, and the message names that
  // student's directory, so a teacher can see which entry to correct.
  EXPECT_EQ(err, "zeb-science: the course directory holds TEST #3, not TEST #2; each test keeps its own: " +
                     (klass / "ben").string() + "\n");
  // The refusal must come before anything is copied: the test card still names test 3 and the
  // scores are untouched.
  EXPECT_EQ(read_text_file(klass / "ben/zebtest.dat").substr(0, 9), "TEST #3\r\n");
  EXPECT_EQ(read_text_file(klass / "ben/ss_zeb.dat"), bens);

  // A number that matches no installed test is refused with the student, the number and the file
  // named, instead of falling back to the class's test.
  write_text_file(klass / "tests", "ann 2\nben 7\n");
  std::tie(status, err) = serve(2);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(err, "zeb-science: the class's tests file gives ben the test '7'; the tests are 1, 2 and 3: " +
                     (klass / "tests").string() + "\n");
}

// Each test in its own course directory under the data directory, which
// does not exist yet, two levels down; the other test's stays unmade.
TEST_F(Installed, LauncherPreparesTheCourseDirectoryOfTheTestAndStartsTheMenu) {
  // None of these levels exists, so the launcher has to create the parents as well.
  std::string data = dir_.file("new/place/data");
  // Covers the default and both spellings of the option, with a separate word and with an equals
  // sign.
  struct Case {
    std::vector<std::string> words;
    int test;
  } cases[] = {
      {{}, 1}, {{"--test", "1"}, 1}, {{"--test", "2"}, 2}, {{"--test=2"}, 2}, {{"--test", "3"}, 3},
  };
  for (const Case& c : cases) {
    // Starts every case from nothing, so that directories left by the case before cannot satisfy
    // or spoil the checks.
    fs::remove_all(data);
    RunResult r = launch(c.words, "Space dump Esc", {{"ZEB_HOME", data}});
    std::string home = data + "/test" + std::to_string(c.test);
    EXPECT_EQ(r.exit_code, 0) << c.test << " " << r.err;
    ASSERT_FALSE(r.screens.empty()) << c.test << " " << r.err;
    EXPECT_EQ(r.screens.front().program, "zeb_menu");
    EXPECT_TRUE(r.screens.front().contains(menu_title(c.test))) << c.test;
    EXPECT_TRUE(r.screens.front().contains("NEW STUDENT")) << c.test;
    expect_prepared(home, tree(), c.test);
    // The 11 letters and the space of the name together with CR and LF make the 13 characters
    // compared.
    EXPECT_EQ(read_text_file(fs::path(home) / "ss_zeb.dat").substr(0, 13), "NEW STUDENT\r\n");
    for (int other : others_of(c.test))
      EXPECT_FALSE(fs::exists(data + "/test" + std::to_string(other))) << c.test << " " << other;
    // A score file directly in the data directory would be the one-folder layout, which the
    // launcher has to move away when it finds it.
    EXPECT_FALSE(fs::exists(data + "/ss_zeb.dat")) << c.test;
  }
}

// The tests keep their records apart: a start of one leaves the other's
// course directory as it was, to the byte and the time stamp.
TEST_F(Installed, OneTestNeverTouchesTheOthersFiles) {
  // Each test takes its turn as the one that is started, with all the others prepared beforehand
  // as bystanders.
  for (int test : kTests) {
    fs::remove_all(home());
    fs::path mine = fs::path(home()) / ("test" + std::to_string(test));
    // Holds the stamps of the bystander handled last. That is enough for all of them, since the
    // touch below sets the same date everywhere.
    struct stat before {};
    for (int other : others_of(test)) {
      fs::path theirs = fs::path(home()) / ("test" + std::to_string(other));
      // Lays out the directory without starting a program, so the fixture files can be put in
      // place before the start under test.
      ASSERT_EQ(launch({"--prepare", "--test", std::to_string(other)}, "", {}).exit_code, 0);
      write_text_file(theirs / "ss_zeb.dat", kOldScores);
      write_text_file(theirs / "zeb_resume.dat", "a side file of the suite\n");
      // Must come after the two writes: creating a file changes the time stamp of its directory.
      // With a date far in the past, any later change shows even when seconds are compared.
      shell("touch -d '2001-01-01 00:00' " + shell_quote(theirs) + " " + shell_quote(theirs / "ss_zeb.dat") +
            " " + shell_quote(theirs / "zeb_resume.dat"));
      ASSERT_EQ(stat((theirs / "ss_zeb.dat").c_str(), &before), 0);
    }

    // A new student's name entered in this test's menu is written to its
    // own score file only.
    RunResult r = launch({"--test", std::to_string(test)}, "Space f y \"Ada\" Enter dump Esc", {});
    EXPECT_EQ(r.exit_code, 0) << test << " " << r.err;
    ASSERT_FALSE(r.screens.empty()) << test << " " << r.err;
    const Screen* dumped = nullptr;
    // Picks the screen that the script dumped after the name was entered; the screens recorded
    // before it still show the menu without the name. The pointer stays valid because r lives to
    // the end of the loop body.
    for (const auto& screen : r.screens)
      if (screen.program == "zeb_menu" && screen.reason == "dump") dumped = &screen;
    ASSERT_NE(dumped, nullptr) << test;
    const auto& menu = *dumped;
    EXPECT_TRUE(menu.contains(menu_title(test))) << test << "\n" << menu.str();
    EXPECT_TRUE(menu.contains("Ada")) << test;
    EXPECT_EQ(read_text_file(mine / "ss_zeb.dat").substr(0, 5), "Ada\r\n") << test;
    for (int other : others_of(test)) {
      fs::path theirs = fs::path(home()) / ("test" + std::to_string(other));
      EXPECT_EQ(read_text_file(theirs / "ss_zeb.dat"), kOldScores) << test << " " << other;
      EXPECT_EQ(read_text_file(theirs / "zeb_resume.dat"), "a side file of the suite\n") << test << " " << other;
      struct stat after {};
      ASSERT_EQ(stat((theirs / "ss_zeb.dat").c_str(), &after), 0);
      EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec) << test << " " << other;
      // A directory's own time stamp changes when an entry is created, removed or renamed, so this
      // also catches a temporary file that was made and deleted again, which a look at the
      // contents would miss.
      struct stat dir_after {};
      ASSERT_EQ(stat(theirs.c_str(), &dir_after), 0);
      EXPECT_EQ(dir_after.st_mtim.tv_sec, before.st_mtim.tv_sec) << test << " " << other << ": a file came or went";
    }
  }
}

// The data directory of the one-folder layout held TEST #1's score file
// itself: it moves into test1 at the next start of either test, keeping its
// inode, and is never lost or laid over another.
TEST_F(Installed, OldOneFolderScoreFileMovesIntoTestOne) {
  // Differs from kOldScores in the name and the numbers, so a move that overwrote it could not go
  // unnoticed.
  const std::string test1_scores =
      "Ada Byron\r\n2100\r\n2100\r\n5\r\n99\r\n1000000000000000000000000000000000000000";
  // The three ways to start differ in whose course directory is used: test 1's, another test's, or
  // one named with --dir, which lies outside the data directory.
  enum Start { kTest1, kTest2, kOwnDir };
  struct Case {
    const char* what;
    Start start;
    bool test1_has_scores;  // test1 already holds a score file of its own
    bool old_is_link;
    bool moves;
    // The beginning of the expected message; the path of the old file and a newline are added when
    // it is compared. Empty means that nothing may be printed.
    std::string err;
  } cases[] = {
      {"TEST #1 starts", kTest1, false, false, true, ""},
      {"TEST #2 starts", kTest2, false, false, true, ""},
      {"test1 has its own", kTest1, true, false, false,
       "zeb-science: an older score file stays where it is, as test1 has its own: "},
      {"a link is not a score file", kTest1, false, true, false, ""},
      {"a course directory of its own", kOwnDir, false, false, false, ""},
  };
  for (const Case& c : cases) {
    fs::remove_all(home());
    fs::create_directories(home());
    fs::path h = home();
    fs::path old = h / "ss_zeb.dat";
    if (c.old_is_link) {
      write_text_file(h / "elsewhere.dat", kOldScores);
      // The link is relative, so it leads to elsewhere.dat in the same directory. Reading through
      // it yields valid scores, which means that the launcher has to tell by the kind of file, not
      // by the contents.
      fs::create_symlink("elsewhere.dat", old);
    } else {
      write_text_file(old, kOldScores);
    }
    // If the launcher ran this leftover copy instead of the one in the test's own directory, the
    // start would end with 3 and without a screen. It must also stay there unchanged.
    write_text_file(h / "zeb_menu", "#!/bin/sh\nexit 3\n");  // the old layout's own copy
    if (c.test1_has_scores) {
      fs::create_directories(h / "test1");
      write_text_file(h / "test1/ss_zeb.dat", test1_scores);
    }
    struct stat before {};
    // Taken before the launch, since after a move the old path no longer exists.
    ASSERT_EQ(stat(old.c_str(), &before), 0);

    std::vector<std::string> words;
    if (c.start == kTest2) words = {"--test", "2"};
    if (c.start == kOwnDir) words = {"--dir", dir_.file("own")};
    RunResult r = launch(words, "Space dump Esc", {});
    EXPECT_EQ(r.exit_code, 0) << c.what << "\n" << r.err;
    ASSERT_FALSE(r.screens.empty()) << c.what << "\n" << r.err;
    EXPECT_EQ(r.err, c.err.empty() ? "" : c.err + old.string() + "\n") << c.what;
    EXPECT_EQ(read_text_file(h / "zeb_menu"), "#!/bin/sh\nexit 3\n") << c.what;
    if (c.moves) {
      EXPECT_FALSE(fs::exists(old)) << c.what;
      EXPECT_EQ(read_text_file(h / "test1/ss_zeb.dat"), kOldScores) << c.what;
      struct stat moved {};
      ASSERT_EQ(stat((h / "test1/ss_zeb.dat").c_str(), &moved), 0);
      // The same inode means that the file was renamed and not copied, so there was no moment with
      // a half-written score file. A link count of 1 means that no second name for it was left
      // behind.
      EXPECT_EQ(moved.st_ino, before.st_ino) << c.what;
      EXPECT_EQ(moved.st_nlink, 1u) << c.what;
      // The file moves whichever test starts, but the student's name belongs on the menu of test 1
      // alone. The comparison therefore requires the name for kTest1 and forbids it for kTest2.
      EXPECT_EQ(r.screens.front().contains("Maria Lopez"), c.start == kTest1) << c.what;
    } else {
      EXPECT_EQ(read_text_file(old), kOldScores) << c.what;
      EXPECT_EQ(fs::is_symlink(old), c.old_is_link) << c.what;
      if (c.test1_has_scores) {
        EXPECT_EQ(read_text_file(h / "test1/ss_zeb.dat"), test1_scores) << c.what;
      }
      EXPECT_FALSE(r.screens.front().contains("Maria Lopez")) << c.what;
    }
    // A start with a directory of its own must not begin to sort out the data directory.
    if (c.start == kOwnDir) {
      EXPECT_FALSE(fs::exists(h / "test1")) << c.what;
    }
  }
}

// Which directory is the course directory, from the settings.
TEST_F(Installed, CourseDirectoryComesFromTheSettings) {
  std::string zeb_home = dir_.file("zh"), xdg = dir_.file("xdg"), user = dir_.file("user");
  // ZEB_HOME is taken as it stands, while the two fallbacks get the suite's directory name added.
  // An empty variable counts as not set, so the second and third cases reach the next place in
  // line.
  struct Case {
    const char* what;
    Env env;
    std::string expected;
  } cases[] = {
      {"ZEB_HOME first", {{"ZEB_HOME", zeb_home}, {"XDG_DATA_HOME", xdg}, {"HOME", user}},
       zeb_home},
      {"then XDG_DATA_HOME", {{"ZEB_HOME", ""}, {"XDG_DATA_HOME", xdg}, {"HOME", user}},
       xdg + "/zeb-science"},
      {"then the home directory", {{"ZEB_HOME", ""}, {"XDG_DATA_HOME", ""}, {"HOME", user}},
       user + "/.local/share/zeb-science"},
  };
  for (const Case& c : cases) {
    // With --prepare the course directory is made and the launcher ends, so the layout can be
    // checked without a script of keys.
    RunResult r = launch({"--prepare"}, "", c.env);
    EXPECT_EQ(r.exit_code, 0) << c.what << ": " << r.err;
    EXPECT_TRUE(r.screens.empty()) << c.what << ": --prepare starts nothing";
    EXPECT_TRUE(fs::exists(fs::path(c.expected) / "test1/ss_zeb.dat")) << c.what;
    expect_prepared(c.expected + "/test1", tree());
    fs::remove_all(c.expected);
  }
}

// The old score file does not move while a copy of the suite holds the
// lock of the data directory (an older version at work there) or of test1:
// TEST #1 does not start without it and says why in one line, TEST #2
// starts and says the file stays; once the lock is free it moves.
TEST_F(Installed, OldScoreFileWaitsWhileACopyUsesIt) {
  // An empty name joined to the data directory leaves that directory itself, so the same code puts
  // the lock in either place.
  for (const char* held : {"", "test1"}) {
    for (int test : kTests) {
      SCOPED_TRACE(std::string("lock of ") + (*held ? held : "the data directory") + ", TEST #" +
                   std::to_string(test));
      fs::remove_all(home());
      fs::path h = home();
      fs::create_directories(h / held);
      fs::path old = h / "ss_zeb.dat";
      write_text_file(old, kOldScores);
      // The test plays the other copy by holding this file itself. O_CLOEXEC matters: a flock
      // belongs to the open file and is shared with children, so a launched program that inherited
      // the descriptor could keep the lock alive after the close below.
      int lock = open((h / held / ".zeb.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
      ASSERT_GE(lock, 0);
      // LOCK_NB makes a lock already held by someone else fail here at once instead of blocking
      // the test.
      ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
      std::vector<std::string> words;
      if (test != 1) words = {"--test", std::to_string(test)};
      RunResult r = launch(words, "Space dump Esc", {});
      // Test 1 would need that very score file: starting without it would give the student an
      // empty record beside the old one. The other tests do not use it, so they only report it and
      // go on.
      if (test == 1) {
        EXPECT_EQ(r.exit_code, 1) << r.err;
        EXPECT_EQ(r.err, "zeb-science: an older score file is in use by another copy of ZEB Science; "
                         "finish that one first: " + old.string() + "\n");
        EXPECT_TRUE(r.screens.empty());
      } else {
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.err, "zeb-science: an older score file stays where it is while a copy of the "
                         "suite uses it: " + old.string() + "\n");
        EXPECT_FALSE(r.screens.empty());
      }
      EXPECT_EQ(read_text_file(old), kOldScores);
      EXPECT_FALSE(fs::exists(h / "test1/ss_zeb.dat"));
      // Closing the last descriptor releases the lock, so the launch that follows finds the file
      // free and has to move it without any message.
      close(lock);
      RunResult after = launch({}, "Space dump Esc", {});
      EXPECT_EQ(after.exit_code, 0) << after.err;
      EXPECT_EQ(after.err, "");
      EXPECT_FALSE(fs::exists(old));
      EXPECT_EQ(read_text_file(h / "test1/ss_zeb.dat"), kOldScores);
      ASSERT_FALSE(after.screens.empty());
      EXPECT_TRUE(after.screens.front().contains("Maria Lopez")) << after.screens.front().str();
    }
  }
}

// A course directory from an older version: stale course files and
// programs, a missing help file, a student's progress and files of others.
TEST_F(Installed, StartBringsAnOlderCourseDirectoryUpToDateAndKeepsTheStudentsFiles) {
  fs::path h = fs::path(home()) / "test1";
  fs::create_directories(h);
  // Begins with a complete, current course and then ages single entries, so each kind of staleness
  // is present once: a changed file, a missing one, a replaced program and a link.
  for (const std::string& name : course_files(1))
    fs::copy_file(tree().course(1) / name, h / name);
  write_text_file(h / "zebs01.dat", "an older question file\r\n");
  fs::remove(h / "menu1.hlp");
  write_text_file(h / "zeb_s", "#!/bin/sh\nexit 3\n");
  fs::permissions(h / "zeb_s", fs::perms::owner_all);
  // A link that leads nowhere, in the place of a program. Writing through it would fail or create
  // a file elsewhere; expect_prepared wants the link itself replaced by a real copy.
  fs::create_symlink("/nonexistent/zeb_st", h / "zeb_st");
  write_text_file(h / "ss_zeb.dat", kOldScores);
  // A file the suite knows nothing of. Bringing the directory up to date must not turn into
  // cleaning it out.
  write_text_file(h / "notes.txt", "the student's own notes\n");
  write_text_file(h / "zeb_resume.dat", "a side file of the suite\n");
  // Old enough that a rewrite would show in the time stamps.
  shell("touch -d '2001-01-01 00:00' " + shell_quote(h / "ss_zeb.dat") + " " +
        shell_quote(h / "notes.txt") + " " + shell_quote(h / "zeb_resume.dat"));
  struct stat before {};
  ASSERT_EQ(stat((h / "ss_zeb.dat").c_str(), &before), 0);

  RunResult r = launch({}, "Space dump Esc", {});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  ASSERT_FALSE(r.screens.empty()) << r.err;
  EXPECT_TRUE(r.screens.front().contains("Maria Lopez"));
  EXPECT_TRUE(r.screens.front().contains("Test Mode in progress"));
  expect_prepared(h, tree());
  EXPECT_EQ(read_text_file(h / "ss_zeb.dat"), kOldScores);
  EXPECT_EQ(read_text_file(h / "notes.txt"), "the student's own notes\n");
  EXPECT_EQ(read_text_file(h / "zeb_resume.dat"), "a side file of the suite\n");
  struct stat after {};
  ASSERT_EQ(stat((h / "ss_zeb.dat").c_str(), &after), 0);
  // The time stamp would show a rewrite in place and the inode a replacement by a renamed copy.
  // Together they say that the score file was not written at all, which equal contents alone would
  // not prove.
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_ino, before.st_ino);
  // Looks for ".new." in the names, the mark of temporary files that an interrupted or careless
  // update would leave beside the student's own.
  for (const auto& e : fs::directory_iterator(h))
    EXPECT_EQ(e.path().filename().string().find(".new."), std::string::npos)
        << "temporary file left: " << e.path();
}

// The command line and the ways a start can fail, as the student sees them.
TEST_F(Installed, CommandLineConventions) {
  std::string a_file = dir_.file("a-file");
  write_text_file(a_file, "not a directory\n");
  // A file whose name reads like an option, in the directory the launcher
  // starts in.
  write_text_file(dir_.file("-rf"), "not a directory\n");
  // In this table exit code 2 goes with a wrong command line, whose message points to --help, and
  // 1 with a correct command that could not be carried out. The directory that cannot be made lies
  // under /proc, where even root cannot create one, so the case holds for any user.
  struct Case {
    const char* what;
    std::vector<std::string> words;
    Env env;
    int exit_code;
    std::string out;  // expected standard output, or a part of it after '~'
    std::string err;
  } cases[] = {
      {"help", {"--help"}, {}, 0, "~Usage: zeb-science [OPTION]", ""},
      {"short help", {"-h"}, {}, 0, "~--prepare ", ""},
      {"help lists the tests", {"--help"}, {}, 0,
       "~Tests:\n  --test 1   TEST #1 (the default)\n  --test 2   TEST #2\n  --test 3   TEST #3\n\n", ""},
      {"help after a test", {"--test", "2", "--help"}, {}, 0, "~--test N ", ""},
      {"version", {"--version"}, {}, 0, "zeb-science (ZEB Science) " + kVersion + "\n", ""},
      {"short version", {"-V"}, {}, 0, "zeb-science (ZEB Science) " + kVersion + "\n", ""},
      {"unknown option", {"--fast"}, {}, 2, "",
       "zeb-science: unknown word '--fast' (try: zeb-science --help)\n"},
      {"unknown word", {"start"}, {}, 2, "",
       "zeb-science: unknown word 'start' (try: zeb-science --help)\n"},
      {"no such test", {"--test", "4"}, {}, 2, "",
       "zeb-science: there is no test '4'; the tests are 1, 2 and 3 (try: zeb-science --help)\n"},
      {"a test numbered with a zero", {"--test", "03"}, {}, 2, "",
       "zeb-science: there is no test '03'; the tests are 1, 2 and 3 (try: zeb-science --help)\n"},
      {"a test by name", {"--test=two"}, {}, 2, "",
       "zeb-science: there is no test 'two'; the tests are 1, 2 and 3 (try: zeb-science --help)\n"},
      {"an empty test", {"--test", ""}, {}, 2, "",
       "zeb-science: there is no test ''; the tests are 1, 2 and 3 (try: zeb-science --help)\n"},
      {"a test without its number", {"--prepare", "--test"}, {}, 2, "",
       "zeb-science: --test needs the number of a test (try: zeb-science --help)\n"},
      {"a directory without its name", {"--dir"}, {}, 2, "",
       "zeb-science: --dir needs a directory (try: zeb-science --help)\n"},
      {"an empty directory name", {"--dir="}, {}, 2, "",
       "zeb-science: --dir needs a directory (try: zeb-science --help)\n"},
      {"course directory is a file", {"--dir", a_file}, {}, 1, "",
       "zeb-science: the course directory is not a directory: " + a_file + "\n"},
      {"data directory is a file", {"--test", "2"}, {{"ZEB_HOME", a_file}}, 1, "",
       "zeb-science: the course directory is under a file: " + a_file + "/test2\n"},
      {"home under a file", {}, {{"ZEB_HOME", a_file + "/course"}}, 1, "",
       "zeb-science: the course directory is under a file: " + a_file + "/course/test1\n"},
      {"home cannot be made", {}, {{"ZEB_HOME", "/proc/zeb-science/course"}}, 1, "",
       "zeb-science: the course directory cannot be created: /proc/zeb-science/course/test1\n"},
      {"a data directory named like an option", {}, {{"ZEB_HOME", "-rf"}}, 1, "",
       "zeb-science: the course directory is under a file: ./-rf/test1\n"},
      {"a course directory named like an option", {"--dir", "-rf"}, {}, 1, "",
       "zeb-science: the course directory is not a directory: ./-rf\n"},
      {"help lists serve and roster", {"--help"}, {}, 0,
       "~       zeb-science serve [--test N] [--dir DIR] [SERVER OPTION]...\n"
       "       zeb-science serve --class DIR [--test N] [SERVER OPTION]...\n"
       "       zeb-science roster ROSTER student|teacher ID [NAME]\n", ""},
      {"help after serve", {"serve", "--help"}, {}, 0, "~  --listen ADDR:PORT ", ""},
      {"a server option without serve", {"--listen", "127.0.0.1:0"}, {}, 2, "",
       "zeb-science: unknown word '--listen' (try: zeb-science --help)\n"},
      {"serve with an unknown word", {"serve", "--fast"}, {}, 2, "",
       "zeb-science: unknown word '--fast' (try: zeb-science --help)\n"},
      {"serve in the reading console", {"serve", "--reader"}, {}, 2, "",
       "zeb-science: --reader does not go with serve (try: zeb-science --help)\n"},
      {"serve without an address", {"serve", "--listen"}, {}, 2, "",
       "zeb-science: --listen needs a value (try: zeb-science --help)\n"},
      {"serve without a port", {"serve", "--listen", "127.0.0.1"}, {}, 2, "",
       "zeb-science: --listen needs ADDR:PORT, not '127.0.0.1' (try: zeb-science --help)\n"},
      {"serve with a port by name", {"serve", "--listen", "[::1]:http"}, {}, 2, "",
       "zeb-science: --listen needs ADDR:PORT, not '[::1]:http' (try: zeb-science --help)\n"},
      {"serve with a grace by name", {"serve", "--grace", "long"}, {}, 2, "",
       "zeb-science: --grace needs a whole number, not 'long' (try: zeb-science --help)\n"},
      {"a class and a directory", {"serve", "--class", a_file, "--dir", a_file}, {}, 2, "",
       "zeb-science: --class and --dir do not go together (try: zeb-science --help)\n"},
      {"a class without its roster", {"serve", "--class", a_file + "-class"}, {}, 1, "",
       "zeb-science: no roster in the class directory (zeb-science roster makes one): " + a_file +
           "-class/roster\n"},
      {"roster without its words", {"roster", "class.roster"}, {}, 2, "",
       "zeb-science: roster needs a roster file, student or teacher, and an id "
       "(try: zeb-science --help)\n"},
  };
  for (const Case& c : cases) {
    // The keys are there in case a program starts against expectation: it would then end and leave
    // a screen for the check below instead of waiting.
    RunResult r = launch(c.words, "Space Esc", c.env);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.what << "\n" << r.err;
    if (!c.out.empty() && c.out[0] == '~')
      EXPECT_NE(r.out.find(c.out.substr(1)), std::string::npos) << c.what << "\n" << r.out;
    else
      EXPECT_EQ(r.out, c.out) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
    EXPECT_TRUE(r.screens.empty()) << c.what << ": nothing may start";
  }
  // Most cases run with ZEB_HOME at home(), so a single one that prepared too early would have
  // created it.
  EXPECT_FALSE(fs::exists(home())) << "help, version and refusals prepare nothing";
  EXPECT_EQ(read_text_file(a_file), "not a directory\n");
}

// A directory the student may not write to: as root the permission bits do
// not bind, so the launcher runs as an unprivileged user there.
TEST_F(Installed, UnwritableCourseDirectoryIsRefused) {
  std::string course = home() + "/test1";
  fs::create_directories(course);
  // Readable and searchable for everyone but writable for no one, so the launcher can look inside
  // and has to notice by itself that it cannot write.
  fs::permissions(course, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
  std::vector<std::string> argv;
  if (geteuid() == 0) {
    if (shell("command -v setpriv") != 0) GTEST_SKIP() << "running as root without setpriv";
    // The unprivileged user must be able to pass through the scratch directory to reach the course
    // directory. Without this the launcher would fail at an earlier point and with another
    // message.
    fs::permissions(dir_.path(), fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::add);
    argv = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  }
  argv.push_back(tree().launcher());
  // Calls collect itself because launch() puts the launcher first in the command, while here
  // setpriv may have to stand before it.
  RunResult r = collect(
      dir_, launch_command(dir_, argv, "Space Esc", {{"ZEB_HOME", home()}}));
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_EQ(r.err, "zeb-science: the course directory is not writable: " + course + "\n");
  EXPECT_TRUE(r.screens.empty());
  // The refusal has to come before the first copy.
  EXPECT_TRUE(fs::is_empty(course));
}

// Leaving normally is success; everything else keeps the program's code.
TEST_F(Installed, ExitCodesOfTheSuite) {
  // The launcher turns a normal end into 0, since a shell takes anything else for a failure, and
  // passes other codes on. 86 is the scripted console's code for a script without further keys and
  // 99 the menu's own for a fatal error.
  struct Case {
    const char* what;
    std::string script;
    bool damaged_scores;
    int exit_code;
  } cases[] = {
      {"Escape on the menu", "Space Esc", false, 0},
      {"Escape on the title screen", "Esc", false, 0},
      {"a mode and back, then Escape", "Space b Space Esc Esc", false, 0},
      {"the script runs out in the menu", "Space", false, 86},
      {"the menu's fatal error", "Space Esc", true, 99},
  };
  for (const Case& c : cases) {
    fs::remove_all(home());
    // A directory in the place of the score file can be neither read nor written as a file, not
    // even by root, which brings the menu to its fatal error.
    if (c.damaged_scores) fs::create_directories(fs::path(home()) / "test1/ss_zeb.dat");
    RunResult r = launch({}, c.script, {});
    EXPECT_EQ(r.exit_code, c.exit_code) << c.what << "\n" << r.err;
    EXPECT_FALSE(r.screens.empty()) << c.what;
  }
  // The installed programs themselves still end with -99.
  CourseDir course;
  RunResult own = collect(
      course, launch_command(course, {tree().programs() / "zeb_s"}, "Space Esc", {}));
  // An exit status keeps the low eight bits: -99 becomes 256 - 99 = 157. The installed program is
  // run without the launcher here, so nothing translates it to 0.
  EXPECT_EQ(own.exit_code, 157) << own.err;
  ASSERT_FALSE(own.screens.empty());
  EXPECT_EQ(own.screens.back().program, "zeb_s");
}

// Every installed program answers --help and --version without a screen,
// in a directory without any course file.
TEST_F(Installed, ProgramsAnswerHelpAndVersion) {
  // Both spellings of both options are tried on every program. The short help is recognised by its
  // mention of zeb-science, which points the reader to the launcher.
  for (const char* p : kPrograms) {
    fs::path exe = tree().programs() / p;
    struct Case {
      const char* word;
      std::string expected;  // standard output, or a part of it after '~'
    } cases[] = {
        {"--version", std::string(p) + " (ZEB Science) " + kVersion + "\n"},
        {"-V", std::string(p) + " (ZEB Science) " + kVersion + "\n"},
        {"--help", std::string("~Usage: ") + p + " [--help | --version]\n"},
        {"-h", "~zeb-science"},
    };
    for (const Case& c : cases) {
      // The keys would end a program that opened its screen by mistake, and the check for no
      // screens would then report it.
      RunResult r = collect(
          dir_, launch_command(dir_, {exe, c.word}, "Space Esc", {}));
      EXPECT_EQ(r.exit_code, 0) << p << " " << c.word << "\n" << r.err;
      if (c.expected[0] == '~')
        EXPECT_NE(r.out.find(c.expected.substr(1)), std::string::npos) << p << " " << c.word;
      else
        EXPECT_EQ(r.out, c.expected) << p << " " << c.word;
      EXPECT_TRUE(r.screens.empty()) << p << " " << c.word << ": no screen";
      EXPECT_EQ(r.err, "") << p << " " << c.word;
    }
  }
}

// A further test is its course source alone: a directory testN with a test
// card beside the first test's source. The fixture is TEST #3's source under
// a card of its own (fixtures/test4/test.txt), compiled by the course tool
// into an installed tree, where the launcher lists it, starts it and keeps
// its course directory; ./zeb and the build find it in the sources.
TEST(AddedTest, AFourthTestComesFromItsCourseSourceAlone) {
  const fs::path source = ZEB_TEST_SOURCE_DIR, build = ZEB_TEST_BUILD_DIR;
  const fs::path card = source / "tests/install/fixtures/test4/test.txt";
  // Installs a tree of its own, because a fourth course is added to it below; in the shared tree
  // this would break the check on the exact contents of share/zeb-science.
  InstalledTree tree;
  std::string log;
  ASSERT_EQ(shell(shell_quote(ZEB_TEST_CMAKE) + " --install " + shell_quote(build) + " --prefix " +
                      shell_quote(tree.usr()),
                  &log),
            0)
      << log;
  fs::path src = tree.root() / "src/course/test4";
  // A recursive copy creates the target directory itself but not the directories above it.
  fs::create_directories(src.parent_path());
  fs::copy(source / "course/test3", src, fs::copy_options::recursive);
  // The copy of test 3 brought its own card along, so without overwrite_existing this call would
  // throw. The card is the one thing that makes the copied source a different test.
  fs::copy_file(card, src / "test.txt", fs::copy_options::overwrite_existing);
  // Writes the compiled course straight into the installed tree. Nothing is registered anywhere
  // else, so the launcher has to discover the test from the directory.
  ASSERT_EQ(shell(shell_quote(build / "tools/zeb_course") + " " + shell_quote(src) + " " +
                      shell_quote(tree.course(4)),
                  &log),
            0)
      << log;

  CourseDir dir(false);
  const std::string home = dir.file("home");
  const auto run = [&](const std::vector<std::string>& words, const std::string& script) {
    std::vector<std::string> argv{tree.launcher()};
    argv.insert(argv.end(), words.begin(), words.end());
    return collect(dir, launch_command(dir, argv, script, {{"ZEB_HOME", home}, {"ZEB_GRAPHICS", "0"}}));
  };
  RunResult help = run({"--help"}, "");
  EXPECT_EQ(help.exit_code, 0) << help.err;
  // The empty line after the entry closes the list, so the new test must stand directly after test
  // 3 and be the last one.
  EXPECT_NE(help.out.find("\n  --test 3   TEST #3\n  --test 4   TEST #4\n\n"), std::string::npos) << help.out;
  RunResult menu = run({"--test", "4"}, "Space dump Esc");
  EXPECT_EQ(menu.exit_code, 0) << menu.err;
  ASSERT_FALSE(menu.screens.empty()) << menu.err;
  EXPECT_TRUE(menu.screens.front().contains(menu_title(4))) << menu.screens.front().str();
  EXPECT_EQ(read_text_file(fs::path(home) / "test4/zebtest.dat").substr(0, 9), "TEST #4\r\n");
  for (int test : kTests) EXPECT_FALSE(fs::exists(fs::path(home) / ("test" + std::to_string(test)))) << test;

  // The sources: ./zeb's help and the build's list of tests read the
  // course directories that hold a card, and nothing else.
  const fs::path root = tree.root() / "src";
  fs::create_directories(root / "cmake");
  fs::copy_file(source / "zeb", root / "zeb");
  fs::copy_file(source / "cmake/practice-tests.cmake", root / "cmake/practice-tests.cmake");
  // Only the cards are copied, since a card is what marks a directory as a test. The first test
  // gets no directory here and is still expected in both lists.
  for (const char* d : {"test2", "test3"}) {
    fs::create_directories(root / "course" / d);
    fs::copy_file(source / "course" / d / "test.txt", root / "course" / d / "test.txt");
  }
  fs::create_directories(root / "course/test7/questions");  // no card: not a test
  fs::create_directories(root / "course/testx");
  fs::copy_file(card, root / "course/testx/test.txt");  // no number: not a test
  std::string zeb_help;
  // Runs the copied script from the scratch sources, so its list must come from the course
  // directory beside it and not from the real source tree.
  ASSERT_EQ(shell(shell_quote(root / "zeb") + " --help", &zeb_help), 0) << zeb_help;
  EXPECT_NE(zeb_help.find("Tests:\n  --test 1   TEST #1 (the default)\n  --test 2   TEST #2\n"
                          "  --test 3   TEST #3\n  --test 4   TEST #4\n\n"),
            std::string::npos)
      << zeb_help;
  // A small CMake script that calls the build's own function and prints the result, which avoids
  // configuring a whole project. message() without a mode writes to standard error, so the
  // comparison below counts on shell() collecting that as well.
  write_text_file(root / "list.cmake",
                  "include(${ROOT}/cmake/practice-tests.cmake)\n"
                  "zeb_find_practice_tests(${ROOT}/course tests)\n"
                  "message(\"tests: ${tests}\")\n");
  std::string listed;
  ASSERT_EQ(shell(shell_quote(ZEB_TEST_CMAKE) + " -DROOT=" + shell_quote(root) + " -P " +
                      shell_quote(root / "list.cmake"),
                  &listed),
            0)
      << listed;
  // CMake joins the elements of a list with semicolons. The directory without a card and the one
  // without a number must both be missing.
  EXPECT_EQ(listed, "tests: 1;2;3;4\n");
}

// The Debian package: built by CPack from the same build, its contents and
// dependencies read back, and unpacked without installing it.
TEST(Package, BuildsListsItsContentsAndRunsUnpacked) {
  // Building the package needs dpkg-shlibdeps to work out the library dependencies that are
  // checked further down, not just dpkg-deb.
  if (shell("command -v dpkg-deb && command -v dpkg-shlibdeps") != 0)
    GTEST_SKIP() << "dpkg-deb and dpkg-shlibdeps (dpkg-dev) are needed to build the package";
  InstalledTree tree;
  fs::path out = tree.root() / "dist";
  std::string log;
  // cpack reads its configuration from the current directory, hence the change to the build tree.
  // The result goes to the scratch root and is removed with it.
  ASSERT_EQ(shell("cd " + shell_quote(ZEB_TEST_BUILD_DIR) + " && " + shell_quote(ZEB_TEST_CPACK) +
                      " -G DEB -B " + shell_quote(out),
                  &log),
            0)
      << log;
  fs::path deb = out / ("zeb-science_" + kVersion + "_amd64.deb");
  // The name above assumes one machine architecture. On another one the package has a different
  // ending, so any .deb file in the output directory is taken instead.
  if (!fs::exists(deb)) {
    for (const auto& e : fs::directory_iterator(out))
      if (e.path().extension() == ".deb") deb = e.path();
  }
  ASSERT_TRUE(fs::exists(deb)) << log;

  std::string contents;
  ASSERT_EQ(shell("dpkg-deb -c " + shell_quote(deb), &contents), 0) << contents;
  std::vector<std::string> paths{"./usr/bin/zeb-science", "./usr/share/man/man1/zeb-science.1.gz",
                                 "./usr/share/doc/zeb-science/manual.txt",
                                 "./usr/share/doc/zeb-science/charts/chart1-water-intake.png"};
  for (const char* p : kPrograms) paths.push_back(std::string("./usr/libexec/zeb-science/") + p);
  for (const char* t : kServeTools) paths.push_back(std::string("./usr/libexec/zeb-science/") + t);
  for (const char* f : kWebPage) paths.push_back(std::string("./usr/share/zeb-science/web/") + f);
  for (int test : kTests)
    for (const std::string& name : course_files(test))
      paths.push_back("./usr/share/zeb-science/test" + std::to_string(test) + "/" + name);
  // The path is the last thing on a line of the listing. The space before it and the newline after
  // it keep zeb_s from being found inside zeb_st or zeb_serve.
  for (const std::string& p : paths)
    EXPECT_NE(contents.find(" " + p + "\n"), std::string::npos) << p << "\n" << contents;
  EXPECT_EQ(contents.find("/tests/"), std::string::npos) << "no test in the package";

  std::string fields;
  ASSERT_EQ(shell("dpkg-deb -f " + shell_quote(deb) + " Package Version Depends Recommends Section", &fields),
            0);
  EXPECT_NE(fields.find("Package: zeb-science\n"), std::string::npos) << fields;
  EXPECT_NE(fields.find("Version: " + kVersion + "\n"), std::string::npos) << fields;
  std::smatch depends_line;
  // The field must begin a line, so a field whose name merely ends in "Depends" does not match.
  // The second group holds the value up to the end of that line.
  ASSERT_TRUE(std::regex_search(fields, depends_line, std::regex("(^|\n)Depends: ([^\n]*)"))) << fields;
  std::string depends = depends_line[2];
  // Searches for the beginnings of the package names, so the check does not depend on the suffixes
  // and version bounds that are added to them.
  for (const char* lib : {"libc6", "libncursesw6", "libstdc++6", "libsodium"})
    EXPECT_NE(depends.find(lib), std::string::npos) << lib << "\n" << fields;
  EXPECT_NE(fields.find("Recommends: cups-client, console-setup-linux\n"), std::string::npos) << fields;
  EXPECT_NE(fields.find("Section: education"), std::string::npos) << fields;

  fs::path unpacked = tree.root() / "unpacked";
  // Unpacks the files without registering the package or running its scripts, so neither root nor
  // a change to the system is needed.
  ASSERT_EQ(shell("dpkg -x " + shell_quote(deb) + " " + shell_quote(unpacked), &log), 0) << log;
  CourseDir dir(false);
  std::string home = dir.file("home");
  // The tree now lies at a place that was not known when the package was built, so a start
  // succeeds only if the launcher finds its programs and courses relative to itself.
  for (int test : kTests) {
    RunResult r = collect(
        dir, launch_command(
                 dir, {unpacked / "usr/bin/zeb-science", "--test", std::to_string(test)},
                 "Space dump Esc", {{"ZEB_HOME", home}, {"ZEB_GRAPHICS", "0"}}));
    fs::path course = fs::path(home) / ("test" + std::to_string(test));
    EXPECT_EQ(r.exit_code, 0) << test << " " << r.err;
    ASSERT_FALSE(r.screens.empty()) << test << " " << r.err;
    EXPECT_TRUE(r.screens.front().contains(menu_title(test))) << test;
    // Shows that the program came from the unpacked tree and not from a copy of the suite
    // installed on the machine.
    EXPECT_EQ(read_text_file(course / "zeb_menu"), read_text_file(unpacked / "usr/libexec/zeb-science/zeb_menu"));
    for (const std::string& name : course_files(test))
      EXPECT_EQ(read_text_file(course / name), read_text_file(built_course(test) / name)) << test << " " << name;
  }
}

}  // namespace
}  // namespace zeb::testing
