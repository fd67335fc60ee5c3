/*
 * Writes values through CTextArchive and compares the file's text, or reads given text and checks
 * the values, results and error messages. The format is a run of tokens divided by white space;
 * comments are skipped, and a string is put in quotes when it is empty or holds white space or a
 * quote. Letters in place of a number make Read return false, while a failed Expect, an oversized
 * token and a string that would not read back raise an error.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ArchiveTestSupport.h"
#include "core/archive/TextArchive.h"

using namespace ArchiveTest;

namespace {
// What one sequence of writes puts into a text file without header.
std::string Written(const std::function<void(CArchive&)>& writes) {
  std::string path = TempPath("written.txt");
  {
    // The inner scope ends the archive's life, and so closes the file, before the text is read
    // back.
    CTextArchive archive(path, true, "", 0, nullptr);
    writes(archive);
  }
  return ReadFile(path);
}

// A text archive over `content`, without header.
struct ArchiveTextFile {
  explicit ArchiveTextFile(const std::string& content, const std::string& name = "read.txt") : path(TempPath(name)) {
    WriteFile(path, content);
    // Opened last, since the content must be in the file before the reader opens it.
    archive.reset(new CTextArchive(path, false, "", 0, nullptr));
  }
  std::string path;
  std::unique_ptr<CTextArchive> archive;
};
}  // namespace

// A double is written with six significant digits, so 1234567.0 becomes 1.23457e+06, and a float
// with six decimals, so 0.0000004f comes out as 0.000000. A char is written as the character, an
// unsigned char as its number.
TEST(TextArchive, WritesEachValueWithItsConversion) {
  struct Case {
    std::function<void(CArchive&)> write;
    const char* text;
  } cases[] = {
      {[](CArchive& a) { a.Write(std::string()); }, "\"\""},
      {[](CArchive& a) { a.Write("a b"); }, "\"a b\""},
      {[](CArchive& a) { a.Write("tab\there"); }, "\"tab\there\""},
      {[](CArchive& a) { a.Write("a\"b"); }, "\"a\"b\""},
      {[](CArchive& a) { a.Write("plain"); }, "plain"},
      {[](CArchive& a) { a.Write(1234567.0); }, "1.23457e+06"},
      {[](CArchive& a) { a.Write(0.1); }, "0.1"},
      {[](CArchive& a) { a.Write(0.0000004f); }, "0.000000"},
      {[](CArchive& a) { a.Write(2.5f); }, "2.500000"},
      {[](CArchive& a) { a.Write(-12); }, "-12"},
      {[](CArchive& a) { a.Write(4000000000u); }, "4000000000"},
      {[](CArchive& a) { a.Write(-7L); }, "-7"},
      {[](CArchive& a) { a.Write(7UL); }, "7"},
      {[](CArchive& a) { a.Write(short(-3)); }, "-3"},
      {[](CArchive& a) { a.Write((unsigned short)65535); }, "65535"},
      {[](CArchive& a) { a.Write('x'); }, "x"},
      {[](CArchive& a) { a.Write((unsigned char)200); }, "200"},
      {[](CArchive& a) { a.Write(true); }, "1"},
      {[](CArchive& a) { a.WriteComment("note"); }, "//note\n"},
      {[](CArchive& a) { a.WriteComment("two\nlines"); }, "/*two\nlines*/\n"},
      {[](CArchive& a) {
         a.Write("k");
         a.WriteSpaces(3);
         a.Write(1);
       },
       "k   1"},
      {[](CArchive& a) {
         // The argument changes the indent by that many tabs, and the new indent applies to the
         // line just begun. Here it goes 2, 1, -1, 0, 1. It is not held at zero: below zero no
         // tabs are written, but the next two steps of +1 give 0 and 1 tabs, not 1 and 2.
         a.NewLine(2);
         a.Write(1);
         a.NewLine(-1);
         a.NewLine(-2);
         a.NewLine(1);
         a.NewLine(1);
       },
       "\n\t\t1\n\t\n\n\n\t"},
      {[](CArchive& a) { a.WriteKeyedFloat("-Mass", 1.5f); }, "-Mass 1.500000\n"},
      {[](CArchive& a) { a.WriteKeyedBool("-On", false); }, "-On 0\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, Written(c.write));
}

// A quote inside a word survives: a"b is written as "a"b", one word that begins and ends with a
// quote, and the outer two are dropped on reading.
TEST(TextArchive, StringsReadBackAsWritten) {
  const char* values[] = {"", "a b", "tab\there", "a\"b", "/tmp", "a//b", "line\nend", "{}", "trailing "};
  for (const char* value : values) {
    std::string path = TempPath("strings.txt");
    {
      CTextArchive out(path, true, "", 0, nullptr);
      out.Write(value);
      // Write puts no separator after a value, so this line end is what divides it from the next
      // token.
      out.NewLine(0);
      out.Write("next");
    }
    CTextArchive in(path, false, "", 0, nullptr);
    EXPECT_EQ(value, in.ReadString()) << "for [" << value << "]";
    // Shows that the reader stopped at the end of the value and took nothing of the token behind
    // it.
    EXPECT_EQ("next", in.ReadString()) << "after [" << value << "]";
  }
}

TEST(TextArchive, QuotingHasNoEscape) {
  // A quoted value that goes on past white space ends at the next quote.
  ArchiveTextFile quoted("\"a \"b\"");
  std::string value;
  EXPECT_TRUE(quoted.archive->Read(value));
  EXPECT_EQ("a ", value);

  // A value that starts like a comment is read as one.
  ArchiveTextFile comment("//x\ny");
  EXPECT_EQ("y", comment.archive->ReadString());

  // An unclosed quote gives its first word and fails.
  ArchiveTextFile unclosed("\"a b");
  EXPECT_FALSE(unclosed.archive->Read(value));
  EXPECT_EQ("a", value);
}

TEST(TextArchive, ReadsNumbersWithScanfRules) {
  ArchiveTextFile file("0x1F 010 7 -3 65535 200 x 2.5 1e3 4000000000 abc");
  int hex = 0, octal = 0;
  bool flag = false;
  short s = 0;
  unsigned short us = 0;
  unsigned char uc = 0;
  char c = 0;
  float f = 0;
  double d = 0;
  unsigned long ul = 0;
  CArchive& a = *file.archive;
  EXPECT_TRUE(a.Read(hex));
  EXPECT_TRUE(a.Read(octal));
  EXPECT_TRUE(a.Read(flag));
  EXPECT_TRUE(a.Read(s));
  EXPECT_TRUE(a.Read(us));
  EXPECT_TRUE(a.Read(uc));
  EXPECT_TRUE(a.Read(c));
  EXPECT_TRUE(a.Read(f));
  EXPECT_TRUE(a.Read(d));
  EXPECT_TRUE(a.Read(ul));
  // The prefix chooses the base: 0x1F is 16 + 15 = 31, and 010 is octal, so 8.
  EXPECT_EQ(31, hex);
  EXPECT_EQ(8, octal);
  EXPECT_TRUE(flag);
  EXPECT_EQ(-3, s);
  EXPECT_EQ(65535, us);
  EXPECT_EQ(200, uc);
  EXPECT_EQ('x', c);
  EXPECT_FLOAT_EQ(2.5f, f);
  EXPECT_DOUBLE_EQ(1000.0, d);
  EXPECT_EQ(4000000000UL, ul);

  // Letters where a number belongs: the read fails and leaves them in place.
  int untouched = 42;
  EXPECT_FALSE(a.Read(untouched));
  EXPECT_EQ(42, untouched);
  EXPECT_EQ("abc", a.ReadString());
}

TEST(TextArchive, CharReadSkipsWhiteSpace) {
  std::string path = TempPath("char.txt");
  {
    CTextArchive out(path, true, "", 0, nullptr);
    // The blank goes into the file without quotes, so the reader takes it for white space between
    // tokens and a blank written as a char does not come back.
    out.Write(' ');
    out.Write('z');
  }
  CTextArchive in(path, false, "", 0, nullptr);
  char c = 0;
  EXPECT_TRUE(in.Read(c));
  EXPECT_EQ('z', c);
}

TEST(TextArchive, TryExpectConsumesOnlyAMatch) {
  ArchiveTextFile file("/* c */ alpha\n beta");
  // The comment is skipped, but alpha stays unread after the mismatch, so the next call can still
  // match it.
  EXPECT_FALSE(file.archive->TryExpect("beta"));
  EXPECT_TRUE(file.archive->TryExpect("alpha"));
  EXPECT_TRUE(file.archive->TryExpect("beta"));
  // Nothing is left to read, so this fails, and the archive no longer counts as open.
  EXPECT_FALSE(file.archive->TryExpect("beta"));
  EXPECT_FALSE(file.archive->IsOpen());
}

TEST(TextArchive, LineCounterCountsSkippedLineEndsAndComments) {
  // Two LFs between tokens, one line comment, one LF inside a block comment.
  ArchiveTextFile file("first\n\n// comment\n/* a\nb **/ wrong");
  // Counting starts at 1. The two line ends after "first", the one that ends the line comment and
  // the one inside the block comment make 1 + 4 = 5.
  file.archive->Expect("first");
  EXPECT_EQ("Error reading:" + file.path + ", Line: 5, Expected:right, Received:wrong",
            ErrorOf([&] { file.archive->Expect("right"); }));
}

TEST(TextArchive, TokensAreLimitedTo4095Bytes) {
  std::string longest(4095, 'x');
  ArchiveTextFile fits(longest + " next", "fits.txt");
  EXPECT_EQ(longest, fits.archive->ReadString());
  EXPECT_EQ("next", fits.archive->ReadString());

  ArchiveTextFile tooLong(longest + "x", "toolong.txt");
  EXPECT_EQ("Error reading:" + tooLong.path + ", Line: 1, String size too large",
            ErrorOf([&] { tooLong.archive->ReadString(); }));

  // The limit holds for the whole quoted value, not for its words: the long word alone would fit,
  // but with "a " and " b" the value has 2 + 4095 + 2 = 4099 bytes.
  ArchiveTextFile quotedTooLong("\"a " + longest + " b\"", "quoted.txt");
  EXPECT_EQ("Error reading:" + quotedTooLong.path + ", Line: 1, String size too large",
            ErrorOf([&] { quotedTooLong.archive->ReadString(); }));
}

TEST(TextArchive, WriterRefusesWhatTheReaderCannotGiveBack) {
  std::string path = TempPath("refused.txt");
  CTextArchive out(path, true, "", 0, nullptr);
  EXPECT_TRUE(out.Write(std::string(4095, 'x')));
  // The quotes count towards the limit: 1 + 4092 bytes and two quotes make exactly 4095. One more
  // blank makes 4096, which is refused below.
  EXPECT_TRUE(out.Write("a" + std::string(4092, ' ')));
  EXPECT_EQ("Error writing:" + path + ", String size too large",
            ErrorOf([&] { out.Write(std::string(4096, 'x')); }));
  EXPECT_EQ("Error writing:" + path + ", String size too large",
            ErrorOf([&] { out.Write("a" + std::string(4093, ' ')); }));
  EXPECT_EQ("Error writing:" + path + ", String holds a NUL byte",
            ErrorOf([&] { out.Write(std::string("a\0b", 3)); }));
  // Values the format cannot carry: the reader would change them and take
  // the following tokens along.
  for (const char* value : {" leading blank", "\ttab first", " ", "\"begins quoted", "\"both\"",
                            "a \"b", "a\" b", "//comment", "/*block"}) {
    // For example, a "b would be written as "a "b", which reads back as a and a blank, with b"
    // left over as a token of its own.
    EXPECT_EQ("Error writing:" + path + ", String cannot be read back",
              ErrorOf([&] { out.Write(std::string(value)); }))
        << value;
  }
}

TEST(TextArchive, WithoutFileWritesAndReadsFail) {
  CTextArchive none("", false, "", 0, nullptr);
  // The starting values show that a failed Read leaves its argument unchanged.
  std::string value = "kept";
  int number = 5;
  EXPECT_FALSE(none.IsOpen());
  EXPECT_FALSE(none.Read(value));
  EXPECT_FALSE(none.Read(number));
  EXPECT_FALSE(none.Write("x"));
  EXPECT_FALSE(none.WriteKeyedFloat("-Mass", 1.0f));
  EXPECT_EQ("kept", value);
  // Unlike Read and Write, Expect raises an error here; the received text is empty, and the line
  // is still the first.
  EXPECT_EQ("Error reading:, Line: 1, Expected:x, Received:", ErrorOf([&] { none.Expect("x"); }));
}
