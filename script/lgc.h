/*
** Garbage collector: stop-the-world mark and sweep with weak tables,
** userdata finalisers and a mark hook for roots held by embedding code.
*/
#ifndef lgc_h
#define lgc_h

#include "lobject.h"

/* mark bits */
#define MARKBIT     0 /* reached in the current collection */
#define FINALBIT    1 /* full userdata: not yet finalised */
#define KEYWEAKBIT  2 /* table: weak keys in this collection */
#define VALUEWEAKBIT 3 /* table: weak values in this collection */

#define ismarked(x) ((x)->gch.marked & ((1 << MARKBIT) | (1 << 4)))

#pragma pack(push, 4)

/*
** Traversal record of one collection. The mark hook receives it with
** `L' naming the thread whose stack was just traversed.
*/
struct GCState {
  GCObject *tmark; /* list of marked objects to be traversed */
  GCObject *wk;    /* list of traversed key-weak tables (to be cleared) */
  GCObject *wv;    /* list of traversed value-weak tables */
  GCObject *wkv;   /* list of traversed key-value weak tables */
  struct global_State *g;
  lua_State *L;    /* the thread being traversed */
};

#pragma pack(pop)

#define luaC_checkGC(L) \
  { if (G(L)->nblocks >= G(L)->GCthreshold) luaC_collectgarbage(L, 0); }

size_t luaC_separateudata(lua_State *L);
void luaC_callGCTM(lua_State *L);
void luaC_sweep(lua_State *L, int all);
/* `asked': by the script, not by the collector's pace */
void luaC_collectgarbage(lua_State *L, int asked);
void luaC_link(lua_State *L, GCObject *o, lu_byte tt);

/* marks an object that is not yet marked and queues it for traversal */
void luaC_markobject(GCState *st, GCObject *o);

/* marks the value when it is collectable and not yet marked */
void luaC_markvalue(GCState *st, const TObject *o);

#endif
