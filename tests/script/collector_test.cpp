// Garbage collector: weak tables, finalisers, memory accounting through the
// allocator callbacks, the threshold rule and the mark hook.
#include <gtest/gtest.h>

#include <cstddef>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "RuntimeTestSupport.h"
#include "lgc.h"
#include "lmem.h"
#include "lstate.h"
#include "ltable.h"

TEST(ScriptCollector, WeakTablesLoseCollectedKeysAndValues) {
  RawState s;
  const char *code =
    "local wk = setmetatable({}, {__mode = 'k'})\n"
    "local wv = setmetatable({}, {__mode = 'v'})\n"
    "local ww = setmetatable({}, {__mode = L\"k\"})\n"
    "local keep = {}\n"
    "wk[{}] = 1; wk[keep] = 2; wk[L\"wide\"] = 3\n"
    "wv[1] = {}; wv[2] = 'text'; wv[3] = keep\n"
    "ww[{}] = 1\n"
    "collectgarbage()\n"
    "local n = 0; for k in pairs(wk) do n = n + 1 end\n"
    "assert(n == 2 and wk[keep] == 2 and wk[L\"wide\"] == 3, 'weak keys ' .. n)\n"
    "assert(wv[1] == nil and wv[2] == 'text' and wv[3] == keep, 'weak values')\n"
    "n = 0; for k in pairs(ww) do n = n + 1 end\n"
    "assert(n == 1, 'a wide mode string has no effect')\n";
  EXPECT_EQ(s.Run(code), "");
}

TEST(ScriptCollector, FinalisersRunForUnreachableUserdata) {
  RawState s;
  lua_State *L = s.L;
  EXPECT_EQ(s.Run("finalised = 0; gcmeta = {__gc = function(u) finalised = finalised + 1 end}"), "");
  for (int i = 0; i < 3; i++) {
    lua_newuserdata(L, 4);
    lua_pushstring(L, "gcmeta");
    lua_gettable(L, LUA_GLOBALSINDEX);
    lua_setmetatable(L, -2);
  }
  lua_pop(L, 2); /* the first one stays reachable */
  lua_setgcthreshold(L, 0);
  EXPECT_EQ(s.Number("finalised"), 2);
  lua_pop(L, 1);
  lua_setgcthreshold(L, 0);
  EXPECT_EQ(s.Number("finalised"), 3);
}

namespace {

struct Counter {
  long long bytes = 0;
  long long requests = 0;
};

void *CountingRealloc(void *block, size_t oldsize, size_t newsize, void *ud,
                      const char *, unsigned int) {
  static_cast<Counter *>(ud)->bytes += static_cast<long long>(newsize) - static_cast<long long>(oldsize);
  static_cast<Counter *>(ud)->requests++;
  return realloc(block, newsize);
}

void CountingFree(void *block, size_t oldsize, void *ud) {
  static_cast<Counter *>(ud)->bytes -= static_cast<long long>(oldsize);
  free(block);
}

/* The bytes the universe holds beyond its count of memory in use: each
   live table's count of filled elements and the global record's name "n"
   with its key record `nokey`, which the count leaves out so that scripts read what
   they read before the records held them. */
long long UncountedBytes(lua_State *L) {
  long long tables = 0;
  for (GCObject *o = G(L)->rootgc; o != NULL; o = o->gch.next)
    if (o->gch.tt == LUA_TTABLE) tables++;
  return tables * static_cast<long long>(TABLE_UNCOUNTED) +
         static_cast<long long>(sizeof(global_State) - offsetof(global_State, nname));
}

/* What the pool and the installed allocator hold: the count of memory in
   use plus the bytes it leaves out. */
long long HeldBytes(lua_State *L) { return static_cast<long long>(G(L)->nblocks) + UncountedBytes(L); }

/* From here on the callbacks serve every new block and get back every block
   they served, as well as the universe's own two records and the larger
   blocks the default functions served before; the small blocks of the
   universe's pool go back to the pool. So the count falls to zero once
   everything is freed. */
void CountFrom(lua_State *L, Counter &counter) {
  global_State *g = G(L);
  counter.bytes = HeldBytes(L) - static_cast<long long>(g->slab.bytes);
  g->reallocfunc = CountingRealloc;
  g->freefunc = CountingFree;
  g->allocdata = &counter;
}

} // namespace

TEST(ScriptCollector, ByteCountMatchesTheAllocatorsView) {
  Counter counter;
  RawState s;
  lua_State *L = s.L;
  global_State *g = G(L);
  CountFrom(L, counter);
  EXPECT_EQ(s.Run("local t = {} for i = 1, 5000 do t[i] = 'v' .. i end; u = t"), "");
  long long inuse = g->nblocks;
  EXPECT_EQ(HeldBytes(L), counter.bytes + static_cast<long long>(g->slab.bytes));
  EXPECT_EQ(lua_getgccount(L), static_cast<int>(inuse / 1024));
  EXPECT_EQ(s.Run("u = nil; collectgarbage()"), "");
  EXPECT_EQ(HeldBytes(L), counter.bytes + static_cast<long long>(g->slab.bytes));
  // after a collection the threshold is twice the bytes in use
  lu_mem threshold = g->GCthreshold;
  EXPECT_EQ(threshold, 2 * g->nblocks);
}

// Small blocks come from the universe's pool under the default allocator;
// an allocator installed afterwards serves and sees every new block, the
// pool takes back the blocks it handed out before, and the default
// functions free the installed allocator's blocks once they are back. The
// byte count is what the pool and the allocator hold, throughout.
TEST(ScriptCollector, AnInstalledAllocatorServesEveryNewBlockAndThePoolTakesBackItsOwn) {
  RawState s;
  lua_State *L = s.L;
  const char *churn =
    "local keep = {}\n"
    "for i = 1, 3000 do local t = {i, x = i, f = function() return i end}; keep[math.mod(i, 50)] = t end\n"
    "collectgarbage()\n";
  EXPECT_EQ(s.Run(churn), "");
  global_State *g = G(L);
  EXPECT_GT(g->slab.bytes, 0u);
  lua_ReallocFunction savedRealloc = g->reallocfunc;
  lua_FreeFunction savedFree = g->freefunc;
  void *savedData = g->allocdata;
  Counter counter;
  CountFrom(L, counter);
  size_t poolBefore = g->slab.bytes;
  EXPECT_EQ(s.Run(churn), "");
  EXPECT_EQ(HeldBytes(L), counter.bytes + static_cast<long long>(g->slab.bytes));
  EXPECT_LT(g->slab.bytes, poolBefore); /* the first round's garbage went back to the pool */
  EXPECT_GT(counter.requests, 3 * 3000); /* a table, its hash part, a closure and more per round */
  g->reallocfunc = savedRealloc;
  g->freefunc = savedFree;
  g->allocdata = savedData;
  EXPECT_EQ(s.Run(churn), "");
  EXPECT_EQ(s.Run("keep = nil; collectgarbage()"), "");
}

// What scripts read of memory (gcinfo) and the moments the collector runs
// at are what they were before tables kept a count of their filled elements
// and the universe the name "n" for table.getn's short paths.
TEST(ScriptCollector, ATableRecordCountsWithoutItsCountOfFilledElements) {
  RawState s;
  lua_State *L = s.L;
  G(L)->GCthreshold = MAX_LUMEM;
  lu_mem before = G(L)->nblocks;
  lua_newtable(L);
  EXPECT_EQ(G(L)->nblocks - before, offsetof(Table, filled));
  lua_pop(L, 1);
  lua_setgcthreshold(L, 0);
  EXPECT_EQ(G(L)->nblocks, before) << "the collected table gives back what it counted";
}

TEST(ScriptCollector, TheNameNIsHeldOnlyWhileAScriptHoldsTheString) {
  RawState s;
  lua_State *L = s.L;
  lua_setgcthreshold(L, 0);
  EXPECT_EQ(G(L)->nname, &G(L)->nokey) << "the libraries make no string \"n\"";
  EXPECT_EQ(s.Run("t = {n = 2, 1, 2, 3} assert(table.getn(t) == 2)"), "");
  EXPECT_NE(G(L)->nname, &G(L)->nokey);
  EXPECT_EQ(getstr(G(L)->nname), std::string("n"));
  EXPECT_EQ(s.Run("t = nil"), "");
  lua_setgcthreshold(L, 0);
  EXPECT_EQ(G(L)->nname, &G(L)->nokey) << "collected with the last value that held it";
  // made again from bytes, the name is found again
  EXPECT_EQ(s.Run("local u = {1, 2, 3} u[string.char(110)] = 1 assert(table.getn(u) == 1)"
                  " table.insert(u, 'x') assert(u[string.char(110)] == 2 and u[2] == 'x')"), "");
}

namespace {

/* Refuses every request for a new block of exactly `g_refusedSize` bytes. */
size_t g_refusedSize = 0;

void *RefusingOneSize(void *block, size_t, size_t newsize, void *, const char *, unsigned int) {
  if (block == NULL && newsize == g_refusedSize) return NULL;
  return realloc(block, newsize);
}

/* Calls the function on top of the stack while the allocator refuses new
   blocks of `size` bytes; answers the call's status. */
int CallRefusing(lua_State *L, size_t size) {
  lua_ReallocFunction saved = G(L)->reallocfunc;
  G(L)->reallocfunc = RefusingOneSize;
  g_refusedSize = size;
  int status = lua_pcall(L, 0, 0, 0);
  G(L)->reallocfunc = saved;
  lua_settop(L, 0);
  return status;
}

} // namespace

// The string "n" made as the string table grows, and the growth runs out of
// memory: the string stays interned, and it is the name that table.getn and
// its kind look up, not one they ignore until it is collected.
TEST(ScriptCollector, TheNameNMadeAsTheStringTableCannotGrowIsStillTheName) {
  RawState s;
  lua_State *L = s.L;
  lua_setgcthreshold(L, 0);
  ASSERT_EQ(G(L)->nname, &G(L)->nokey);
  lua_setgcthreshold(L, INT_MAX); /* no collection from here on */
  lua_newtable(L); /* holds the fillers */
  const char *make = "local c = string.char(110)";
  ASSERT_EQ(luaL_loadbuffer(L, make, std::strlen(make), "=make"), 0);
  // the string table one string short of its doubling
  char text[32];
  for (int i = 1; G(L)->strt.nuse != static_cast<ls_nstr>(G(L)->strt.size); i++) {
    int length = snprintf(text, sizeof text, "filler %d", i);
    lua_pushlstring(L, text, static_cast<size_t>(length));
    lua_rawseti(L, 1, i);
  }
  int buckets = G(L)->strt.size;
  EXPECT_EQ(CallRefusing(L, 2 * static_cast<size_t>(buckets) * sizeof(GCObject *)), LUA_ERRMEM);
  ASSERT_EQ(G(L)->strt.size, buckets) << "the table could not grow";
  EXPECT_EQ(s.Run("local t = {1, 2, 3} t.n = 1\n"
                  "assert(table.getn(t) == 1, 'getn ' .. table.getn(t))\n"
                  "table.setn(t, 2) assert(t.n == 2, 'setn')\n"
                  "table.insert(t, 'x') assert(t[3] == 'x' and t.n == 3, 'insert')\n"
                  "t[4] = 'y' local a, b, c, d = unpack(t) assert(c == 'x' and d == nil, 'unpack')\n"
                  "local seen = 0 table.foreachi(t, function() seen = seen + 1 end)\n"
                  "assert(seen == 3, 'foreachi ' .. seen)"),
            "");
}

// A collection whose shrink of the string table runs out of memory still
// sets the collector's pace: the threshold that collectgarbage() set to 0
// does not stay there, making every later allocation collect again.
TEST(ScriptCollector, ACollectionWhoseShrinkRunsOutOfMemoryStillSetsThePace) {
  RawState s;
  lua_State *L = s.L;
  ASSERT_EQ(s.Run("local t = {} for i = 1, 20000 do t[i] = 'garbage ' .. i end"), "");
  int buckets = G(L)->strt.size;
  ASSERT_GT(buckets, 4 * MINSTRTABSIZE);
  ASSERT_EQ(luaL_loadbuffer(L, "collectgarbage()", 16, "=collect"), 0);
  EXPECT_EQ(CallRefusing(L, static_cast<size_t>(buckets / 2) * sizeof(GCObject *)), LUA_ERRMEM);
  ASSERT_EQ(G(L)->strt.size, buckets) << "the table could not shrink";
  EXPECT_GT(lua_getgcthreshold(L), 0);
  EXPECT_GE(G(L)->GCthreshold, G(L)->nblocks);
  EXPECT_EQ(s.Run("collectgarbage()"), "");
  EXPECT_LT(G(L)->strt.size, buckets);
}

// table.getn, insert and remove (and what else reads or records a table's
// size) offer the collector a moment before they look, as when they pushed
// the name "n" on the stack to look it up: where a collection is due, it
// runs there, in a short path answered in the interpreter loop too.
TEST(ScriptCollector, TableSizeFunctionsLetADueCollectionRun) {
  RawState s;
  lua_State *L = s.L;
  auto global = [L](const char *name) {
    lua_pushstring(L, name);
    lua_gettable(L, LUA_GLOBALSINDEX);
  };
  const char *calls[] = {"table.getn(t)", "table.insert(t, 4)", "table.insert(t, 1, 0)", "table.remove(t)",
                         "unpack(t)", "table.setn(t, 3)", "table.concat(t)"};
  for (const char *call : calls) {
    SCOPED_TRACE(call);
    std::string code = std::string("function f(t, w) ") + call + " return w[1] == nil end";
    ASSERT_EQ(s.Run(code.c_str()), "");
    ASSERT_EQ(s.Run("w = setmetatable({}, {__mode = 'v'}) t = {1, 2, 3} collectgarbage()"), "");
    global("w");
    lua_newtable(L);
    lua_rawseti(L, -2, 1); /* w[1] = {}, held by nothing else */
    lua_pop(L, 1);
    global("f");
    global("t");
    global("w");
    G(L)->GCthreshold = G(L)->nblocks; /* a collection is due */
    ASSERT_EQ(lua_pcall(L, 2, 1, 0), 0) << lua_tostring(L, -1);
    EXPECT_TRUE(lua_toboolean(L, -1)) << "the weak value was still there after the call";
    lua_pop(L, 1);
  }
}

TEST(ScriptCollector, FreshUniverseThresholdIsFourTimesItsSize) {
  lua_State *L = lua_open();
  ASSERT_NE(L, nullptr);
  lu_mem threshold = G(L)->GCthreshold, inuse = G(L)->nblocks;
  EXPECT_EQ(threshold, 4 * inuse);
  EXPECT_GT(inuse, sizeof(lua_State) + sizeof(global_State));
  lua_close(L);
}

namespace {

std::vector<lua_State *> g_hookThreads;
TObject g_rooted;

void RecordingMarkHook(GCState *st) {
  g_hookThreads.push_back(st->L);
  if (st->L == st->g->mainthread && iscollectable(&g_rooted) && !ismarked(gcvalue(&g_rooted)))
    luaC_markobject(st, gcvalue(&g_rooted));
}

} // namespace

TEST(ScriptCollector, MarkHookSeesEveryTraversedThreadAndKeepsItsRoots) {
  RawState s;
  lua_State *L = s.L;
  lua_setmarkhook(L, RecordingMarkHook);
  lua_State *co = lua_newthread(L); /* reachable from the stack */
  lua_newtable(L);
  lua_pushstring(L, "kept");
  lua_pushnumber(L, 42);
  lua_rawset(L, -3);
  g_rooted = *(L->top - 1);
  lua_pop(L, 1); /* only the hook holds the table now */
  g_hookThreads.clear();
  lua_setgcthreshold(L, 0);
  bool sawMain = false, sawCo = false;
  for (lua_State *t : g_hookThreads) {
    sawMain |= (t == L);
    sawCo |= (t == co);
  }
  EXPECT_TRUE(sawMain);
  EXPECT_TRUE(sawCo);
  sethvalue(L->top, hvalue(&g_rooted));
  L->top++;
  lua_pushstring(L, "kept");
  lua_rawget(L, -2);
  EXPECT_EQ(lua_tonumber(L, -1), 42);
  lua_setmarkhook(L, nullptr);
}

TEST(ScriptCollector, ClosingFreesSuspendedCoroutinesWithOpenUpvalues) {
  Counter counter;
  lua_State *L = lua_open();
  CountFrom(L, counter);
  luaopen_stdlibs(L);
  const char *code =
    "co = coroutine.create(function() local a = {} ; local f = function() return a end ;"
    " coroutine.yield(f) end)\n"
    "coroutine.resume(co)\n"
    "assert(coroutine.status(co) == 'suspended')\n";
  ASSERT_EQ(luaL_loadbuffer(L, code, strlen(code), "=t"), 0);
  ASSERT_EQ(lua_pcall(L, 0, 0, 0), 0);
  lua_close(L);
  EXPECT_EQ(counter.bytes, 0) << "bytes left allocated after the close";
}

namespace {

int g_freeCalls = 0;

void RecordingFree(void *block, size_t, void *) {
  g_freeCalls++;
  free(block);
}

} // namespace

TEST(ScriptCollector, FreeingNothingNeverReachesTheFreeCallback) {
  RawState s(false);
  lua_State *L = s.L;
  lua_FreeFunction saved = G(L)->freefunc;
  G(L)->freefunc = RecordingFree;
  lu_mem before = G(L)->nblocks;
  g_freeCalls = 0;
  EXPECT_EQ(luaM_realloc(L, nullptr, 0, 0), nullptr);
  EXPECT_EQ(g_freeCalls, 0);
  lu_mem after = G(L)->nblocks;
  EXPECT_EQ(after, before);
  G(L)->freefunc = saved;
}

TEST(ScriptCollector, ClosingACoroutineClosesTheWholeUniverse) {
  Counter counter;
  lua_State *L = lua_open();
  CountFrom(L, counter);
  luaopen_stdlibs(L);
  lua_State *co = lua_newthread(L);
  ASSERT_GT(counter.bytes, 0);
  lua_close(co);
  EXPECT_EQ(counter.bytes, 0) << "bytes left allocated after the close";
}
