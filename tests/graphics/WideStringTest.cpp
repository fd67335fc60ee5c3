#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "core/WideString.h"

TEST(WideString, NullAndEmptyGiveEmptyText) {
  EXPECT_EQ(L"", CWideString(nullptr));
  EXPECT_EQ(L"", CWideString(""));
  CWideString text("x");
  text = nullptr;
  EXPECT_EQ(L"", text);
  EXPECT_EQ("", CWideString::ToNarrow(nullptr));
  EXPECT_EQ("", CWideString::ToNarrow(L""));
}

// In the C locale every byte is the unit of the same value and back; a unit
// above 255 has no byte and becomes '?'.
TEST(WideString, CLocaleMapsBytesToUnitsByValue) {
  ASSERT_STREQ("C", std::setlocale(LC_CTYPE, nullptr));
  const std::wstring wide = CWideString("A\xE9\xFF");
  EXPECT_EQ((std::wstring{L'A', wchar_t(233), wchar_t(255)}), wide);
  EXPECT_EQ("A\xE9\xFF", CWideString::ToNarrow(wide.c_str()));
  const wchar_t beyond[] = {L'a', wchar_t(0x20AC), wchar_t(0x100), L'b', 0};
  EXPECT_EQ("a??b", CWideString::ToNarrow(beyond));
}

// A locale a script chose converts through the C library; a bad sequence
// ends the text cleanly.
TEST(WideString, ScriptLocaleConvertsThroughTheCLibrary) {
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  const std::wstring wide = CWideString("A\xC3\xA9\xE2\x82\xAC");
  EXPECT_EQ((std::wstring{L'A', wchar_t(0xE9), wchar_t(0x20AC)}), wide);
  EXPECT_EQ("A\xC3\xA9\xE2\x82\xAC", CWideString::ToNarrow(wide.c_str()));
  EXPECT_EQ(L"ok", CWideString("ok\xFFmore"));
  const wchar_t surrogate[] = {L'a', wchar_t(0xD800), L'b', 0};
  EXPECT_EQ("a?b", CWideString::ToNarrow(surrogate));
  std::setlocale(LC_CTYPE, "C");
}
