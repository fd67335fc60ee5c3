/*
** The formatter behind string.format and wstring.format, and `lualex',
** shared by the narrow and the wide string library as templates over the
** unit traits described in lstrmatch.h. The traits add here:
**   OBSOLETEMSG, BADOPTIONMSG   the library's wording of two format errors
**   lexunit(B, v, wide)         append the value of one `lualex' item
*/
#ifndef lstrformat_h
#define lstrformat_h

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "lstrmatch.h"

namespace strlib {

/* the longest format item: `%', flags, width, precision, letter */
const int MAX_FORMAT = 20;
/* room for one formatted number (width and precision have two digits) */
const int MAX_ITEM = 512;

/* the argument of an unsigned item (`o', `u', `x', `X', and the raw
** bytes of `b'): a 32-bit pattern, which takes the bitwise operators'
** results up to 2^32 - 1 whole as well as negative ints */
inline uint32_t checkbits(lua_State *L, int arg) {
  return luaL_numbertounsigned(L, arg, luaL_checknumber(L, arg));
}

struct FormatSpec {
  char form[MAX_FORMAT + 4]; /* `%', flags, width, precision and the letter */
  int width;                 /* -1: none */
  int precision;             /* -1: none */
  bool left;                 /* the `-' flag */
  bool zero;                 /* the `0' flag */
  bool others;               /* any of the flags `+', ` ' and `#' */
};

inline bool isformatflag(unsigned c) {
  return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0';
}

/* scans the flags, width and precision that follow a `%' up to its letter; returns
** the position of the letter (which may be `end' itself) */
template <class T>
const typename T::Ch *scanformat(lua_State *L, const typename T::Ch *strfrmt,
                                 const typename T::Ch *end, FormatSpec *spec) {
  const typename T::Ch *p = strfrmt;
  spec->width = -1;
  spec->precision = -1;
  spec->left = spec->zero = spec->others = false;
  while (p < end && isformatflag(T::code(*p))) {
    unsigned flag = T::code(*p);
    if (flag == '-')
      spec->left = true;
    else if (flag == '0')
      spec->zero = true;
    else
      spec->others = true;
    p++;
  }
  for (int i = 0; i < 2 && p < end && isdigitu(T::code(*p)); i++, p++)
    spec->width = (spec->width < 0 ? 0 : spec->width * 10) + (int)(T::code(*p) - '0');
  if (p < end && T::code(*p) == '.') {
    p++;
    spec->precision = 0;
    for (int i = 0; i < 2 && p < end && isdigitu(T::code(*p)); i++, p++)
      spec->precision = spec->precision * 10 + (int)(T::code(*p) - '0');
  }
  if (p < end && isdigitu(T::code(*p)))
    luaL_error(L, "invalid format (width or precision too long)");
  if (p - strfrmt + 2 > MAX_FORMAT) /* +2 to include `%' and the letter */
    luaL_error(L, "invalid format (too long)");
  int k = 0;
  spec->form[k++] = '%';
  for (const typename T::Ch *q = strfrmt; q < p; q++) spec->form[k++] = (char)T::code(*q);
  if (p < end && T::code(*p) < 0x80) spec->form[k++] = (char)T::code(*p);
  spec->form[k] = '\0';
  return p;
}

template <class T> void addpadding(luaL_Buffer *B, int width, size_t len) {
  for (long long n = (long long)width - (long long)len; n > 0; n--) T::addunit(B, ' ');
}

/* a string item: padded to the width, cut to the precision */
template <class T>
void addpadded(luaL_Buffer *B, const FormatSpec &spec, const typename T::Ch *s, size_t l) {
  if (spec.precision >= 0 && l > (size_t)spec.precision) l = (size_t)spec.precision;
  if (!spec.left) addpadding<T>(B, spec.width, l);
  T::addunits(B, s, l);
  if (spec.left) addpadding<T>(B, spec.width, l);
}

template <class T> void addbytes(luaL_Buffer *B, const char *s, size_t l) {
  if constexpr (!T::WIDE)
    T::addunits(B, s, l);
  else
    for (size_t i = 0; i < l; i++) T::addunit(B, (unsigned char)s[i]);
}

/* whether the C runtime's printing of an integer item is no more than its
** digits padded to the width: flags at most `-' and `0', no precision */
inline bool plaininteger(const FormatSpec &spec) {
  return !spec.others && spec.precision < 0;
}

/* an integer item that plaininteger accepts, of magnitude u in base 8, 10
** or 16, written into buff as the C runtime writes it; returns its length */
inline int formatinteger(char *buff, const FormatSpec &spec, bool negative, uint32_t u,
                         unsigned base, bool upper) {
  const char *digitset = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char digits[16];
  int nd = 0;
  do {
    digits[nd++] = digitset[u % base];
    u /= base;
  } while (u != 0);
  int len = nd + (negative ? 1 : 0);
  int pad = (spec.width > len) ? spec.width - len : 0;
  int k = 0;
  if (!spec.left && !spec.zero)
    for (; pad > 0; pad--) buff[k++] = ' ';
  if (negative) buff[k++] = '-';
  if (!spec.left) /* the `0' flag: zeros between the sign and the digits */
    for (; pad > 0; pad--) buff[k++] = '0';
  while (nd > 0) buff[k++] = digits[--nd];
  for (; pad > 0; pad--) buff[k++] = ' ';
  return k;
}

/*
** An `f' item without flags or width and with a precision of at most 6 (6
** when none is given), of a value below 1e9 in magnitude, written into buff
** as the C runtime writes it: the value times 10^precision rounded to the
** nearest whole number. The product is exact to half a unit in its last
** place, so it rounds as the exact product does unless it lies that close
** to halfway; then, and for every other item, -1 leaves it to the runtime.
*/
inline int formatfixed(char *buff, const FormatSpec &spec, double v) {
  static const double scales[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
  int prec = spec.precision < 0 ? 6 : spec.precision;
  if (spec.others || spec.left || spec.zero || spec.width >= 0 || prec > 6) return -1;
  double m = std::fabs(v);
  if (!(m < 1e9)) return -1; /* large, infinite or NaN */
  double y = m * scales[prec]; /* below 2^53: its whole part is exact */
  double whole = std::floor(y);
  double frac = y - whole;
  if (std::fabs(frac - 0.5) <= y * 0x1p-50 + 0x1p-60) return -1; /* too close to call */
  uint64_t r = (uint64_t)whole + (frac > 0.5 ? 1 : 0);
  char digits[24];
  int nd = 0;
  for (int i = 0; i < prec; i++) {
    digits[nd++] = (char)('0' + r % 10);
    r /= 10;
  }
  if (prec > 0) digits[nd++] = '.';
  do {
    digits[nd++] = (char)('0' + r % 10);
    r /= 10;
  } while (r != 0);
  int k = 0;
  if (std::signbit(v)) buff[k++] = '-';
  while (nd > 0) buff[k++] = digits[--nd];
  return k;
}

/* the `q' item: a string that the script language reads back */
template <class T> void addquoted(lua_State *L, luaL_Buffer *B, int arg) {
  size_t l;
  const typename T::Ch *s = T::check(L, arg, &l);
  T::addunit(B, '"');
  for (size_t i = 0; i < l; i++) {
    unsigned c = T::code(s[i]);
    switch (c) {
      case '"':
      case '\\':
      case '\n':
        T::addunit(B, '\\');
        T::addunit(B, c);
        break;
      case 0: addbytes<T>(B, "\\000", 4); break;
      default: T::addunit(B, c); break;
    }
  }
  T::addunit(B, '"');
}

/* one unit of a `Q' item, in the lexer's own escapes; `digits' is the
** width of a hexadecimal escape (2 for bytes, 4 for wide units) */
template <class T> void addescaped(luaL_Buffer *B, unsigned u, int digits) {
  static const char CONTROLS[] = "abtnvfr"; /* units 7 to 13 */
  if (u >= 7 && u <= 13) {
    T::addunit(B, '\\');
    T::addunit(B, (unsigned char)CONTROLS[u - 7]);
  } else if (u == '"' || u == '\\') {
    T::addunit(B, '\\');
    T::addunit(B, u);
  } else if (u < 256 && isprint((int)u))
    T::addunit(B, u);
  else {
    char buff[16];
    int n = snprintf(buff, sizeof(buff), "\\x%0*x", digits, u);
    addbytes<T>(B, buff, (size_t)n);
  }
}

/* the `Q' item: a narrow or a wide literal, whatever the buffer's width */
template <class T> void addliteral(lua_State *L, luaL_Buffer *B, int arg) {
  if (lua_type(L, arg) == LUA_TWSTRING) {
    const LuaWChar *s = lua_towstring(L, arg);
    size_t l = lua_strlen(L, arg);
    T::addunit(B, 'L');
    T::addunit(B, '"');
    for (size_t i = 0; i < l; i++) addescaped<T>(B, s[i], 4);
  } else {
    size_t l;
    const char *s = luaL_checklstring(L, arg, &l);
    T::addunit(B, '"');
    for (size_t i = 0; i < l; i++) addescaped<T>(B, (unsigned char)s[i], 2);
  }
  T::addunit(B, '"');
}

/* the `b' item: the number as raw little-endian bytes; a wide buffer gets
** as many units as a narrow one gets bytes, the bytes packed two to a unit
** and the rest zero */
template <class T> void addbinary(lua_State *L, luaL_Buffer *B, int arg, unsigned sel) {
  unsigned char bytes[8];
  int n;
  switch (sel) {
    case 'b':
    case 'w':
    case 'd': {
      uint32_t v = checkbits(L, arg);
      n = (sel == 'b') ? 1 : (sel == 'w') ? 2 : 4;
      for (int i = 0; i < n; i++) bytes[i] = (unsigned char)(v >> (8 * i));
      break;
    }
    case 'f': {
      lua_Number d = luaL_checknumber(L, arg);
      float f;
      if (d > FLT_MAX && d < HUGE_VAL)
        f = (float)HUGE_VAL;
      else if (d < -FLT_MAX && d > -HUGE_VAL)
        f = -(float)HUGE_VAL;
      else
        f = (float)d;
      uint32_t bits;
      memcpy(&bits, &f, sizeof(bits));
      n = 4;
      for (int i = 0; i < n; i++) bytes[i] = (unsigned char)(bits >> (8 * i));
      break;
    }
    case 'F': {
      lua_Number d = luaL_checknumber(L, arg);
      uint64_t bits;
      memcpy(&bits, &d, sizeof(bits));
      n = 8;
      for (int i = 0; i < n; i++) bytes[i] = (unsigned char)(bits >> (8 * i));
      break;
    }
    default:
      /* another letter writes nothing, and its argument goes unread */
      return;
  }
  if (!T::WIDE) {
    addbytes<T>(B, (const char *)bytes, (size_t)n);
    return;
  }
  int units = (n + 1) / 2;
  for (int i = 0; i < units; i++) {
    unsigned lo = bytes[2 * i];
    unsigned hi = (2 * i + 1 < n) ? bytes[2 * i + 1] : 0;
    T::addunit(B, lo | (hi << 8));
  }
  for (int i = units; i < n; i++) T::addunit(B, 0);
}

template <class T> int format(luaL_Buffer *B, lua_State *L, int arg) {
  typedef typename T::Ch Ch;
  size_t sfl;
  const Ch *strfrmt = T::check(L, arg, &sfl);
  const Ch *strfrmt_end = strfrmt + sfl;
  T::buffinit(L, B);
  while (strfrmt < strfrmt_end) {
    unsigned c = T::code(*strfrmt++);
    if (c != L_ESC) {
      T::addunit(B, c);
      continue;
    }
    if (strfrmt < strfrmt_end && T::code(*strfrmt) == L_ESC) { /* %% */
      T::addunit(B, L_ESC);
      strfrmt++;
      continue;
    }
    /* a format item */
    if (strfrmt + 1 < strfrmt_end && isdigitu(T::code(*strfrmt)) &&
        T::code(*(strfrmt + 1)) == '$')
      luaL_error(L, T::OBSOLETEMSG);
    arg++;
    FormatSpec spec;
    strfrmt = scanformat<T>(L, strfrmt, strfrmt_end, &spec);
    if (strfrmt >= strfrmt_end) luaL_error(L, T::BADOPTIONMSG);
    char buff[MAX_ITEM];
    int n;
    switch (T::code(*strfrmt++)) {
      case 'c': {
        Ch unit = (Ch)luaL_checkint(L, arg);
        spec.precision = -1; /* a precision never cuts the character */
        addpadded<T>(B, spec, &unit, 1);
        break;
      }
      case 'd':
      case 'i': {
        int v = luaL_checkint(L, arg);
        if (plaininteger(spec))
          n = formatinteger(buff, spec, v < 0, v < 0 ? 0u - (uint32_t)v : (uint32_t)v, 10, false);
        else
          n = snprintf(buff, MAX_ITEM, spec.form, v);
        addbytes<T>(B, buff, (size_t)n);
        break;
      }
      case 'o':
      case 'u':
      case 'x':
      case 'X': {
        unsigned letter = T::code(*(strfrmt - 1));
        unsigned int v = checkbits(L, arg);
        if (plaininteger(spec))
          n = formatinteger(buff, spec, false, v,
                            letter == 'o' ? 8 : letter == 'u' ? 10 : 16, letter == 'X');
        else
          n = snprintf(buff, MAX_ITEM, spec.form, v);
        addbytes<T>(B, buff, (size_t)n);
        break;
      }
      case 'f': {
        double v = (double)luaL_checknumber(L, arg);
        n = formatfixed(buff, spec, v);
        if (n < 0) n = snprintf(buff, MAX_ITEM, spec.form, v);
        addbytes<T>(B, buff, (size_t)n);
        break;
      }
      case 'e':
      case 'E':
      case 'g':
      case 'G':
        n = snprintf(buff, MAX_ITEM, spec.form, (double)luaL_checknumber(L, arg));
        addbytes<T>(B, buff, (size_t)n);
        break;
      case 'q': addquoted<T>(L, B, arg); break;
      case 'Q': addliteral<T>(L, B, arg); break;
      case 's': {
        size_t l;
        const Ch *s = T::check(L, arg, &l);
        if (spec.precision < 0 && l >= 100) {
          /* no precision and too long to be formatted: keep the whole string */
          lua_pushvalue(L, arg);
          luaL_addvalue(B);
        } else
          addpadded<T>(B, spec, s, l);
        break;
      }
      case 'b': {
        if (strfrmt >= strfrmt_end) luaL_error(L, T::BADOPTIONMSG);
        addbinary<T>(L, B, arg, T::code(*strfrmt++));
        break;
      }
      default: /* also treat cases `pnLlh' */
        luaL_error(L, T::BADOPTIONMSG);
    }
  }
  return 1;
}

template <class T> int str_format(lua_State *L) {
  luaL_Buffer b;
  format<T>(&b, L, 1);
  luaL_pushresult(&b);
  return 1;
}

/*
** lualex(s, n): expands the backslash escapes of s as the lexer does in
** string literals. A nonzero n lets a hexadecimal escape take four digits,
** as in wide literals.
*/
template <class T> int str_lualex(lua_State *L) {
  typedef typename T::Ch Ch;
  size_t l;
  const Ch *s = T::check(L, 1, &l);
  bool wide = luaL_checkint(L, 2) != 0;
  const Ch *p = s, *end = s + l;
  luaL_Buffer b;
  T::buffinit(L, &b);
  while (p < end) {
    unsigned c = T::code(*p);
    if (c != '\\') {
      T::lexunit(&b, c, wide);
      p++;
      continue;
    }
    if (p + 1 >= end) luaL_argerror(L, 1, "unfinished escape (ends with `\\')");
    c = T::code(*(p + 1));
    switch (c) {
      case 'a': T::lexunit(&b, '\a', wide); p += 2; break;
      case 'b': T::lexunit(&b, '\b', wide); p += 2; break;
      case 'f': T::lexunit(&b, '\f', wide); p += 2; break;
      case 'n': T::lexunit(&b, '\n', wide); p += 2; break;
      case 'r': T::lexunit(&b, '\r', wide); p += 2; break;
      case 't': T::lexunit(&b, '\t', wide); p += 2; break;
      case 'v': T::lexunit(&b, '\v', wide); p += 2; break;
      case 'x': {
        const Ch *q = p + 2;
        if (q >= end || !isxdigitu(T::code(*q))) { /* a plain `x' */
          T::lexunit(&b, 'x', wide);
          p += 2;
          break;
        }
        unsigned v = 0;
        for (int i = 0; i < (wide ? 4 : 2) && q < end && isxdigitu(T::code(*q)); i++, q++)
          v = v * 16 + hexvalue(T::code(*q));
        T::lexunit(&b, v, wide);
        p = q;
        break;
      }
      default: {
        if (isdigitu(c)) {
          const Ch *q = p + 1;
          unsigned v = 0;
          for (int i = 0; i < 3 && q < end && isdigitu(T::code(*q)); i++, q++)
            v = v * 10 + (T::code(*q) - '0');
          T::lexunit(&b, v, wide);
          p = q;
        } else {
          T::lexunit(&b, c, wide);
          p += 2;
        }
      }
    }
  }
  luaL_pushresult(&b);
  return 1;
}

} // namespace strlib

#endif
