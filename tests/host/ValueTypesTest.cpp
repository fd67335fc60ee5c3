/*
 * Checks how points, vectors, rectangles and colours turn into text and back, how colour channels
 * are brought into range, and how the tokenizer cuts up a text. Values are mostly compared through
 * ToString, so the number of decimals is part of what is checked. One test takes a colour and a
 * vector through a text and a binary archive and reads both back with the same code.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ArchiveTestSupport.h"
#include "core/archive/AutoArchive.h"
#include "core/archive/BinaryArchive.h"
#include "core/Color.h"
#include "core/archive/TextArchive.h"
#include "core/Tokenizer.h"
#include "core/ValueTypes.h"

using namespace ArchiveTest;

TEST(ValueTypes, TextFormsWriteAndParse) {
  // Integer components follow the C prefixes, so "0x10 010" reads as 16 and, in octal, 8.
  // Components the text does not reach become 0, as "5" gives "5 0". The colour's 255 is above 1
  // and is scaled down to 1.00.
  struct Case {
    std::string written;  // ToString of the value built from the fields
    std::string parsed;   // ToString of the value built from `input`
    const char* input;
    const char* expectedParse;
  } cases[] = {
      {CPoint2i(3, -4).ToString(), CPoint2i(std::string("0x10 010")).ToString(), "0x10 010", "16 8"},
      {CPoint2i(3, -4).ToString(), CPoint2i(std::string("5")).ToString(), "5", "5 0"},
      {CPoint2f(1, 2.5f).ToString(), CPoint2f(std::string("1 2")).ToString(), "1 2", "1.000 2.000"},
      {CVector3f(1, 2.5f, -3).ToString(), CVector3f("1 2 3").ToString(), "1 2 3", "1.000 2.000 3.000"},
      {CVector3f(1, 2.5f, -3).ToString(), CVector3f(std::string("")).ToString(), "", "0.000 0.000 0.000"},
      {CRect4f(0, 0, 640, 480).ToString(), CRect4f("1.5 2 3e1 -4").ToString(), "1.5 2 3e1 -4",
       "1.500 2.000 30.000 -4.000"},
      {CColor(1, 0.5f, 0, 1).ToString(), CColor("255 0 0.25 1").ToString(), "255 0 0.25 1",
       "1.00 0.00 0.25 1.00"},
  };
  // Runs parallel to the rows above: entry i is the expected text for cases[i].written, so a row
  // added there needs one here, or the loop reads past the end.
  const char* written[] = {"3 -4",
                           "3 -4",
                           "1.000 2.500",
                           "1.000 2.500 -3.000",
                           "1.000 2.500 -3.000",
                           "0.000 0.000 640.000 480.000",
                           "1.00 0.50 0.00 1.00"};
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
    EXPECT_EQ(written[i], cases[i].written);
    EXPECT_EQ(cases[i].expectedParse, cases[i].parsed) << cases[i].input;
  }
  // A component's place that holds a word is refused by the strict reader
  // (the constructors read such a text as far as its numbers go); a text
  // that ends early, or goes on after its last component, is whole.
  struct Strict {
    const char* text;
    bool whole;
    // The components after reading: from the refused place on they are 0. A sign may begin the
    // next number without a space, so "1-2-3" is whole, but a comma may not, so "1,2,3" stops
    // after 1.
    const char* read;
  } const strict[] = {
      {"1 2 3", true, "1.000 2.000 3.000"},   {"1 2", true, "1.000 2.000 0.000"},
      {"", true, "0.000 0.000 0.000"},        {"  ", true, "0.000 0.000 0.000"},
      {"1 2 3 abc", true, "1.000 2.000 3.000"}, {"1-2-3", true, "1.000 -2.000 -3.000"},
      {"x 2 3", false, "0.000 0.000 0.000"},  {"1 x 3", false, "1.000 0.000 0.000"},
      {"1 2 abc", false, "1.000 2.000 0.000"}, {"1,2,3", false, "1.000 0.000 0.000"},
      {"-", false, "0.000 0.000 0.000"},
  };
  for (const Strict& c : strict) {
    // Starting from 9 shows that the reader itself sets the components it did not find, also when
    // it refuses the text.
    CVector3f v(9, 9, 9);
    EXPECT_EQ(c.whole, ReadVector(c.text, v)) << c.text;
    EXPECT_EQ(c.read, v.ToString()) << c.text;
    // The constructor ends up with the same components but has no way to report the refusal.
    EXPECT_EQ(c.read, CVector3f(c.text).ToString()) << c.text;
  }
  // The written text parses back to the same text.
  EXPECT_EQ("-1.250 0.000 7.125", CVector3f(CVector3f(-1.25f, 0, 7.125f).ToString()).ToString());
  // Four components make the same trip through text unchanged, as three decimals are enough for
  // these values.
  EXPECT_EQ("1.000 2.000 3.000 4.000", CRect4f(CRect4f(1, 2, 3, 4).ToString()).ToString());
}

TEST(Color, ChannelRule) {
  // A channel above 1 is taken as a byte value and divided by 255, one from 0 to 1 is kept, and a
  // negative one or NaN becomes 0. So 1 stays 1 while 1.0001 drops to about 0.0039. There is no
  // upper limit: 300 gives 300/255, which is more than 1. Multiplying applies the rule to the
  // product, so 0.5 * 4 = 2 ends as 2/255.
  const float byte = 1.0f / 255.0f;
  struct Case {
    CColor color;
    float r, g, b, a;
  } cases[] = {
      {CColor(255, 128, 0, 1), 1, 128 * byte, 0, 1},
      {CColor(1, 1, 1, 1), 1, 1, 1, 1},
      {CColor(-0.5f, 0, 0, 2), 0, 0, 0, 2 * byte},
      {CColor(NAN, 0.25f, 1.0001f, 0), 0, 0.25f, 1.0001f * byte, 0},
      {CColor(0.5f, 0.5f, 0.5f, 1) * 4, 2 * byte, 2 * byte, 2 * byte, 4 * byte},
      {CColor("-1 300 0.5"), 0, 300 * byte, 0.5f, 0},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(c.r, c.color.GetR());
    EXPECT_FLOAT_EQ(c.g, c.color.GetG());
    EXPECT_FLOAT_EQ(c.b, c.color.GetB());
    EXPECT_FLOAT_EQ(c.a, c.color.GetA());
  }
  CColor set;
  // The setters follow the same rule: 51/255 is 0.2, and -3 becomes 0.
  set.SetG(51);
  set.SetA(-3);
  EXPECT_FLOAT_EQ(0.2f, set.GetG());
  EXPECT_EQ(0, set.GetA());
}

TEST(Color, KeyedLinesRoundTrip) {
  for (bool text : {true, false}) {
    std::string path = TempPath("color.dat");
    {
      // The writer lives only in this block, so it is destroyed before the file is opened again
      // for reading.
      std::unique_ptr<CArchive> out;
      if (text)
        out.reset(new CTextArchive(path, true, "", 0, nullptr));
      else
        out.reset(new CBinaryArchive(path, true, "", 0, nullptr));
      CColorValue fog(255, 0, 0.5f, 1, "-Color");
      // This one call writes key, channels and line end. The vector below is written in steps
      // instead, with the caller adding the key, the space and the new line.
      fog.Write(*out);
      CVectorValue position("-Position", 1, -2.5f, 3);
      out->Write(position.m_key);
      out->WriteSpaces(1);
      position.WriteValue(*out);
      out->NewLine(0);
    }
    if (text) {
      // The 255 given for red is already stored as 1, and that is what the file holds.
      EXPECT_EQ("-Color 1.000000 0.000000 0.500000 1.000000\n-Position 1.000000 -2.500000 3.000000\n",
                ReadFile(path));
    }
    CAutoArchive in(path, false, "", 0, nullptr);
    // The values start at zero but carry the same keys, so what is checked below can only have
    // come from the file.
    CColorValue fog(0, 0, 0, 0, "-Color");
    CVectorValue position("-Position");
    EXPECT_TRUE(fog.Read(in));
    // ReadValue reads numbers only, so the key has to be consumed first; the colour's Read deals
    // with its own key.
    in.Expect(position.m_key);
    EXPECT_TRUE(position.ReadValue(in));
    EXPECT_EQ("1.00 0.00 0.50 1.00", fog.ToString());
    EXPECT_EQ(-2.5f, position.y);
    EXPECT_EQ(3.0f, position.z);
  }
}

TEST(Tokenizer, SplitsAtTheDelimiter) {
  // Two delimiters in a row give an empty token, and calls past the end keep returning empty ones.
  // An empty token therefore does not tell a caller that the text is used up. A delimiter other
  // than the one asked for is ordinary text.
  struct Case {
    const char* text;
    std::vector<std::string> tokens;
  } cases[] = {
      {"a||b", {"a", "", "b", "", ""}},       {"a|", {"a", "", ""}}, {"", {"", ""}}, {"|", {"", ""}},
      {"Open#Menu#File", {"Open#Menu#File"}},
  };
  for (const Case& c : cases) {
    CTokenizer tokenizer(c.text);
    for (const std::string& token : c.tokens) EXPECT_EQ(token, tokenizer.NextToken('|')) << c.text;
  }
  CTokenizer translation("Open#Menu#File");
  EXPECT_EQ("Open", translation.NextToken('#'));
  EXPECT_EQ("Menu", translation.NextToken('#'));
  EXPECT_EQ("File", translation.NextToken('#'));
  // A new text starts from its beginning, wherever the old one had got to.
  translation.SetText("x#y");
  EXPECT_EQ("x", translation.NextToken('#'));
}

TEST(Tokenizer, NextIntReadsHexOrDecimal) {
  // Blanks around a number are ignored, and a token that is no number, such as "x", gives 0. A
  // call past the end gives 0 as well, so the result alone cannot tell these cases from a real
  // zero.
  struct Case {
    const char* text;
    int first, second;
  } cases[] = {
      {"0x41+0x10", 65, 16},
      {" 0x41 + 0x10 ", 65, 16},
      {"65+16", 65, 16},
      {"\t-3 +x", -3, 0},
  };
  for (const Case& c : cases) {
    CTokenizer tokenizer(c.text);
    EXPECT_EQ(c.first, tokenizer.NextInt('+')) << c.text;
    EXPECT_EQ(c.second, tokenizer.NextInt('+')) << c.text;
    EXPECT_EQ(0, tokenizer.NextInt('+')) << c.text;
  }
}
