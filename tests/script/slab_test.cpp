// The block pool: blocks of every class keep their bytes apart, pages
// emptied in one class serve another, blocks move into and out of the pool
// as they are resized, tables filled and dropped again and again keep their
// pages, and a collection gives back to the system the chunks it leaves
// empty, addresses and memory, never touching what others map in between.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

// The process's mapped addresses and resident memory, in bytes.
struct ProcessMemory {
  size_t mapped = 0;
  size_t resident = 0;
};

ProcessMemory ReadProcessMemory() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return ProcessMemory{pages * 4096, resident * 4096};
}

size_t MappedChunks(const SlabPool &p) {
  size_t n = 0;
  for (size_t c = 0; c < SLAB_NCHUNK; c++) n += (p.map->chunks[c] & SLAB_MAPPED) != 0;
  return n;
}

// Maps the part of the pool's window at `offset` as someone else would.
struct ForeignMapping {
  const Platform::AddressRange range; /* a copy: the pool empties its own as it closes */
  size_t offset, length;
  bool mapped;
  ForeignMapping(const Platform::AddressRange &r, size_t at, size_t n)
      : range(r), offset(at), length(n),
        mapped(Platform::MapAddressRange(r, at, n, false) == Platform::MapResult::Mapped) {}
  ~ForeignMapping() {
    if (mapped) Platform::UnmapAddressRange(range, offset, length);
  }
  unsigned char *at() const { return reinterpret_cast<unsigned char *>(range.start + offset); }
};

// Blocks of `size` bytes from the pool until its top has passed `offset`.
std::vector<void *> AllocateUpTo(SlabPool &p, size_t size, size_t offset) {
  std::vector<void *> blocks;
  while (p.top <= offset) {
    void *b = luaM_slaballoc(&p, size);
    if (b == nullptr) break;
    blocks.push_back(b);
  }
  return blocks;
}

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

// A state filled with strings of every length the pool serves and tables
// with array and hash parts of every size it serves, all dropped and
// collected: the collection gives the chunks it emptied back to the
// system, addresses and memory, keeping about as many empty pages as pages
// in use (and two chunks' worth at least).
TEST(ScriptSlab, ACollectionGivesBackTheChunksItLeavesEmpty) {
  RawState s;
  global_State *g = G(s.L);
  ASSERT_GT(g->slab.range.size, 0u);
  ASSERT_EQ(s.Run("collectgarbage()"), "");
  const ProcessMemory start = ReadProcessMemory();
  const char *fill =
    "keep = {}\n"
    "for i = 1, 60000 do\n"
    "  local n = math.mod(i, 1000)\n"
    "  local t = {s = string.rep('x', n) .. i}\n"
    "  for j = 1, math.mod(i, 37) do t[j] = j end\n"
    "  if math.mod(i, 50) == 0 then for j = 1, n do t[j] = j end end\n"
    "  if math.mod(i, 90) == 0 then for j = 1, math.mod(i, 500) do t['k' .. j] = j end end\n"
    "  keep[i] = t\n"
    "end\n";
  ASSERT_EQ(s.Run(fill), "");
  const size_t pooled = g->slab.bytes;
  ASSERT_GT(pooled, size_t(48) << 20);
  const ProcessMemory peak = ReadProcessMemory();
  const size_t peakChunks = MappedChunks(g->slab);
  ASSERT_EQ(s.Run("keep = nil collectgarbage()"), "");
  const ProcessMemory after = ReadProcessMemory();
  EXPECT_LE(after.mapped + pooled / 2, peak.mapped) << "start " << start.mapped;
  EXPECT_LE(after.resident + pooled / 2, peak.resident) << "start " << start.resident;
  EXPECT_LT(MappedChunks(g->slab), peakChunks / 4);
  /* and the state goes on: the chunks come back as they are needed */
  ASSERT_EQ(s.Run(fill), "");
  EXPECT_EQ(s.Run("local t = keep[59999] assert(t.s == string.rep('x', 999) .. 59999 and t[22] == 22 and t[23] == nil)"), "");
  ASSERT_EQ(s.Run("keep = nil collectgarbage()"), "");
}

// A program whose heap keeps its size from one collection to the next (a
// live set, and as much garbage again) maps no chunk once it has settled:
// the pages the collector empties stay for the next round.
TEST(ScriptSlab, AHeapThatKeepsItsSizeKeepsItsChunks) {
  RawState s;
  global_State *g = G(s.L);
  ASSERT_EQ(s.Run("function Build(n) local t = {} for i = 1, n do t[i] = {i, tostring(i)} end return t end\n"
                  "live = Build(100000)"),
            "");
  size_t top = 0;
  for (int round = 0; round < 6; round++) {
    ASSERT_EQ(s.Run("local garbage = Build(100000) garbage = nil collectgarbage()"), "");
    EXPECT_EQ(g->slab.map->holes, 0u) << "round " << round;
    if (round == 2) top = g->slab.top;
    if (round > 2) EXPECT_EQ(g->slab.top, top) << "round " << round;
  }
}

// Programs whose garbage empties the pool's chunks at collections of the
// collector's pace, and whose next round takes them all again: live data of
// long strings (the C allocator's) with small tables as garbage, each
// collection finding the pool empty; and rounds that build a table of
// records and drop it, each round spanning several collections. Once they
// have settled no collection gives a chunk back to map it again.
// Once the live data is gone for good, the chunks that later cycles leave
// untouched go back all the same, once sixteen cycles have taken less,
// without a collection asked for.
TEST(ScriptSlab, GarbageThatEmptiesThePoolAtCollectionsKeepsItsChunksTillTheyStayEmpty) {
  struct Case {
    const char *name, *setup, *round;
  };
  const Case cases[] = {
    {"long strings live, small tables as garbage",
     "live = {} for i = 1, 8000 do live[i] = string.rep('s', 4000) .. i end\n"
     "function Round() for i = 1, 600000 do local t = {i} end end",
     "Round()"},
    {"records built and dropped",
     "function Round()\n"
     "  local records = {} for i = 1, 50000 do records[i] = {key = math.mod(i * 7919, 50021), name = 'n' .. i} end\n"
     "end",
     "Round()"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    RawState s;
    global_State *g = G(s.L);
    ASSERT_GT(g->slab.range.size, 0u);
    /* collections however far apart a loaded machine spreads them: the
       rounds are one swinging program's */
    g->slab.map->clock = [] { return uint64_t(0); };
    ASSERT_EQ(s.Run(c.setup), "");
    size_t maps = 0, unmaps = 0, peak = 0;
    /* a key no one holds: gone once a collection has run */
    ASSERT_EQ(s.Run("seen = setmetatable({}, {__mode = 'k'}) seen[{}] = 1"), "");
    for (int round = 0; round < 6; round++) {
      ASSERT_EQ(s.Run(c.round), "");
      if (round == 1) ASSERT_EQ(s.Run("assert(next(seen) == nil, 'no collection')"), "");
      peak = std::max(peak, MappedChunks(g->slab));
      if (round == 1) {
        maps = g->slab.map->maps;
        unmaps = g->slab.map->unmaps;
      }
      /* a round whose collections fall elsewhere in it may take a chunk
         more, once; none goes back to be mapped again */
      if (round > 1) {
        EXPECT_LE(g->slab.map->maps, maps + 2) << "round " << round;
        EXPECT_EQ(g->slab.map->unmaps, unmaps) << "round " << round;
      }
    }
    ASSERT_GE(peak, 6u);
    ASSERT_EQ(s.Run("live = nil for i = 1, 600000 do local t = {i} end"), "");
    EXPECT_LT(MappedChunks(g->slab), peak / 2);
  }
}

// The window is the pool's only where it has mapped a chunk itself:
// addresses someone else maps there, beyond the pool's top or in a chunk it
// gave back, are passed over, never taken for the pool's, and left mapped
// and unpoisoned when the pool gives its chunks back or closes.
TEST(ScriptSlab, AddressesSomeoneElseMapsInTheWindowAreNeverThePools) {
  Pool pool;
  SlabPool &p = pool.p;
  ASSERT_GT(p.range.size, 0u);
  const size_t size = 256 - SLAB_REDZONE;
  std::vector<void *> first = AllocateUpTo(p, size, 0);
  ForeignMapping ahead(p.range, SLAB_CHUNK, SLAB_CHUNK); /* the next chunk the pool would map */
  ASSERT_TRUE(ahead.mapped);
  memset(ahead.at(), 0x5a, SLAB_CHUNK);
  std::vector<void *> more = AllocateUpTo(p, size, 8 * SLAB_CHUNK);
  ASSERT_GT(p.top, 8 * SLAB_CHUNK);
  for (void *b : more) {
    const size_t offset = static_cast<size_t>(static_cast<char *>(b) - p.range.start);
    ASSERT_FALSE(offset >= SLAB_CHUNK && offset < 2 * SLAB_CHUNK) << offset;
  }
  EXPECT_FALSE(luaM_slabowns(&p, ahead.at() + 4096));
  EXPECT_TRUE(luaM_slabowns(&p, more.back()));

  /* every block but the last freed: the chunks beyond the two kept go back
     but for the top one, and one of them is someone else's before the pool
     grows again */
  void *last = more.back();
  more.pop_back();
  for (void *b : first) luaM_slabfree(&p, b);
  for (void *b : more) luaM_slabfree(&p, b);
  luaM_slabtrim(&p, 1);
  EXPECT_LE(MappedChunks(p), 4u);
  size_t hole = 0;
  for (size_t c = 0; c < SLAB_NCHUNK && hole == 0; c++)
    if (p.map->chunks[c] == SLAB_HOLE) hole = c * SLAB_CHUNK;
  ASSERT_NE(hole, 0u) << "no chunk given back below the top";
  ForeignMapping inHole(p.range, hole, SLAB_CHUNK);
  ASSERT_TRUE(inHole.mapped) << "the chunk's addresses did not go back to the system";
  memset(inHole.at(), 0xa5, SLAB_CHUNK);
  EXPECT_FALSE(luaM_slabowns(&p, inHole.at()));
  std::vector<void *> again = AllocateUpTo(p, size, p.top + 2 * SLAB_CHUNK);
  for (void *b : again) {
    const size_t offset = static_cast<size_t>(static_cast<char *>(b) - p.range.start);
    ASSERT_FALSE(offset >= hole && offset < hole + SLAB_CHUNK) << offset;
    ASSERT_FALSE(offset >= SLAB_CHUNK && offset < 2 * SLAB_CHUNK) << offset;
  }
  for (void *b : again) luaM_slabfree(&p, b);
  luaM_slabfree(&p, last);
  luaM_slabrelease(&p);
  for (size_t i = 0; i < SLAB_CHUNK; i += 4096) {
    ASSERT_EQ(ahead.at()[i], 0x5a) << i;
    ASSERT_EQ(inHole.at()[i], 0xa5) << i;
  }
}

// Once the system refused the state memory, the next trim keeps no empty
// chunk, asked for or not, nor room for the peak that ran out; a trim with
// no refusal noted keeps its two chunks' worth as before.
TEST(ScriptSlab, ATrimAfterARefusalKeepsNoEmptyChunk) {
  for (int refusal = 0; refusal <= 1; refusal++) {
    for (int asked = 0; asked <= 1; asked++) {
      SCOPED_TRACE(std::string(refusal ? "after a refusal" : "no refusal") + (asked ? ", asked" : ", of the pace"));
      Pool pool;
      SlabPool &p = pool.p;
      ASSERT_GT(p.range.size, 0u);
      std::vector<void *> blocks = AllocateUpTo(p, 256 - SLAB_REDZONE, 6 * SLAB_CHUNK);
      ASSERT_GE(MappedChunks(p), 4u);
      void *first = blocks.front(); /* holds the first chunk */
      for (size_t i = 1; i < blocks.size(); i++) luaM_slabfree(&p, blocks[i]);
      if (refusal) luaM_slabnoterefusal(&p);
      EXPECT_EQ(luaM_slabrefused(&p), refusal == 1);
      luaM_slabtrim(&p, asked);
      if (!asked) luaM_slabtrim(&p, asked); /* the chunks stayed empty a cycle */
      if (refusal) {
        EXPECT_EQ(MappedChunks(p), 1u);
        luaM_slabgiveback(&p);
        EXPECT_FALSE(luaM_slabrefused(&p));
      }
      else
        EXPECT_GE(MappedChunks(p), 3u);
      luaM_slabfree(&p, first);
    }
  }
}

// A trim of the collector's pace keeps room for the peaks of its recent
// cycles only: once they ended seconds ago, however few trims came since,
// the chunks a quiet program emptied go back at its next trim.
TEST(ScriptSlab, PeaksSecondsOldKeepNoRoom) {
  for (int secondsOld = 0; secondsOld <= 1; secondsOld++) {
    SCOPED_TRACE(secondsOld ? "the peak seconds old" : "the peak just now");
    Pool pool;
    SlabPool &p = pool.p;
    ASSERT_GT(p.range.size, 0u);
    std::vector<void *> blocks = AllocateUpTo(p, 256 - SLAB_REDZONE, 8 * SLAB_CHUNK);
    void *first = blocks.front(); /* holds the first chunk */
    for (size_t i = 1; i < blocks.size(); i++) luaM_slabfree(&p, blocks[i]);
    luaM_slabtrim(&p, 0); /* the cycle of the peak ends */
    ASSERT_GE(MappedChunks(p), 7u);
    if (secondsOld)
      for (uint64_t &ended : p.map->ended) ended -= SLAB_PEAKMS;
    luaM_slabtrim(&p, 0);
    if (secondsOld)
      EXPECT_LE(MappedChunks(p), 3u);
    else
      EXPECT_GE(MappedChunks(p), 7u);
    luaM_slabfree(&p, first);
  }
}

// A chunk given back and mapped again in part, as far as the system's
// memory goes, then the top chunk above it given back: the pool's next
// pages come from a chunk it maps anew, never from addresses past the part
// (a process of its own, whose address space is cut to just above what it
// maps, then freed again).
TEST(ScriptSlab, PagesPastAChunkMappedInPartAreNeverHandedOut) {
  Pool pool;
  SlabPool &p = pool.p;
  ASSERT_GT(p.range.size, 0u);
  const size_t size = 256 - SLAB_REDZONE;
  std::vector<void *> blocks = AllocateUpTo(p, size, 4 * SLAB_CHUNK - 1); /* four chunks, each handed out whole */
  ASSERT_EQ(p.top, 4 * SLAB_CHUNK);
  /* frees the blocks of chunk `c' among `bs', keeping the others there */
  auto freeChunk = [&p](std::vector<void *> &bs, size_t c) {
    std::vector<void *> others;
    for (void *b : bs) {
      if (static_cast<size_t>(static_cast<char *>(b) - p.range.start) / SLAB_CHUNK == c)
        luaM_slabfree(&p, b);
      else
        others.push_back(b);
    }
    bs.swap(others);
  };
  std::vector<void *> kept = blocks;
  freeChunk(kept, 2);
  luaM_slabnoterefusal(&p);
  luaM_slabtrim(&p, 1);
  ASSERT_EQ(p.map->chunks[2], SLAB_HOLE);
  kept.reserve(kept.size() + 4 * SLAB_CHUNK / 256);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    struct rlimit old;
    getrlimit(RLIMIT_AS, &old);
    struct rlimit cut = old;
    cut.rlim_cur = ReadProcessMemory().mapped + SLAB_CHUNK / 4;
    setrlimit(RLIMIT_AS, &cut);
    void *b;
    while ((b = luaM_slaballoc(&p, size)) != nullptr) kept.push_back(b);
    if (p.map->mapped[2] == 0 || p.map->mapped[2] == SLAB_CHUNKPAGES) _exit(2); /* not mapped in part */
    setrlimit(RLIMIT_AS, &old);
    freeChunk(kept, 3);
    luaM_slabnoterefusal(&p);
    luaM_slabtrim(&p, 1);
    if (p.committed != 3 * SLAB_CHUNK) _exit(3); /* the top chunk did not go back */
    for (int i = 0; i < 2 * static_cast<int>(SLAB_CHUNK / 256); i++) {
      b = luaM_slaballoc(&p, size);
      if (b == nullptr) _exit(4);
      memset(b, 0x3c, size); /* a page past the part would end the process here */
      if (!luaM_slabowns(&p, b)) _exit(5);
    }
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  if (WIFEXITED(status)) {
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  for (void *b : kept) luaM_slabfree(&p, b);
}
