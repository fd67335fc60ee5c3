// The formatters of the string and wide-string libraries as native code
// calls them: the format at a chosen stack index, the arguments after it,
// the buffer started by the formatter and nothing pushed until it is read.
#include <gtest/gtest.h>

#include <string>

#include "lauxlib.h"
#include "lstrlib.h"
#include "lualib.h"

namespace {

class StrlibFormat : public ::testing::Test {
 protected:
  void SetUp() override {
    L = lua_open();
    luaopen_stdlibs(L);
    lua_settop(L, 0);
  }
  void TearDown() override { lua_close(L); }

  lua_State *L = nullptr;
};

TEST_F(StrlibFormat, NarrowFormatReadsFromTheGivenIndex) {
  lua_pushstring(L, "not the format");
  lua_pushstring(L, "%s=%d%bw");
  lua_pushstring(L, "x");
  lua_pushnumber(L, 42);
  lua_pushnumber(L, 0x4142);
  luaL_Buffer b;
  EXPECT_EQ(strlib_format(&b, L, 2), 1);
  EXPECT_EQ(lua_gettop(L), 5); // the result waits in the buffer
  EXPECT_EQ(b.wide, 0);
  luaL_pushresult(&b);
  ASSERT_EQ(lua_type(L, -1), LUA_TSTRING);
  EXPECT_EQ(std::string(lua_tostring(L, -1), lua_strlen(L, -1)), "x=42BA");
}

TEST_F(StrlibFormat, WideFormatStartsAWideBuffer) {
  lua_pushnil(L);
  lua_pushlwstring(L, u"%s|%Q|%5.1f", 11);
  lua_pushlwstring(L, u"\x263A", 1);
  lua_pushstring(L, "a\n");
  lua_pushnumber(L, 2.25);
  luaL_Buffer b;
  EXPECT_EQ(wstrlib_format(&b, L, 2), 1);
  EXPECT_EQ(lua_gettop(L), 5);
  EXPECT_EQ(b.wide, 1);
  luaL_pushresult(&b);
  ASSERT_EQ(lua_type(L, -1), LUA_TWSTRING);
  std::u16string got(lua_towstring(L, -1), lua_strlen(L, -1));
  EXPECT_EQ(got, u"\x263A|\"a\\n\"|  2.2");
}

} // namespace
