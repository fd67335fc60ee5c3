// Objects, strings and tables: wide strings, interning, table sizing and
// userdata rounding.
#include <gtest/gtest.h>

#include "RuntimeTestSupport.h"
#include "lobject.h"
#include "lstate.h"
#include "lstring.h"
#include "ltable.h"

TEST(ScriptObjects, NarrowAndWideStringsOfOneTextAreDistinctValuesAndKeys) {
  RawState s;
  lua_State *L = s.L;
  lua_pushstring(L, "abc");
  lua_pushwliteral(L, "abc");
  EXPECT_EQ(lua_type(L, -2), LUA_TSTRING);
  EXPECT_EQ(lua_type(L, -1), LUA_TWSTRING);
  EXPECT_FALSE(lua_rawequal(L, -1, -2));
  // The wide string was pushed last, so it lies just below top and the narrow one beneath it.
  GCObject *wide = (L->top - 1)->value.gc, *narrow = (L->top - 2)->value.gc;
  EXPECT_NE(wide, narrow);
  lua_settop(L, 0);

  lua_newtable(L);
  lua_pushstring(L, "abc");
  lua_pushnumber(L, 1);
  lua_rawset(L, 1);
  // The array has no terminator, so its length is passed explicitly.
  LuaWChar units[] = {u'a', u'b', u'c'};
  lua_pushlwstring(L, units, 3);
  lua_pushnumber(L, 2);
  lua_rawset(L, 1);
  // a second wide string built separately is the same key
  lua_pushwstring(L, u"abc");
  lua_rawget(L, 1);
  EXPECT_EQ(lua_tonumber(L, -1), 2);
  lua_pushstring(L, "abc");
  lua_rawget(L, 1);
  EXPECT_EQ(lua_tonumber(L, -1), 1);
}

TEST(ScriptObjects, StringTableDoublesWhenItHoldsMoreStringsThanBuckets) {
  RawState s(false);
  lua_State *L = s.L;
  luaS_resize(L, 32);
  stringtable *tb = &G(L)->strt;
  // fill up to exactly one string per bucket (the creation strings count)
  int made = 0;
  char name[32];
  // Every name must be new: a repeated text would be interned to the existing string and leave
  // nuse unchanged. The loop ends with nuse equal to size, so the next new string is the one that
  // exceeds it.
  while (tb->nuse < tb->size) {
    snprintf(name, sizeof(name), "filler%d", made++);
    lua_pushstring(L, name);
  }
  int size = tb->size;
  lua_pushstring(L, "one more");
  int newsize = tb->size;
  EXPECT_EQ(newsize, 2 * size);
}

TEST(ScriptObjects, FloatByteEncodingOfArraySizes) {
  // The low three bits hold a mantissa and the bits above them an exponent, with sizes rounded up.
  // For 100, halving upwards gives 50, 25, 13, 7, so the byte is 4 * 8 + 7 = 39, which decodes to
  // 7 * 16 = 112.
  struct { unsigned int x; int byte; int decoded; } cases[] = {
    {10, 13, 10}, {100, 39, 112}, {0, 0, 0}, {7, 7, 7}, {8, 12, 8},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(luaO_int2fb(c.x), c.byte) << c.x;
    EXPECT_EQ(fb2int(c.byte), c.decoded) << c.x;
  }
  // The logarithm is rounded down, and zero gives -1.
  EXPECT_EQ(luaO_log2(0), -1);
  EXPECT_EQ(luaO_log2(1), 0);
  EXPECT_EQ(luaO_log2(255), 7);
  EXPECT_EQ(luaO_log2(256), 8);
  EXPECT_EQ(luaO_log2(0x01000000), 24);
}

TEST(ScriptObjects, RehashPutsDenseIntegerKeysInTheArrayPart) {
  RawState s(false);
  lua_State *L = s.L;
  Table *t = luaH_new(L, 0, 0);
  // The table is put on the stack by hand, which keeps it reachable for the collector and lets the
  // API calls below address it.
  sethvalue(L->top, t);
  L->top++;
  for (int i = 1; i <= 10; i++) {
    lua_pushnumber(L, i);
    lua_rawseti(L, -2, i);
  }
  int sizearray = t->sizearray;
  // Ten keys use more than half of 16 slots, while 8 slots would leave two keys out.
  EXPECT_EQ(sizearray, 16);
  lua_pushstring(L, "x");
  lua_pushnumber(L, 1);
  lua_rawset(L, -3);
  lua_Number ten = nvalue(luaH_getnum(t, 10));
  EXPECT_EQ(ten, 10);
  sizearray = t->sizearray;
  int lsizenode = t->lsizenode;
  EXPECT_EQ(sizearray, 16);
  EXPECT_EQ(lsizenode, 1); /* one string key: a hash part of 2 nodes */
}

TEST(ScriptObjects, UserdataSizesAreRoundedToEightBytes) {
  RawState s(false);
  lua_State *L = s.L;
  struct { size_t asked, recorded; } cases[] = {{0, 0}, {1, 8}, {5, 8}, {8, 8}, {9, 16}};
  for (const auto &c : cases) {
    void *p = lua_newuserdata(L, c.asked);
    // The header lies directly before the payload, so stepping back one Udata reaches the recorded
    // length.
    Udata *u = static_cast<Udata *>(p) - 1;
    size_t len = u->uv.len;
    EXPECT_EQ(len, c.recorded) << c.asked;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
    lua_pop(L, 1);
  }
}

TEST(ScriptObjects, NewTablesTakeTheTableDefaultMetatableOfTheirMoment) {
  RawState s(false);
  lua_State *L = s.L;
  lua_newtable(L); /* old table */
  lua_newtable(L); /* the new default */
  // Setting the default pops its argument, so a copy is passed and the original stays at index 2
  // for the comparisons.
  lua_pushvalue(L, -1);
  lua_setdefaultmetatable(L, LUA_TTABLE);
  lua_newtable(L); /* new table */
  lua_getmetatable(L, -1);
  EXPECT_TRUE(lua_rawequal(L, -1, 2));
  lua_getmetatable(L, 1);
  // The first table keeps the metatable it was created with; changing the default does not reach
  // back to it.
  EXPECT_FALSE(lua_rawequal(L, -1, 2));
}

