#include "material/exam_record.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "tests/unit/subprocess.h"

namespace zeb::material {
namespace {

using zeb::testing::ScratchDir;

constexpr char kAnn[] = "Ann Lee\n";

ExamRecord sample() {
  ExamRecord r;
  r.notice_shown = true;
  r.questions[0] = {true, 75, 2, 1};
  r.questions[6] = {false, 12, 1, 0};
  r.questions[39] = {true, 0, 0, 0};
  return r;
}

void expect_same(const ExamRecord& a, const ExamRecord& b) {
  EXPECT_EQ(a.notice_shown, b.notice_shown);
  for (int q = 0; q < kQuestions; ++q) {
    SCOPED_TRACE(q + 1);
    EXPECT_EQ(a.questions[q].flagged, b.questions[q].flagged);
    EXPECT_EQ(a.questions[q].seconds, b.questions[q].seconds);
    EXPECT_EQ(a.questions[q].visits, b.questions[q].visits);
    EXPECT_EQ(a.questions[q].changes, b.questions[q].changes);
  }
}

bool is_empty(const ExamRecord& r) {
  if (r.notice_shown) return false;
  for (const QuestionTrack& q : r.questions)
    if (q.flagged || q.seconds || q.visits || q.changes) return false;
  return true;
}

// Replaces the first `from` of the text.
std::string with(std::string text, const std::string& from, const std::string& to) {
  std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(ExamRecord, TheTextIsTheDocumentedFormatAndReadsBack) {
  const std::string text = format_exam_record(sample(), kAnn);
  EXPECT_EQ(text.substr(0, text.find("       2 ")),
            "ZEB SCIENCE EXAM TOOLS 1\n"
            "student Ann Lee\n"
            "notice yes\n"
            "question flag seconds visits changes\n"
            "       1    F      75      2       1\n");
  EXPECT_NE(text.find("\n       7    -      12      1       0\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 41), "      40    F       0      0       0\nend\n");
  EXPECT_LE(text.size(), kExamFileLimit);
  ExamRecord back;
  ASSERT_TRUE(parse_exam_record(text, kAnn, back));
  expect_same(back, sample());
}

TEST(ExamRecord, FiguresStayWithinTheirBoundsAndNamesOfAnyBytesRoundTrip) {
  ExamRecord big;
  for (QuestionTrack& q : big.questions) q = {true, 4000000000u, 65535, 65535};
  // A name that spells another's escapes is not that name.
  const char* names[] = {"\\x01 back\\slash\n", "\x01 back\\slash\n", "\x7F\xFF tab\tend\n", "\n",
                         "no newline"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const std::string text = format_exam_record(big, name);
    EXPECT_LE(text.size(), kExamFileLimit);
    ExamRecord back;
    ASSERT_TRUE(parse_exam_record(text, name, back)) << text.substr(0, 60);
    EXPECT_EQ(back.questions[5].seconds, kMostSeconds);
    EXPECT_EQ(back.questions[5].visits, kMostCount);
    EXPECT_EQ(back.questions[39].changes, kMostCount);
    for (const char* other : names)
      if (other != name) {
        EXPECT_FALSE(parse_exam_record(text, other, back)) << other;
      }
  }
}

TEST(ExamRecord, AnythingButAWholeFileOfThisStudentReadsAsEmpty) {
  const std::string good = format_exam_record(sample(), kAnn);
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"another student", format_exam_record(sample(), "Bob\n")},
      {"another version", with(good, "TOOLS 1", "TOOLS 2")},
      {"no end line", good.substr(0, good.size() - 4)},
      {"cut inside a line", good.substr(0, good.size() / 2)},
      {"end without newline", good.substr(0, good.size() - 1)},
      {"a line after the end", good + "       1    F      75      2       1\n"},
      {"a question twice", with(good, "       2 ", "       1 ")},
      {"a question missing", with(good, "       3    -       0      0       0\n", "")},
      {"a flag neither F nor -", with(good, "       1    F", "       1    X")},
      {"seconds past the bound", with(good, "     75 ", " 100000 ")},
      {"a negative figure", with(good, "     75 ", "    -75 ")},
      {"six digits", with(good, "      2       1\n", " 000002       1\n")},
      {"a figure missing", with(good, "      2       1\n", "      2\n")},
      {"a figure too many", with(good, "      2       1\n", "      2       1 1\n")},
      {"notice neither yes nor no", with(good, "notice yes", "notice maybe")},
      {"the column line changed", with(good, "question flag", "question flags")},
      {"a NUL byte", with(good, "Ann Lee", std::string("Ann\0Lee", 7))},
      {"too long", good + std::string(kExamFileLimit, '#')},
  };
  for (const Case& c : cases) {
    ExamRecord r = sample();
    EXPECT_FALSE(parse_exam_record(c.text, kAnn, r)) << c.what;
    EXPECT_TRUE(is_empty(r)) << c.what;
  }
  // What a person's editor may do to the file is still the file.
  std::string crlf;
  for (char ch : good) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  ExamRecord r;
  EXPECT_TRUE(parse_exam_record(crlf, kAnn, r));
  EXPECT_TRUE(parse_exam_record(with(good, "       1    F      75", "1 F 075"), kAnn, r));
  expect_same(r, sample());
}

TEST(ExamRecord, FilesThatAreNotOursReadAsEmptyWithoutWaiting) {
  ScratchDir dir;
  ExamRecord r = sample();
  EXPECT_FALSE(read_exam_record(kAnn, r)) << "missing";
  EXPECT_TRUE(is_empty(r));
  ASSERT_EQ(mkfifo(kExamFileName, 0600), 0);  // a pipe with no writer would block a plain open
  r = sample();
  EXPECT_FALSE(read_exam_record(kAnn, r)) << "pipe";
  EXPECT_TRUE(is_empty(r));
  unlink(kExamFileName);
  ASSERT_EQ(mkdir(kExamFileName, 0700), 0);
  EXPECT_FALSE(read_exam_record(kAnn, r)) << "directory";
  // The writer leaves a directory in its place alone and says so.
  EXPECT_FALSE(write_exam_record(sample(), kAnn));
  rmdir(kExamFileName);
  dir.write(kExamFileName, format_exam_record(sample(), kAnn) + std::string(kExamFileLimit, '\n'));
  EXPECT_FALSE(read_exam_record(kAnn, r)) << "too long";
}

TEST(ExamRecord, WrittenWholeReadBackAndCleared) {
  ScratchDir dir;
  ASSERT_TRUE(write_exam_record(sample(), kAnn));
  EXPECT_EQ(dir.read(kExamFileName), format_exam_record(sample(), kAnn));
  ExamRecord r;
  ASSERT_TRUE(read_exam_record(kAnn, r));
  expect_same(r, sample());
  EXPECT_FALSE(read_exam_record("Bob\n", r));
  // A damaged file is written afresh.
  dir.write(kExamFileName, "damaged");
  ASSERT_TRUE(write_exam_record(ExamRecord{}, kAnn));
  EXPECT_TRUE(read_exam_record(kAnn, r));
  EXPECT_TRUE(is_empty(r));
  clear_exam_record();
  EXPECT_NE(access(kExamFileName, F_OK), 0);
  clear_exam_record();  // nothing to clear is no error
}

TEST(ExamRecord, AReadOnlyFileIsLeftAsItIs) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes read-only files";
  ScratchDir dir;
  dir.write(kExamFileName, "kept");
  chmod(kExamFileName, 0444);
  EXPECT_FALSE(write_exam_record(sample(), kAnn));
  EXPECT_EQ(dir.read(kExamFileName), "kept");
}

// Each step of the writer failing in turn: false, the old file whole, and
// no temporary file left; the program goes on.
TEST(ExamRecord, EachFailedStepLeavesTheOldFileWhole) {
  struct Case {
    const char* what;
    void (*inject)(FileWriteOps&);
  } cases[] = {
      {"create", [](FileWriteOps& o) { o.create_temp = [](char*) { errno = ENOSPC; return -1; }; }},
      {"write", [](FileWriteOps& o) {
         o.write = [](int, const void*, size_t) -> ssize_t { errno = ENOSPC; return -1; };
       }},
      {"sync", [](FileWriteOps& o) { o.sync = [](int) { errno = EIO; return -1; }; }},
      {"close", [](FileWriteOps& o) {
         o.close = [](int fd) { ::close(fd); errno = EIO; return -1; };
       }},
      {"rename", [](FileWriteOps& o) {
         o.rename = [](const char*, const char*) { errno = EXDEV; return -1; };
       }},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.write(kExamFileName, "old");
    c.inject(file_write_ops());
    EXPECT_FALSE(write_exam_record(sample(), kAnn)) << c.what;
    reset_file_write_ops();
    EXPECT_EQ(dir.read(kExamFileName), "old") << c.what;
    EXPECT_EQ(std::system("ls -A | grep -q '^\\.ss_exam' && exit 1 || exit 0"), 0) << c.what;
  }
}

TEST(ExamRecord, TheScoreFilesSweepTakesOnlyDeadWritersTemporaries) {
  ScratchDir dir;
  dir.write(".ss_exam.txt.saving-AbC123", "partial");
  dir.write(".ss_exam.txt.saving-AbC12", "not of the pattern");
  dir.write(".ss_exam.txt.saving-XyZ789", std::string(kExamFileLimit + 1, 'x'));
  remove_stale_score_temps();
  EXPECT_NE(access(".ss_exam.txt.saving-AbC123", F_OK), 0);
  EXPECT_EQ(access(".ss_exam.txt.saving-AbC12", F_OK), 0);
  EXPECT_EQ(access(".ss_exam.txt.saving-XyZ789", F_OK), 0) << "longer than any the writer makes";
}

}  // namespace
}  // namespace zeb::material
