/*
** Buffered input streams and the text buffer.
*/
#include "lzio.h"

#include <string.h>

#include "llimits.h"
#include "lmem.h"
#include "lstate.h"

int luaZ_fill(ZIO *z) {
  size_t size;
  const void *buff = z->reader(z->L, z->data, &size);
  if (buff == NULL || size == 0) return EOZ;
  z->n = size - 1;
  z->p = static_cast<const LuaWChar *>(buff);
  return cast(int, *(z->p++));
}

int luaZ_fillbytes(ZIO *z) {
  size_t size;
  const void *buff = z->reader(z->L, z->data, &size);
  if (buff == NULL || size == 0) return EOZ;
  z->n = size - 1;
  z->bp = static_cast<const unsigned char *>(buff);
  return cast(int, *(z->bp++));
}

int luaZ_lookahead(ZIO *z) {
  if (z->n == 0) {
    int c = luaZ_fill(z);
    if (c == EOZ) return c;
    z->n++;
    z->p--;
  }
  return *z->p;
}

int luaZ_lookaheadlowbyte(ZIO *z) {
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
                "the low byte of a unit is its first byte in memory");
  if (z->n == 0) {
    size_t size;
    const void *buff = z->reader(z->L, z->data, &size);
    if (buff == NULL || size == 0) return EOZ;
    z->n = size;
    z->bp = static_cast<const unsigned char *>(buff);
  }
  /* only the first byte: a byte reader may hand out a block of one byte */
  return cast(int, *z->bp);
}

void luaZ_init(ZIO *z, lua_Chunkreader reader, void *data, const char *name) {
  z->reader = reader;
  z->data = data;
  z->name = name;
  z->n = 0;
  z->p = NULL;
  z->L = NULL;
}

/* --------------------------------------------------------------- read --- */
size_t luaZ_read(ZIO *z, void *b, size_t n) {
  while (n) {
    size_t m;
    if (z->n == 0) {
      if (luaZ_fillbytes(z) == EOZ)
        return n; /* return number of missing bytes */
      else {
        ++z->n; /* filbuf removed first byte; put back it */
        --z->bp;
      }
    }
    m = (n <= z->n) ? n : z->n; /* min. between n and z->n */
    memcpy(b, z->bp, m);
    z->n -= m;
    z->bp += m;
    b = static_cast<char *>(b) + m;
    n -= m;
  }
  return 0;
}

/* ------------------------------------------------------------------------ */
char *luaZ_openspace(lua_State *L, Mbuffer *buff, size_t n) {
  if (n > buff->buffsize) {
    if (n < LUA_MINBUFFER) n = LUA_MINBUFFER;
    lu_int32 oldflags = L->allocflags;
    L->allocflags = 1; /* tells the allocator the text buffer is growing */
    try {
      luaZ_resizebuffer(L, buff, n);
    } catch (...) {
      L->allocflags = oldflags;
      throw;
    }
    L->allocflags = oldflags;
  }
  return buff->buffer;
}
