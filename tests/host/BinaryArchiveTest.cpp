/*
 * Checks the byte layout of the binary archive and its behaviour at the limits: string size,
 * number range, type mismatch and values cut short. Written bytes are compared with a stored
 * fixture, while the edge cases on reading use files put together by hand from the magic and raw
 * values. At the end the automatic archive is shown to pick binary or text by that magic when
 * reading, and to write binary.
 */
#include <gtest/gtest.h>

#include "ArchiveTestSupport.h"
#include "core/archive/AutoArchive.h"
#include "core/archive/BinaryArchive.h"

using namespace ArchiveTest;

namespace {
const std::string Magic = "Q47BIN";

// A binary archive over the magic and `values`, without header.
struct BinaryFile {
  // The file has to be on disk before the archive opens it, so the archive is made in the body and
  // not in the initialiser list.
  explicit BinaryFile(const std::string& values, const std::string& name = "read.bin")
      : path(TempPath(name)) {
    WriteFile(path, Magic + values);
    archive.reset(new CBinaryArchive(path, false, "", 0, nullptr));
  }
  std::string path;
  std::unique_ptr<CBinaryArchive> archive;
};
}  // namespace

// Every type of the format once, in the order of its type bytes.
TEST(BinaryArchive, ValuesMatchTheFixtureByteForByte) {
  std::string path = TempPath("values.bin");
  {
    CBinaryArchive out(path, true, "", 0, nullptr);
    out.Write(true);
    out.Write((unsigned char)200);
    out.Write('x');
    out.Write((unsigned short)65535);
    out.Write(short(-2));
    out.Write(4000000000UL);
    out.Write(-2000000000L);
    out.Write(7u);
    out.Write(-8);
    out.Write(1.5f);
    out.Write(-0.25);
    out.Write(std::string());
    // These three calls add no value to the file: on reading, "a b" follows the empty string
    // directly.
    out.WriteComment("not stored");
    out.WriteSpaces(2);
    out.NewLine(1);
    out.Write("a b");
  }
  ASSERT_EQ(ReadFile(Fixture("values.bin")), ReadFile(path));

  CBinaryArchive in(Fixture("values.bin"), false, "", 0, nullptr);
  bool b = false;
  unsigned char uc = 0;
  char c = 0;
  unsigned short us = 0;
  short s = 0;
  unsigned long ul = 0;
  long l = 0;
  unsigned int ui = 0;
  int i = 0;
  float f = 0;
  double d = 0;
  std::string empty = "x", text;
  EXPECT_TRUE(in.Read(b) && in.Read(uc) && in.Read(c) && in.Read(us) && in.Read(s) && in.Read(ul) &&
              in.Read(l) && in.Read(ui) && in.Read(i) && in.Read(f) && in.Read(d) && in.Read(empty) &&
              in.Read(text));
  EXPECT_TRUE(b);
  EXPECT_EQ(200, uc);
  EXPECT_EQ('x', c);
  EXPECT_EQ(65535, us);
  EXPECT_EQ(-2, s);
  EXPECT_EQ(4000000000UL, ul);
  EXPECT_EQ(-2000000000L, l);
  EXPECT_EQ(7u, ui);
  EXPECT_EQ(-8, i);
  EXPECT_EQ(1.5f, f);
  EXPECT_EQ(-0.25, d);
  EXPECT_EQ("", empty);
  EXPECT_EQ("a b", text);
}

TEST(BinaryArchive, StringsUpTo4096BytesRoundTrip) {
  std::string path = TempPath("long.bin");
  // Bytes are stored complemented, so this string becomes 4096 zero bytes: the reader has to go by
  // the length and not stop at a zero.
  std::string longest(4096, '\xff');
  {
    CBinaryArchive out(path, true, "", 0, nullptr);
    EXPECT_TRUE(out.Write(longest));
    EXPECT_EQ("Error writing:" + path + ", String size too large",
              ErrorOf([&] { out.Write(std::string(4097, 'x')); }));
    EXPECT_EQ("Error writing:" + path + ", String holds a NUL byte",
              ErrorOf([&] { out.Write(std::string("a\0b", 3)); }));
    EXPECT_TRUE(out.Write("after"));
  }
  CBinaryArchive in(path, false, "", 0, nullptr);
  EXPECT_EQ(longest, in.ReadString());
  // Found right after the long string, so the two refused writes left no bytes in between.
  EXPECT_EQ("after", in.ReadString());
}

TEST(BinaryArchive, LongsOutsideThirtyTwoBitsAreRefused) {
  if (sizeof(long) <= 4) GTEST_SKIP() << "long is 32 bits here";
  std::string path = TempPath("long32.bin");
  CBinaryArchive out(path, true, "", 0, nullptr);
  // 4294967296 is 2 to the power 32, one more than an unsigned 32-bit value can hold.
  EXPECT_EQ("Error writing:" + path + ", Value out of range: 4294967296",
            ErrorOf([&] { out.Write(4294967296L); }));
  EXPECT_EQ("Error writing:" + path + ", Value out of range: 4294967296",
            ErrorOf([&] { out.Write(4294967296UL); }));
}

TEST(BinaryArchive, ForeignStringIsCutAtNul) {
  BinaryFile file(BinaryString(std::string("ab\0cd", 5)) + BinaryString("next"));
  // All five stored bytes are consumed though just two are returned; otherwise the next read would
  // not start at a type byte.
  EXPECT_EQ("ab", file.archive->ReadString());
  EXPECT_EQ("next", file.archive->ReadString());
}

TEST(BinaryArchive, TryExpectRewindsOnMismatchAndThrowsOnOtherTypes) {
  BinaryFile file(BinaryString("alpha") + std::string("\x08\x01\x00\x00\x00", 5));
  // A mismatch puts the position back before the string, so "alpha" can still be matched
  // afterwards.
  EXPECT_FALSE(file.archive->TryExpect("beta"));
  EXPECT_TRUE(file.archive->TryExpect("alpha"));
  EXPECT_EQ("Error reading:" + file.path + ", Line: 0, Data type expected:11, Received:8",
            ErrorOf([&] { file.archive->TryExpect("beta"); }));
}

TEST(BinaryArchive, TruncatedValuesFailTheRead) {
  struct Case {
    std::string values;
    const char* what;
  } cases[] = {
      {std::string("\x08\x01\x00", 3), "int payload"},
      {std::string("\x0b\x05\x00", 3), "string length"},
      {std::string("\x0b\x05\x00\x00\x00\x9e", 6), "string bytes"},
      {std::string("\x0a\x00\x00\x00\x00", 5), "double payload"},
  };
  for (const Case& c : cases) {
    BinaryFile file(c.values);
    std::string text = "kept";
    int i = 5;
    double d = 1;
    // The read is chosen by the type byte, so the type matches and the failure comes from the
    // missing bytes: 2 of 4 are there for the int and for the string length, 1 of 5 for the
    // string, 4 of 8 for the double.
    bool ok = c.values[0] == '\x08'   ? file.archive->Read(i)
              : c.values[0] == '\x0a' ? file.archive->Read(d)
                                      : file.archive->Read(text);
    EXPECT_FALSE(ok) << c.what;
    EXPECT_FALSE(file.archive->IsOpen()) << c.what;
  }
}

TEST(AutoArchive, ChoosesTheFormatByTheMagic) {
  struct Case {
    std::string content;
    const char* first;
  } cases[] = {
      {Magic + BinaryString("v"), "v"},
      {"Q47BI", "Q47BI"},
      {"Q47BIX v", "Q47BIX"},
      {"v", "v"},
  };
  // "Q47BI" is one character short of the magic and "Q47BIX" differs in the last; both come back
  // whole as text, so no character is lost to the check for the magic.
  for (const Case& c : cases) {
    std::string path = TempPath("auto.dat");
    WriteFile(path, c.content);
    CAutoArchive archive(path, false, "", 0, nullptr);
    EXPECT_EQ(c.first, archive.ReadString());
  }
}

TEST(AutoArchive, WritesBinary) {
  std::string path = TempPath("autowrite.dat");
  {
    CAutoArchive archive(path, true, "", 0, nullptr);
    archive.Write("v");
  }
  EXPECT_EQ(Magic + BinaryString("v"), ReadFile(path));
}
