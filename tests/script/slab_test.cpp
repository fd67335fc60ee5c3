// The block pool: blocks of every class keep their bytes apart, pages
// emptied in one class serve another, blocks move into and out of the pool
// as they are resized, and tables filled and dropped again and again keep
// their pages.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "RuntimeTestSupport.h"
#include "lmem.h"
#include "lslab.h"
#include "lstate.h"

namespace {

struct Pool {
  SlabPool p;
  Pool() { luaM_slabinit(&p); }
  ~Pool() { luaM_slabrelease(&p); }
};

struct Block {
  unsigned char *at;
  size_t size;
  unsigned char fill;
};

void Fill(const Block &b) { memset(b.at, b.fill, b.size); }

bool Intact(const Block &b) {
  for (size_t i = 0; i < b.size; i++)
    if (b.at[i] != b.fill) return false;
  return true;
}

} // namespace

TEST(ScriptSlab, BlocksOfEveryClassKeepTheirBytesThroughFreesAndReuse) {
  Pool pool;
  ASSERT_GT(pool.p.range.size, 0u);
  const size_t sizes[] = {1, 8, 15, 16, 17, 56, 64, 100, 255, 256, 1000, 1100, 3000, 3072, 7000, SLAB_MAXREQUEST};
  std::vector<Block> blocks;
  for (int round = 0; round < 3000; round++) { /* classes interleaved, several pages each */
    for (size_t size : sizes) {
      Block b{static_cast<unsigned char *>(luaM_slaballoc(&pool.p, size)), size,
              static_cast<unsigned char>(blocks.size() * 7 + 1)};
      ASSERT_NE(b.at, nullptr);
      ASSERT_EQ(reinterpret_cast<uintptr_t>(b.at) % SLAB_GRAIN, 0u) << "size " << size;
      ASSERT_TRUE(luaM_slabowns(&pool.p, b.at));
      Fill(b);
      blocks.push_back(b);
    }
  }
  for (size_t i = 1; i < blocks.size(); i += 2) luaM_slabfree(&pool.p, blocks[i].at);
  for (size_t i = 1; i < blocks.size(); i += 2) { /* the freed places, served again */
    blocks[i].at = static_cast<unsigned char *>(luaM_slaballoc(&pool.p, blocks[i].size));
    blocks[i].fill ^= 0xff;
    Fill(blocks[i]);
  }
  for (const Block &b : blocks) ASSERT_TRUE(Intact(b)) << "size " << b.size;
  for (const Block &b : blocks) luaM_slabfree(&pool.p, b.at);
}

TEST(ScriptSlab, PagesEmptiedInOneClassServeAnother) {
  Pool pool;
  ASSERT_GT(pool.p.range.size, 0u);
  const size_t pages = 40;
  std::vector<void *> small;
  for (size_t n = 0; n < pages * ((SLAB_PAGE - SLAB_HEADER) / 64); n++)
    small.push_back(luaM_slaballoc(&pool.p, 64 - SLAB_REDZONE));
  size_t top = pool.p.top;
  for (void *b : small) luaM_slabfree(&pool.p, b);
  std::vector<void *> large; /* one page of the first class may stay with it */
  for (size_t n = 0; n < (pages - 1) * ((SLAB_PAGE - SLAB_HEADER) / SLAB_MAXBLOCK); n++)
    large.push_back(luaM_slaballoc(&pool.p, SLAB_MAXREQUEST));
  EXPECT_EQ(pool.p.top, top);
  for (void *b : large) luaM_slabfree(&pool.p, b);
}

// A block that grows past the pool's largest class leaves it, one that
// shrinks into it comes back, each with its bytes, and the byte count
// follows every step: for any block past SLAB_ANYREQUEST, for a table's
// part past SLAB_MAXREQUEST.
TEST(ScriptSlab, ResizedBlocksMoveBetweenThePoolAndTheAllocatorWithTheirBytes) {
  RawState s(false);
  lua_State *L = s.L;
  global_State *g = G(L);
  struct Kind {
    void *(*resize)(lua_State *, void *, size_t, size_t);
    size_t limit;
  };
  const Kind kinds[] = {
      {luaM_realloc, SLAB_ANYREQUEST}, {luaM_reallocpart, SLAB_MAXREQUEST}, {luaM_reallocstack, SLAB_ANYREQUEST}};
  for (const Kind &kind : kinds) {
    const size_t steps[] = {8, 200, kind.limit, kind.limit + 1, 3 * kind.limit, 3000, 300, 16};
    lu_mem before = g->nblocks;
    size_t poolBefore = g->slab.bytes;
    unsigned char *block = nullptr;
    size_t size = 0;
    for (size_t next : steps) {
      block = static_cast<unsigned char *>(kind.resize(L, block, size, next));
      for (size_t i = 0; i < size && i < next; i++) ASSERT_EQ(block[i], static_cast<unsigned char>(i)) << next;
      for (size_t i = 0; i < next; i++) block[i] = static_cast<unsigned char>(i);
      EXPECT_EQ(luaM_slabowns(&g->slab, block), next <= kind.limit) << next;
      EXPECT_EQ(g->nblocks, before + next);
      EXPECT_EQ(g->slab.bytes, poolBefore + (next <= kind.limit ? next : 0));
      size = next;
    }
    kind.resize(L, block, size, 0);
    EXPECT_EQ(g->nblocks, before);
    EXPECT_EQ(g->slab.bytes, poolBefore);
  }
}

// A thread's stack and call records, grown past the pool's sizes by a deep
// recursion, lie where no page boundary cuts a value in two: a store across
// two pages costs as much as twenty others, and a recursion would pay it in
// every call. Their bytes and the byte count are those of any block.
TEST(ScriptSlab, GrownStacksAndCallRecordsCutNoValueAtAPage) {
  RawState s(false);
  lua_State *L = s.L;
  const char *program = "local function f(n) if n > 0 then return f(n - 1) + 1 end return 0 end\n"
                        "return f(100)";
  ASSERT_EQ(luaL_loadbuffer(L, program, strlen(program), "=deep"), 0);
  ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0) << lua_tostring(L, -1);
  EXPECT_EQ(lua_tonumber(L, -1), 100);
  lua_pop(L, 1);
  auto cut = [](const void *at, size_t offset, size_t width) {
    uintptr_t a = reinterpret_cast<uintptr_t>(at) + offset;
    return a / 4096 != (a + width - 1) / 4096;
  };
  ASSERT_GT(L->stacksize * sizeof(TObject), size_t(SLAB_ANYREQUEST));
  ASSERT_GT(L->size_ci * sizeof(CallInfo), size_t(SLAB_ANYREQUEST));
  for (int i = 0; i < L->stacksize; i++) EXPECT_FALSE(cut(L->stack + i, offsetof(TObject, value), 8)) << i;
  for (int i = 0; i < L->size_ci; i++) {
    const CallInfo *ci = L->base_ci + i;
    EXPECT_FALSE(cut(ci, offsetof(CallInfo, base), sizeof(StkId)) || cut(ci, offsetof(CallInfo, top), sizeof(StkId)) ||
                 cut(ci, offsetof(CallInfo, u.l.savedpc), sizeof(void *)) ||
                 cut(ci, offsetof(CallInfo, u.l.pc), sizeof(void *)))
        << i;
  }
}

// Host records in userdata may hold 16-byte vector types: the payload keeps
// the C allocator's alignment, from the pool as from malloc.
TEST(ScriptSlab, UserdataPayloadsAreSixteenByteAligned) {
  RawState s(false);
  lua_State *L = s.L;
  for (size_t size = 1; size <= 2 * SLAB_MAXBLOCK; size += 7) {
    void *payload = lua_newuserdata(L, size);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(payload) % 16, 0u) << size;
    lua_pop(L, 1);
  }
}

// A program that fills a table of tables and drops it, over and over, keeps
// the pages the collector emptied: arrays and hash parts of a few hundred
// elements are the pool's, and after the first round no round takes a page
// the pool had not handed out before.
TEST(ScriptSlab, TablesOfTablesFilledAndDroppedReuseTheirPages) {
  RawState s;
  lua_State *L = s.L;
  global_State *g = G(L);
  const char *fill =
    "m = {} for i = 1, 200 do local row = {} for j = 1, 200 do row[j] = i * j end m[i] = row end\n"
    "h = {} for i = 1, 250 do h['k' .. i] = i end\n";
  size_t top = 0;
  for (int round = 0; round < 6; round++) {
    ASSERT_EQ(s.Run(fill), "");
    lua_pushstring(L, "m");
    lua_gettable(L, LUA_GLOBALSINDEX);
    lua_rawgeti(L, -1, 200);
    EXPECT_TRUE(luaM_slabowns(&g->slab, hvalue(L->top - 1)->array));
    lua_pushstring(L, "h");
    lua_gettable(L, LUA_GLOBALSINDEX);
    EXPECT_TRUE(luaM_slabowns(&g->slab, hvalue(L->top - 1)->node));
    lua_settop(L, 0);
    ASSERT_EQ(s.Run("m = nil; h = nil; collectgarbage()"), "");
    if (round == 1) top = g->slab.top;
    if (round > 1) EXPECT_EQ(g->slab.top, top) << "round " << round;
  }
}

TEST(ScriptSlab, EverySizeHasTheSmallestClassThatHoldsIt) {
  unsigned last = luaM_slabclass(1);
  for (size_t size = 1; size <= SLAB_MAXREQUEST; size++) {
    unsigned cls = luaM_slabclass(size);
    ASSERT_TRUE(cls == last || cls == last + 1) << size;
    ASSERT_LE(cls, static_cast<unsigned>(SLAB_NCLASS)) << size;
    ASSERT_GE(luaM_slabclasssize(cls), size + SLAB_REDZONE) << size;
    if (cls > 1) ASSERT_LT(luaM_slabclasssize(cls - 1), size + SLAB_REDZONE) << size;
    ASSERT_EQ(luaM_slabclasssize(cls) % SLAB_GRAIN, 0u) << size;
    last = cls;
  }
  EXPECT_EQ(last, static_cast<unsigned>(SLAB_NCLASS));
}
