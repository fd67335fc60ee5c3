/*
** Compiled chunks: reader and writer of precompiled functions.
*/
#ifndef lundump_h
#define lundump_h

#include "lobject.h"
#include "lzio.h"

/* load one chunk; from lundump.cpp */
Proto *luaU_undump(lua_State *L, ZIO *Z, Mbuffer *buff);

/* find byte order; from lundump.cpp */
int luaU_endianness(void);

/* dump one chunk; from ldump.cpp */
void luaU_dump(lua_State *L, const Proto *Main, lua_Chunkwriter w, void *data);

/* the chunk signature: ESC followed by "Q47Script" */
#define LUA_SIGNATURE "\033Q47Script"

/* the format version: major in the high four bits, minor in the low four */
#define VERSION  0x50 /* last format change */
#define VERSION0 0x50 /* last major change */

#endif
