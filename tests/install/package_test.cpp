// The release build of build/package, as a user and as Debian meet it: the
// README's install lines copied as they stand, an install that is all or
// nothing, and the Debian package that lintian takes without a word.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/shell.h"

namespace fs = std::filesystem;

namespace zeb::testing {
namespace {

const std::string kSource = ZEB_TEST_SOURCE_DIR;
const std::string kPackageBuild = kSource + "/build/package";

struct Scratch {
  fs::path dir;
  Scratch() {
    char tmpl[] = "/tmp/zeb-package-XXXXXX";
    dir = mkdtemp(tmpl);
  }
  ~Scratch() { fs::remove_all(dir); }
};

// A command in the source tree, with the build's share of the machine.
int in_source(const std::string& command, std::string* out, const std::string& env = "") {
  const char* jobs = std::getenv("ZEB_JOBS");
  std::string j = jobs != nullptr && *jobs != '\0' ? jobs : "4";
  return shell("cd " + shell_quote(kSource) + " && ZEB_JOBS=" + j + " CMAKE_BUILD_PARALLEL_LEVEL=" + j +
                   " " + env + " sh -c " + shell_quote(command),
               out);
}

// The lines of the README's install block that build and install.
std::vector<std::string> readme_install_lines() {
  std::istringstream in(read_text_file(kSource + "/README.md"));
  std::vector<std::string> lines;
  std::string line;
  bool section = false, block = false;
  while (std::getline(in, line)) {
    if (line.rfind("## ", 0) == 0) section = line == "## Installing";
    if (!section) continue;
    if (line.rfind("```", 0) == 0) {
      if (block) break;
      block = true;
      continue;
    }
    if (block && line.rfind("cmake ", 0) == 0) lines.push_back(line);
  }
  return lines;
}

TEST(ReadmeInstall, TheLinesAsWrittenGiveAWorkingZebScience) {
  std::vector<std::string> lines = readme_install_lines();
  ASSERT_EQ(lines.size(), 2u) << "the README's install block changed";
  Scratch home;
  std::string out;
  for (const std::string& l : lines)
    ASSERT_EQ(in_source(l, &out, "HOME=" + shell_quote(home.dir.string())), 0) << l << "\n" << out;
  fs::path prefix = home.dir / ".local";
  fs::path launcher = prefix / "bin/zeb-science";
  ASSERT_TRUE(fs::exists(launcher)) << out;
  for (const char* part : {"share/man/man1/zeb-science.1.gz", "share/zeb-science/test1/as_zeb.dat",
                           "share/zeb-science/test2/as_zeb.dat", "share/doc/zeb-science/manual.txt",
                           "share/doc/zeb-science/copyright", "libexec/zeb-science/zeb_menu"})
    EXPECT_TRUE(fs::exists(prefix / part)) << part;
  // The server's files come only with the server built.
  EXPECT_EQ(fs::exists(prefix / "libexec/zeb-science/zeb_serve"),
            fs::exists(kPackageBuild + "/tools/zeb_serve"));
  EXPECT_EQ(fs::exists(prefix / "share/zeb-science/web/index.html"),
            fs::exists(kPackageBuild + "/tools/zeb_serve"));
  // The installed suite starts, prepares its course directory and leaves.
  std::string run;
  int rc = shell("printf 'Space Esc' | ZEB_CONSOLE=script ZEB_HOME=" + shell_quote((home.dir / "data").string()) +
                     " " + shell_quote(launcher.string()) + " 2>/dev/null >/dev/null",
                 &run);
  EXPECT_EQ(rc, 0) << run;
  EXPECT_TRUE(fs::exists(home.dir / "data/test1/zeb_menu"));
}

// With a piece of what it installs missing, an install stops before it
// copies anything; built in part, the web server stops it too.
TEST(ReadmeInstall, AnInstallOfAPartlyBuiltTreeCopiesNothing) {
  std::string out;
  ASSERT_EQ(in_source("cmake --preset package >/dev/null && cmake --build build/package --target suite",
                      &out),
            0)
      << out;
  std::vector<std::string> missing = {"bin/zeb_s"};
  if (fs::exists(kPackageBuild + "/tools/zeb_serve")) missing.push_back("tools/zeb_roster");
  for (const std::string& m : missing) {
    SCOPED_TRACE(m);
    fs::path piece = kPackageBuild + "/" + m;
    fs::path away = piece.string() + ".away";
    fs::rename(piece, away);
    Scratch prefix;
    int rc = shell("cmake --install " + shell_quote(kPackageBuild) + " --prefix " +
                       shell_quote((prefix.dir / "p").string()),
                   &out);
    fs::rename(away, piece);
    EXPECT_NE(rc, 0) << out;
    EXPECT_NE(out.find("nothing was installed"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(prefix.dir / "p")) << out;
  }
}

TEST(DebianPackage, LintianFindsNoErrorOrWarning) {
  if (shell("command -v lintian") != 0) GTEST_SKIP() << "lintian is missing (./zeb test installs it)";
  std::string out;
  ASSERT_EQ(in_source("./zeb package", &out), 0) << out;
  // ./zeb package ends with the package's path.
  std::string deb, line;
  std::istringstream lines(out);
  while (std::getline(lines, line))
    if (line.size() > 4 && line.compare(line.size() - 4, 4, ".deb") == 0) deb = line;
  ASSERT_FALSE(deb.empty()) << out;

  std::string report;
  int rc = shell("lintian --fail-on error,warning " + shell_quote(deb), &report);
  EXPECT_EQ(rc, 0) << report;
  std::istringstream tags(report);
  while (std::getline(tags, line))
    EXPECT_FALSE(line.rfind("E: ", 0) == 0 || line.rfind("W: ", 0) == 0) << line;

  // What lintian checks only at its quieter levels: every program is
  // hardened (bindnow, PIE) and carries no .comment.
  Scratch unpacked;
  ASSERT_EQ(shell("dpkg-deb -x " + shell_quote(deb) + " " + shell_quote(unpacked.dir.string()), &out), 0);
  for (const auto& e : fs::directory_iterator(unpacked.dir / "usr/libexec/zeb-science")) {
    std::string f = shell_quote(e.path().string());
    std::string dynamic = run_capture("readelf -d " + f);
    EXPECT_NE(dynamic.find("BIND_NOW"), std::string::npos) << e.path();
    EXPECT_NE(dynamic.find("PIE"), std::string::npos) << e.path();
    EXPECT_EQ(run_capture("readelf -S " + f).find(".comment"), std::string::npos) << e.path();
  }
  std::string description = run_capture("dpkg-deb -f " + shell_quote(deb) + " Description");
  for (const char* words : {"TEST #1", "TEST #2", "TEST #3", "web browser", "reading console"})
    EXPECT_NE(description.find(words), std::string::npos) << words << " in\n" << description;
}

}  // namespace
}  // namespace zeb::testing
