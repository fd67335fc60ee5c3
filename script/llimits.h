/*
** Limits, basic types and a few project-wide definitions of the runtime.
*/
#ifndef llimits_h
#define llimits_h

#include <limits.h>
#include <stddef.h>
#include <stdint.h>

#include "lua.h"

/* defined where AddressSanitizer instruments the build: GCC says so with
   __SANITIZE_ADDRESS__, clang only through __has_feature */
#if defined(__SANITIZE_ADDRESS__)
#define Q47_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define Q47_ADDRESS_SANITIZER 1
#endif
#endif

/* the runtime's 32-bit unsigned integer */
typedef uint32_t lu_int32;

/* unsigned hash of strings */
typedef uint32_t lu_hash;

/* an unsigned integer big enough to count the total memory in use */
typedef uint32_t lu_mem;
#define MAX_LUMEM UINT32_MAX

/* a signed integer big enough to count the total number of strings */
typedef long ls_nstr;

/* chars used as small naturals (so that `char' is reserved for characters) */
typedef unsigned char lu_byte;

/* largest block size and string length: the 32-bit limit of the format */
#define MAX_SIZET (static_cast<size_t>(4294967293u))

#define MAX_INT (INT_MAX - 2) /* maximum value of an int (-2 for safety) */

/* pointer to an integer, for hashing addresses */
#define IntPoint(p) (static_cast<lu_hash>(reinterpret_cast<uintptr_t>(p)))

/* type to ensure maximum alignment */
typedef union { double u; void *s; long l; } L_Umaxalign;

/* result of `usual argument conversion' over lua_Number */
typedef double l_uacNumber;

#ifdef LUA_INTERNALCHECKS
#include <assert.h>
#define lua_assert(c) assert(c)
#else
#define lua_assert(c) ((void)0)
#endif

#define check_exp(c, e) (lua_assert(c), (e))
#define api_check(L, o) lua_assert(o)

#define UNUSED(x) ((void)(x))

#define cast(t, exp) ((t)(exp))

/* one virtual-machine instruction: an unsigned 32-bit word */
typedef lu_int32 Instruction;

/* maximum depth for calls (unsigned short) */
#define LUA_MAXCALLS 4096

/* maximum depth for C calls (unsigned short) */
#define LUA_MAXCCALLS 200

/* maximum size for the C stack of a frame (lua_checkstack) */
#define LUA_MAXCSTACK 2048

/* maximum stack for a Lua function */
#define MAXSTACK 250

/* maximum number of variables declared in a function */
#define MAXVARS 200

/* maximum number of upvalues per function */
#define MAXUPVALUES 32

/* maximum number of nested syntax levels */
#define LUA_MAXPARSERLEVEL 200

/* minimum size for the string table (must be a power of 2) */
#define MINSTRTABSIZE 32

/* minimum size for the string buffer */
#define LUA_MINBUFFER 32

/* the universe lock: see luaE_lock/luaE_unlock in lstate.h */

/* the common and the rare outcome of a test on a fast path: the compiler
   lays the common one out in line and moves the other out of the way */
#define fastcase(x) __builtin_expect(!!(x), 1)
#define rarecase(x) __builtin_expect(!!(x), 0)

#endif
