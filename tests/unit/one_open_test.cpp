// Every file of the course and every side file is opened through
// pc::open_regular: a FIFO, a device or a directory in a file's place must
// never hang or confuse a program. These tests check the open itself, and
// that no source of the suite's programs opens a file any other way.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dosfile.h"

namespace zeb {
namespace {

namespace fs = std::filesystem;

struct ScratchDir {
  ScratchDir() {
    char tmpl[] = "/tmp/zeb-open-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) std::abort();
    path = tmpl;
  }
  ~ScratchDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string file(const std::string& name) const { return path + "/" + name; }
  std::string path;
};

// What is in a file's place, and what the open must answer for it.
struct Kind {
  const char* what;
  void (*make)(const std::string& path);
  bool opens;
  int error;  // errno when it does not open
};

const Kind kKinds[] = {
    {"a regular file", [](const std::string& p) { std::ofstream(p) << "text\r\n"; }, true, 0},
    {"a FIFO", [](const std::string& p) { mkfifo(p.c_str(), 0644); }, false, ENXIO},
    {"a directory", [](const std::string& p) { mkdir(p.c_str(), 0755); }, false, EISDIR},
    {"a symlink to /dev/zero", [](const std::string& p) { (void)symlink("/dev/zero", p.c_str()); },
     false, ENXIO},
    {"a symlink to a FIFO",
     [](const std::string& p) {
       mkfifo((p + ".fifo").c_str(), 0644);
       (void)symlink((p + ".fifo").c_str(), p.c_str());
     },
     false, ENXIO},
};

// Reading, and appending as the history does: each refusal comes at once
// (a FIFO with nobody at the other end would block a plain open).
TEST(OneOpen, OnlyARegularFileOpens) {
  const int modes[] = {O_RDONLY, O_RDWR | O_APPEND | O_CREAT};
  for (const Kind& k : kKinds) {
    for (int flags : modes) {
      SCOPED_TRACE(std::string(k.what) + (flags == O_RDONLY ? ", read" : ", appended"));
      ScratchDir dir;
      const std::string path = dir.file("zebtest.dat");
      k.make(path);
      errno = 0;
      int fd = pc::open_regular(path.c_str(), flags);
      if (!k.opens) {
        EXPECT_EQ(fd, -1);
        EXPECT_EQ(errno, k.error);
        continue;
      }
      ASSERT_GE(fd, 0);
      // Blocking as usual, and not handed to programs it starts.
      EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
      EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
      close(fd);
      std::FILE* f = pc::open_regular_file(path.c_str());
      ASSERT_NE(f, nullptr);
      char line[16] = {};
      EXPECT_NE(std::fgets(line, sizeof line, f), nullptr);
      EXPECT_STREQ(line, "text\r\n");
      std::fclose(f);
    }
  }
}

TEST(OneOpen, NoFollowRefusesEverySymlinkAndCreateMakesAFile) {
  ScratchDir dir;
  std::ofstream(dir.file("real")) << "x";
  ASSERT_EQ(symlink("real", dir.file("link").c_str()), 0);
  errno = 0;
  EXPECT_EQ(pc::open_regular(dir.file("link").c_str(), O_RDONLY | O_NOFOLLOW), -1);
  EXPECT_EQ(errno, ELOOP);
  int fd = pc::open_regular(dir.file("new").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  close(fd);
  struct stat st {};
  ASSERT_EQ(lstat(dir.file("new").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(pc::open_regular(dir.file("missing").c_str(), O_RDONLY), -1);
  EXPECT_EQ(errno, ENOENT);
}

// ---- The sources ----

// The folders that hold the tests and their script runner, the course
// tools, the benchmarks and the fuzz targets open their own scratch files;
// everything else is the suite.
const char* const kNotTheSuite[] = {"tests", "script_runner", "tools", "bench", "fuzz",
                                    "build", "docs",  "course",        "web"};

// Opens that take no file of the course, each in the one source that has
// it: the file's name and what its argument must be.
struct Allowed {
  const char* file;
  const char* argument;  // a regular expression for the first argument
  const char* why;
};
const Allowed kAllowed[] = {
    {"printer.cpp", R"(t\.path\.c_str\(\))", "the printer the student names"},
    {"scripted_console.cpp", R"(path)", "the scripted console's dump file, named by the tests"},
};

std::string without_comments(const std::string& line) {
  std::size_t at = line.find("//");
  return at == std::string::npos ? line : line.substr(0, at);
}

// The first argument of the call whose '(' is at `open`.
std::string first_argument(const std::string& text, std::size_t open) {
  int depth = 0;
  std::size_t i = open + 1;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c == '(') ++depth;
    if (c == ')' && depth-- == 0) break;
    if (c == ',' && depth == 0) break;
  }
  std::string arg = text.substr(open + 1, i - open - 1);
  while (!arg.empty() && arg.front() == ' ') arg.erase(0, 1);
  while (!arg.empty() && arg.back() == ' ') arg.pop_back();
  return arg;
}

// A path that is no file of a course: a device, or the directory itself.
bool fixed_path(const std::string& arg) {
  return arg.rfind("\"/dev/", 0) == 0 || arg == "\".\"";
}

// Every bare open of a file in `text` (one source file), with its line.
std::vector<std::string> bare_opens(const std::string& name, const std::string& text) {
  // fopen and freopen, an input stream, and open(2) or openat(2) called as
  // a function (not a member such as TextFile::open).
  static const std::regex call(
      R"((\bf(re)?open\s*\()|(\bifstream\b)|((^|[^\w.>:]|[^\w]::)(open|openat)\s*\())");
  std::vector<std::string> found;
  std::istringstream in(text);
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    const std::string code = without_comments(line);
    for (auto it = std::sregex_iterator(code.begin(), code.end(), call); it != std::sregex_iterator();
         ++it) {
      const std::smatch& m = *it;
      const std::size_t paren = code.find('(', static_cast<std::size_t>(m.position(0)));
      const std::string arg = paren == std::string::npos ? "" : first_argument(code, paren);
      if (!m[3].matched && fixed_path(arg)) continue;
      bool allowed = false;
      for (const Allowed& a : kAllowed)
        if (name == a.file && std::regex_match(arg, std::regex(a.argument))) allowed = true;
      if (!allowed) found.push_back(name + ":" + std::to_string(n) + ": " + line);
    }
  }
  return found;
}

TEST(OneOpen, TheScanFindsEveryKindOfBareOpen) {
  const std::string sample =
      "  std::FILE* f = std::fopen(kTestCardFile, \"rb\");\n"
      "  std::ifstream in(name, std::ios::binary);\n"
      "  int fd = open(kHistoryFileName, O_RDONLY);\n"
      "  int fd = ::open(path, O_RDONLY);\n"
      "  int fd = openat(dir, name, O_RDONLY);\n"
      "  freopen(name, \"r\", stdin);\n"
      "  if (!file.open(kScoreFileName)) return;\n"       // TextFile: the one open
      "  bool TextFile::open(const char* path) {\n"       // its definition
      "  int fd = pc::open_regular(name, O_RDONLY);\n"    // the one open
      "  FILE* tty = std::fopen(\"/dev/tty\", \"r+\");\n"  // a device
      "  int dir = open(\".\", O_RDONLY | O_DIRECTORY);\n"  // the directory, to sync it
      "  DIR* d = opendir(\".\");  // open(name) in a comment\n";
  const std::vector<std::string> found = bare_opens("menu.cpp", sample);
  ASSERT_EQ(found.size(), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(found[static_cast<std::size_t>(i)].rfind("menu.cpp:" + std::to_string(i + 1) + ":", 0), 0u) << found[static_cast<std::size_t>(i)];
  // An allowance holds for its own file and argument only.
  EXPECT_TRUE(bare_opens("printer.cpp", "fd = open(t.path.c_str(), O_WRONLY);\n").empty());
  EXPECT_EQ(bare_opens("printer.cpp", "fd = open(kScoreFileName, O_WRONLY);\n").size(), 1u);
  EXPECT_EQ(bare_opens("menu.cpp", "fd = open(t.path.c_str(), O_WRONLY);\n").size(), 1u);
}

TEST(OneOpen, NoSourceOfTheSuiteOpensAFileAnyOtherWay) {
  const fs::path root = ZEB_SOURCE_DIR;
  std::vector<std::string> found;
  int scanned = 0;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path& p = it->path();
    if (it->is_directory()) {
      const std::string top = fs::relative(p, root).begin()->string();
      bool skip = top.front() == '.';
      for (const char* other : kNotTheSuite) skip = skip || top == other;
      if (skip) it.disable_recursion_pending();
      continue;
    }
    const std::string ext = p.extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    // The one open itself.
    if (p.filename() == "dosfile.cpp" || p.filename() == "dosfile.h") continue;
    std::ifstream in(p, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    ++scanned;
    for (std::string& f : bare_opens(p.filename().string(), text.str()))
      found.push_back(fs::relative(p, root).string() + f.substr(f.find(':')));
  }
  EXPECT_GT(scanned, 50) << "the scan did not find the sources under " << root;
  std::string list;
  for (const std::string& f : found) list += "\n  " + f;
  EXPECT_TRUE(found.empty()) << "open these through pc::open_regular or pc::TextFile:" << list;
}

}  // namespace
}  // namespace zeb
