/*
 * Drives the typed reads and writes of an archive over a plain byte vector, so that the wire form
 * can be compared byte by byte. Typed writes end in BufferArchive::Write, which appends, and typed
 * reads in its Read, which copies from the current position and moves it on. The wire carries no
 * type marks, so values must be read back in the order and with the types they were written. Some
 * tests go both ways; others fill the bytes by hand to show short, cut or oversized input.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/Q47Error.h"
#include "net/NetArchive.h"

namespace {

// The archive over a byte buffer: writes append, reads take from the front.
class BufferArchive : public NetArchive {
 public:
  std::vector<uint8_t> bytes;
  // Index of the next unread byte. It cannot pass the end of bytes, since Read limits its step to
  // what is left.
  size_t position = 0;
  // Records that the archive reported a failed read, so a test can tell this from a plain false
  // result.
  bool readFailed = false;

  using NetArchive::Read;
  using NetArchive::Write;

  const std::string& GetName() const override { return m_name; }
  void SetName(const std::string& name) override {}
  int Write(const void* data, int count) override {
    const uint8_t* begin = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), begin, begin + count);
    return count;
  }
  int Read(void* buffer, int count, IPAddress& sender, bool peek) override {
    // Asked for 4 bytes with 2 left, it hands out 2, and at the end 0; the short read tests are
    // built on this.
    int n = static_cast<int>(std::min<size_t>(count, bytes.size() - position));
    // The data pointer of an empty vector may be null, which memcpy must not be given.
    if (n > 0) std::memcpy(buffer, bytes.data() + position, static_cast<size_t>(n));
    position += static_cast<size_t>(n);
    return n;
  }
  void GetRemoteChannel(NetChannel&) override {}
  void SetRemoteChannel(const NetChannel&) override {}
  bool IsConnectionOriented() override { return true; }
  SOCKET GetHandle() override { return INVALID_SOCKET; }
  void SetHandle(SOCKET) override {}
  bool IsReliable() override { return true; }

 protected:
  uint64_t GetUnreadMessageSize() override { return bytes.size() - position; }
  void SetReadFailed() override { readFailed = true; }

 private:
  std::string m_name;
};

using Bytes = std::vector<uint8_t>;

TEST(NetArchive, ValuesTravelAsTheirLittleEndianBytes) {
  struct Case {
    const char* what;
    // The casts inside the lambdas choose the overload: without them the short, unsigned short and
    // char rows would write a four-byte int.
    std::function<bool(CArchive&)> write;
    // Low byte first: 258 is 0x0102 and so begins 02 01. A string is its four-byte count followed
    // by its characters, with no closing zero.
    Bytes bytes;
    bool result;
  } cases[] = {
      {"int 258", [](CArchive& a) { return a.Write(258); }, {0x02, 0x01, 0x00, 0x00}, true},
      {"int -1", [](CArchive& a) { return a.Write(-1); }, {0xFF, 0xFF, 0xFF, 0xFF}, true},
      {"short -2", [](CArchive& a) { return a.Write(short(-2)); }, {0xFE, 0xFF}, true},
      {"unsigned short", [](CArchive& a) { return a.Write((unsigned short)0xBEEF); }, {0xEF, 0xBE}, true},
      {"bool true", [](CArchive& a) { return a.Write(true); }, {0x01}, true},
      {"bool false", [](CArchive& a) { return a.Write(false); }, {0x00}, true},
      {"char", [](CArchive& a) { return a.Write(char(-56)); }, {0xC8}, true},
      {"unsigned char", [](CArchive& a) { return a.Write((unsigned char)200); }, {0xC8}, true},
      {"double 1.0", [](CArchive& a) { return a.Write(1.0); }, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, true},
      {"float 1.0", [](CArchive& a) { return a.Write(1.0f); }, {0, 0, 0x80, 0x3F}, true},
      // long is 4 bytes on the wire even where it is 8 in memory.
      {"long -2", [](CArchive& a) { return a.Write(-2L); }, {0xFE, 0xFF, 0xFF, 0xFF}, true},
      {"unsigned long", [](CArchive& a) { return a.Write(0x01020304UL); }, {4, 3, 2, 1}, true},
      {"unsigned int", [](CArchive& a) { return a.Write(7u); }, {7, 0, 0, 0}, true},
      {"string abc", [](CArchive& a) { return a.Write(std::string("abc")); }, {3, 0, 0, 0, 'a', 'b', 'c'}, true},
      {"text", [](CArchive& a) { return a.Write("hi"); }, {2, 0, 0, 0, 'h', 'i'}, true},
      // The count is the whole of an empty string: written whole.
      {"empty string", [](CArchive& a) { return a.Write(std::string()); }, {0, 0, 0, 0}, true},
      {"comment", [](CArchive& a) { return a.WriteComment("x") && a.NewLine(1) && a.WriteSpaces(3); }, {}, true},
  };
  for (const Case& c : cases) {
    BufferArchive archive;
    // Comments, new lines and spaces must report success although they add no bytes.
    EXPECT_EQ(c.result, c.write(archive)) << c.what;
    EXPECT_EQ(c.bytes, archive.bytes) << c.what;
  }
}

TEST(NetArchive, ReadsGiveBackWhatWasWritten) {
  BufferArchive archive;
  archive.Write(-123456);
  archive.Write(short(-2));
  archive.Write((unsigned short)65535);
  archive.Write(true);
  archive.Write(char(-56));
  archive.Write(2.5);
  archive.Write(-0.25f);
  archive.Write(-7L);
  archive.Write(0xFFFFFFFFUL);
  archive.Write(std::string("hello"));
  int i = 0;
  short s = 0;
  unsigned short us = 0;
  bool b = false;
  char c = 0;
  double d = 0;
  float f = 0;
  long l = 0;
  unsigned long ul = 0;
  std::string text;
  // The && chain reads strictly in the order of the writes and stops at the first failure, which
  // would leave the later variables at their initial values.
  EXPECT_TRUE(archive.Read(i) && archive.Read(s) && archive.Read(us) && archive.Read(b) && archive.Read(c) &&
              archive.Read(d) && archive.Read(f) && archive.Read(l) && archive.Read(ul) && archive.Read(text));
  EXPECT_EQ(-123456, i);
  EXPECT_EQ(-2, s);
  EXPECT_EQ(65535, us);
  EXPECT_TRUE(b);
  EXPECT_EQ(-56, c);
  EXPECT_EQ(2.5, d);
  EXPECT_EQ(-0.25f, f);
  // Only four bytes travelled, so where long has 8 bytes the sign must be extended here, while the
  // unsigned value below must be filled up with zeros.
  EXPECT_EQ(-7L, l);
  EXPECT_EQ(0xFFFFFFFFUL, ul);
  EXPECT_EQ("hello", text);
  // The buffer is used up: the read fails and i keeps its earlier value.
  EXPECT_FALSE(archive.Read(i));
  EXPECT_EQ(-123456, i);
}

TEST(NetArchive, ShortReadsKeepTheRestOfTheValue) {
  BufferArchive archive;
  archive.bytes = {0x11, 0x22};
  // The value lies in memory as 66 22 33 44. The two bytes that arrive, 11 22, replace the first
  // two, the others stay, and the read still counts as a success.
  int value = 0x44332211 + 0x55;  // low byte 0x66
  EXPECT_TRUE(archive.Read(value));
  EXPECT_EQ(0x44332211, value);
  bool flag = true;
  // With no byte left, a bool read fails and also sets its target to false, whereas a failed int
  // read leaves its target alone.
  EXPECT_FALSE(archive.Read(flag));
  EXPECT_FALSE(flag);
}

TEST(NetArchive, StringsStopAtAZeroByteAndConsumeTheirWholeCount) {
  BufferArchive archive;
  // The count of 5 covers a, b, the zero, c and d. The text ends at the zero, but all five bytes
  // are consumed, so the next read finds the 1.
  archive.bytes = {5, 0, 0, 0, 'a', 'b', 0, 'c', 'd', 1};
  std::string text;
  EXPECT_TRUE(archive.Read(text));
  EXPECT_EQ("ab", text);
  char next = 0;
  EXPECT_TRUE(archive.Read(next));
  EXPECT_EQ(1, next);
}

TEST(NetArchive, AnEmptyStringIsReadWholeFromItsCount) {
  BufferArchive archive;
  archive.Write(std::string());
  // A marker after the string: reading 9 back proves that exactly the four count bytes were taken.
  archive.Write(char(9));
  // Filled beforehand, so that the read has to clear it and not merely leave it alone.
  std::string text = "earlier";
  EXPECT_TRUE(archive.Read(text));
  EXPECT_EQ("", text);
  char next = 0;
  EXPECT_TRUE(archive.Read(next));
  EXPECT_EQ(9, next);
  EXPECT_FALSE(archive.readFailed);
}

TEST(NetArchive, StringCountsBeyondTheMessageFailWithoutAllocating) {
  BufferArchive archive;
  // The count is 0x7FFFFFFF, over two thousand million, with two bytes behind it. The read must
  // fail, report the failure and leave the target as it was.
  archive.bytes = {0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b'};
  std::string text = "unchanged";
  EXPECT_FALSE(archive.Read(text));
  EXPECT_EQ("unchanged", text);
  EXPECT_TRUE(archive.readFailed);
  // With nothing to read, ReadString gives an empty string and does not throw.
  EXPECT_EQ("", BufferArchive().ReadString());
}

TEST(NetArchive, ExpectComparesTheNextString) {
  BufferArchive archive;
  archive.Write(std::string("Help"));
  archive.Write(std::string("Hello"));
  archive.Write(std::string("Hell"));
  try {
    // A mismatch still consumes the string it read: Help is gone afterwards, so the next Expect
    // meets Hello and TryExpect meets Hell, which it answers with false instead of throwing.
    archive.Expect("Hello");
    FAIL();
  } catch (const CQ47Error& error) {
    EXPECT_STREQ("[NetArchive::validateString] Expected:Hello Received:Help", error.what());
  }
  EXPECT_NO_THROW(archive.Expect("Hello"));
  EXPECT_FALSE(archive.TryExpect("Hello"));
  EXPECT_FALSE(archive.IsOpen());
}

TEST(NetArchive, VersionIsOne) {
  BufferArchive archive;
  EXPECT_EQ(1u, archive.GetVersion());
  // An equal version is enough: 1 satisfies a demand for 1 but not for 2.
  EXPECT_TRUE(archive.IsVersionAtLeast(1));
  EXPECT_FALSE(archive.IsVersionAtLeast(2));
  EXPECT_EQ("", archive.GetFileName());
}

}  // namespace
