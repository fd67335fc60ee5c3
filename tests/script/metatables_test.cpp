// Per-type default metatables and the metatable API.
#include <gtest/gtest.h>

#include "RuntimeTestSupport.h"

TEST(ScriptMetatables, NilAndNumbersFindTheirTypesDefaultMetatable) {
  RawState s;
  lua_State *L = s.L;
  // Each pass stores the field in the metatable itself and sets no __index; the pop leaves the
  // stack empty for the next type.
  for (int type : {LUA_TNIL, LUA_TNUMBER}) {
    lua_getdefaultmetatable(L, type);
    lua_pushstring(L, "answer");
    lua_pushnumber(L, type == LUA_TNIL ? 10 : 20);
    lua_rawset(L, -3);
    lua_pop(L, 1);
  }
  EXPECT_EQ(s.Run("local n; a = n.answer; b = (5).answer"), "");
  EXPECT_EQ(s.Number("a"), 10);
  EXPECT_EQ(s.Number("b"), 20);
}

TEST(ScriptMetatables, GetMetatableAlwaysPushesATable) {
  RawState s(false);
  lua_State *L = s.L;
  lua_pushnumber(L, 1);
  EXPECT_EQ(lua_getmetatable(L, -1), 1);
  lua_getdefaultmetatable(L, LUA_TNUMBER);
  EXPECT_TRUE(lua_rawequal(L, -1, -2));
  lua_settop(L, 0);

  lua_newtable(L);
  lua_getmetatable(L, 1);
  lua_getdefaultmetatable(L, LUA_TTABLE);
  EXPECT_TRUE(lua_rawequal(L, -1, -2));
  lua_settop(L, 1);
  // nil stands for the dummy metatable, which is its own metatable
  lua_pushnil(L);
  // The call pops the nil, so the table is still at index 1. The next two calls push its metatable
  // and then that metatable's own metatable, which must be one and the same table.
  EXPECT_EQ(lua_setmetatable(L, 1), 1);
  lua_getmetatable(L, 1);
  lua_getmetatable(L, -1);
  EXPECT_TRUE(lua_rawequal(L, -1, -2));
}

TEST(ScriptMetatables, SettingADefaultMetatableNeedsATable) {
  RawState s(false);
  lua_State *L = s.L;
  lua_getdefaultmetatable(L, LUA_TSTRING);
  lua_pushnumber(L, 3);
  lua_setdefaultmetatable(L, LUA_TSTRING);
  // The number is popped although it is refused, so only the metatable fetched first remains,
  // ready to be compared with the one still in force.
  EXPECT_EQ(lua_gettop(L), 1);
  lua_getdefaultmetatable(L, LUA_TSTRING);
  EXPECT_TRUE(lua_rawequal(L, -1, -2));
}

TEST(ScriptMetatables, StringsAnswerMethodCallsThroughTheirDefault) {
  RawState s;
  // The comparison is turned into 1 or 0 because the result is read back as a number.
  EXPECT_EQ(s.Run("r = ('abc'):upper() == 'ABC' and 1 or 0"), "");
  EXPECT_EQ(s.Number("r"), 1);
}
