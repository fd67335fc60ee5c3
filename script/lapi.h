/*
** Auxiliary functions of the raw API.
*/
#ifndef lapi_h
#define lapi_h

#include "lobject.h"

void luaA_pushobject(lua_State *L, const TObject *o);

/* whether the metatable of the value at `idx' holds no entry at all (or
   there is none); for the auxiliary library's metafield lookups */
int luaA_emptymetatable(lua_State *L, int idx);

/* the text and length of the narrow string at `idx' in one look (a number
   there becomes its string, as lua_tostring makes it), or NULL for any
   other value */
const char *luaA_tolstring(lua_State *L, int idx, size_t *len);

/* calls the function at `f' with the values at `a' and `b' and gives its
   first result as a boolean; the stack is as before afterwards (for order
   functions called from C, as the table sort does) */
int luaA_callorder(lua_State *L, int f, int a, int b);

/*
** luaL_getn and luaL_setn, each in one step. A table's size is its raw
** field "n" when that is a number (or a string that converts to one) not
** below 0, else its raw entry in the table of sizes at registry slot
** `sizes' on the same terms, cut to an int; without either it is the count
** of its elements from 1 to the first nil.
*/
/* Both start, when `collect' is set and there is a table at `t', with a
   collection if one is due: the moment the auxiliary library's push of the
   name "n" gave the collector when these were made of API calls, kept so
   that a script's table.getn, insert or remove lets it run where it ran
   then (the second try after making the table of sizes made no such
   push). */
/* the size of the table at `t'; -1 when the answer needs the table of
   sizes and there is none yet, -2 when there is no table at `t' */
int luaA_getn(lua_State *L, int t, int sizes, bool collect);
/* the registry slot of the auxiliary library's table of sizes */
#define ARRAYSIZE_REF 2
/* records n as the size of the table at `t': in its field "n" when that
   holds a size, else in the table of sizes; 0, with nothing written, when
   that is needed and there is none yet */
int luaA_setn(lua_State *L, int t, int sizes, int n, bool collect);
/* the same for the table h, with the universe lock held by the caller */
int luaA_tablesetn(lua_State *L, Table *h, int sizes, int n);

/* the elements `from' to from + count - 1 of the table at `t' moved raw to
   `to' onward, as lua_rawgeti and lua_rawseti would one by one (for the
   table library's inserts and removes) */
void luaA_rawmove(lua_State *L, int t, int from, int to, int count);

/*
** coroutine.resume and a wrapped coroutine's call, whole under the lock, so
** that no other native thread's script comes between its steps: checks
** that `co' can take the top `narg' values of L and can be resumed, moves
** them to it, resumes it and moves its results (or its error value) back.
** A coroutine that cannot be resumed is left untouched: its frames may be
** in use by the native thread that runs it. With `withstatus' set, true
** or false comes first. Answers the number of results; -1 with the
** refusal or the error value on L in place of the arguments;
** LUAA_TOOMANYARGS with nothing moved; LUAA_TOOMANYRESULTS with the
** results left on co.
*/
#define LUAA_TOOMANYARGS (-2)
#define LUAA_TOOMANYRESULTS (-3)
int luaA_resume(lua_State *L, lua_State *co, int narg, int withstatus);
/* coroutine.status of `co' asked from L, read in one look: "running" for
   L itself, "dead" for a coroutine that has nothing left to run, else
   "suspended" (also for one that another native thread runs, or that
   resumed another: a resume refuses those) */
const char *luaA_costatus(lua_State *L, lua_State *co);

/* the base library's `next' and `ipairs': a generic `for' loop that steps
   with either takes the next element in place, without a call */
int luaB_next(lua_State *L);
int luaB_ipairs(lua_State *L);

#endif
