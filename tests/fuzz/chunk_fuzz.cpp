// Two kinds of forged chunk from the same bytes:
// - the bytes as they are, behind the ESC that makes the loader take them
//   for a compiled chunk: a chunk that loads must dump to bytes that load
//   again and dump the same;
// - a compiled program whose decoded instructions the bytes change
//   (opcodes and operands), dumped and loaded again: whatever the verifier
//   lets through is run under an instruction budget.
// Any other outcome than a load error or a script error is a fault.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ScriptFuzzSupport.h"
#include "lobject.h"
#include "lopcodes.h"
#include "lstate.h"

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

using fuzz::collect;

// Programs that between them use every instruction.
const char *const kPrograms[] = {
    "local t = {1, 2, 3, x = 4}\n"
    "for k, v in pairs(t) do t[k] = v end\n"
    "for a, b, c, d, e in next, t do local s = a .. 'x' end\n"
    "for i = 1, 3, 1 do t[i] = -t[i] * 2 / 1 - 1 end\n",
    "local a, b = 1, 2\n"
    "local function f(...) local u = a return function(x) u = u + x return u, arg end end\n"
    "local g = f(1, 2)\n"
    "while a < 5 do a = a + 1 if a == 3 then continue end b = not b end\n"
    "repeat a = a - 1 until a <= 0 or b\n"
    "return g(3)\n",
    "local o = {n = 0}\n"
    "function o:add(x) self.n = self.n + x return self end\n"
    "local s = o:add(1):add(2)\n"
    "local l = {unpack({1, 2, 3})}\n"
    "x, y = o.n, l[2]\n"
    "return type(s), x and y or nil, (x ~= y), x >= y\n",
};

// The function prototypes of the function on top of the stack, outermost
// first.
void collectProtos(Proto *p, std::vector<Proto *> &out) {
  out.push_back(p);
  for (int i = 0; i < p->sizep; i++) collectProtos(p->p[i], out);
}

// Each record of five bytes changes one field of one instruction: which
// prototype, which instruction, which field, and the new value (two bytes).
void mutate(const std::vector<Proto *> &protos, const uint8_t *data, size_t size) {
  for (size_t at = 0; at + 5 <= size; at += 5) {
    Proto *p = protos[data[at] % protos.size()];
    Instruction &i = p->code[data[at + 1] % p->sizecode];
    unsigned value = data[at + 3] | (data[at + 4] << 8);
    switch (data[at + 2] % 6) {
      case 0: SET_OPCODE(i, value % (NUM_OPCODES + 2)); break;
      case 1: SETARG_A(i, value & MAXARG_A); break;
      case 2: SETARG_B(i, value & MAXARG_B); break;
      case 3: SETARG_C(i, value & MAXARG_C); break;
      case 4: SETARG_Bx(i, value & MAXARG_Bx); break;
      default: SETARG_sBx(i, GETARG_sBx(i) + static_cast<int>(value % 64) - 32); break;
    }
  }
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
  lua_State *L = fuzz::openLimited();
  std::string chunk("\x1b");
  chunk.append(reinterpret_cast<const char *>(data), size);
  if (load(L, chunk)) {
    std::string first, second;
    lua_dump(L, collect, &first);
    if (!load(L, first)) abort();
    lua_dump(L, collect, &second);
    if (first != second) abort();
  }
  lua_settop(L, 0);

  if (size > 0) {
    fuzz::openQuietBase(L);
    const char *program = kPrograms[data[0] % (sizeof kPrograms / sizeof kPrograms[0])];
    if (luaL_loadbuffer(L, program, std::strlen(program), "=program") != 0) abort();
    std::vector<Proto *> protos;
    collectProtos(clvalue(L->top - 1)->l.p, protos);
    mutate(protos, data + 1, size - 1);
    std::string forged;
    lua_dump(L, collect, &forged);
    lua_settop(L, 0);
    if (load(L, forged)) fuzz::runWithBudget(L);
  }
  lua_close(L);
  return 0;
}
