/*
 * Checks the attempt history from one text line up to the whole file: attempts are formatted,
 * parsed back, appended, trimmed, scored and written by a process that is killed part way. One
 * fixed attempt is the base of the line and file tests; damaged lines are made by editing its
 * formatted text and, where a field check is the target, sealing it again with a new checksum. The
 * history file is named relative to the working directory, so a test that touches it creates its
 * ScratchDir first.
 */
#include "material/history.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <zlib.h>

#include <cstring>
#include <random>
#include <string>

#include "tests/unit/subprocess.h"

namespace zeb::material {
namespace {

using zeb::testing::ScratchDir;

// The minute is the one thing that varies between samples, so it doubles as an identity: tests
// that put several attempts in a file tell them apart by it. The other values are fixed because
// the format test spells out the resulting text.
Attempt sample(int minute = 35) {
  Attempt a;
  a.when = pc::DateTime{2026, 1, 5, 10, minute, 7};
  a.mode = AttemptMode::kTest;
  a.name = "Ann Lee";
  for (int i = 0; i < kQuestions; ++i) a.answers[i] = static_cast<int16_t>(i % 5);
  // Without this the first codes would read 01234; with it they read 01294, which shows a 9
  // passing through the line as an ordinary digit.
  a.answers[3] = 9;
  a.scored = true;
  a.correct = 24;
  a.asked = 40;
  // Topics are numbered from 1, so element 0 stays unused. The parts must add up to the totals
  // above, 10+9+5 = 24 right and 15+15+10 = 40 asked, because a line whose topics disagree with
  // its total is refused.
  a.topic_correct[1] = 10, a.topic_asked[1] = 15;
  a.topic_correct[2] = 9, a.topic_asked[2] = 15;
  a.topic_correct[3] = 5, a.topic_asked[3] = 10;
  a.seconds_used = 1835;
  a.timed = true;
  // Gives 30 to 69, a different time for each question, so a shifted or dropped entry shows up.
  // They add up to 1980, not to the 1835 of seconds_used, and the line is still expected to parse.
  for (int i = 0; i < kQuestions; ++i) a.seconds[i] = 30 + i;
  a.seconds_given = 3150;
  a.stamp = "20260105-100000-1a";
  return a;
}

// Comparing the formatted lines covers what the format carries in one step. The single fields are
// compared as well, because a value the formatter left out would look equal in both texts.
void expect_same(const Attempt& a, const Attempt& b) {
  EXPECT_EQ(format_attempt(a), format_attempt(b));
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.mode, b.mode);
  EXPECT_EQ(a.when.year, b.when.year);
  EXPECT_EQ(a.when.second, b.when.second);
  EXPECT_EQ(a.correct, b.correct);
  EXPECT_EQ(a.topic_correct[3], b.topic_correct[3]);
  EXPECT_EQ(a.seconds[39], b.seconds[39]);
  EXPECT_EQ(a.seconds_given, b.seconds_given);
  EXPECT_EQ(a.stamp, b.stamp);
}

// Replaces the first occurrence only. If the text to replace is absent, the test fails through
// EXPECT, since ASSERT cannot be used in a function that returns a value, and the text comes back
// unchanged.
std::string with(std::string text, const std::string& from, const std::string& to) {
  std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// A line whose checksum is made right again after an edit, so the test
// reaches the field checks behind the checksum.
std::string resealed(const std::string& line) {
  // The last ten characters are a space, eight hex digits and the line end. The checksum covers
  // what stands before that space, so the body is cut there and the same ten-character tail is
  // built again.
  std::string body = line.substr(0, line.size() - 10);
  char text[16];
  std::snprintf(text, sizeof text, " %08lx\n",
                crc32(0L, reinterpret_cast<const unsigned char*>(body.data()),
                      static_cast<unsigned>(body.size())));
  return body + text;
}

TEST(History, TheLineIsTheDocumentedFormatAndReadsBack) {
  const std::string line = format_attempt(sample());
  // Pins the text up to the sixth time; the checks below count back from the end of the line, so
  // the long run of times between them need not be spelled out.
  const std::string start =
      "H2 2026-01-05 10:35:07 test 0129401234012340123401234012340123401234 24/40 "
      "10/15,9/15,5/10 1835 30,31,32,33,34,35,";
  EXPECT_EQ(line.substr(0, start.size()), start);
  // The last 10 characters are the checksum tail, so the 38 before them start at size - 48: the
  // last two times, the time given, the stamp and the name.
  EXPECT_EQ(line.substr(line.size() - 48, 38), ",68,69 3150 20260105-100000-1a Ann Lee");
  EXPECT_EQ(line.substr(line.size() - 10, 1), " ");
  EXPECT_EQ(line.back(), '\n');
  Attempt back;
  ASSERT_TRUE(parse_attempt(line, back));
  expect_same(sample(), back);

  // Unknown figures and a name of any bytes.
  Attempt odd = sample();
  odd.scored = false;
  odd.timed = false;
  // A figure of -1 stands for unknown and is written as a dash. With the score, the topics, the
  // times and the stamp also absent, six dashes in a row are expected before the name.
  odd.seconds_used = -1;
  odd.seconds_given = -1;
  odd.stamp.clear();
  odd.mode = AttemptMode::kTutorialUnfinished;
  // The name tests the escapes: a backslash, a control byte and a byte above 7Fh become \x5C, \x01
  // and \xE9. Its two leading spaces and its trailing one must survive next to the separators,
  // which is why three spaces precede the a and two follow \xE9.
  odd.name = std::string("  a\\b\x01\xE9 ", 8);
  const std::string odd_line = format_attempt(odd);
  EXPECT_NE(odd_line.find(" tutorial-unfinished 0129"), std::string::npos) << odd_line;
  EXPECT_NE(odd_line.find(" - - - - - -   a\\x5Cb\\x01\\xE9  "), std::string::npos) << odd_line;
  // The variable still holds the first attempt, so the checks below also prove that parsing resets
  // the stamp and the times instead of leaving old values behind.
  ASSERT_TRUE(parse_attempt(odd_line, back));
  EXPECT_EQ(back.name, odd.name);
  EXPECT_FALSE(back.scored);
  EXPECT_FALSE(back.timed);
  EXPECT_EQ(back.seconds_used, -1);
  EXPECT_EQ(back.seconds_given, -1);
  EXPECT_EQ(back.stamp, "");
}

// A line of the first version, written before the time given and the
// stamp, reads as it did: the same figures, neither of the new ones.
TEST(History, ALineOfTheFirstVersionStillReads) {
  // The zeros at the end are there to be cut off: resealed() drops ten characters and puts the
  // computed checksum in their place. The dash after 400 marks the times per question as unknown.
  const std::string old = resealed(
      "H1 2026-03-02 10:06:40 test 1111111111111111111111111111111111111111 11/40 4/15,4/15,3/10 400 - "
      "Ann Lee 00000000\n");
  Attempt a;
  ASSERT_TRUE(parse_attempt(old, a)) << old;
  EXPECT_EQ(a.name, "Ann Lee");
  EXPECT_EQ(a.correct, 11);
  EXPECT_EQ(a.seconds_used, 400);
  EXPECT_EQ(a.seconds_given, -1);
  EXPECT_EQ(a.stamp, "");
  // Written again, it is a line of the current version.
  EXPECT_EQ(format_attempt(a).substr(0, 3), "H2 ");
}

// The views take one student's lines: the name and the stamp both.
TEST(History, OwnAttemptsAreThoseOfTheNameAndTheStamp) {
  std::vector<Attempt> all;
  struct Line {
    const char* name;
    const char* stamp;
  };
  const Line lines[] = {{"Ann", "s1"}, {"Ann", ""}, {"Bo", "s1"}, {"Ann", "s2"}, {"Ann", "s1"}};
  for (const Line& l : lines) {
    // The minute is set to the attempt's index in the list, so the minutes collected below name
    // the entries that were picked.
    Attempt a = sample(static_cast<int>(all.size()));
    a.name = l.name;
    a.stamp = l.stamp;
    all.push_back(a);
  }
  struct Case {
    const char* name;
    const char* stamp;
    std::vector<int> minutes;
  };
  // An empty stamp is a value to match, not a wildcard: Ann with no stamp gets entry 1 alone,
  // while Ann with s1 gets 0 and 4, in list order.
  const Case cases[] = {{"Ann", "s1", {0, 4}}, {"Ann", "", {1}}, {"Ann", "s2", {3}}, {"Bo", "s1", {2}},
                        {"Cy", "", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "/" + c.stamp);
    std::vector<int> got;
    for (const Attempt& a : own_attempts(all, c.name, c.stamp)) got.push_back(a.when.minute);
    EXPECT_EQ(got, c.minutes);
  }
}

TEST(History, ADamagedLineIsSkippedAndNothingElseIsLost) {
  const std::string good1 = format_attempt(sample(1));
  const std::string good2 = format_attempt(sample(2));
  const std::string line = format_attempt(sample(3));
  struct Case {
    const char* what;
    std::string bad;
  };
  // The first four cases keep or lose the old checksum; most of the others are sealed again so
  // that one field rule has to refuse them. The wrong checksum swaps its last digit for 1 if it
  // was 0, otherwise for 0, so it always differs. The last case passes a length because its first
  // byte is zero, where a plain literal would end.
  const Case cases[] = {
      {"a changed byte", with(line, "24/40", "25/40")},
      {"a wrong checksum", line.substr(0, line.size() - 2) + (line[line.size() - 2] == '0' ? "1\n" : "0\n")},
      {"cut in the middle", line.substr(0, 60) + "\n"},
      {"no checksum", line.substr(0, line.size() - 10) + "\n"},
      {"a bad date", resealed(with(line, "2026-01-05", "2026-13-05"))},
      {"an unknown mode", resealed(with(line, " test ", " exam "))},
      {"39 answer codes", resealed(with(line, " 0129401234", " 012940123"))},
      {"more right than asked", resealed(with(line, "10/15,", "16/15,"))},
      {"topics beyond the total", resealed(with(line, "24/40", "24/30"))},
      {"39 times", resealed(with(line, "30,31,", "30,"))},
      {"a raw control byte in the name", resealed(with(line, "Ann Lee", "Ann\tLee"))},
      {"a broken escape", resealed(with(line, "Ann Lee", "Ann\\xZZ"))},
      {"another tag", resealed(with(line, "H2 ", "H3 "))},
      {"the first version's fields with the current tag", resealed(with(line, " 3150 20260105-100000-1a ", " "))},
      {"a stamp of other bytes", resealed(with(line, "-1a ", "-1a. "))},
      {"no time given", resealed(with(line, " 3150 ", " 0 "))},
      {"too long", line.substr(0, line.size() - 1) + std::string(700, 'x') + "\n"},
      {"bytes of nothing", std::string("\x00\xff\x1a garbage\r", 13) + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Attempt out;
    EXPECT_FALSE(parse_attempt(c.bad, out));
    // The bad line stands between two good ones, so losing either neighbour, or reading the
    // damaged text as part of one, changes the result.
    std::vector<Attempt> all = parse_history(good1 + c.bad + good2);
    ASSERT_EQ(all.size(), 2u);
    expect_same(all[0], sample(1));
    expect_same(all[1], sample(2));
  }
  // The resealed edits above fail on their fields, not on the checksum:
  // the same edit that stays valid reads.
  Attempt out;
  EXPECT_TRUE(parse_attempt(resealed(with(line, "Ann Lee", "Ann Lea")), out));
  EXPECT_EQ(out.name, "Ann Lea");
  // A last line without its line end is a cut write.
  EXPECT_EQ(parse_history(good1 + line.substr(0, line.size() - 1)).size(), 1u);
}

TEST(History, AnAppendAfterACutLineStartsALineOfItsOwn) {
  ScratchDir dir;
  ASSERT_TRUE(append_attempt(sample(1)));
  const std::string cut = format_attempt(sample(2));
  // Leaves 50 characters with no line end, as an interrupted write would. If the next append did
  // not end that fragment first, the new attempt would be glued to it and lost as well.
  dir.write(kHistoryFileName, dir.read(kHistoryFileName) + cut.substr(0, 50));
  ASSERT_TRUE(append_attempt(sample(3)));
  std::vector<Attempt> all = read_history();
  ASSERT_EQ(all.size(), 2u);
  expect_same(all[0], sample(1));
  expect_same(all[1], sample(3));
}

TEST(History, MissingOrNotAFileReadsAsEmptyAndIsNotWaitedOn) {
  ScratchDir dir;
  EXPECT_TRUE(read_history().empty());
  // Opening a FIFO for reading normally blocks until a writer appears, so a reader that did not
  // guard against that would hang here instead of failing.
  ASSERT_EQ(mkfifo(kHistoryFileName, 0600), 0);
  EXPECT_TRUE(read_history().empty());
  EXPECT_FALSE(append_attempt(sample()));
  // The FIFO has to go first, because mkdir fails when the name already exists.
  unlink(kHistoryFileName);
  ASSERT_EQ(mkdir(kHistoryFileName, 0700), 0);
  EXPECT_TRUE(read_history().empty());
  EXPECT_FALSE(append_attempt(sample()));
}

// Covers the rewrite that drops old lines. The 256 in the last check is how system() reports exit
// status 1 on Linux, which is grep finding no match.
TEST(History, TheFileStaysBoundedAndKeepsItsNewestLines) {
  ScratchDir dir;
  const std::size_t line = format_attempt(sample()).size();
  // Rounded down, so the file is filled to within one line of the limit and the next append has to
  // trim it. The lines are equally long because minutes are written with two digits.
  const int fill = static_cast<int>(kHistoryLimit / line);
  std::string text;
  for (int i = 0; i < fill; ++i) text += format_attempt(sample(i % 60));
  dir.write(kHistoryFileName, text);
  Attempt last = sample(59);
  last.name = "Newest";
  ASSERT_TRUE(append_attempt(last));
  struct stat st {};
  ASSERT_EQ(stat(kHistoryFileName, &st), 0);
  EXPECT_LE(static_cast<std::size_t>(st.st_size), kHistoryLimit / 2 + line);
  std::vector<Attempt> all = read_history();
  // Guards the index arithmetic below as well as showing that trimming keeps a good part of the
  // file.
  ASSERT_GT(all.size(), 100u);
  EXPECT_EQ(all.back().name, "Newest");
  // The kept lines are the newest ones before it, in order.
  expect_same(all[all.size() - 2], sample((fill - 1) % 60));
  // No temporary file is left.
  EXPECT_EQ(std::system("ls -a | grep -q saving"), 256);
}

TEST(History, AnAttemptIsScoredByTopicOverTheQuestionsItAsked) {
  AnswerKey key;
  for (int i = 0; i < kQuestions; ++i) {
    key.best_answers[i] = static_cast<int16_t>(i % 4 + 1);
    key.topics[i] = static_cast<int16_t>(i < 15 ? 1 : i < 30 ? 2 : 3);
  }
  ScoreRecord r;
  // Nine bytes are the seven letters and space, the newline and the terminating zero. The newline
  // must not reach the attempt's name.
  std::memcpy(r.student_name, "Ann Lee\n", 9);
  for (int i = 0; i < kQuestions; ++i) r.answers[i] = key.best_answers[i];
  r.answers[0] = 9;            // skipped
  r.answers[16] = 0;           // unanswered
  // The right answer here is 35 % 4 + 1 = 4, and 4 % 4 + 1 = 1, so the result is a valid choice
  // that is certainly wrong.
  r.answers[35] = r.answers[35] % 4 + 1;  // wrong
  Attempt all = make_attempt(AttemptMode::kTest, r, &key);
  EXPECT_EQ(all.name, "Ann Lee");
  // One miss falls in each topic, at 0, 16 and 35: 40 - 3 = 37 right, split as 14 of 15, 14 of 15
  // and 9 of 10.
  EXPECT_EQ(all.correct, 37);
  EXPECT_EQ(all.asked, 40);
  EXPECT_EQ(all.topic_correct[1], 14);
  EXPECT_EQ(all.topic_correct[2], 14);
  EXPECT_EQ(all.topic_correct[3], 9);
  EXPECT_EQ(all.topic_asked[3], 10);

  bool asked[kQuestions] = {};
  // Picks the three misses and one right answer, question index 20, so 1 of 4 is right and topic
  // 2, which holds 16 and 20, gets 1 of 2.
  asked[0] = asked[16] = asked[35] = asked[20] = true;
  Attempt some = make_attempt(AttemptMode::kRetake, r, &key, asked);
  EXPECT_EQ(some.asked, 4);
  EXPECT_EQ(some.correct, 1);
  EXPECT_EQ(some.topic_asked[1], 1);
  EXPECT_EQ(some.topic_asked[2], 2);
  EXPECT_EQ(some.topic_correct[2], 1);
  EXPECT_EQ(some.answers[1], 0);  // not asked: kept as 0
  EXPECT_EQ(some.answers[20], r.answers[20]);

  Attempt unscored = make_attempt(AttemptMode::kTest, r, nullptr);
  EXPECT_FALSE(unscored.scored);
  Attempt back;
  EXPECT_TRUE(parse_attempt(format_attempt(some), back));
  EXPECT_TRUE(parse_attempt(format_attempt(unscored), back));
}

// A writer killed at any moment of its appends leaves every line before it
// whole, and at most its own line damaged; the next writer goes on.
TEST(History, KillNineDuringAppendsLosesNoWholeAttempt) {
  ScratchDir dir;
  // The fixed seed repeats the same pauses in each run, though the point where a kill lands still
  // depends on scheduling.
  std::mt19937 random(18);
  std::size_t kept = 0;
  off_t size = 0;
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE(round);
    pid_t pid = fork();
    if (pid == 0) {
      // The child never leaves this loop, so it cannot fall through into the rest of the test; the
      // parent's SIGKILL ends it.
      for (int i = 0;; ++i) append_attempt(sample(i % 60));
    }
    // Must stay ahead of kill(): a failed fork gives -1, and kill(-1, SIGKILL) would signal all
    // processes this user may signal.
    ASSERT_GT(pid, 0);
    timespec pause{0, static_cast<long>(random() % 3000) * 1000};
    nanosleep(&pause, nullptr);
    kill(pid, SIGKILL);
    int status = 0;
    // Besides reaping the child, this makes sure the writer is gone before the file is read.
    waitpid(pid, &status, 0);
    const std::string text = dir.read(kHistoryFileName);
    std::size_t lines = 0, damaged = 0;
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
      ++lines;
      Attempt a;
      // The slice stops before the line end, unlike the lines parsed in the tests above. An
      // unfinished tail has no line end and is not counted at all.
      if (!parse_attempt(std::string_view(text).substr(at, end - at), a)) ++damaged;
    }
    // A damaged line can only be one a kill cut, one per round at most.
    EXPECT_LE(damaged, static_cast<std::size_t>(round + 1));
    const std::size_t now = read_history().size();
    EXPECT_EQ(now, lines - damaged);
    // Only the rewrite that bounds the file makes it shorter.
    struct stat st {};
    if (stat(kHistoryFileName, &st) != 0) continue;  // killed before its first line
    // If the file shrank, old lines were dropped on purpose and the count may fall; otherwise no
    // attempt readable after an earlier round may be gone.
    if (st.st_size >= size) {
      EXPECT_GE(now, kept);
    }
    size = st.st_size;
    kept = now;
  }
  // Keeps the test from passing when no child lived long enough to write a line.
  EXPECT_GT(kept, 0u);
}

}  // namespace
}  // namespace zeb::material
