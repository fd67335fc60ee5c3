// Compiles arbitrary source text. A chunk that compiles must pass the code
// verifier on its way back in from its own dump; any other outcome than a
// compile error is a fault.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "lauxlib.h"
#include "lua.h"

namespace {

int collect(lua_State *, const void *p, size_t size, void *ud) {
  static_cast<std::string *>(ud)->append(static_cast<const char *>(p), size);
  return 0;
}

struct Bytes {
  std::vector<unsigned char> data; // one spare byte past the chunk
  size_t size;
  bool done;
};

const void *readBytes(lua_State *, void *ud, size_t *size) {
  auto *b = static_cast<Bytes *>(ud);
  if (b->done) {
    *size = 0;
    return nullptr;
  }
  b->done = true;
  *size = b->size;
  return b->data.data();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  lua_State *L = lua_open();
  if (luaL_loadbuffer(L, reinterpret_cast<const char *>(data), size, "=fuzz") == 0) {
    std::string chunk;
    lua_dump(L, collect, &chunk);
    Bytes b{std::vector<unsigned char>(chunk.begin(), chunk.end()), chunk.size(), false};
    b.data.push_back(0);
    if (lua_load(L, readBytes, &b, "=dump") != 0) abort(); // the verifier refused it
  }
  lua_close(L);
  return 0;
}
