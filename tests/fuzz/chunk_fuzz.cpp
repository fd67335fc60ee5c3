// Feeds arbitrary bytes to the compiled-chunk reader, behind the ESC that
// makes the loader take them for a compiled chunk. A chunk that loads must
// dump to bytes that load again and dump the same; any other outcome than
// a load error is a fault.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lua.h"

namespace {

struct Blocks {
  const unsigned char *data;
  size_t size;
  size_t pos;
};

// hands the chunk out in blocks of varying size, to cross every refill
const void *readBlocks(lua_State *, void *ud, size_t *size) {
  auto *b = static_cast<Blocks *>(ud);
  if (b->pos >= b->size) {
    *size = 0;
    return nullptr;
  }
  size_t n = b->pos == 0 ? 2 + b->size % 13 : 1 + (b->pos * 7) % 61;
  if (n > b->size - b->pos) n = b->size - b->pos;
  const void *p = b->data + b->pos;
  b->pos += n;
  *size = n;
  return p;
}

int collect(lua_State *, const void *p, size_t size, void *ud) {
  static_cast<std::string *>(ud)->append(static_cast<const char *>(p), size);
  return 0;
}

// loads `bytes'; on success the function is left on the stack
bool load(lua_State *L, const std::string &bytes) {
  // the loader peeks at a 16-bit unit first: keep a spare byte readable
  std::vector<unsigned char> copy(bytes.begin(), bytes.end());
  copy.push_back(0);
  Blocks b{copy.data(), bytes.size(), 0};
  if (lua_load(L, readBlocks, &b, "=fuzz") == 0) return true;
  lua_pop(L, 1);
  return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  lua_State *L = lua_open();
  std::string chunk("\x1b");
  chunk.append(reinterpret_cast<const char *>(data), size);
  if (load(L, chunk)) {
    std::string first, second;
    lua_dump(L, collect, &first);
    if (!load(L, first)) abort();
    lua_dump(L, collect, &second);
    if (first != second) abort();
  }
  lua_close(L);
  return 0;
}
