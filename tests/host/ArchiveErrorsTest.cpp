/*
 * Feeds damaged or unsuitable files to the archive reader and checks how the load ends. Errors in
 * the format are thrown somewhere between opening the archive and reading the data bag, so both
 * steps run under one catch and the exact message is compared. A record that merely breaks off at
 * the end of the file throws nothing: there Read returns false.
 */
#include <gtest/gtest.h>

#include "ArchiveTestSupport.h"
#include "core/archive/AutoArchive.h"
#include "core/DataBag.h"

using namespace ArchiveTest;

// Every file-format error a load can meet, through the archive that every
// load uses. "$" in the expected message stands for the file name.
TEST(ArchiveErrors, EachFormatErrorHasItsMessage) {
  const std::string magic = "Q47BIN";
  // Ends just before the version number, so a case can append a value of its own.
  const std::string binaryHeader =
      magic + BinaryString("Q47DATABAG") + BinaryString("Version{") + BinaryString("-Version");
  // Byte strings with zeros carry an explicit length, as the literal would otherwise end at the
  // first zero. Their numbers are little-endian: 01 10 00 00 is 0x1001 = 4097, one above the
  // limit, and f2 03 00 00 is 1010. Type bytes are reported in decimal, so c8 appears as 200. The
  // row with "%s%n%x" must return those characters untouched, which shows that the text isn't
  // treated as a format.
  struct Case {
    const char* what;
    std::string content;
    unsigned int minimumVersion;
    const char* message;
  } cases[] = {
      {"missing file", "", 0, "Error reading:$, Line: 1, Expected:Data{, Received:"},
      {"empty file", "", 0, "Error reading:$, Line: 1, Expected:Q47DATABAG, Received:"},
      {"text, wrong tag", "\n\nQ47OPTIONS", 0,
       "Error reading:$, Line: 3, Expected:Q47DATABAG, Received:Q47OPTIONS"},
      {"text, no version record", "Q47DATABAG Data{", 1,
       "Error reading:$, Line: 1, Expected:Version{, Received:Data{"},
      {"text, version below the minimum", "Q47DATABAG Version{ -Version 1 }", 2,
       "Error reading:$, Minimum expected version: 2, Received:1"},
      {"text, no data record", "Q47DATABAG\nVersion{ -Version 1010 }\nbag{", 1,
       "Error reading:$, Line: 3, Expected:Data{, Received:bag{"},
      {"text, token too long", "Q47DATABAG\n" + std::string(5000, 'x'), 0,
       "Error reading:$, Line: 2, String size too large"},
      {"binary, wrong tag", magic + BinaryString("Q47OPTIONS"), 0,
       "Error reading:$, Line: 0, Expected:Q47DATABAG, Received:Q47OPTIONS"},
      {"binary, number for the tag", magic + std::string("\x08\x01\x00\x00\x00", 5), 0,
       "Error reading:$, Line: 0, Data type expected:11, Received:8"},
      {"binary, file ends before the tag", magic, 0,
       "Error reading:$, Line: 0, Data type expected:11, Received:-1"},
      {"binary, version as int", binaryHeader + std::string("\x08\xf2\x03\x00\x00", 5), 1,
       "Error reading:$, Line: 0, Data type expected:7, Received:8"},
      {"binary, version below the minimum",
       binaryHeader + std::string("\x07\x01\x00\x00\x00", 5) + BinaryString("}"), 2,
       "Error reading:$, Minimum expected version: 2, Received:1"},
      {"binary, string size above 4096", magic + std::string("\x0b\x01\x10\x00\x00", 5), 0,
       "String size too large"},
      {"binary, huge string size", magic + std::string("\x0b\xff\xff\xff\xff", 5), 0,
       "String size too large"},
      {"binary, wrong type byte", magic + std::string("\xc8", 1), 0,
       "Error reading:$, Line: 0, Data type expected:11, Received:200"},
      {"untrusted text is no format", "%s%n%x", 0,
       "Error reading:$, Line: 1, Expected:Q47DATABAG, Received:%s%n%x"},
  };
  int index = 0;
  for (const Case& c : cases) {
    std::string path = TempPath("error" + std::to_string(index++) + ".dat");
    // The first case keeps its path without a file. The label decides this, so rewording it would
    // create an empty file and test something else.
    if (std::string(c.what) != "missing file") WriteFile(path, c.content);
    std::string expected = c.message;
    size_t name = expected.find('$');
    if (name != std::string::npos) expected.replace(name, 1, path);
    EXPECT_EQ(expected, ErrorOf([&] {
                CDataBag bag;
                CAutoArchive archive(path, false, "Q47DATABAG", c.minimumVersion, nullptr);
                bag.Read(archive);
              }))
        << c.what;
  }
}

// A load must end on any bytes: a clear error or a failed read, never a hang.
TEST(ArchiveErrors, RecordCutShortEndsTheRead) {
  const char* contents[] = {"Data{ -a 1 -b", "Data{ -a", "Data{", "Data{ -a \"open"};
  for (const char* content : contents) {
    std::string path = TempPath("cut.txt");
    WriteFile(path, content);
    // With an empty tag and minimum version 0 no header is expected, so reading starts right at
    // "Data{".
    CAutoArchive archive(path, false, "", 0, nullptr);
    CDataBag bag;
    EXPECT_FALSE(bag.Read(archive)) << content;
  }
}
