// Raw API additions: registry slots by index, wide strings, lua_getn and
// the choice between source and compiled chunks.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "RuntimeTestSupport.h"
#include "lstate.h"

TEST(ScriptApi, IndicesBelowTheUpvalueRangeReadRegistrySlots) {
  RawState s(false);
  lua_State *L = s.L;
  lua_pushstring(L, "first");
  lua_rawseti(L, LUA_REGISTRYINDEX, 1);
  // Reads registry slot 1 as a stack index, with no push and no lookup call in between.
  EXPECT_STREQ(lua_tostring(L, lua_fastrefindex(1)), "first");
  // The nil reference counts as no value at all, whereas a slot that was never filled reads as
  // nil.
  EXPECT_EQ(lua_type(L, LUA_FASTREFNIL), LUA_TNONE);
  EXPECT_EQ(lua_type(L, lua_fastrefindex(99)), LUA_TNIL);
  // writing through an absent slot creates it instead of touching shared nil
  lua_pushnumber(L, 5);
  // lua_replace pops the 5, and the slot that read as nil above now holds it.
  lua_replace(L, lua_fastrefindex(99));
  EXPECT_EQ(lua_tonumber(L, lua_fastrefindex(99)), 5);
}

TEST(ScriptApi, WideStringsThroughTheApi) {
  RawState s(false);
  lua_State *L = s.L;
  lua_pushwstring(L, u"abc");
  EXPECT_TRUE(lua_isstring(L, -1));
  EXPECT_TRUE(lua_iswstring(L, -1));
  // A wide string counts as a string but is not narrowed on request, so the result is null.
  EXPECT_EQ(lua_tostring(L, -1), nullptr);
  // The length is in 16-bit units, not bytes.
  EXPECT_EQ(lua_strlen(L, -1), 3u);
  lua_pushnumber(L, 1);
  EXPECT_TRUE(lua_iswstring(L, -1));
  // Converts the number on the stack in place, which is why its type is LUA_TWSTRING afterwards.
  const LuaWChar *w = lua_towstring(L, -1);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(std::u16string(w), u"1");
  EXPECT_EQ(lua_type(L, -1), LUA_TWSTRING);
  lua_pushwstring(L, u" 12.5 ");
  // Surrounding spaces do not stop a wide string from counting as a number.
  EXPECT_TRUE(lua_isnumber(L, -1));
  EXPECT_EQ(lua_tonumber(L, -1), 12.5);
  lua_pushnumber(L, 0.1);
  EXPECT_STREQ(lua_tostring(L, -1), "0.1");
}

TEST(ScriptApi, GetnReadsTheFieldNOrTheHighestNumericKey) {
  RawState s;
  // A field n wins over the contents and is truncated, 2.9 to 2. Without it the highest numeric
  // key counts, so the table with a gap gives 10 and not 2.
  struct { const char *table; int n; } cases[] = {
    {"{n = 2.9, 1, 2, 3}", 2},
    {"{1, 2, nil, [10] = 1}", 10},
    {"{}", 0},
    {"{1, 2, 3}", 3},
  };
  for (const auto &c : cases) {
    std::string code = std::string("t = ") + c.table;
    ASSERT_EQ(s.Run(code.c_str()), "");
    lua_pushstring(s.L, "t");
    lua_gettable(s.L, LUA_GLOBALSINDEX);
    EXPECT_EQ(lua_getn(s.L, -1), c.n) << c.table;
    lua_pop(s.L, 1);
  }
}

namespace {

// A chunk in wide units that ReadUnits hands over as a single block.
struct Units {
  std::vector<LuaWChar> units;
  bool done = false;
};

// The size it reports counts units, not bytes. The second call returns null, which tells lua_load
// that the chunk has ended.
const void *ReadUnits(lua_State *, void *ud, size_t *size) {
  auto *u = static_cast<Units *>(ud);
  if (u->done) return nullptr;
  u->done = true;
  *size = u->units.size();
  return u->units.data();
}

} // namespace

TEST(ScriptApi, LoadTakesALowByteOfEscForACompiledChunk) {
  RawState s(false);
  // 283 is 0x11B, whose low byte is 27 just like the plain ESC. Both must take the path for
  // compiled chunks and fail at the signature.
  for (LuaWChar first : {LuaWChar(27), LuaWChar(283)}) {
    Units u;
    u.units = {first, u'x', u'y'};
    EXPECT_NE(lua_load(s.L, ReadUnits, &u, "=bin"), 0) << int(first);
    EXPECT_STREQ(lua_tostring(s.L, -1), "bad signature in bin");
    lua_settop(s.L, 0);
  }
  Units src;
  // Widens plain source text unit by unit; its first unit is not ESC, so it is compiled as source.
  for (char c : std::string("return 7")) src.units.push_back(static_cast<LuaWChar>(c));
  ASSERT_EQ(lua_load(s.L, ReadUnits, &src, "=src"), 0);
  lua_call(s.L, 0, 1);
  EXPECT_EQ(lua_tonumber(s.L, -1), 7);
}

namespace {

// A byte reader whose blocks are single bytes, each in its own allocation,
// so that reading a whole unit from one of them is a read past its end.
struct SingleBytes {
  std::string bytes;
  size_t next = 0;
  // Owns the block handed out last. It has to outlive the reader call that returned it, and is
  // freed when the next byte replaces it.
  std::unique_ptr<unsigned char[]> block;
};

const void *ReadSingleBytes(lua_State *, void *ud, size_t *size) {
  auto *r = static_cast<SingleBytes *>(ud);
  if (r->next == r->bytes.size()) return nullptr;
  r->block.reset(new unsigned char[1]{static_cast<unsigned char>(r->bytes[r->next++])});
  *size = 1;
  return r->block.get();
}

} // namespace

TEST(ScriptApi, LoadLooksOnlyAtTheFirstByteOfAOneByteBlock) {
  RawState s(false);
  SingleBytes r;
  // The hex escape ends at Q, which is no hex digit, so the bytes are ESC, Q, 4 and 7.
  r.bytes = "\x1bQ47";
  EXPECT_NE(lua_load(s.L, ReadSingleBytes, &r, "=bytes"), 0);
  EXPECT_TRUE(lua_isstring(s.L, -1));
}

namespace {

// Allocations that may still succeed: -1 means no limit, 0 refuses each request, and a positive
// count runs down to 0.
int g_failAfter = -1;

void *FailingRealloc(void *block, size_t, size_t newsize, void *, const char *, unsigned int) {
  if (g_failAfter == 0) return nullptr;
  if (g_failAfter > 0) g_failAfter--;
  return realloc(block, newsize);
}

} // namespace

TEST(ScriptApi, MemoryFailureGivesTheFixedMessage) {
  RawState s;
  lua_State *L = s.L;
  // The original allocator has to be back in place before the test ends.
  lua_ReallocFunction saved = G(L)->reallocfunc;
  G(L)->reallocfunc = FailingRealloc;
  g_failAfter = 0;
  // The status is not checked; this only takes the loader through a failed allocation. The stack
  // is then cleared and the same text loaded again with memory available.
  luaL_loadbuffer(L, "local t = {} for i = 1, 100 do t[i] = {} end", 44, "=t");
  g_failAfter = -1;
  lua_settop(L, 0);
  ASSERT_EQ(luaL_loadbuffer(L, "local t = {} for i = 1, 100 do t[i] = {} end", 44, "=t"), 0);
  // Set after loading, so that the failure falls into running the chunk.
  g_failAfter = 0;
  EXPECT_EQ(lua_pcall(L, 0, 0, 0), LUA_ERRMEM);
  // Allocation is still refused here, so the message has to be available without new memory.
  EXPECT_STREQ(lua_tostring(L, -1), "not enough memory");
  g_failAfter = -1;
  G(L)->reallocfunc = saved;
  lua_settop(L, 0);
  EXPECT_EQ(s.Run("x = 1"), "");
}

namespace {

// Reaches PushOntoAnotherThread through a global and must be set before that function is called.
lua_State *g_filled = nullptr;

int PushOntoAnotherThread(lua_State *L) { /* the other thread has no recovery point */
  g_failAfter = 0;
  // The text must be new to the universe: an interned string would be found again without
  // allocating.
  lua_pushstring(g_filled, "a text no thread has interned yet");
  return 0;
}

} // namespace

TEST(ScriptApi, MemoryFailureOnAThreadWithoutRecoveryPointGoesToTheRunningProtectedCall) {
  RawState s;
  lua_State *L = s.L;
  // The new thread stays on the stack of L, which keeps the collector from freeing it during the
  // test.
  g_filled = lua_newthread(L);
  lua_ReallocFunction saved = G(L)->reallocfunc;
  G(L)->reallocfunc = FailingRealloc;
  lua_pushcfunction(L, PushOntoAnotherThread);
  // The error is raised on g_filled but has to arrive here, at the protected call running on L.
  EXPECT_EQ(lua_pcall(L, 0, 0, 0), LUA_ERRMEM);
  g_failAfter = -1;
  EXPECT_STREQ(lua_tostring(L, -1), "not enough memory");
  lua_settop(L, 0);
  // a resume refused for lack of memory for its message: the same
  const char *code =
    "local co = coroutine.create(function() end) coroutine.resume(co)\n"
    "fail() return coroutine.resume(co)";
  // Cuts off memory between the two resumes. The first one has finished the coroutine, so the
  // second is refused and needs memory for its message.
  lua_register(L, "fail", [](lua_State *) { g_failAfter = 0; return 0; });
  ASSERT_EQ(luaL_loadbuffer(L, code, strlen(code), "=t"), 0);
  EXPECT_EQ(lua_pcall(L, 0, 0, 0), LUA_ERRMEM);
  g_failAfter = -1;
  G(L)->reallocfunc = saved;
  EXPECT_STREQ(lua_tostring(L, -1), "not enough memory");
  lua_settop(L, 0);
  EXPECT_EQ(s.Run("x = 1"), "");
}

TEST(ScriptApi, AFailedFirstInsertLeavesEveryEmptyTableEmpty) {
  RawState s(false);
  lua_State *L = s.L;
  lua_newtable(L); /* its hash part is the node that all empty tables share */
  lua_newtable(L);
  lua_ReallocFunction saved = G(L)->reallocfunc;
  G(L)->reallocfunc = FailingRealloc;
  // The closure is created while the allocator has no limit, so it does not use up the single
  // allocation granted below.
  lua_pushcfunction(L, [](lua_State *L) -> int {
    lua_pushstring(L, "key");
    lua_pushnumber(L, 1);
    lua_rawset(L, 1);
    return 0;
  });
  // Passes the first table as the argument; the second one only serves to reveal changes to the
  // shared node.
  lua_pushvalue(L, 1);
  g_failAfter = 1; /* the key string is allocated; the rehash is not */
  EXPECT_EQ(lua_pcall(L, 1, 0, 0), LUA_ERRMEM);
  g_failAfter = -1;
  G(L)->reallocfunc = saved;
  // Drops the error message, leaving just the two tables.
  lua_settop(L, 2);
  lua_pushnil(L);
  EXPECT_EQ(lua_next(L, 2), 0); /* the other empty table is still empty */
  lua_pushstring(L, "key");
  lua_rawget(L, 2);
  EXPECT_TRUE(lua_isnil(L, -1));
}
