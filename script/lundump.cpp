/*
** Reader of compiled chunks.
** The input may be hostile: every count is read before the data it counts,
** so nothing is allocated ahead of the bytes that fill it. Vectors and
** strings grow as their contents arrive, and a truncated or lying chunk
** ends in an error after at most about twice the memory of its real size.
*/
#include <string.h>

#include "lua.h"

#include "ldebug.h"
#include "lfunc.h"
#include "lmem.h"
#include "lobject.h"
#include "lopcodes.h"
#include "lstring.h"
#include "lundump.h"
#include "lzio.h"

/* deeper nesting of functions than the compiler can produce */
#define MAXNESTING (LUA_MAXPARSERLEVEL + 50)

/* first allocation for a vector whose count came from the input */
#define MINGROW 64

typedef struct {
  lua_State *L;
  ZIO *Z;
  Mbuffer *b;
  int swap;
  int depth;
  const char *name;
} LoadState;

[[noreturn]] static void unexpectedEOZ(LoadState *S) {
  luaG_runerror(S->L, "unexpected end of file in %s", S->name);
}

[[noreturn]] static void badcode(LoadState *S) {
  luaG_runerror(S->L, "bad code in %s", S->name);
}

static int ezgetc(LoadState *S) {
  int c = zgetbyte(S->Z);
  if (c == EOZ) unexpectedEOZ(S);
  return c;
}

static void ezread(LoadState *S, void *b, size_t n) {
  if (luaZ_read(S->Z, b, n) != 0) unexpectedEOZ(S);
}

static void swapbytes(void *b, size_t size) {
  unsigned char *p = static_cast<unsigned char *>(b);
  for (size_t i = 0, j = size - 1; i < j; i++, j--) {
    unsigned char t = p[i];
    p[i] = p[j];
    p[j] = t;
  }
}

static void LoadBlock(LoadState *S, void *b, size_t size) {
  ezread(S, b, size);
  if (S->swap) swapbytes(b, size);
}

/* `n' values of `size' bytes each, each in the chunk's byte order */
static void LoadWords(LoadState *S, void *b, size_t n, size_t size) {
  ezread(S, b, n * size);
  if (S->swap) {
    unsigned char *p = static_cast<unsigned char *>(b);
    for (size_t i = 0; i < n; i++, p += size) swapbytes(p, size);
  }
}

static int LoadByte(LoadState *S) {
  return ezgetc(S);
}

/* a count, a line or an instruction position: never negative */
static int LoadInt(LoadState *S) {
  int32_t x;
  LoadBlock(S, &x, sizeof(x));
  if (x < 0) luaG_runerror(S->L, "bad integer in %s", S->name);
  return x;
}

/* a string size or wide-string count: unsigned, no sign test */
static size_t LoadSize(LoadState *S) {
  uint32_t x;
  LoadBlock(S, &x, sizeof(x));
  return x;
}

static lua_Number LoadNumber(LoadState *S) {
  lua_Number x;
  LoadBlock(S, &x, sizeof(x));
  return x;
}

/*
** Reads `n' bytes into the text buffer, growing it only as the input
** delivers them, and returns the buffer.
*/
static char *LoadIntoBuffer(LoadState *S, size_t n) {
  size_t got = 0;
  while (got < n) {
    size_t cap = luaZ_sizebuffer(S->b);
    if (got == cap) {
      size_t newcap = cap < 256 ? 256 : cap * 2;
      if (newcap > n) newcap = n;
      luaZ_openspace(S->L, S->b, newcap);
      cap = newcap;
    }
    size_t piece = (n - got < cap - got) ? n - got : cap - got;
    ezread(S, luaZ_buffer(S->b) + got, piece);
    got += piece;
  }
  return luaZ_buffer(S->b);
}

static TString *LoadString(LoadState *S) {
  size_t size = LoadSize(S);
  if (size == 0) return NULL;
  char *s = LoadIntoBuffer(S, size);
  for (size_t i = 0; i < size; i++) s[i] = static_cast<char>(~static_cast<unsigned char>(s[i]));
  return luaS_newlstr(S->L, s, size - 1); /* remove trailing '\0' */
}

/* a string that the writer never leaves absent */
static TString *LoadPresentString(LoadState *S) {
  TString *ts = LoadString(S);
  if (ts == NULL) badcode(S);
  return ts;
}

static TString *LoadWString(LoadState *S) {
  size_t count = LoadSize(S);
  if (count == 0) badcode(S); /* a wide-string constant is never absent */
  LuaWChar *w = reinterpret_cast<LuaWChar *>(LoadIntoBuffer(S, count * sizeof(LuaWChar)));
  for (size_t i = 0; i < count; i++) {
    LuaWChar u = static_cast<LuaWChar>(~w[i]);
    /* units were stored in the writer's byte order, like every other word */
    if (S->swap) u = static_cast<LuaWChar>((u >> 8) | (u << 8));
    w[i] = u;
  }
  return luaS_newlwstr(S->L, w, count - 1); /* remove trailing zero unit */
}

/* the next allocated size of a vector that is to hold `n' elements */
static int nextsize(int size, int n) {
  int newsize = size < MINGROW / 2 ? MINGROW : (size > n / 2 ? n : size * 2);
  return newsize > n ? n : newsize;
}

/*
** The vectors of a prototype grow as their elements arrive, and the
** prototype's size fields always tell the allocated lengths, by which the
** collector frees them, also after an error. (The prototype is packed: its
** fields are read and written directly, never through references.)
*/
template <typename T>
static T *grow(LoadState *S, T *v, int size, int newsize) {
  luaM_reallocvector(S->L, v, size, newsize, T);
  return v;
}

static void LoadCode(LoadState *S, Proto *f) {
  int n = LoadInt(S);
  for (int got = 0; got < n; got = f->sizecode) {
    int newsize = nextsize(f->sizecode, n);
    f->code = grow(S, f->code, f->sizecode, newsize);
    f->sizecode = newsize;
    LoadWords(S, f->code + got, static_cast<size_t>(newsize - got), sizeof(Instruction));
  }
}

static void LoadLines(LoadState *S, Proto *f) {
  int n = LoadInt(S);
  for (int got = 0; got < n; got = f->sizelineinfo) {
    int newsize = nextsize(f->sizelineinfo, n);
    f->lineinfo = grow(S, f->lineinfo, f->sizelineinfo, newsize);
    f->sizelineinfo = newsize;
    LoadWords(S, f->lineinfo + got, static_cast<size_t>(newsize - got), sizeof(int));
  }
}

static void LoadLocals(LoadState *S, Proto *f) {
  int n = LoadInt(S);
  for (int i = 0; i < n; i++) {
    if (i == f->sizelocvars) {
      int oldsize = f->sizelocvars;
      int newsize = nextsize(oldsize, n);
      f->locvars = grow(S, f->locvars, oldsize, newsize);
      for (int j = oldsize; j < newsize; j++) f->locvars[j].varname = NULL;
      f->sizelocvars = newsize;
    }
    f->locvars[i].varname = LoadPresentString(S);
    f->locvars[i].startpc = LoadInt(S);
    f->locvars[i].endpc = LoadInt(S);
  }
}

static void LoadUpvalues(LoadState *S, Proto *f) {
  int n = LoadInt(S);
  if (n != 0 && n != f->nups)
    luaG_runerror(S->L, "bad nupvalues in %s: read %d; expected %d", S->name, n, f->nups);
  f->upvalues = luaM_newvector(S->L, n, TString *);
  for (int i = 0; i < n; i++) f->upvalues[i] = NULL;
  f->sizeupvalues = n;
  for (int i = 0; i < n; i++) f->upvalues[i] = LoadPresentString(S);
}

static Proto *LoadFunction(LoadState *S, TString *p);

static void LoadConstants(LoadState *S, Proto *f) {
  int n = LoadInt(S);
  for (int i = 0; i < n; i++) {
    if (i == f->sizek) {
      int oldsize = f->sizek;
      int newsize = nextsize(oldsize, n);
      f->k = grow(S, f->k, oldsize, newsize);
      for (int j = oldsize; j < newsize; j++) setnilvalue(&f->k[j]);
      f->sizek = newsize;
    }
    TObject *o = &f->k[i];
    int t = LoadByte(S);
    switch (t) {
      case LUA_TNUMBER:
        setnumvalue(o, LoadNumber(S));
        break;
      case LUA_TSTRING:
        setsvalue2n(o, LoadPresentString(S));
        break;
      case LUA_TWSTRING:
        setwsvalue(o, LoadWString(S));
        break;
      case LUA_TNIL:
        setnilvalue(o);
        break;
      default:
        luaG_runerror(S->L, "bad constant type (%d) in %s", t, S->name);
    }
  }
  n = LoadInt(S);
  for (int i = 0; i < n; i++) {
    if (i == f->sizep) {
      int oldsize = f->sizep;
      int newsize = nextsize(oldsize, n);
      f->p = grow(S, f->p, oldsize, newsize);
      for (int j = oldsize; j < newsize; j++) f->p[j] = NULL;
      f->sizep = newsize;
    }
    f->p[i] = LoadFunction(S, f->source);
  }
}

static Proto *LoadFunction(LoadState *S, TString *p) {
  if (++S->depth > MAXNESTING) badcode(S);
  Proto *f = luaF_newproto(S->L);
  f->source = LoadString(S);
  if (f->source == NULL) f->source = p;
  f->lineDefined = LoadInt(S);
  f->nups = static_cast<lu_byte>(LoadByte(S));
  f->numparams = static_cast<lu_byte>(LoadByte(S));
  f->is_vararg = static_cast<lu_byte>(LoadByte(S));
  f->maxstacksize = static_cast<lu_byte>(LoadByte(S));
  LoadLines(S, f);
  LoadLocals(S, f);
  LoadUpvalues(S, f);
  LoadConstants(S, f);
  LoadCode(S, f);
  /* the interpreter's own variants are never read from a chunk */
  for (int i = 0; i < f->sizecode; i++)
    if (GET_RAWOP(f->code[i]) >= NUM_OPCODES) badcode(S);
  if (!luaG_checkcode(f)) badcode(S);
  S->depth--;
  return f;
}

static void LoadSignature(LoadState *S) {
  const char *s = LUA_SIGNATURE;
  while (*s != 0 && ezgetc(S) == *s)
    ++s;
  if (*s != 0) luaG_runerror(S->L, "bad signature in %s", S->name);
}

static void LoadHeader(LoadState *S) {
  LoadSignature(S);
  int version = LoadByte(S);
  if (version > VERSION)
    luaG_runerror(S->L, "%s too new: read version %d.%d; expected at most %d.%d", S->name,
                  version >> 4, version & 0x0F, VERSION >> 4, VERSION & 0x0F);
  if (version < VERSION0) /* check last major change */
    luaG_runerror(S->L, "%s too old: read version %d.%d; expected at least %d.%d", S->name,
                  version >> 4, version & 0x0F, VERSION0 >> 4, VERSION0 & 0x0F);
  S->swap = (luaU_endianness() != LoadByte(S)); /* need to swap bytes? */
}

Proto *luaU_undump(lua_State *L, ZIO *Z, Mbuffer *buff) {
  LoadState S;
  const char *s = zname(Z);
  if (*s == '@' || *s == '=')
    S.name = s + 1;
  else if (*s == LUA_SIGNATURE[0])
    S.name = "binary string";
  else
    S.name = s;
  S.L = L;
  S.Z = Z;
  S.b = buff;
  S.swap = 0;
  S.depth = 0;
  LoadHeader(&S);
  /* the main function's source is never absent; name it after the stream */
  Proto *f = LoadFunction(&S, luaS_new(L, s));
  /* the chunk becomes a closure without upvalues: its code may use none */
  if (f->nups != 0) badcode(&S);
  return f;
}

/*
** find byte order
*/
int luaU_endianness(void) {
  int x = 1;
  return *reinterpret_cast<char *>(&x);
}
