/*
 * Pins down the results of the free helper functions for hex numbers, wildcards and paths. The
 * cases sit in tables of input and expected output, and the loops over them add the input to a
 * failure message so that the row can be found. Many rows are malformed, empty or oversized
 * inputs, so they fix the behaviour at the edges as much as the ordinary results.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "core/Utilities.h"

namespace {

struct HexCase {
  const char* text;
  int value;
};

// Up to 32 bits a text gives those bits (0xFFFFFFFF is -1, as
// ByteToHexString writes -1); a larger value is held at the int's end, as a
// decimal text's is, however its digits run.
TEST(HexStringToInt, ReadsDigitsFromTheThirdCharacter) {
  // The first two characters are skipped whatever they are, so "##7f" is 127. A character that is
  // no hex digit counts as a zero digit and still takes a place: "0x1za" is 1*256 + 0*16 + 10 =
  // 266. In the same way "0x1zzzzzzzz" has nine places, goes past 32 bits and is held at INT_MAX,
  // while leading ones as in "0xzzzzzzzzzz12" add nothing.
  const HexCase cases[] = {
      {"0xFF", 255},        {"0xff", 255},       {"0x", 0},        {"", 0},
      {"0", 0},             {"0x1za", 266},      {"0x10", 16},     {"0X0A", 10},
      {"##7f", 127},        {"0x7FFFFFFF", 0x7FFFFFFF},            {"0xFFFFFFFF", -1},
      {"0x80000000", INT_MIN},                   {"0x100000000", INT_MAX},
      {"0x100000001", INT_MAX},                  {"0xFFFFFFFFFF", INT_MAX},
      {"0x000000000000001F", 31},                {"0xzzzzzzzzzz12", 0x12},
      {"0x1zzzzzzzz", INT_MAX},                  {"0xAbC", 0xABC},  {"0x-1", 1},
  };
  for (const HexCase& c : cases) EXPECT_EQ(HexStringToInt(c.text), c.value) << c.text;
}

TEST(ByteToHexString, WritesAtLeastTwoUpperCaseDigits) {
  EXPECT_EQ(ByteToHexString(0), "0x00");
  EXPECT_EQ(ByteToHexString(10), "0x0A");
  EXPECT_EQ(ByteToHexString(255), "0xFF");
  EXPECT_EQ(ByteToHexString(256), "0x100");
  EXPECT_EQ(ByteToHexString(0x11), "0x11");
  // Values that are not negative survive the way to text and back, up to the largest int.
  for (int value : {0, 1, 0x10, 0xAB, 0x1234, 0x7FFFFFFF})
    EXPECT_EQ(HexStringToInt(ByteToHexString(value)), value);
}

struct WildcardCase {
  const char* text;
  const char* pattern;
  bool matches;
};

TEST(WildcardMatch, SinglePassWithoutBacktracking) {
  // A star followed by more pattern gives way at the first place where the next character fits,
  // and that choice is not revised. For "abcbc" and "a*c" it takes "b" and stops at the first "c";
  // "bc" is left over, so there is no match. A star at the end takes all the rest.
  const WildcardCase cases[] = {
      {"192.168.0.17", "192.168.*", true},
      {"192.168.100.2", "192.168.*", true},
      {"192.168.", "192.168.*", false},  // a star needs at least one character
      {"10.0.0.1", "192.168.*", false},
      {"ab", "?b", true},
      {"abab", "*b", false},  // the star stops at the first b
      {"abcbc", "a*c", false},
      {"abc", "a*c", true},
      {"", "*", false},
      {"x", "*", true},
      {"", "", true},
      {"a", "", false},
      {"", "a", false},
      {"abc", "abc", true},
      {"abc", "aBc", false},  // case matters
      {"abc", "ab", false},
      {"ab", "abc", false},
      {"abc", "???", true},
      {"abc", "????", false},
      {"abc", "*?", true},    // a skipped "?" consumes nothing
      {"abc", "**c", true},
      {"script.q47script", "*.q47script", true},
      {"a.b.q47script", "*.q47script", false},  // the star stops at the first dot
      {"readme.txt", "*.q47script", false},
  };
  for (const WildcardCase& c : cases)
    EXPECT_EQ(WildcardMatch(c.text, c.pattern), c.matches) << c.text << " / " << c.pattern;
}

struct PathCase {
  const char* path;
  const char* drive;
  const char* directory;
  const char* fileName;
  const char* extension;
};

TEST(PathSplitting, FollowsTheRuntimePathSplitter) {
  // The four parts joined together give the path back in each row. The directory keeps its last
  // separator, of either kind, and the extension starts at the last dot after it, so the dot in
  // "dir.d/file" does not count.
  const PathCase cases[] = {
      {"C:\\games\\q47\\main.q47script", "C:", "\\games\\q47\\", "main", ".q47script"},
      {"data/worlds/level.one.q47world", "", "data/worlds/", "level.one", ".q47world"},
      {"dir.d/file", "", "dir.d/", "file", ""},
      {"file.", "", "", "file", "."},
      {".hidden", "", "", "", ".hidden"},
      {"name", "", "", "name", ""},
      {"", "", "", "", ""},
      {"D:relative.txt", "D:", "", "relative", ".txt"},
      {"/abs/path/", "", "/abs/path/", "", ""},
      {"mixed\\dirs/x.y", "", "mixed\\dirs/", "x", ".y"},
  };
  for (const PathCase& c : cases) {
    EXPECT_EQ(GetDrive(c.path), c.drive) << c.path;
    EXPECT_EQ(GetDirectory(c.path), c.directory) << c.path;
    EXPECT_EQ(GetFileName(c.path), c.fileName) << c.path;
    EXPECT_EQ(GetExtension(c.path), c.extension) << c.path;
    // A lone dot is an extension too, so "file." has one.
    EXPECT_EQ(HasExtension(c.path), c.extension[0] != '\0') << c.path;
  }
}

struct SeparatorCase {
  const char* path;
  const char* separator;
  const char* normalised;
};

TEST(NormalisePathSeparators, ReplacesAndCollapses) {
  // A run of separators becomes a single one whatever its length or mix: eight slashes shrink to
  // one, and so does a backslash followed by a slash.
  const SeparatorCase cases[] = {
      {"a\\b\\\\c//d", "/", "a/b/c/d"},
      {"a/b//c", "\\", "a\\b\\c"},
      {"\\\\server\\share", "\\", "\\server\\share"},  // a network path's "\\" too
      {"a////////b", "/", "a/b"},
      {"/", "/", "/"},
      {"", "/", ""},
      {"a\\/b", "/", "a/b"},
  };
  for (const SeparatorCase& c : cases) {
    // The function changes its argument in place, so each case works on a copy.
    std::string path(c.path);
    NormalisePathSeparators(path, c.separator);
    EXPECT_EQ(path, c.normalised) << c.path;
  }
}

}  // namespace
