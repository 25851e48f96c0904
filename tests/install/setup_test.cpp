// ./zeb's own set-up: which Debian packages each command asks for, how it
// installs the missing ones and what it says when it cannot. The package
// tools are stand-ins on a PATH of their own, so nothing is installed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/shell.h"

namespace fs = std::filesystem;

namespace zeb::testing {
namespace {

const std::string kZeb = std::string(ZEB_TEST_SOURCE_DIR) + "/zeb";

struct Machine {
  bool root = true;
  bool has_sudo = false;
  bool has_npm = true;
  bool apt_fails = false;
  std::string missing;  // packages the stand-in dpkg-query reports as absent
};

struct Outcome {
  int status = 0;
  std::string output;  // ./zeb's own output, both streams
  std::string calls;   // what the stand-ins of apt-get and sudo were asked
};

class ZebSetup : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zeb-setup-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "bin");
    // The commands ./zeb uses beside the package tools, and nothing else: a
    // sudo of the machine's own must not be found.
    for (const char* tool : {"sh", "dirname", "nproc", "sed", "mkdir", "cat", "tail", "env",
                             "grep", "printf"}) {
      std::string real = run_capture("command -v " + std::string(tool));
      while (!real.empty() && real.back() == '\n') real.pop_back();
      if (!real.empty() && real[0] == '/') fs::create_symlink(real, dir_ / "bin" / tool);
    }
  }
  void TearDown() override { fs::remove_all(dir_); }

  void tool(const std::string& name, const std::string& body) {
    fs::path p = dir_ / "bin" / name;
    write_text_file(p, "#!/bin/sh\n" + body);
    chmod(p.c_str(), 0755);
  }

  Outcome run(const Machine& m, const std::string& words) {
    std::string calls = (dir_ / "calls").string();
    fs::remove(calls);
    // Installed is every package asked about but the missing ones.
    tool("dpkg-query",
         "shift 2\nfor p; do case \" " + m.missing +
             " \" in *\" $p \"*) ;; *) echo \"ii  $p\" ;; esac; done\n");
    tool("id", m.root ? "echo 0\n" : "echo 1000\n");
    tool("apt-get", "echo \"apt-get $*\" >>" + shell_quote(calls) + "\n" +
                        (m.apt_fails ? "echo 'E: Unable to locate package'; exit 100\n" : ""));
    fs::remove(dir_ / "bin" / "sudo");
    if (m.has_sudo) tool("sudo", "echo \"sudo $*\" >>" + shell_quote(calls) + "\nexec \"$@\"\n");
    fs::remove(dir_ / "bin" / "npm");
    if (m.has_npm) tool("npm", "exit 0\n");
    Outcome r;
    r.status = shell("PATH=" + shell_quote((dir_ / "bin").string()) + " " + kZeb + " " + words,
                     &r.output);
    r.calls = read_text_file(calls);
    return r;
  }

  fs::path dir_;
};

TEST_F(ZebSetup, NothingMissingMeansNothingInstalledAndNothingSaid) {
  Outcome r = run({}, "setup test");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(r.calls, "");
}

TEST_F(ZebSetup, AsRootTheMissingPackagesAreInstalledAfterOneLine) {
  Machine m;
  m.missing = "libpng-dev zlib1g-dev";
  Outcome r = run(m, "setup");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "zeb: installing the missing Debian packages: libpng-dev zlib1g-dev\n");
  EXPECT_EQ(r.calls, "apt-get update -qq\napt-get install -y -qq libpng-dev zlib1g-dev\n");
}

TEST_F(ZebSetup, WithoutRootSudoInstallsThem) {
  Machine m;
  m.root = false;
  m.has_sudo = true;
  m.missing = "cmake";
  Outcome r = run(m, "setup");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "zeb: installing the missing Debian packages through sudo: cmake\n");
  EXPECT_EQ(r.calls,
            "sudo apt-get update -qq\napt-get update -qq\n"
            "sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq cmake\n"
            "apt-get install -y -qq cmake\n");
}

TEST_F(ZebSetup, WithoutRootOrSudoOneLineNamesTheCommandAndNothingRuns) {
  Machine m;
  m.root = false;
  m.missing = "g++ libncurses-dev";
  Outcome r = run(m, "");  // a plain start: nothing may be built either
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output,
            "zeb: missing Debian packages; as root, run: apt-get update && apt-get install -y "
            "g++ libncurses-dev\n");
  EXPECT_EQ(r.calls, "");
}

TEST_F(ZebSetup, AFailedInstallNamesTheCommandAndStops) {
  Machine m;
  m.missing = "tmux";
  m.apt_fails = true;
  Outcome r = run(m, "setup test");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("E: Unable to locate package"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("run: apt-get update && apt-get install -y tmux\n"), std::string::npos)
      << r.output;
}

// Each command asks for what it uses and no more; the tests bring Node.js
// and npm only where no npm is found.
struct Needs {
  const char* name;
  const char* words;
  bool has_npm;
  std::vector<std::string> asked;
  std::vector<std::string> not_asked;
};

void PrintTo(const Needs& n, std::ostream* os) { *os << n.name; }

class ZebNeeds : public ZebSetup, public ::testing::WithParamInterface<Needs> {};

TEST_P(ZebNeeds, AsksForItsOwnPackages) {
  const Needs& n = GetParam();
  Machine m;
  m.has_npm = n.has_npm;
  m.root = false;  // so that the one line lists everything missing
  m.missing =
      "g++ libpng-dev libgtest-dev libboost-dev libsodium-dev lintian locales nodejs npm dpkg-dev";
  Outcome r = run(m, n.words);
  EXPECT_EQ(r.status, 1);
  std::string line = r.output;
  if (!line.empty() && line.back() == '\n') line.back() = ' ';
  for (const std::string& p : n.asked)
    EXPECT_NE(line.find(" " + p + " "), std::string::npos) << p << " in " << r.output;
  for (const std::string& p : n.not_asked)
    EXPECT_EQ(line.find(" " + p + " "), std::string::npos) << p << " in " << r.output;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ZebNeeds,
    ::testing::Values(
        Needs{"start", "", true, {"g++", "libpng-dev"}, {"libgtest-dev", "libboost-dev", "lintian"}},
        Needs{"serve", "setup serve", true, {"g++", "libboost-dev", "libsodium-dev"},
              {"libgtest-dev", "lintian"}},
        Needs{"test", "setup test", true,
              {"g++", "libgtest-dev", "libboost-dev", "lintian", "locales"}, {"nodejs", "npm"}},
        Needs{"test_without_npm", "setup test", false, {"libgtest-dev", "nodejs", "npm"}, {}},
        Needs{"package", "setup package", true, {"libboost-dev", "dpkg-dev"}, {"libgtest-dev"}}),
    [](const ::testing::TestParamInfo<Needs>& i) { return std::string(i.param.name); });

TEST_F(ZebSetup, HelpAndVersionNeedNoPackages) {
  Machine m;
  m.root = false;
  m.missing = "g++";
  EXPECT_EQ(run(m, "--version").status, 0);
  EXPECT_EQ(run(m, "--help").status, 0);
}

}  // namespace
}  // namespace zeb::testing
