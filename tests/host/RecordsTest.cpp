/*
 * Writes records through the text and binary archives and reads them back: tables of keys and
 * values, single strings and UUID lines. A writing archive is opened with a type tag and a
 * version, the record writes itself into it, and CAutoArchive then reads the file without being
 * told its format. The writing archive has to be destroyed before the file is read, which is why
 * writers sit in helpers or blocks of their own. Where both formats must agree, one loop runs the
 * same checks on each.
 */
#include <gtest/gtest.h>

#include "ArchiveTestSupport.h"
#include "core/archive/AutoArchive.h"
#include "core/archive/BinaryArchive.h"
#include "core/DataBag.h"
#include "core/archive/Text.h"
#include "core/archive/TextArchive.h"
#include "core/archive/TranslationHook.h"
#include "core/Uuid.h"

using namespace ArchiveTest;

namespace {
// The archive is local to its branch, so the file is finished when this returns. ASSERT_TRUE needs
// a void function and leaves just this helper: after a failed write the calling test goes on.
void SaveBag(CDataBag& bag, const std::string& path, bool text) {
  if (text) {
    CTextArchive archive(path, true, bag.GetTypeName(), bag.GetVersion(), nullptr);
    ASSERT_TRUE(bag.Write(archive));
  } else {
    CBinaryArchive archive(path, true, bag.GetTypeName(), bag.GetVersion(), nullptr);
    ASSERT_TRUE(bag.Write(archive));
  }
}

// Opens with the bag's minimum version, not its current one, and checks that the version found in
// the file is 1010. It uses EXPECT because an ASSERT cannot return from a function with a result.
bool LoadBag(CDataBag& bag, const std::string& path) {
  CAutoArchive archive(path, false, bag.GetTypeName(), bag.GetMinimumVersion(), nullptr);
  EXPECT_EQ(1010u, archive.GetVersion());
  return bag.Read(archive);
}
}  // namespace

TEST(DataBag, SavedFilesMatchTheFixturesAndLoadBack) {
  for (bool text : {true, false}) {
    CDataBag bag;
    bag.Set("b", "2");
    bag.Set("a", "1");
    std::string path = TempPath(text ? "bag.txt" : "bag.bin");
    SaveBag(bag, path, text);
    EXPECT_EQ(ReadFile(Fixture(text ? "databag.txt" : "databag.bin")), ReadFile(path));

    CDataBag loaded;
    EXPECT_TRUE(LoadBag(loaded, Fixture(text ? "databag.txt" : "databag.bin")));
    // The loaded entries come from the stored fixture, not from the file written above, so reader
    // and writer cannot agree on a shared mistake.
    EXPECT_EQ(bag.GetEntries(), loaded.GetEntries());
  }
}

// Text files from the platform of origin end their lines with CR LF.
TEST(DataBag, TextWithCrLfLineEndsLoadsTheSame) {
  std::string text = ReadFile(Fixture("databag.txt"));
  std::string crlf;
  // Expects a fixture with bare LF ends; one that already had CR LF would come out with CR CR LF.
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::string path = TempPath("crlf.txt");
  WriteFile(path, crlf);
  CDataBag loaded;
  EXPECT_TRUE(LoadBag(loaded, path));
  EXPECT_EQ((CDataBag::Entries{{"a", "1"}, {"b", "2"}}), loaded.GetEntries());
}

TEST(DataBag, AwkwardValuesSurviveBothFormats) {
  for (bool text : {true, false}) {
    CDataBag bag;
    bag.Set("blank", "a value");
    // A lone "}" also closes a record in the file, so the reader must tell the value from the end.
    // The empty value must come back as an entry, not vanish.
    bag.Set("brace", "}");
    bag.Set("empty", "");
    bag.Set("quote", "say\"hi\"");
    std::string path = TempPath("awkward.dat");
    SaveBag(bag, path, text);

    CDataBag loaded;
    // Reading merges into what the bag holds: "old" is not in the file and stays, "blank" is in
    // both and takes the file's value.
    loaded.Set("old", "kept");
    loaded.Set("blank", "replaced");
    EXPECT_TRUE(LoadBag(loaded, path));
    CDataBag::Entries expected = bag.GetEntries();
    expected["old"] = "kept";
    EXPECT_EQ(expected, loaded.GetEntries()) << (text ? "text" : "binary");
  }
}

TEST(DataBag, TypedGettersAndSetters) {
  CDataBag bag;
  int i = 0;
  bool b = false;
  double d = 0;
  std::string s;

  bag.SetInt("hex", 10, true);
  EXPECT_TRUE(bag.Get("hex", s));
  EXPECT_EQ("0x0A", s);
  EXPECT_TRUE(bag.GetInt("hex", i));
  EXPECT_EQ(10, i);
  // Hexadecimal text holds the 32-bit pattern, so -1 becomes 0xFFFFFFFF and must read back as -1,
  // not be held at 2147483647 as the decimal 3000000000 is below.
  bag.SetInt("minus", -1, true);
  bag.Get("minus", s);
  EXPECT_EQ("0xFFFFFFFF", s);
  bag.GetInt("minus", i);
  EXPECT_EQ(-1, i);
  bag.SetInt("dec", -12, false);
  bag.Get("dec", s);
  EXPECT_EQ("-12", s);

  // Decimal reading stops at the first character that does not fit: "12abc" gives 12. In "0x1G"
  // the G still takes a digit's place and counts 0: 1 * 16 + 0 = 16. Values beyond 32 bits are
  // held at the nearer end.
  struct IntCase {
    const char* value;
    int result;
  } ints[] = {{"12abc", 12},
               {"0x1G", 16},
               {" -7", -7},
               {"none", 0},
               {"0x10", 16},
               {"3000000000", 2147483647},
               {"-3000000000", -2147483647 - 1},
               {"99999999999999999999", 2147483647}};
  // The boolean is whether that reading is not 0: hexadecimal too.
  for (const IntCase& c : ints) {
    bag.Set("v", c.value);
    // The return value tells that the key exists, not that its text is a number: "none" gives true
    // and 0.
    EXPECT_TRUE(bag.GetInt("v", i));
    EXPECT_EQ(c.result, i) << c.value;
    EXPECT_TRUE(bag.GetBool("v", b));
    EXPECT_EQ(c.result != 0, b) << c.value;
  }

  bag.SetBool("flag", true);
  bag.Get("flag", s);
  EXPECT_EQ("1", s);
  bag.Set("flag", "2");
  EXPECT_TRUE(bag.GetBool("flag", b));
  EXPECT_TRUE(b);
  // No number at the start reads as 0, hence false.
  bag.Set("flag", "yes");
  bag.GetBool("flag", b);
  EXPECT_FALSE(b);

  bag.SetDouble("d", 0.1);
  bag.Get("d", s);
  EXPECT_EQ("0.1", s);
  EXPECT_TRUE(bag.GetDouble("d", d));
  EXPECT_DOUBLE_EQ(0.1, d);

  // Presets that no getter would produce here show that a missing key leaves the output alone.
  i = 99;
  s = "unchanged";
  EXPECT_FALSE(bag.GetInt("absent", i));
  EXPECT_FALSE(bag.Get("absent", s));
  EXPECT_EQ(99, i);
  EXPECT_EQ("unchanged", s);

  EXPECT_TRUE(bag.Has("d"));
  bag.Remove("d");
  bag.Remove("d");
  EXPECT_FALSE(bag.Has("d"));
  bag.Clear();
  EXPECT_TRUE(bag.GetEntries().empty());
}

TEST(Records, VersionZeroAndEmptyTagWriteNoHeader) {
  std::string path = TempPath("noheader.txt");
  {
    CTextArchive out(path, true, "", 0, nullptr);
    out.Write("x");
  }
  // The string stands bare, without tag, version record, quotes or line end.
  EXPECT_EQ("x", ReadFile(path));
  CTextArchive in(path, false, "", 0, nullptr);
  EXPECT_EQ(0u, in.GetVersion());
  // Without a version there is nothing to compare: 0 passes as at least 4000000000, where a plain
  // comparison would refuse.
  EXPECT_TRUE(in.IsVersionAtLeast(4000000000u));

  // An empty tag: the file begins with the version record.
  { CTextArchive out(path, true, "", 1010, nullptr); }
  EXPECT_EQ("\nVersion{\n\t-Version 1010\n\t\n}\n", ReadFile(path));
  CAutoArchive reread(path, false, "", 1, nullptr);
  EXPECT_EQ(1010u, reread.GetVersion());
  EXPECT_TRUE(reread.IsVersionAtLeast(1010));
  EXPECT_FALSE(reread.IsVersionAtLeast(1011));
}

TEST(Records, TextAndUuidLines) {
  for (bool text : {true, false}) {
    std::string path = TempPath("records.dat");
    CUuid id;
    id.SetText("6BA7B810-9DAD-11D1-80B4-00C04FD430C8");
    EXPECT_STREQ("6ba7b810-9dad-11d1-80b4-00c04fd430c8", id.GetText());
    CText name("-Name");
    name.m_value = "two words";
    {
      // The base pointer sends the same writes to either format, and the end of the block closes
      // the file before it is read.
      std::unique_ptr<CArchive> out;
      if (text)
        out.reset(new CTextArchive(path, true, "", 0, nullptr));
      else
        out.reset(new CBinaryArchive(path, true, "", 0, nullptr));
      EXPECT_TRUE(id.Write(*out));
      EXPECT_TRUE(name.Write(*out));
    }
    if (text) {
      EXPECT_EQ("-Id 6ba7b810-9dad-11d1-80b4-00c04fd430c8\n-Name \"two words\"\n", ReadFile(path));
    }

    CAutoArchive in(path, false, "", 0, nullptr);
    CUuid readId;
    // The copy brings the key "-Name" along; clearing the value makes sure that the text compared
    // below came from the file.
    CText readName(name);
    readName.m_value.clear();
    EXPECT_TRUE(readId.Read(in));
    EXPECT_TRUE(readName.Read(in));
    EXPECT_STREQ(id.GetText(), readId.GetText());
    EXPECT_EQ("two words", readName.m_value);
  }
}

TEST(Records, UuidCopiesAndRegenerates) {
  CUuid a, b;
  EXPECT_STRNE(a.GetText(), b.GetText());
  EXPECT_EQ(36u, strlen(a.GetText()));
  b = a;
  EXPECT_STREQ(a.GetText(), b.GetText());
  CUuid c(a);
  c.Regenerate();
  EXPECT_STRNE(a.GetText(), c.GetText());
  std::string before = c.GetText();
  c.SetText("no uuid");
  EXPECT_EQ(before, c.GetText());
}

TEST(Records, HookTranslatesEveryStringRead) {
  CTranslationHook hook;
  hook.Set("Menu", "File", "Datei");
  for (bool text : {true, false}) {
    std::string path = TempPath("translated.dat");
    CDataBag bag;
    bag.Set("label", "Open#Menu#File");
    bag.Set("other", "Save#Menu#Save");
    SaveBag(bag, path, text);

    // The hook belongs to the reading archive alone. The file was written without one and still
    // holds "Open#Menu#File".
    CAutoArchive archive(path, false, bag.GetTypeName(), 1, &hook);
    CDataBag loaded;
    EXPECT_TRUE(loaded.Read(archive));
    std::string value;
    loaded.Get("label", value);
    EXPECT_EQ("Datei", value);
    loaded.Get("other", value);
    EXPECT_EQ("Save#Menu#Save", value);
  }
}

// A record object reused for the next record must not keep the previous id.
TEST(Records, UuidLineThatIsNoUuidIsAFormatError) {
  for (bool text : {true, false}) {
    std::string path = TempPath("badid.dat");
    {
      std::unique_ptr<CArchive> out;
      if (text)
        out.reset(new CTextArchive(path, true, "", 0, nullptr));
      else
        out.reset(new CBinaryArchive(path, true, "", 0, nullptr));
      // Builds by hand the line a CUuid would write, key, space, value, line end, but with a value
      // that is no UUID.
      out->Write("-Id");
      out->WriteSpaces(1);
      out->Write("not-a-uuid");
      out->NewLine(0);
    }
    CAutoArchive in(path, false, "", 0, nullptr);
    CUuid id;
    const std::string before = id.GetText();
    std::string error = ErrorOf([&] { id.Read(in); });
    // A text archive names the line, counted from 1; a binary one has no lines and reports 0.
    EXPECT_EQ("Error reading:" + path + ", Line: " + (text ? "1" : "0") + ", Expected:a UUID, Received:not-a-uuid",
              error);
    EXPECT_EQ(before, id.GetText());
  }
}
