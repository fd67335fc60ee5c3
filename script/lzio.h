/*
** Buffered input streams (16-bit units for source text, bytes for compiled
** chunks) and the growable text buffer.
*/
#ifndef lzio_h
#define lzio_h

#include "lua.h"

#include "llimits.h"
#include "lmem.h"

#define EOZ (-1) /* end of stream */

typedef struct Zio ZIO;

/* next 16-bit unit of source text */
#define zgetc(z) (((z)->n--) > 0 ? cast(int, *(z)->p++) : luaZ_fill(z))

/* next byte of a compiled chunk */
#define zgetbyte(z) (((z)->n--) > 0 ? cast(int, *(z)->bp++) : luaZ_fillbytes(z))

#define zname(z) ((z)->name)

void luaZ_init(ZIO *z, lua_Chunkreader reader, void *data, const char *name);
size_t luaZ_read(ZIO *z, void *b, size_t n); /* read next n bytes */
int luaZ_lookahead(ZIO *z);
/* the low byte of the next unit, without consuming it, or EOZ */
int luaZ_lookaheadlowbyte(ZIO *z);

/* --------- Private Part ------------------ */

struct Zio {
  size_t n; /* units (source) or bytes (chunk) still unread */
  union {
    const LuaWChar *p;     /* current position in the unit buffer */
    const unsigned char *bp; /* current position in the byte buffer */
  };
  lua_Chunkreader reader;
  void *data; /* additional data */
  const char *name;
  lua_State *L; /* handed to the reader; set by the loader */
};

int luaZ_fill(ZIO *z);
int luaZ_fillbytes(ZIO *z);

/* --------- Text buffer ------------------ */

/* packed like the state records, which embed it */
#pragma pack(push, 4)
typedef struct Mbuffer {
  char *buffer;
  size_t buffsize;
} Mbuffer;
#pragma pack(pop)

char *luaZ_openspace(lua_State *L, Mbuffer *buff, size_t n);

#define luaZ_initbuffer(L, buff) ((buff)->buffer = NULL, (buff)->buffsize = 0)

#define luaZ_sizebuffer(buff) ((buff)->buffsize)
#define luaZ_buffer(buff) ((buff)->buffer)

#define luaZ_resizebuffer(L, buff, size) \
  (luaM_reallocvector(L, (buff)->buffer, (buff)->buffsize, size, char), \
   (buff)->buffsize = size)

#define luaZ_freebuffer(L, buff) luaZ_resizebuffer(L, buff, 0)

#endif
