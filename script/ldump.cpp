/*
** Writer of compiled chunks. Integers, doubles and instructions go out in
** this machine's byte order (recorded in the header); every byte of a
** string and every unit of a wide string is stored complemented.
*/
#include <stddef.h>

#include "lua.h"

#include "lobject.h"
#include "lopcodes.h"
#include "lstate.h"
#include "lundump.h"

typedef struct {
  lua_State *L;
  lua_Chunkwriter write;
  void *data;
} DumpState;

/* the writer runs without the universe lock, as every callback does */
static void DumpBlock(const void *b, size_t size, DumpState *D) {
  lua_unlock(D->L);
  (*D->write)(D->L, b, size, D->data);
  lua_lock(D->L);
}

static void DumpByte(int y, DumpState *D) {
  char x = static_cast<char>(y);
  DumpBlock(&x, sizeof(x), D);
}

static void DumpInt(int x, DumpState *D) {
  int32_t v = x;
  DumpBlock(&v, sizeof(v), D);
}

static void DumpSize(size_t x, DumpState *D) {
  uint32_t v = static_cast<uint32_t>(x);
  DumpBlock(&v, sizeof(v), D);
}

static void DumpNumber(lua_Number x, DumpState *D) {
  DumpBlock(&x, sizeof(x), D);
}

/* room for the complemented copy of a string piece */
#define DUMPPIECE 1024

/* the `n' bytes of `s' (its terminator included), complemented */
static void DumpComplemented(const char *s, size_t n, DumpState *D) {
  unsigned char piece[DUMPPIECE];
  while (n > 0) {
    size_t len = n < DUMPPIECE ? n : DUMPPIECE;
    for (size_t i = 0; i < len; i++)
      piece[i] = static_cast<unsigned char>(~static_cast<unsigned char>(s[i]));
    DumpBlock(piece, len, D);
    s += len;
    n -= len;
  }
}

static void DumpString(const TString *s, DumpState *D) {
  if (s == NULL) {
    DumpSize(0, D);
  } else {
    size_t size = s->tsv.len + 1; /* include trailing '\0' */
    DumpSize(size, D);
    DumpComplemented(getstr(s), size, D);
  }
}

static void DumpWString(const TString *s, DumpState *D) {
  size_t count = s->tsv.len + 1; /* include the trailing zero unit */
  DumpSize(count, D);
  LuaWChar piece[DUMPPIECE];
  const LuaWChar *w = getwstr(s);
  while (count > 0) {
    size_t len = count < DUMPPIECE ? count : DUMPPIECE;
    for (size_t i = 0; i < len; i++)
      piece[i] = static_cast<LuaWChar>(~w[i]);
    DumpBlock(piece, len * sizeof(LuaWChar), D);
    w += len;
    count -= len;
  }
}

#define DumpVector(b, n, size, D) DumpInt(n, D); DumpBlock(b, (n) * (size), D)

/* each instruction with its own opcode, whichever variant it runs as */
static void DumpCode(const Proto *f, DumpState *D) {
  DumpInt(f->sizecode, D);
  Instruction piece[DUMPPIECE];
  for (int done = 0; done < f->sizecode;) {
    int len = f->sizecode - done < DUMPPIECE ? f->sizecode - done : DUMPPIECE;
    for (int i = 0; i < len; i++) {
      Instruction w = f->code[done + i];
      SET_OPCODE(w, GET_OPCODE(w));
      piece[i] = w;
    }
    DumpBlock(piece, cast(size_t, len) * sizeof(Instruction), D);
    done += len;
  }
}

static void DumpLocals(const Proto *f, DumpState *D) {
  int n = f->sizelocvars;
  DumpInt(n, D);
  for (int i = 0; i < n; i++) {
    DumpString(f->locvars[i].varname, D);
    DumpInt(f->locvars[i].startpc, D);
    DumpInt(f->locvars[i].endpc, D);
  }
}

static void DumpLines(const Proto *f, DumpState *D) {
  DumpVector(f->lineinfo, f->sizelineinfo, sizeof(*f->lineinfo), D);
}

static void DumpUpvalues(const Proto *f, DumpState *D) {
  int n = f->sizeupvalues;
  DumpInt(n, D);
  for (int i = 0; i < n; i++) DumpString(f->upvalues[i], D);
}

static void DumpFunction(const Proto *f, const TString *p, DumpState *D);

static void DumpConstants(const Proto *f, DumpState *D) {
  int n = f->sizek;
  DumpInt(n, D);
  for (int i = 0; i < n; i++) {
    const TObject *o = &f->k[i];
    DumpByte(basettype(o), D); /* a chunk holds every number as a double */
    switch (ttype(o)) {
      case LUA_TINT:
      case LUA_TNUMBER:
        DumpNumber(nvalue(o), D);
        break;
      case LUA_TSTRING:
        DumpString(tsvalue(o), D);
        break;
      case LUA_TWSTRING:
        DumpWString(tsvalue(o), D);
        break;
      case LUA_TNIL:
        break;
      default:
        lua_assert(0); /* cannot happen */
        break;
    }
  }
  n = f->sizep;
  DumpInt(n, D);
  for (int i = 0; i < n; i++) DumpFunction(f->p[i], f->source, D);
}

static void DumpFunction(const Proto *f, const TString *p, DumpState *D) {
  DumpString((f->source == p) ? NULL : f->source, D);
  DumpInt(f->lineDefined, D);
  DumpByte(f->nups, D);
  DumpByte(f->numparams, D);
  DumpByte(f->is_vararg, D);
  DumpByte(f->maxstacksize, D);
  DumpLines(f, D);
  DumpLocals(f, D);
  DumpUpvalues(f, D);
  DumpConstants(f, D);
  DumpCode(f, D);
}

static void DumpHeader(DumpState *D) {
  DumpBlock(LUA_SIGNATURE, sizeof(LUA_SIGNATURE) - 1, D);
  DumpByte(VERSION, D);
  DumpByte(luaU_endianness(), D);
}

void luaU_dump(lua_State *L, const Proto *Main, lua_Chunkwriter w, void *data) {
  DumpState D;
  D.L = L;
  D.write = w;
  D.data = data;
  DumpHeader(&D);
  DumpFunction(Main, NULL, &D);
}
