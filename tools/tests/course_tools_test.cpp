// Tests of the course tools: text rules, the picture formats, the compiled
// course, and one broken file for every message of the lint.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "material/graph_labels.h"
#include "tools/chart_tables.h"
#include "tools/charts.h"
#include "tools/course.h"
#include "tools/lint.h"
#include "tools/picture.h"
#include "tools/text.h"


namespace fs = std::filesystem;
using namespace zeb::course;

namespace {

// Every test shares this one map, and the static local is filled by a single run of the lambda at
// the first call. The reference is const, so a test that wants to change a file must copy the map
// first.
const std::map<std::string, std::string>& compiled_course() {
  static const std::map<std::string, std::string> files = [] {
    Course course;
    std::vector<Diagnostic> problems;
    load_course(ZEB_COURSE_SOURCE, course, problems);
    // Load problems become test failures but don't stop the build. They land on whichever test
    // calls first, because later calls find the map already filled.
    for (const auto& d : problems) ADD_FAILURE() << format(d);
    return build_files(course);
  }();
  return files;
}

// Removing the old directory keeps files of an earlier run from hiding a missing one. Callers pass
// different names, since two tests with the same name would wipe and fill the same place.
fs::path fresh_dir(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("zeb_course_test_" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// The directory must exist already. Files that are in it but not in the map are left alone.
void write_course(const fs::path& dir, const std::map<std::string, std::string>& files) {
  for (const auto& [name, bytes] : files) {
    // Binary mode keeps the CR LF pairs as they are; a text stream on Windows would add another CR
    // before each LF.
    std::ofstream f(dir / name, std::ios::binary);
    f << bytes;
  }
}

// Used where only the lines matter, so the flag that split_dos_lines takes as its second argument
// is dropped.
std::vector<std::string> lines_of(const std::string& bytes) {
  bool bare = false;
  return split_dos_lines(bytes, bare);
}

// Replaces columns [col, col + 3) of line n (1-based) of a compiled text file.
std::function<void(std::string&)> set_field(int n, int col, const std::string& value) {
  // Capturing by value is needed because the returned function is kept in a static table and runs
  // long after the arguments are gone.
  return [=](std::string& bytes) {
    auto lines = lines_of(bytes);
    // Exactly three characters are cut out, so the value must also be three wide or the later
    // columns move. For example, set_field(3, 15, "  0") changes columns 15 to 17 and leaves
    // column 18 where it was.
    lines[static_cast<size_t>(n - 1)].replace(static_cast<size_t>(col), 3, value);
    bytes = join_dos_lines(lines);
  };
}

// Replaces the whole of line n, counted from 1, without changing the number of lines, so the
// counts in the headers still fit. Line n must exist, as the index is not checked.
std::function<void(std::string&)> set_line(int n, const std::string& text) {
  return [=](std::string& bytes) {
    auto lines = lines_of(bytes);
    lines[static_cast<size_t>(n - 1)] = text;
    bytes = join_dos_lines(lines);
  };
}

// Adds the lines directly to the bytes without splitting them, so the text starts on a line of its
// own only if the file already ends in CR LF.
std::function<void(std::string&)> append_lines(int count, const std::string& text) {
  return [=](std::string& bytes) {
    for (int i = 0; i < count; ++i) bytes += text + "\r\n";
  };
}

// Line 3 of zebs01.dat is the header of question 1; its text starts on line 4.
struct BrokenCase {
  // Also becomes the test's name once other characters are turned into underscores, so it must
  // stay unique after that change.
  const char* what;
  // Must be a key of the compiled course, because the test looks it up with at(), which throws for
  // an unknown name.
  const char* file;
  // Edits the bytes of that one file in place; the other files stay as compiled.
  std::function<void(std::string&)> mutate;
  // A piece of the formatted message, not the whole. It may include the file name and line, as in
  // "zebs01.dat:4:", to pin down the place as well.
  const char* expected;
};

// A case is known by its index here, which serves as test parameter and as part of the directory
// name. GoogleTest asks for the table size while it registers tests, so a static inside a function
// is used: it is built on first use, whatever the order of initialization.
const std::vector<BrokenCase>& broken_cases() {
  // Some values sit just past a limit. The added graph record 40 1F 55 holds its offset low byte
  // first, so it reads 1F40h, one past the last byte of the first bank. A zero at column 9 of an
  // index line is the fourth three-column entry, hence the end after 3 questions.
  static const std::vector<BrokenCase> cases = {
      {"question line too long", "zebs01.dat", set_line(4, std::string(80, 'x')),
       "zebs01.dat:4: line is 80 characters; the reader takes at most 73"},
      {"question text wider than window 1", "zebs01.dat", set_line(4, std::string(73, 'x')),
       "zebs01.dat:4: question text line is 73 cells wide"},
      {"text_lines above 11", "zebs01.dat", set_field(3, 0, " 12"),
       "zebs01.dat:3: text_lines (rows of window 1) is 12; it must be 1 to 11"},
      {"choice block of 0 lines", "zebs01.dat", set_field(3, 3, "  0"),
       "choice_lines 1 is 0; it must be 1 to 20"},
      {"hint block of 0 lines", "zebs01.dat", set_field(3, 15, "  0"),
       "hint_lines is 0; it must be 1 to 20"},
      {"number does not match position", "zebs01.dat", set_field(3, 18, "  7"),
       "question number is 7; position 1 of this file is question 1"},
      {"best answer out of range", "zebs01.dat", set_field(3, 21, "  5"),
       "best_answer is 5; it must be 1 to 4"},
      {"passage out of range", "zebs01.dat", set_field(3, 36, "  8"), "passage is 8; it must be 1 to 7"},
      {"letter set out of range", "zebs01.dat", set_field(3, 39, "  2"),
       "letter_set is 2; it must be 0 to 1"},
      {"topic out of range", "zebs01.dat", set_field(3, 42, "  4"), "topic is 4; it must be 1 to 3"},
      {"graph out of range", "zebs01.dat", set_field(3, 45, "  5"), "graph is 5; it must be 0 to 4"},
      {"left-aligned field", "zebs01.dat", set_field(3, 0, "2  "),
       "header field 1 (columns 0-2) is not a right-aligned number"},
      {"choice row outside the text", "zebs01.dat", set_field(3, 24, " 11"),
       "choice_rows 1 is 11; it must lie in the text block"},
      {"choice row without its letter", "zebs01.dat", set_line(6, "70~1C"),
       "choice row does not start with \"A \""},
      {"explanation window above 18 lines", "zebs01.dat",
       [](std::string& b) {
         // Choice 1 and the key of question 1, choice 3.
         set_field(3, 3, " 10")(b);
         // Both counts have to grow: 10 lines for choice 1 and 10 for choice 3, plus two more,
         // give the 22 in the message. Each count alone is within 1 to 20, so it is the sum that
         // breaks the limit of 18.
         set_field(3, 9, " 10")(b);
       },
       "explanation window for choice 1 needs 22 lines; it holds at most 18"},
      {"block shorter than its header says", "zebs01.dat", set_field(1, 3, "  9"),
       "zebs01.dat:3: the header counts"},
      {"index line ends early", "zebs02.dat", set_field(1, 9, "  0"),
       "index line ends the file after 3 questions"},
      {"highlight left open", "zebs01.dat", set_line(4, "Which liquid is {highest?"),
       "is not closed by \"}\" on its line"},
      {"degree markup without its 1", "zebs01.dat", set_line(4, "At 60~C, which liquid?"),
       "\"~\" is not followed by \"1\""},
      {"bare line feed", "zebs03.dat", [](std::string& b) { b.erase(b.find('\r'), 1); },
       "zebs03.dat: a line ends in a bare line feed"},
      {"question file too long", "zebs01.dat", append_lines(80, "extra"),
       "the reader keeps at most 248"},
      {"passage line too long", "zebs02.p1", set_line(3, std::string(71, 'x')),
       "zebs02.p1:3: line is 71 characters; the passage reader takes at most 70"},
      {"passage count wrong", "zebs02.p1", set_line(1, "99  PASSAGE II"),
       "zebs02.p1:1: N is 99; a passage holds at most 78 text lines"},
      {"passage count disagrees", "zebs03.p1", set_line(1, "5  PASSAGE III"),
       "N is 5 but the passage has"},
      {"passage too long", "zebs04.p1", append_lines(40, "more"), "the reader keeps 79"},
      {"graph file cut inside a record", "zebs01.g1", [](std::string& b) { b.pop_back(); },
       "is not a whole number of 3-byte records"},
      {"graph record outside the picture", "zebs02.g1",
       [](std::string& b) { b += std::string("\x40\x1F\x55", 3); },
       "has offset 1F40h, outside 0000h-1F3Fh and 2000h-3F3Fh"},
      {"help page past the end", "zeb_s.hlp", set_field(1, 30, " 99"),
       "zeb_s.hlp:1: page 1 is lines"},
      {"help page taller than the window", "zeb_st.hlp", set_field(1, 27, " 23"),
       "page 0 has 22 lines; the help window shows 20"},
      {"help line fills the window", "zeb_sx.hlp", set_line(3, std::string(72, 'x')),
       "zeb_sx.hlp:3: help line is 72 cells wide; the window is 72 wide"},
      {"menu help line too wide", "menu1.hlp", set_line(3, std::string(65, 'x')),
       "menu1.hlp:3: help line is 65 cells wide; the window is 65 wide"},
      {"score help without page 1", "zeb_ss.hlp", set_line(1, "  2"),
       "page table has no right-aligned numbers for page 0"},
      {"answer key disagrees with a header", "as_zeb.dat",
       [](std::string& b) { b[24] = b[24] == '1' ? '2' : '1'; },
       "best answer of question 1 is"},
      {"answer key topic not a digit", "as_zeb.dat", [](std::string& b) { b[24 + 40] = 'x'; },
       "topic of question 1 is 'x'; it must be a digit 1-3"},
      {"answer key heading too long", "as_zeb.dat",
       [](std::string& b) { b.insert(0, "THE "); }, "heading is 26 characters; at most 22"},
      {"answer key too short", "as_zeb.dat", [](std::string& b) { b.resize(24 + 70); },
       "only 70 characters after the heading; 80 are read"},
      {"logo of the wrong size", "zeblogo.pic", [](std::string& b) { b.resize(16000); },
       "size is 16000 bytes; the picture is exactly 16384"},
  };
  return cases;
}

// Searches each formatted message for the text, so one match is enough and further messages do no
// harm. One broken count can upset several checks at once.
bool has_message(const std::vector<Diagnostic>& problems, const std::string& expected) {
  for (const auto& d : problems) {
    if (format(d).find(expected) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

// The lint reads a directory, not the map, so the compiled files go to disk first and are checked
// as a reader would find them.
TEST(CompiledCourse, PassesTheLint) {
  const fs::path dir = fresh_dir("good");
  write_course(dir, compiled_course());
  const auto problems = lint_directory(dir.string());
  for (const auto& d : problems) ADD_FAILURE() << format(d);
  EXPECT_TRUE(problems.empty());
}

TEST(CompiledCourse, HoldsExactlyTheFilesTheProgramsRead) {
  std::vector<std::string> names;
  // A std::map is walked in byte order of its keys, so the names come out sorted and the expected
  // list has to be in that order too. An underscore sorts before small letters, which puts
  // zeb_s.hlp ahead of zeblogo.pic.
  for (const auto& [name, bytes] : compiled_course()) names.push_back(name);
  const std::vector<std::string> expected = {
      "as_zeb.dat", "menu1.hlp", "zeb_s.hlp", "zeb_ss.hlp", "zeb_st.hlp", "zeb_sx.hlp",
      "zeblogo.pic", "zebs01.dat", "zebs01.g1", "zebs01.p1", "zebs02.dat", "zebs02.g1",
      "zebs02.p1", "zebs03.dat", "zebs03.g1", "zebs03.p1", "zebs04.dat", "zebs04.g1",
      "zebs04.p1", "zebs05.p1", "zebs06.p1", "zebs07.p1", "zebtable.dat"};
  EXPECT_EQ(names, expected);
}

TEST(CompiledCourse, AnswerKeyIsHeadingThenEightyDigits) {
  const std::string& key = compiled_course().at("as_zeb.dat");
  // The heading is 22 characters plus CR LF, which makes 24; then come 40 answers, 40 topics and a
  // closing CR LF. The size is asserted because the fixed offsets below depend on it.
  ASSERT_EQ(key.size(), 24u + 80u + 2u);
  EXPECT_EQ(key.substr(0, 24), "ZEB SCIENCE ANSWER KEY\r\n");
  // Each topic count follows the course plan: 15, 18 and 7 questions.
  int per_topic[4] = {};
  // Skips the heading and the 40 answers to reach the topics. The digit itself is the index, so
  // slot 0 is there only to let topics 1 to 3 be used unshifted.
  for (size_t k = 0; k < 40; ++k) ++per_topic[key[24 + 40 + k] - '0'];
  EXPECT_EQ(per_topic[1], 15);
  EXPECT_EQ(per_topic[2], 18);
  EXPECT_EQ(per_topic[3], 7);
}

TEST(CompiledCourse, HeaderCountsMatchTheFirstBlock) {
  const auto lines = lines_of(compiled_course().at("zebs01.dat"));
  // Question 1: header on line 3, text from line 4.
  const std::string& h = lines[2];
  // Header fields are three columns wide and right-aligned with blanks; std::stoi skips the
  // leading blanks.
  const int t = std::stoi(h.substr(0, 3));
  const int c[4] = {std::stoi(h.substr(3, 3)), std::stoi(h.substr(6, 3)),
                    std::stoi(h.substr(9, 3)), std::stoi(h.substr(12, 3))};
  const int hint = std::stoi(h.substr(15, 3));
  // The second field of the index line is the length of question 1's whole block. The leading 1
  // counts the header line itself, then come the text, the four choices and the hint.
  EXPECT_EQ(std::stoi(lines[0].substr(3, 3)), 1 + t + c[0] + c[1] + c[2] + c[3] + hint);
  EXPECT_EQ(lines[3], "According to Table 1, at which temperature is the vapor pressure of");
  EXPECT_EQ(lines[3 + std::stoi(h.substr(24, 3))], "A  60~1C");
  EXPECT_EQ(h.substr(18, 3), "  1");
}

TEST(CompiledCourse, HelpPageZeroOpensTheFile) {
  for (const char* name : {"zeb_s.hlp", "zeb_sx.hlp", "zeb_st.hlp", "menu1.hlp", "zeb_ss.hlp"}) {
    const auto lines = lines_of(compiled_course().at(name));
    EXPECT_EQ(lines[0].substr(0, 3), "  2") << name;
  }
}

// The parameter is an index into broken_cases(), not the case itself.
class BrokenFile : public testing::TestWithParam<size_t> {};

TEST_P(BrokenFile, LintNamesTheProblem) {
  const BrokenCase& c = broken_cases()[GetParam()];
  // This makes a copy, since auto drops the const reference. The change below must not reach the
  // map that the other tests share.
  auto files = compiled_course();
  c.mutate(files.at(c.file));
  // The index in the name gives each case a directory of its own.
  const fs::path dir = fresh_dir("broken" + std::to_string(GetParam()));
  write_course(dir, files);
  const auto problems = lint_directory(dir.string());
  std::string all;
  for (const auto& d : problems) all += format(d) + "\n";
  // On a miss the full lint output is printed beside the expected text, so a reworded message can
  // be told from a check that did not fire.
  EXPECT_TRUE(has_message(problems, c.expected)) << c.what << "\nexpected: " << c.expected
                                                 << "\ngot:\n" << all;
}

INSTANTIATE_TEST_SUITE_P(Fixture, BrokenFile,
                         testing::Range<size_t>(0, broken_cases().size()),
                         [](const testing::TestParamInfo<size_t>& i) {
                           // The case's words, as GoogleTest takes a name.
                           std::string name = broken_cases()[i.param].what;
                           // GoogleTest takes only letters, digits and underscores here, so
                           // "text_lines above 11" becomes "text_lines_above_11". The cast matters
                           // because std::isalnum is undefined for negative char values.
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

TEST(Lint, MissingFileIsNamed) {
  auto files = compiled_course();
  // Removed from the map before writing, so the fresh directory lacks just this file.
  files.erase("zebs05.p1");
  const fs::path dir = fresh_dir("missing");
  write_course(dir, files);
  EXPECT_TRUE(has_message(lint_directory(dir.string()), "zebs05.p1: file is missing"));
}

TEST(Text, VisibleWidthSkipsMarkup) {
  struct Case {
    const char* line;
    // Tells whether "~1" counts as the markup for one degree sign or as two plain characters.
    bool degree;
    int width;
  };
  // "{key} word" has 10 characters, and its two braces take no cells, which leaves 8. "@yellow}"
  // loses its first and last character. "60~1C" is 4 cells wide with degree markup and 5 without.
  const Case cases[] = {{"plain", true, 5},        {"{key} word", true, 8},
                        {"@yellow}", true, 6},     {"60~1C", true, 4},
                        {"60~1C", false, 5},       {"", true, 0}};
  for (const Case& c : cases) EXPECT_EQ(visible_width(c.line, c.degree), c.width) << c.line;
}

TEST(Text, DegreeSignBecomesMarkupOnlyWhereTheWindowsKnowIt) {
  std::string error;
  EXPECT_EQ(to_cp437("100°C", true, error).value(), "100~1C");
  // The literal is split because C is a hexadecimal digit and would otherwise be read as part of
  // the \xF8 escape.
  EXPECT_EQ(to_cp437("100°C", false, error).value(), "100\xF8" "C");
  EXPECT_EQ(to_cp437("│x│", true, error).value(), "\xB3x\xB3");
  // With degree markup on, a plain tilde in the source could not be told from the start of "~1",
  // so it is refused.
  EXPECT_FALSE(to_cp437("a~b", true, error));
  // Code page 437 has a superscript two but no superscript three. The conversion fails and names
  // the code point instead of putting in some other character.
  EXPECT_FALSE(to_cp437("g/cm³", true, error));
  EXPECT_NE(error.find("U+00B3"), std::string::npos);
}

TEST(Text, WrapKeepsHangingIndentAndLimits) {
  std::string error;
  // The prefix counts towards the limit of 9. "A  one" is 6 wide and " two" would make it 10, so
  // the word moves down; "   three" is 8 and has no room for another word.
  const auto lines = wrap("one two three four", "A  ", "   ", 9, 9, true, error);
  ASSERT_TRUE(lines);
  EXPECT_EQ(*lines, (std::vector<std::string>{"A  one", "   two", "   three", "   four"}));
  // Markup takes no cells, so it does not push a word to the next line.
  const auto marked = wrap("{ab} cd", "", "", 5, 9, true, error);
  ASSERT_TRUE(marked);
  EXPECT_EQ(*marked, (std::vector<std::string>{"{ab} cd"}));
  // Eleven letters cannot fit in ten, and a word is not split, so the result is empty.
  EXPECT_FALSE(wrap("abcdefghijk", "", "", 10, 10, true, error));
}

TEST(Picture, GraphRecordsHoldOnlyNonBackgroundBytesAndRoundTrip) {
  // Nothing is drawn yet, so the picture is all background and only the three pixels set below can
  // produce records.
  Picture p;
  p.set(0, 0, kWhite);    // even row: first bank
  p.set(7, 1, kCyan);     // odd row: second bank
  p.set(319, 199, kMagenta);
  const std::string records = p.graph_records();
  // Each record is three bytes: the offset with its low byte first, then the picture byte. Three
  // pixels in three different bytes give 9.
  ASSERT_EQ(records.size(), 9u);
  // A byte holds four pixels of two bits, the leftmost in the high bits, so white (3) at x 0 gives
  // C0h. The explicit length is needed because the literal contains zero bytes, which would end it
  // early.
  EXPECT_EQ(records.substr(0, 3), std::string("\x00\x00\xC0", 3));
  // Pixel 7 is the last of the four in byte 1, so cyan (1) lands in the low bits. Row 1 is the
  // first row of the bank at 2000h, giving offset 2001h.
  EXPECT_EQ(records.substr(3, 3), std::string("\x01\x20\x01", 3));
  // Row 199 is odd: 2000h + 99 * 80 + 79 = 3F3Fh, the last pixel in the low bits.
  EXPECT_EQ(records.substr(6, 3), std::string("\x3F\x3F\x02", 3));
  const Picture back = Picture::from_graph_records(records);
  EXPECT_EQ(back.at(0, 0), kWhite);
  EXPECT_EQ(back.at(7, 1), kCyan);
  EXPECT_EQ(back.at(319, 199), kMagenta);
  // Bytes without a record must come back as background, and so must the unset pixels that share a
  // byte with a set one.
  EXPECT_EQ(back.at(1, 0), kBlack);
}

TEST(Picture, LogoImageUsesTheTwoBanks) {
  Picture p;
  p.set(0, 1, kWhite);
  const std::string image = p.logo_image();
  // Two banks of 8192 bytes. Each holds 100 rows of 80 bytes, so 192 bytes at the end of each bank
  // belong to no row.
  ASSERT_EQ(image.size(), 16384u);
  // Row 1 opens the second bank. The cast is needed because char may be signed, and C0h would then
  // compare as a negative number.
  EXPECT_EQ(static_cast<unsigned char>(image[0x2000]), 0xC0);
  EXPECT_EQ(image[0], 0);
  // A short file shows colour 3 after its end.
  const Picture short_file = Picture::from_logo_image(std::string(10, '\0'));
  EXPECT_EQ(short_file.at(0, 0), kBlack);
  EXPECT_EQ(short_file.at(100, 100), kWhite);
}

TEST(Picture, LogoLeavesTheRowsTheScrollHidesBlank) {
  const Picture logo = draw_logo();
  for (int y = 0; y < 8; ++y) {
    // ASSERT leaves the test at the first wrong pixel, which avoids thousands of failures when a
    // whole row is off.
    for (int x = 0; x < kWidth; ++x) ASSERT_EQ(logo.at(x, y), kBlack) << x << "," << y;
  }
}

TEST(Charts, AntoineConstantsGiveTheBoilingPoints) {
  // The arguments are A, B, C and a temperature in °C, and the pressure is 10 to the power A - B /
  // (C + T). Here 1730.63 / 333.426 is 5.190, which leaves an exponent of 2.881, about 760 torr,
  // the pressure at the normal boiling point.
  EXPECT_NEAR(antoine_torr(8.07131, 1730.63, 233.426, 100.0), 760.0, 1.0);
  EXPECT_NEAR(antoine_torr(8.11220, 1592.864, 226.184, 78.3), 760.0, 3.0);
  EXPECT_NEAR(antoine_torr(6.90565, 1211.033, 220.790, 80.1), 760.0, 3.0);
}

TEST(Charts, CaptionCellsAreWrittenOverThePicture) {
  Picture p;
  // Filling with cyan makes every overwritten cell show, even where a caption has only a blank.
  p.fill_rect(0, 0, kWidth - 1, kHeight - 1, kCyan);
  const Picture labelled = with_labels(p, 3, 5);
  // " 760" starts at row 10, column 6: its first cell is a blank on black.
  for (int y = 80; y < 88; ++y) {
    // A text cell is 8 by 8 pixels, so row 10 covers y 80 to 87 and column 6 covers x 48 to 55.
    for (int x = 48; x < 56; ++x) ASSERT_EQ(labelled.at(x, y), kBlack);
  }
  // Outside the captions the picture is untouched.
  EXPECT_EQ(labelled.at(300, 190), kCyan);
  for (const auto& l : zeb::graph_labels::labels_for(3)) {
    for (const char ch : l.text) EXPECT_TRUE(has_glyph(ch)) << "no glyph for '" << ch << "'";
  }
}

namespace {

// A course source of forty questions in one file, built so that each item
// rule can be broken on its own. Every choice is "choice" plus a run of x's
// of its own length; keys cycle through the four positions; odd questions
// are lettered A-D and even ones F-J. A length of 0 leaves the choice as
// the fixture writes it: 20 characters, and 24 for the choice after the
// key, so that no key is the longest.
struct ItemSource {
  // The number of x's in each choice, by question and then position. 0 asks for the default
  // length, so a choice cannot be made empty this way.
  std::array<std::array<int, 4>, 40> lengths{};
  // The position of the right choice, 1 to 4, so it needs 1 taken off before it is used as an
  // index.
  std::array<int, 40> key{};
  // The row of kLetters to use: 0 for A to D, 1 for F to J.
  std::array<int, 40> letter_set{};
  std::array<std::string, 40> key_explanation{};
  // Filled in by text() and zero until then; it gives the line of each question's heading in the
  // generated source.
  std::array<int, 40> heading_line{};
  std::array<int, 40> key_explanation_line{};

  ItemSource() {
    for (size_t q = 0; q < 40; ++q) {
      key[q] = static_cast<int>(q % 4) + 1;
      letter_set[q] = static_cast<int>(q % 2);
      key_explanation[q] = "The table shows it.";
    }
  }

  std::string text() {
    std::string out = ":: passage 1 PASSAGE I\nA passage.\n";
    // The opening string already holds two lines. From here on, line is the number of the line
    // written last.
    int line = 2;
    const auto add = [&](const std::string& l) {
      out += l + "\n";
      ++line;
    };
    for (size_t q = 0; q < 40; ++q) {
      const int number = static_cast<int>(q) + 1;
      const char* letters = kLetters[letter_set[q]];
      add(":: question " + std::to_string(number) + " topic 1 graph 0 level 2 answer " +
          std::string(1, letters[key[q] - 1]));
      heading_line[q] = line;
      add("Which one?");
      for (size_t k = 0; k < 4; ++k) {
        // The choice after the key is at index key % 4, because key counts from 1. For key 4 this
        // wraps round to the first choice.
        const int n = lengths[q][k] != 0                       ? lengths[q][k]
                      : static_cast<int>(k) == key[q] % 4 ? 24
                                                           : 20;
        add(std::string("*") + letters[k] + " " + std::string(static_cast<size_t>(n), 'x'));
      }
      for (int k = 0; k < 4; ++k) {
        add(std::string(":: ") + letters[k]);
        if (k + 1 == key[q]) key_explanation_line[q] = line;
        add(k + 1 == key[q] ? key_explanation[q] : "Not this one.");
      }
      add(":: hint");
      add("Look again.");
    }
    return out;
  }

  std::vector<std::string> problems() {
    Course course;
    std::vector<Diagnostic> found;
    // The call to text() also fills in the line numbers that the expected messages use.
    parse_questions_source("items.txt", text(), course, found);
    for (const auto& d : found) ADD_FAILURE() << "the fixture itself is wrong: " << format(d);
    // Parser findings are already reported as failures of the fixture; clearing them leaves only
    // what check_items adds.
    found.clear();
    check_items(course, found);
    std::vector<std::string> out;
    for (const auto& d : found) out.push_back(format(d));
    return out;
  }
};

// Builds the start of a formatted message for the file name that problems() passes to the parser.
std::string at(int line) { return "items.txt:" + std::to_string(line) + ": "; }

}  // namespace

TEST(ItemRules, ABalancedCoursePasses) {
  ItemSource s;
  // Exactly at the limits: 12 questions whose key is longest, 3 of them by
  // more than half again, and position counts of 8 and 12.
  for (const size_t q : {1u, 2u}) s.key[q] = 1;  // A keyed 12 times, B and C 9 each
  // This must follow the change of keys, as it looks up each question's key position. The longest
  // other choice is 24, so 25 is just longer, while 37 is also more than 1.5 times 24, which is
  // 36.
  for (size_t q = 0; q < 12; ++q) s.lengths[q][static_cast<size_t>(s.key[q] - 1)] = q < 3 ? 37 : 25;
  // A key that ties the longest choice is not the longest.
  for (size_t q = 12; q < 40; ++q) s.lengths[q][static_cast<size_t>(s.key[q] - 1)] = 24;
  EXPECT_EQ(s.problems(), std::vector<std::string>{});
}

TEST(ItemRules, EachRuleIsReportedAtTheQuestionThatBreaksIt) {
  struct Case {
    const char* what;
    std::function<void(ItemSource&)> mutate;
    // Takes the source because the line numbers in the message are known only once the text has
    // been generated.
    std::function<std::string(ItemSource&)> expected;
  };
  const std::vector<Case> cases = {
      {"a thirteenth longest key",
       [](ItemSource& s) {
         // 25 beats the default 24 by one, enough to be the longest but far from 1.5 times. The
         // message belongs to the thirteenth such question, index 12.
         for (size_t q = 0; q < 13; ++q) s.lengths[q][static_cast<size_t>(s.key[q] - 1)] = 25;
       },
       [](ItemSource& s) {
         return at(s.heading_line[12]) + "question 13: the key is the longest choice in 13 "
                "questions (1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13); at most 12 may be";
       }},
      {"a fourth key over 1.5 times the others",
       [](ItemSource& s) {
         // 37 is over 1.5 times 24; 36 would not be.
         s.lengths[3][static_cast<size_t>(s.key[3] - 1)] = 36;
         // Indexes 4, 9, 14 and 19 are questions 5, 10, 15 and 20. With question 4 that makes only
         // five longest keys, so the limit of 12 is not touched.
         for (const size_t q : {4u, 9u, 14u, 19u}) s.lengths[q][static_cast<size_t>(s.key[q] - 1)] = 37;
       },
       [](ItemSource& s) {
         return at(s.heading_line[19]) + "question 20: the key is more than 1.5 times as long "
                "as every other choice in 4 questions (5, 10, 15, 20); at most 3 may be";
       }},
      {"one position keyed 13 times",
       [](ItemSource& s) {
         // Position 1 starts with 10 keys and gains one from each other position. Those drop to 9,
         // still within 8 to 12, so only the 13 is reported, at the question that brings it there.
         for (const size_t q : {1u, 2u, 3u}) s.key[q] = 1;
       },
       [](ItemSource& s) {
         return at(s.heading_line[36]) + "question 37: position 1 (A/F) is the key of 13 "
                "questions (1, 2, 3, 4, 5, 9, 13, 17, 21, 25, 29, 33, 37); each position may "
                "be the key 8 to 12 times";
       }},
      {"one position keyed 7 times",
       [](ItemSource& s) {
         // Three keys leave position 4, which falls from 10 to 7. They are spread over positions 2
         // and 3, which reach 12 and 11; all three on one position would make 13 and break a
         // second rule.
         s.key[3] = 2;
         s.key[7] = 3;
         s.key[11] = 2;
       },
       [](ItemSource& s) {
         return at(s.heading_line[39]) + "position 4 (D/J) is the key of only 7 questions (16, "
                "20, 24, 28, 32, 36, 40); each position must be the key 8 to 12 times";
       }},
      {"an odd question lettered F-J",
       [](ItemSource& s) { s.letter_set[16] = 1; },
       [](ItemSource& s) {
         return at(s.heading_line[16]) + "question 17: choices are lettered F G H J; "
                "odd-numbered questions are lettered A B C D";
       }},
      {"an even question lettered A-D",
       [](ItemSource& s) { s.letter_set[21] = 0; },
       [](ItemSource& s) {
         return at(s.heading_line[21]) + "question 22: choices are lettered A B C D; "
                "even-numbered questions are lettered F G H J";
       }},
      {"a best answer's explanation that congratulates",
       [](ItemSource& s) { s.key_explanation[6] = "Correct. The table shows it."; },
       [](ItemSource& s) {
         return at(s.key_explanation_line[6]) + "question 7: the best answer's explanation "
                "opens with \"Correct\"; it is also shown after two wrong tries, so say why the "
                "answer is right";
       }},
  };
  for (const Case& c : cases) {
    ItemSource s;
    c.mutate(s);
    // This has to run before c.expected(s), which reads the line numbers it fills in.
    const auto problems = s.problems();
    // The whole list is compared, so a mutation must break its own rule and no other.
    EXPECT_EQ(problems, std::vector<std::string>{c.expected(s)}) << c.what;
  }
}

TEST(ItemRules, LengthsCountCharactersNotBytes) {
  // The degree sign takes two bytes in UTF-8, so this text is 5 bytes long but 4 characters; a
  // byte count would make such choices look longer than they are.
  EXPECT_EQ(choice_length("80°C"), 4);
  EXPECT_EQ(choice_length("µg"), 2);
  EXPECT_EQ(choice_length(""), 0);
}

TEST(CompiledCourse, EveryQuestionHasALevelAndTheSummaryCountsThem) {
  Course course;
  std::vector<Diagnostic> problems;
  load_course(ZEB_COURSE_SOURCE, course, problems);
  int levels[4] = {};
  for (const Question& q : course.questions) {
    // Both bounds are asserted before the level is used as an index into the four counters.
    ASSERT_GE(q.level, 1) << q.number;
    ASSERT_LE(q.level, 3) << q.number;
    ++levels[q.level];
  }
  // The counts in the expected line are made here from the questions, so the test holds when the
  // course gets more or fewer of a level.
  const std::string text = summary(course);
  EXPECT_NE(text.find("levels: " + std::to_string(levels[1]) + " one-step, " +
                      std::to_string(levels[2]) + " two-step, " + std::to_string(levels[3]) +
                      " hard\n"),
            std::string::npos)
      << text;
}

namespace {

// Load problems are added to the caller's list and not reported here, so each caller has to look
// at them.
Course second_test(std::vector<Diagnostic>& problems) {
  Course course;
  load_course(std::string(ZEB_COURSE_SOURCE) + "/test2", course, problems);
  return course;
}

}  // namespace

// The second test builds cleanly and passes the course tool's checks, the
// item rules among them (letter sets alternating by question number); its
// levels are about a third each and its answer key has the topic counts of
// the real section.
TEST(SecondTest, BuildsWithTheRulesOfTheCourse) {
  std::vector<Diagnostic> problems;
  const Course course = second_test(problems);
  ASSERT_EQ(course.questions.size(), 40u);
  // Adds to the same list as the load, so the loop below reports the findings of both.
  check_course(course, problems);
  for (const auto& d : problems) ADD_FAILURE() << format(d);
  EXPECT_NE(summary(course).find("levels: 13 one-step, 15 two-step, 12 hard\n"), std::string::npos)
      << summary(course);
  const auto files = build_files(course);
  const std::string key = files.at("as_zeb.dat");
  // Finds the topics from the end of the heading line: 1 steps past the line feed and 40 past the
  // answers. The heading may thus have any length, unlike the fixed offset used for the first
  // course.
  const std::string topics = key.substr(key.find('\n') + 41, 40);
  EXPECT_EQ(std::count(topics.begin(), topics.end(), '1'), 15);
  EXPECT_EQ(std::count(topics.begin(), topics.end(), '2'), 18);
  EXPECT_EQ(std::count(topics.begin(), topics.end(), '3'), 7);
  ASSERT_EQ(files.count("zeblabel.dat"), 1u);
  EXPECT_EQ(files.at("zebtest.dat").substr(0, 9), "TEST #2\r\n");
  // Both extra files belong to the second test only; the exact file list expected of the first
  // course leaves them out as well.
  EXPECT_EQ(compiled_course().count("zeblabel.dat"), 0u) << "the first test keeps its built-in captions";
  EXPECT_EQ(compiled_course().count("zebtest.dat"), 0u);
}

// Each broken caption of a framed chart is reported on its own line.
TEST(SecondTest, CaptionChecks) {
  std::vector<Diagnostic> problems;
  const Course good = second_test(problems);
  // The cases below start from copies of this course, so it must load without problems or a
  // message could come from the course and not from the edit.
  ASSERT_TRUE(problems.empty());
  struct Case {
    const char* what;
    std::function<void(Course&)> edit;
    const char* message;
  };
  // The reference return type is needed so that an edit reaches the caption inside the course
  // passed in. Text that matches no caption throws, which fails the test instead of leaving the
  // course unedited.
  const auto caption = [](Course& c, int graph, const std::string& text) -> LabelSource& {
    for (LabelSource& l : c.labels)
      if (l.graph == graph && l.text == text) return l;
    throw std::runtime_error("no caption " + text);
  };
  // Each edit moves or rewords one caption. "OXYGEN BINDING" is 14 cells long, so from column 30
  // it runs past the 40 columns of the grid.
  const Case cases[] = {
      {"off the grid", [&](Course& c) { caption(c, 1, "OXYGEN BINDING").column = 30; },
       "outside the 40 x 25 grid"},
      {"over another", [&](Course& c) { auto& l = caption(c, 1, "OXYGEN BINDING"); l.row = 4; l.column = 5; },
       "overlaps the caption of line"},
      {"over the header", [&](Course& c) { caption(c, 2, "SPEED OF SOUND").row = 1; },
       "covers the question header"},
      {"over the curve", [&](Course& c) { caption(c, 4, "MESOSPHERE").column = 16; },
       "would erase a part of the chart"},
      {"tick uncaptioned", [&](Course& c) { caption(c, 3, "10").text = "11"; },
       "y tick 10 of graph 3 has no caption"},
      {"x numbers shifted", [&](Course& c) { caption(c, 2, "-20   0    20   40   60").column = 9; },
       "x tick -20 of graph 2 has no caption under it"},
  };
  for (const Case& k : cases) {
    // A fresh copy for each case, so the edits do not add up.
    Course c = good;
    k.edit(c);
    std::vector<Diagnostic> found;
    check_labels(c, found);
    bool seen = false;
    for (const auto& d : found) seen = seen || d.message.find(k.message) != std::string::npos;
    EXPECT_TRUE(seen) << k.what;
  }
}

// A chart's table: the series by legend name, read at the "at" points (a
// curve between its points as the picture draws it, a formula where it
// stays on the chart, "none" where it does not), a line series point by
// point, and the units of the axes.
TEST(ChartTables, SeriesByLegendReadOffTheChartData) {
  // Graph 1 has a legend for UP only and asks for x values past the chart's edge at 40. Graph 2
  // has no "at" line, and graph 3 stops at 700 torr.
  const std::string source =
      ":: graph 1\n"
      "frame 68 52 228 132  0 40 0 100\n"
      "curve UP 1  0 0  20 40  40 80\n"
      "hill HALF 2  10 1\n"
      "table TWO SERIES\n"
      "xaxis 1 Time (s)\n"
      "yaxis 0 Level (%)\n"
      "legend UP Rising line\n"
      "at 0 10 30 50\n"
      "note None: no point there.\n"
      ":: graph 2\n"
      "line PATH 2  15.0 0  -56.5 11.02\n"
      "table ONE PATH\n"
      "xaxis 1 Temperature (°C)\n"
      "yaxis 2 Altitude (km)\n"
      ":: graph 3\n"
      "antoine W 1  8.07131 1730.63 233.426  60 100 700\n"
      "table NO LEGEND\n"
      "xaxis 0 T (°C)\n"
      "yaxis 0 P (torr)\n"
      "at 60 100\n";
  Course course;
  std::vector<Diagnostic> problems;
  parse_chart_source("charts.txt", source, course, problems);
  for (const auto& d : problems) ADD_FAILURE() << format(d);
  ASSERT_EQ(course.charts.size(), 3u);
  // At 30, UP lies halfway between its points (20, 40) and (40, 80), which gives 60; HALF gives
  // 100 * 30 / (10 + 30) = 75. 50 is past the frame's right edge, so both read "none". HALF has no
  // legend line and appears under its own name.
  EXPECT_EQ(chart_table_lines(course.charts[0]),
            (std::vector<std::string>{
                " TWO SERIES",
                " Level (%) against Time (s), for Rising line and HALF.",
                "",
                " Time (s) \xB3 Rising line (%) \xB3 HALF (%)",
                "      0.0 \xB3               0 \xB3        0",
                "     10.0 \xB3              20 \xB3       50",
                "     30.0 \xB3              60 \xB3       75",
                "     50.0 \xB3            none \xB3     none",
                "",
                " None: no point there.",
            }));
  // Without an "at" line the rows are the points of the line series in source order. With a single
  // series the column takes the title of the y axis.
  EXPECT_EQ(chart_table_lines(course.charts[1]),
            (std::vector<std::string>{
                " ONE PATH",
                " Altitude (km) against Temperature (\xF8" "C), PATH.",
                "",
                " Temperature (\xF8" "C) \xB3 Altitude (km)",
                "             15.0 \xB3          0.00",
                "            -56.5 \xB3         11.02",
            }));
  // Water passes 700 torr before 100 °C, where its curve stops.
  const auto antoine = chart_table_lines(course.charts[2]);
  // Title, summary, blank line, column heads and two rows. Asserted because the checks below index
  // into it.
  ASSERT_EQ(antoine.size(), 6u);
  EXPECT_EQ(antoine[3], " T (\xF8" "C) \xB3 W (torr)");
  // At 60 °C the exponent is 8.07131 - 1730.63 / 293.426 = 2.173, which is 149 torr.
  EXPECT_EQ(antoine[4], "     60 \xB3      149");
  EXPECT_EQ(antoine[5], "    100 \xB3     none");
  const std::string file = chart_table_file(course);
  EXPECT_EQ(file.substr(0, 41), "ZEB SCIENCE CHART TABLES 1\r\n:: graph 1\r\n ");
  EXPECT_EQ(file.substr(file.size() - 5), "end\r\n");
}

TEST(ChartTables, ProblemsOfTheTableSource) {
  struct Case {
    const char* what;
    const char* lines;
    const char* message;
  };
  const Case cases[] = {
      {"unknown series", "legend NONE Nothing\n", "the chart has no such series"},
      {"no axes", "", "needs its table, xaxis and yaxis lines"},
      {"bad decimals", "xaxis 7 Time (s)\n", "DECIMALS 0-3"},
      {"at without numbers", "at ten\n", "at needs the x values"},
      {"too wide", "legend UP An extremely long legend name that fills the whole line of the table and more\n", "wider than 76"},
      {"too long", "at 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20\n", "at most 19 fit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The smallest chart with a table: one curve and a title. Each case adds its own lines after
    // it.
    std::string source = ":: graph 1\ncurve UP 1  0 0  40 80\ntable T\n";
    // The case without axes is picked out by its text, so the string here and the one in the table
    // must stay the same.
    if (std::string(c.what) != "no axes") source += "xaxis 0 Time (s)\nyaxis 0 Level (%)\n";
    source += c.lines;
    Course course;
    std::vector<Diagnostic> problems;
    parse_chart_source("charts.txt", source, course, problems);
    // Some faults may be found while parsing and others only by this check, so both write to one
    // list and the case does not care which one spoke.
    check_chart_tables(course, problems);
    bool seen = false;
    for (const auto& d : problems) seen = seen || d.message.find(c.message) != std::string::npos;
    EXPECT_TRUE(seen) << (problems.empty() ? "no problem" : problems[0].message);
  }
}

// Both tests' charts read as tables.
TEST(ChartTables, EveryChartOfBothTestsHasItsTable) {
  std::vector<Diagnostic> problems;
  const Course second = second_test(problems);
  for (const auto& d : problems) ADD_FAILURE() << format(d);
  // The first course comes from the shared map, while the second is built here from the course
  // just loaded.
  const std::string tables[] = {compiled_course().at("zebtable.dat"), build_files(second).at("zebtable.dat")};
  for (const std::string& table : tables)
    for (int g = 1; g <= 4; ++g)
      EXPECT_NE(table.find(":: graph " + std::to_string(g) + "\r\n"), std::string::npos) << g;
}
