// The score report through a real print queue: a private CUPS scheduler on
// a socket of its own, with a cups-pdf queue as its default, and zeb_ss
// printing with ZEB_PRINTER unset, that is through `lp`.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "script_runner/script_runner.h"
#include "tests/support/shell.h"
#include "tests/terminal/tmux_harness.h"

namespace fs = std::filesystem;

namespace zeb::testing {
namespace {

const char* const kBackend = "/usr/lib/cups/backend/cups-pdf";
const char* const kPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
const char* const kFinished =
    "Maria Lopez\r\n0412\r\n0412\r\n4\r\n99\r\n2332342240431221132423311124441211221144";

// The non-empty lines of a text with each run of blanks made one: a PDF's
// text comes back with its own idea of the spacing.
std::vector<std::string> words_by_line(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string word, joined;
    while (words >> word) joined += (joined.empty() ? "" : " ") + word;
    if (!joined.empty()) lines.push_back(joined);
  }
  return lines;
}

// A scheduler of the test's own: its configuration, spool, socket and the
// PDFs of its queue all in a scratch directory. Only the cups-pdf instance
// file has to go where the backend looks, /etc/cups.
class Scheduler {
 public:
  Scheduler() {
    char tmpl[] = "/tmp/zeb-cups-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    root_ = tmpl;
    instance_ = "zeb-" + root_.filename().string().substr(9);
    for (const char* d : {"etc", "spool", "cache", "state", "log", "tmp", "pdf"})
      fs::create_directories(root_ / d);
    // The filters run as the lp user.
    fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(root_ / "tmp", fs::perms::all | fs::perms::sticky_bit);
    write_text_file(root_ / "etc/cupsd.conf",
          "Listen " + socket() +
              "\nLogLevel warn\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
              "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
              "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
    std::string r = root_.string();
    write_text_file(root_ / "etc/cups-files.conf",
          "ServerRoot " + r + "/etc\nRequestRoot " + r + "/spool\nCacheDir " + r +
              "/cache\nStateDir " + r + "/state\nTempDir " + r + "/tmp\nAccessLog " + r +
              "/log/access_log\nErrorLog " + r + "/log/error_log\nPageLog " + r +
              "/log/page_log\nSystemGroup root\n");
    write_text_file(instance_file(), "Out " + r + "/pdf\nAnonDirName " + r + "/pdf\nLog " + r + "/log\n");

    pid_ = fork();
    if (pid_ == 0) {
      setpgid(0, 0);
      execlp("cupsd", "cupsd", "-f", "-c", (r + "/etc/cupsd.conf").c_str(), "-s",
             (r + "/etc/cups-files.conf").c_str(), nullptr);
      _exit(127);
    }
    setenv("CUPS_SERVER", socket().c_str(), 1);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string out;
    while (shell("lpstat -r", &out) != 0 || out.find("is running") == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The Cairo renderer keeps the text of the PDF readable.
    if (shell("lpadmin -p ZebTest -E -v cups-pdf:/" + instance_ + " -P " + kPpd +
                  " -o pdftops-renderer-default=pdftocairo && lpadmin -d ZebTest",
              &out) != 0)
      return;
    ready_ = true;
  }
  ~Scheduler() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int st = 0;
      waitpid(pid_, &st, 0);
    }
    unsetenv("CUPS_SERVER");
    std::error_code ec;
    fs::remove(instance_file(), ec);
    fs::remove_all(root_, ec);
  }
  bool ready() const { return ready_; }
  std::string socket() const { return (root_ / "cups.sock").string(); }
  fs::path pdf_dir() const { return root_ / "pdf"; }
  std::string log() const {
    std::string text;
    shell("cat " + shell_quote((root_ / "log/error_log").string()), &text);
    return text;
  }
  // The text of the first PDF the queue writes, waiting up to a minute.
  std::string first_pdf_text() const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      for (const auto& e : fs::directory_iterator(pdf_dir())) {
        if (e.path().extension() != ".pdf") continue;
        // cups-pdf writes the file in one go once the job is done.
        std::string jobs;
        shell("lpstat -o", &jobs);
        if (!jobs.empty()) break;
        std::string text;
        if (shell("pdftotext -layout " + shell_quote(e.path().string()) + " -", &text) == 0)
          return text;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return "";
  }

 private:
  fs::path instance_file() const { return fs::path("/etc/cups/cups-pdf-" + instance_ + ".conf"); }
  fs::path root_;
  std::string instance_;
  pid_t pid_ = -1;
  bool ready_ = false;
};

class RealPrintQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"cupsd", "lpadmin", "lp", "lpstat", "cupsdisable", "pdftotext"})
      if (shell(std::string("command -v ") + tool) != 0)
        GTEST_SKIP() << tool << " is missing: install cups, printer-driver-cups-pdf and "
                     << "poppler-utils (.ci/run does)";
    if (!fs::exists(kBackend) || !fs::exists(kPpd))
      GTEST_SKIP() << "the cups-pdf backend is missing: install printer-driver-cups-pdf";
    if (geteuid() != 0)
      GTEST_SKIP() << "needs root: cups-pdf writes its PDFs as root and reads /etc/cups";
    scheduler_ = std::make_unique<Scheduler>();
    ASSERT_TRUE(scheduler_->ready()) << scheduler_->log();
    dir_.write("ss_zeb.dat", kFinished);
  }

  // The report as zeb_ss prints it into a file.
  std::string report_in_a_file() {
    RunResult r = run(dir_, "zeb_ss", "Space F9 Esc",
                                    {{"ZEB_PRINTER", dir_.file("report.txt")}});
    EXPECT_EQ(r.exit_code, 157);
    return dir_.read("report.txt");
  }

  std::unique_ptr<Scheduler> scheduler_;
  CourseDir dir_{true};
};

TEST_F(RealPrintQueue, ScoreReportLandsInThePdfOfTheDefaultQueue) {
  std::string expected = report_in_a_file();
  ASSERT_NE(expected.find("STUDENT: Maria Lopez"), std::string::npos) << expected;

  // ZEB_PRINTER unset: the default queue through lp.
  RunResult r = run(dir_, "zeb_ss", "Space F9 dump Esc");
  EXPECT_EQ(r.exit_code, 157);
  ASSERT_FALSE(r.screens.empty());
  EXPECT_FALSE(r.screens[0].contains("PRINTER NOT SELECTED")) << r.screens[0].str();

  std::string pdf = scheduler_->first_pdf_text();
  ASSERT_FALSE(pdf.empty()) << "no PDF from the queue\n" << scheduler_->log();
  EXPECT_EQ(words_by_line(pdf), words_by_line(expected)) << pdf;
}

// The job is whole once the report's last line is out: the queue has
// printed it, and its PDF is there, while the student is still on the
// score screen, which said the report went out.
TEST_F(RealPrintQueue, TheJobIsPrintedWhileTheScoreScreenIsStillUp) {
  Tmux t(dir_.path(), "unset ZEB_CONSOLE ZEB_PRINTER; exec ./zeb_ss exec");
  ASSERT_TRUE(t.wait_for("SCORE & ANALYSIS", 15000)) << t.screen();
  t.keys("Space");
  ASSERT_TRUE(t.wait_for("<F9> PRINT")) << t.screen();
  t.keys("F9");
  ASSERT_TRUE(t.wait_for("REPORT SENT TO THE PRINTER", 10000)) << t.screen();
  std::string pdf = scheduler_->first_pdf_text();
  EXPECT_NE(pdf.find("Maria Lopez"), std::string::npos) << "no PDF while the screen is up\n"
                                                         << scheduler_->log();
  std::string completed;
  shell("lpstat -W completed -o", &completed);
  EXPECT_NE(completed.find("ZebTest-"), std::string::npos) << completed;
  EXPECT_NE(t.screen().find("<F9> PRINT"), std::string::npos) << t.screen();
  t.keys("Escape");
}

// A queue that holds or refuses jobs: the notice, and nothing sent.
TEST_F(RealPrintQueue, StoppedOrRejectingQueueShowsTheNotice) {
  struct Case {
    const char* what;
    const char* stop;
    const char* undo;
  } cases[] = {
      {"stopped", "cupsdisable ZebTest", "cupsenable ZebTest"},
      {"rejecting jobs", "cupsreject ZebTest", "cupsaccept ZebTest"},
  };
  for (const Case& c : cases) {
    std::string out;
    ASSERT_EQ(shell(c.stop, &out), 0) << out;
    RunResult r = run(dir_, "zeb_ss", "Space F9 dump Space dump Esc");
    EXPECT_EQ(r.exit_code, 157) << c.what;
    ASSERT_EQ(r.screens.size(), 3u) << c.what;
    EXPECT_TRUE(r.screens[0].contains(" PRINTER NOT SELECTED")) << c.what << r.screens[0].str();
    EXPECT_TRUE(r.screens[0].contains("<Space Bar to Continue>")) << c.what;
    EXPECT_FALSE(r.screens[1].contains("PRINTER NOT SELECTED")) << c.what;
    std::string jobs;
    shell("lpstat -o", &jobs);
    EXPECT_EQ(jobs, "") << c.what << ": a job was queued";
    ASSERT_EQ(shell(c.undo, &out), 0) << out;
  }
  EXPECT_TRUE(fs::is_empty(scheduler_->pdf_dir()));
}

}  // namespace
}  // namespace zeb::testing
