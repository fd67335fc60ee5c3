/*
** Generic functions over script objects: conversions, small encodings,
** message formatting and chunk ids.
*/
#include "lobject.h"

#include <ctype.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include <wctype.h>

#include "ldo.h"
#include "lmem.h"
#include "lstate.h"
#include "lstring.h"
#include "lvm.h"

const TObject luaO_nilobject = {LUA_TNIL, {NULL}};

/*
** converts an integer to a "floating point byte", represented as
** (mmmmmxxx), where the real value is (xxx) * 2^(mmmmm)
*/
int luaO_int2fb(unsigned int x) {
  int m = 0; /* mantissa */
  while (x >= (1 << 3)) {
    x = (x + 1) >> 1;
    m++;
  }
  return (m << 3) | cast(int, x);
}

int luaO_log2(unsigned int x) {
  static const lu_byte log_8[255] = {
    0,
    1, 1,
    2, 2, 2, 2,
    3, 3, 3, 3, 3, 3, 3, 3,
    4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4,
    5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5,
    6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6,
    6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6,
    7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,
    7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,
    7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,
    7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7
  };
  if (x >= 0x00010000) {
    if (x >= 0x01000000) return log_8[((x >> 24) & 0xff) - 1] + 24;
    else return log_8[((x >> 16) & 0xff) - 1] + 16;
  }
  else {
    if (x >= 0x00000100) return log_8[((x >> 8) & 0xff) - 1] + 8;
    else if (x) return log_8[(x & 0xff) - 1];
    return -1; /* special `log' for 0 */
  }
}

int luaO_rawequalObj(const TObject *t1, const TObject *t2) {
  if (ttype(t1) != ttype(t2)) /* the two forms of a number may still be equal */
    return numsequal(t1, t2);
  else switch (ttype(t1)) {
    case LUA_TNIL:
      return 1;
    case LUA_TINT:
      return ivalue(t1) == ivalue(t2);
    case LUA_TNUMBER:
      return fltvalue(t1) == fltvalue(t2);
    case LUA_TBOOLEAN:
      return bvalue(t1) == bvalue(t2); /* boolean true must be 1 !! */
    case LUA_TLIGHTUSERDATA:
      return pvalue(t1) == pvalue(t2);
    default:
      lua_assert(iscollectable(t1));
      return gcvalue(t1) == gcvalue(t2);
  }
}

int luaO_str2d(const char *s, lua_Number *result) {
  char *endptr;
  lua_Number res = strtod(s, &endptr);
  if (endptr == s) return 0; /* no conversion */
  while (isspace(static_cast<unsigned char>(*endptr))) endptr++;
  if (*endptr != '\0') return 0; /* invalid trailing characters? */
  *result = res;
  return 1;
}

int luaO_wstr2d(const LuaWChar *s, lua_Number *result) {
  /* the C library converts the platform's wide characters: widen first, a
     short text on the stack; a long one's copy that finds no memory is told
     apart, for the caller to raise the error of its own kind */
  const size_t length = luaS_wstrlen(s);
  wchar_t shortText[64];
  wchar_t *ws = shortText;
  if (length >= sizeof(shortText) / sizeof(shortText[0])) {
    ws = static_cast<wchar_t *>(malloc((length + 1) * sizeof(wchar_t)));
    if (ws == NULL) return -1;
  }
  for (size_t i = 0; i <= length; i++) ws[i] = static_cast<wchar_t>(s[i]);
  wchar_t *endptr;
  lua_Number res = wcstod(ws, &endptr);
  int converted = endptr != ws; /* anything converted? */
  while (iswspace(static_cast<wint_t>(*endptr))) endptr++;
  converted = converted && *endptr == L'\0'; /* no trailing characters? */
  if (ws != shortText) free(ws);
  if (converted) *result = res;
  return converted;
}

static void pushstr(lua_State *L, const char *str) {
  setsvalue2s(L->top, luaS_new(L, str));
  incr_top(L);
}

/* this function handles only `%d', `%c', %f, and `%s' formats */
const char *luaO_pushvfstring(lua_State *L, const char *fmt, va_list argp) {
  int n = 1;
  pushstr(L, "");
  for (;;) {
    const char *e = strchr(fmt, '%');
    if (e == NULL) break;
    setsvalue2s(L->top, luaS_newlstr(L, fmt, e - fmt));
    incr_top(L);
    switch (*(e + 1)) {
      case 's': {
        const char *s = va_arg(argp, char *);
        pushstr(L, s ? s : "(null)");
        break;
      }
      case 'c': {
        char buff[2];
        buff[0] = cast(char, va_arg(argp, int));
        buff[1] = '\0';
        pushstr(L, buff);
        break;
      }
      case 'd':
        setnvalue(L->top, cast(lua_Number, va_arg(argp, int)));
        incr_top(L);
        break;
      case 'f':
        setnvalue(L->top, cast(lua_Number, va_arg(argp, l_uacNumber)));
        incr_top(L);
        break;
      case '%':
        pushstr(L, "%");
        break;
      case '\0': /* a lone `%' at the end: kept as text */
        pushstr(L, "%");
        n += 2;
        fmt = e + 1;
        goto done;
      default: { /* unknown conversion: kept as text, reads no argument */
        char buff[3] = {'%', *(e + 1), '\0'};
        pushstr(L, buff);
        break;
      }
    }
    n += 2;
    fmt = e + 2;
  }
done:
  pushstr(L, fmt);
  luaV_concat(L, n + 1, cast(int, L->top - L->base) - 1);
  L->top -= n;
  return svalue(L->top - 1);
}

const char *luaO_pushfstring(lua_State *L, const char *fmt, ...) {
  const char *msg;
  va_list argp;
  va_start(argp, fmt);
  msg = luaO_pushvfstring(L, fmt, argp);
  va_end(argp);
  return msg;
}

void luaO_chunkid(char *out, const char *source, int bufflen) {
  if (*source == '=') {
    strncpy(out, source + 1, bufflen); /* remove first char */
    out[bufflen - 1] = '\0'; /* ensures null termination */
  }
  else { /* out = "source", or "...source" */
    if (*source == '@') {
      int l;
      source++; /* skip the `@' */
      bufflen -= sizeof(" `...' ");
      l = cast(int, strlen(source));
      strcpy(out, "");
      if (l > bufflen) {
        source += (l - bufflen); /* get last part of file name */
        strcat(out, "...");
      }
      strcat(out, source);
    }
    else { /* out = [string "string"] */
      int len = cast(int, strcspn(source, "\n")); /* stop at first newline */
      bufflen -= sizeof(" [string \"...\"] ");
      if (len > bufflen) len = bufflen;
      strcpy(out, "[string \"");
      if (source[len] != '\0') { /* must truncate? */
        strncat(out, source, len);
        strcat(out, "...");
      }
      else
        strcat(out, source);
      strcat(out, "\"]");
    }
  }
}

