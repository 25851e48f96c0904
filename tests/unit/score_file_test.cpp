/*
 * Fixes the byte format of the score file and how its reader and writer behave on damaged data and
 * failing system calls. Each test that touches the file first makes a ScratchDir, since the file
 * is addressed by its bare name in the current directory. Records go out through WRITE_SCORES and
 * come back through READ_SCORES, or raw bytes are planted and compared directly. Writer failures
 * are produced by swapping entries in the table returned by score_file_ops, which is shared state
 * and has to be reset after use.
 */
#include "material/score_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "screen/screen.h"
#include "script_runner/script_runner.h"
#include "tests/unit/subprocess.h"

namespace zeb::material {
namespace {

using zeb::testing::ScratchDir;

// Name, time twice, status, the reserved number, then forty answer digits with no line end. Beyond
// the name that is 2 + 6 + 6 + 3 + 4 + 40 = 61 bytes, so 64 for "Ann".
const std::string kFresh3 = "Ann\r\n2100\r\n2100\r\n0\r\n99\r\n" + std::string(40, '0');

ScoreRecord fresh(const char* name) {
  ScoreRecord r;
  // The name is kept in memory with a trailing line feed; in the file the line ends in CR LF.
  std::snprintf(r.student_name, sizeof r.student_name, "%s\n", name);
  r.time_left = 2100;
  r.status = STATUS_NONE;
  r.reserved = 99;
  return r;
}

TEST(ScoreFile, ResetWritesNPlus61Bytes) {
  ScratchDir dir;
  ASSERT_EQ(WRITE_SCORES(fresh("Ann")), pc::ReadStatus::kOk);
  EXPECT_EQ(dir.read(kScoreFileName), kFresh3);
  EXPECT_EQ(dir.read(kScoreFileName).size(), 64u);
}

TEST(ScoreFile, TwentyTwoCharacterNameRoundTrips) {
  ScratchDir dir;
  ASSERT_EQ(WRITE_SCORES(fresh("ABCDEFGHIJKLMNOPQRSTUV")), pc::ReadStatus::kOk);
  // 22 characters is the longest name the reader keeps, so nothing may be cut here: 22 + 61 = 83
  // bytes.
  EXPECT_EQ(dir.read(kScoreFileName).size(), 22u + 61u);
  ScoreRecord r;
  ASSERT_EQ(READ_SCORES(r), pc::ReadStatus::kOk);
  EXPECT_STREQ(r.student_name, "ABCDEFGHIJKLMNOPQRSTUV\n");
  EXPECT_EQ(r.time_left, 2100);
  EXPECT_EQ(r.reserved, 99);
}

TEST(ScoreFile, AnswersAndStatusRules) {
  ScoreRecord r = fresh("Ann");
  r.answers[0] = 1;
  r.answers[1] = ANSWER_SKIPPED;
  r.answers[2] = 4;
  EXPECT_EQ(test_status(r, false), STATUS_TEST_IN_PROGRESS);
  // The second argument completes the test even though the last question is still unanswered.
  EXPECT_EQ(test_status(r, true), STATUS_TEST_COMPLETED);
  EXPECT_EQ(tutorial_status(r), STATUS_TUTORIAL_IN_PROGRESS);
  // A skip on the last question ends the test just as an answer does, although earlier questions
  // are still open.
  r.answers[39] = ANSWER_SKIPPED;
  EXPECT_EQ(test_status(r, false), STATUS_TEST_COMPLETED);
  r.answers[39] = 3;
  EXPECT_EQ(tutorial_status(r), STATUS_TUTORIAL_COMPLETED);
  ScratchDir dir;
  // Emptying the last answer puts the test back in progress, which the file below shows as status
  // 1.
  r.answers[39] = 0;
  r.status = test_status(r, false);
  r.time_left = 95;
  ASSERT_EQ(WRITE_SCORES(r), pc::ReadStatus::kOk);
  // The time is padded to four digits on both lines, 95 as 0095. A skipped question is stored as
  // the digit 9, so answers 1, skipped, 4 begin "194".
  EXPECT_EQ(dir.read(kScoreFileName),
            "Ann\r\n0095\r\n0095\r\n1\r\n99\r\n194" + std::string(37, '0'));
}

TEST(ScoreFile, ReadingVariants) {
  struct Case {
    const char* what;
    std::string bytes;
    int time_left, status, reserved;
    // Missing digits count as 0: a file with 38 answers is expected to end in "00" here.
    std::string answers;  // forty digits expected
    std::string name;
  } cases[] = {
      {"second time line wins", "Ann\r\n2100\r\n0950\r\n1\r\n99\r\n" + std::string(40, '1'), 950, 1, 99,
       std::string(40, '1'), "Ann\n"},
      {"bare line feeds", "Ann\n2100\n2100\n4\n99\n1234" + std::string(36, '0'), 2100, 4, 99,
       "1234" + std::string(36, '0'), "Ann\n"},
      {"38 answers", "Ann\r\n2100\r\n2100\r\n5\r\n99\r\n" + std::string(38, '2'), 2100, 5, 99,
       std::string(38, '2') + "00", "Ann\n"},
      {"trailing line end", "Ann\r\n2100\r\n2100\r\n8\r\n99\r\n" + std::string(40, '3') + "\r\n9999",
       2100, 8, 99, std::string(40, '3'), "Ann\n"},
      {"letters and blanks read 0", "Ann\r\n2100\r\n2100\r\n1\r\n99\r\n1x 4" + std::string(36, '9'), 2100,
       1, 99, "1004" + std::string(36, '9'), "Ann\n"},
      {"1Ah ends the file", "Ann\r\n2100\r\n2100\r\n1\r\n99\r\n12\x1A" "34", 2100, 1, 99,
       "12" + std::string(38, '0'), "Ann\n"},
      {"name line over 22 is cut", std::string(30, 'N') + "\r\n2100\r\n2100\r\n1\r\n99\r\n" + std::string(40, '1'),
       2100, 1, 99, std::string(40, '1'), std::string(22, 'N') + "\n"},
      {"NUL bytes dropped", std::string("\0Ann\0\r\n2100\r\n2100\r\n4\r\n99\r\n", 26) + std::string(40, '2'),
       2100, 4, 99, std::string(40, '2'), "Ann\n"},
      {"carriage returns alone end lines", "Ann\r2100\r2100\r5\r99\r" + std::string(40, '3'), 2100, 5, 99,
       std::string(40, '3'), "Ann\n"},
      {"name without any line end", "Ann", 0, 0, 0, std::string(40, '0'), "Ann\n"},
      {"file ends early", "Ann\r\n2100", 2100, 0, 0, std::string(40, '0'), "Ann\n"},
  };
  // In the NUL case the explicit length 26 matters: a string built from the bare literal would
  // stop at its first NUL and be empty. In "file ends early" the first time line stands, because
  // no second one replaces it.
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.write(kScoreFileName, c.bytes);
    ScoreRecord r;
    ASSERT_EQ(READ_SCORES(r), pc::ReadStatus::kOk);
    EXPECT_EQ(std::string(r.student_name), c.name) << c.what;
    if (c.answers.empty()) continue;  // only that the record stayed whole
    EXPECT_EQ(r.time_left, c.time_left) << c.what;
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.reserved, c.reserved) << c.what;
    std::string got;
    // Turns each answer back into its digit, so all forty are compared, and shown on failure, as
    // one string.
    for (int16_t a : r.answers) got += static_cast<char>('0' + a);
    EXPECT_EQ(got, c.answers) << c.what;
  }
}

TEST(ScoreFile, HugeNumbersStayInSixteenBits) {
  ScratchDir dir;
  // The second time line wins, so -99999999 ends at the lower limit and the status 123456 at the
  // upper. Values are clamped: plain truncation to sixteen bits would turn 123456 into -7616.
  dir.write(kScoreFileName, "Ann\n99999999\n-99999999\n123456\n7\n");
  ScoreRecord r;
  ASSERT_EQ(READ_SCORES(r), pc::ReadStatus::kOk);
  EXPECT_EQ(r.time_left, INT16_MIN);
  EXPECT_EQ(r.status, INT16_MAX);
  EXPECT_EQ(r.reserved, 7);
}

TEST(ScoreFile, MissingAndEmptyFilesAreRefused) {
  ScratchDir dir;
  ScoreRecord r;
  EXPECT_EQ(READ_SCORES(r), pc::ReadStatus::kCantOpen);
  dir.write(kScoreFileName, "");
  // An empty file opens, so it is reported as a failed read, distinct from a file that is not
  // there.
  EXPECT_EQ(READ_SCORES(r), pc::ReadStatus::kIoError);
  // A file that ends at once is as empty as one with no bytes.
  dir.write(kScoreFileName, "\x1A" "Ann\r\n");
  EXPECT_EQ(read_score_file(r), pc::ReadStatus::kIoError);
  // A directory in the file's place cannot be opened.
  std::remove(kScoreFileName);
  // mkdir fails on a name that is taken, so the file from the step before has to be gone by now.
  ASSERT_EQ(::mkdir(kScoreFileName, 0755), 0);
  EXPECT_EQ(read_score_file(r), pc::ReadStatus::kCantOpen);
}

// Every step of the writer failing in turn: the right status, and the old
// file byte for byte.
TEST(ScoreFile, EachFailedStepLeavesTheOldFileWhole) {
  struct Case {
    const char* what;
    // Replaces one operation and leaves the others real, so the writer gets as far as that step on
    // a real file.
    void (*inject)(ScoreFileOps&);
    pc::ReadStatus status;
  } cases[] = {
      {"create", [](ScoreFileOps& o) { o.create_temp = [](char*) { errno = ENOSPC; return -1; }; },
       pc::ReadStatus::kCantOpen},
      {"write", [](ScoreFileOps& o) {
         o.write = [](int, const void*, size_t) -> ssize_t { errno = ENOSPC; return -1; };
       }, pc::ReadStatus::kIoError},
      {"short write", [](ScoreFileOps& o) {
         // A write that takes no bytes sets no error, yet must count as a failure; retrying it for
         // ever would hang the program.
         o.write = [](int, const void*, size_t) -> ssize_t { return 0; };
       }, pc::ReadStatus::kIoError},
      {"sync", [](ScoreFileOps& o) { o.sync = [](int) { errno = EIO; return -1; }; }, pc::ReadStatus::kIoError},
      {"close", [](ScoreFileOps& o) {
         // Closes the descriptor for real before reporting the error, so the test leaks none.
         o.close = [](int fd) { ::close(fd); errno = EIO; return -1; };
       }, pc::ReadStatus::kIoError},
      {"rename", [](ScoreFileOps& o) {
         o.rename = [](const char*, const char*) { errno = EXDEV; return -1; };
       }, pc::ReadStatus::kIoError},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.write(kScoreFileName, kFresh3);
    c.inject(score_file_ops());
    // Differs from the old file in name and first answer, so any of the new bytes reaching the
    // score file would show in the comparison.
    ScoreRecord rec = fresh("Bob");
    rec.answers[0] = 2;
    const pc::ReadStatus status = WRITE_SCORES(rec);
    // Reset before the checks, so that they and the tests that follow work with the real calls
    // whatever the result was.
    reset_score_file_ops();
    EXPECT_EQ(status, c.status) << c.what;
    EXPECT_EQ(dir.read(kScoreFileName), kFresh3) << c.what;
    // The shell exits with 1 if a name starting with .ss_zeb is still listed: a failed write must
    // also clear away its temporary file.
    EXPECT_EQ(std::system("ls -A | grep -q '^\\.ss_zeb' && exit 1 || exit 0"), 0) << c.what;
  }
}

TEST(ScoreFile, KeepsPermissionsAndClearsStaleTemporaries) {
  ScratchDir dir;
  dir.write(kScoreFileName, kFresh3);
  // Set explicitly so that the umask plays no part. The writer puts a new file in the old one's
  // place, so the mode survives only if it is carried over.
  chmod(kScoreFileName, 0640);
  dir.write(".ss_zeb.dat.saving-AbC123", "partial");
  ASSERT_EQ(WRITE_SCORES(fresh("Cy")), pc::ReadStatus::kOk);
  struct stat st {};
  ASSERT_EQ(stat(kScoreFileName, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_NE(access(".ss_zeb.dat.saving-AbC123", F_OK), 0);
  EXPECT_EQ(dir.read(kScoreFileName).substr(0, 4), "Cy\r\n");
  dir.write(".ss_zeb.dat.saving-XyZ789", "partial");
  ScoreRecord r;
  ASSERT_EQ(READ_SCORES(r), pc::ReadStatus::kOk);  // a reading start clears it too
  EXPECT_NE(access(".ss_zeb.dat.saving-XyZ789", F_OK), 0);
}

// The fixed prefix must be followed by exactly six letters or digits. The sweep deletes what
// matches, so a looser pattern could remove a file such as .ss_zeb.dat.backup.
TEST(ScoreFile, TemporaryNamePattern) {
  struct Case {
    const char* name;
    bool ours;
  } cases[] = {
      {".ss_zeb.dat.saving-AbC123", true}, {".ss_zeb.dat.saving-000000", true},
      {".ss_zeb.dat.backup", false},       {".ss_zeb.dat.AbC123", false},
      {".ss_zeb.dat.saving-AbC12", false}, {".ss_zeb.dat.saving-AbC1234", false},
      {".ss_zeb.dat.saving-AbC_12", false}, {"ss_zeb.dat.saving-AbC123", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_score_temp_name(c.name), c.ours) << c.name;
}

// The writer holds its temporary file locked all through: a sweep from
// another program in the middle of the write leaves it alone.
TEST(ScoreFile, SweepDuringAWriteLeavesTheWritersFile) {
  ScratchDir dir;
  dir.write(kScoreFileName, kFresh3);
  // The sync step is the moment to interfere: the temporary file has its contents but has not yet
  // been renamed. The real fsync still runs, so the write can go on to succeed.
  score_file_ops().sync = [](int fd) {
    remove_stale_score_temps();
    return fsync(fd);
  };
  // Had the sweep removed the temporary file, the rename would have had nothing to move and the
  // status would not be kOk.
  ASSERT_EQ(WRITE_SCORES(fresh("Dee")), pc::ReadStatus::kOk);
  reset_score_file_ops();
  EXPECT_EQ(dir.read(kScoreFileName).substr(0, 5), "Dee\r\n");
}

// Whatever a damaged name line held, what is written back reads back as
// the very record that was written.
TEST(ScoreFile, DamagedNameLinesRoundTrip) {
  // The two time lines differ, so 1234 shows that the second was used; 42 and the closing 9
  // likewise show that the later fields were not shifted.
  const std::string rest = "2100\r\n1234\r\n1\r\n42\r\n" + std::string(39, '4') + "9";
  // Explicit lengths keep NUL bytes in the data. The last case has eight characters, and its
  // length of nine takes in the literal's ending NUL as well.
  const std::string cases[] = {
      std::string("\0", 1) + "Bob\r\n" + rest,
      std::string("\0\r\n", 3) + rest,
      std::string(40, 'L') + "\r\n" + rest,
      "Bob\r2100\r1234\r1\r42\r" + std::string(39, '4') + "9",
      "Bob\r\r\n" + rest,
      "Bob",
      std::string(300, 'x'),
      std::string("A\x01\x1b[31m\x7f", 9) + "\r\n" + rest,
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(::testing::PrintToString(bytes));
    ScratchDir dir;
    dir.write(kScoreFileName, bytes);
    // The first read may cut or drop parts of the damaged name. The comparison is therefore
    // between the two records, not with the original bytes.
    ScoreRecord first;
    ASSERT_EQ(READ_SCORES(first), pc::ReadStatus::kOk);
    ASSERT_EQ(WRITE_SCORES(first), pc::ReadStatus::kOk);
    ScoreRecord again;
    ASSERT_EQ(READ_SCORES(again), pc::ReadStatus::kOk);
    EXPECT_STREQ(again.student_name, first.student_name);
    EXPECT_EQ(again.time_left, first.time_left);
    EXPECT_EQ(again.status, first.status);
    EXPECT_EQ(again.reserved, first.reserved);
    for (int i = 0; i < kQuestions; ++i) EXPECT_EQ(again.answers[i], first.answers[i]) << i;
    // Selects the cases that carry numbers: those containing rest, and the one with bare carriage
    // returns, where index 3 is '\r'. For "Bob" index 3 equals the length, which yields a NUL and
    // is no match.
    if (bytes.find(rest) != std::string::npos || bytes[3] == '\r') {
      EXPECT_EQ(first.time_left, 1234);  // the answers were read, and stay
      EXPECT_EQ(first.answers[39], 9);
    }
  }
}

// Bytes the reader takes from the file, by the process's read counter.
long long bytes_read_so_far() {
  std::FILE* io = std::fopen("/proc/self/io", "r");
  // -1 stands for a counter that cannot be had, and the caller skips its test on it.
  if (io == nullptr) return -1;
  long long rchar = -1;
  char key[32];
  long long value = 0;
  // Lines have the form "rchar: 1234". The width 31 leaves room for the ending NUL in key.
  while (std::fscanf(io, "%31s %lld", key, &value) == 2)
    if (std::strcmp(key, "rchar:") == 0) rchar = value;
  std::fclose(io);
  return rchar;
}

TEST(ScoreFile, ReadingStopsAtTheFormatsLimits) {
  // Four mebibytes in place of a name, a number, the blanks before a number, and a run of empty
  // lines: each is a spot where a reader without a limit would go on to the end.
  const std::string big(4 << 20, '7');
  const std::string cases[] = {
      big,
      "Ann\r\n" + big,
      "Ann\r\n" + std::string(4 << 20, ' ') + "1",
      "Ann\r\n2100\r\n" + std::string(4 << 20, '\n'),
  };
  if (bytes_read_so_far() < 0) GTEST_SKIP() << "no /proc/self/io";
  for (const std::string& bytes : cases) {
    ScratchDir dir;
    dir.write(kScoreFileName, bytes);
    // Taken after the file is written, so the difference covers the reading. It also includes the
    // small reads of the counter file itself, which the 64 KiB limit leaves ample room for.
    long long before = bytes_read_so_far();
    ScoreRecord r;
    ASSERT_EQ(READ_SCORES(r), pc::ReadStatus::kOk);
    EXPECT_LT(bytes_read_so_far() - before, 64 * 1024) << bytes.substr(0, 12);
  }
}

// Anything but a digit is worth 0 and is not an error, which is how the answer text "1x 4" comes
// to read as 1, 0, 0, 4.
TEST(ScoreFile, DigitConversion) {
  EXPECT_EQ(digit_value('0'), 0);
  EXPECT_EQ(digit_value('9'), 9);
  EXPECT_EQ(digit_value('a'), 0);
  EXPECT_EQ(digit_value(' '), 0);
}

}  // namespace
}  // namespace zeb::material
