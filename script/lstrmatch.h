/*
** Pattern matching and the functions of the string library that work the
** same on narrow (8-bit) and wide (16-bit) strings.
**
** Everything here is a template over a unit traits class `T`, which the
** narrow library (lstrlib.cpp) and the wide library (lwstrlib.cpp) each
** define. The traits give:
**   Ch                    the unit type (char or LuaWChar)
**   WIDE, STRTYPE         whether units are 16-bit; the library's own string type
**   FRONTIER              whether `%f' is the frontier item
**   MAXUNIT               largest unit value
**   code(c)               a unit as an unsigned value
**   hasctype(u)           whether the C character classes apply to unit u
**   check(L, n, &l)       the argument as a string of units (errors name the type)
**   get(L, idx, &l)       units of a stack slot known to hold a string or number
**   push(L, s, l)         push a string of units
**   buffinit(L, B)        start a buffer of the right width
**   addunit(B, u)         append one unit
**   addunits(B, s, l)     append l units
**
** Subjects and patterns are delimited by their lengths, never by a
** terminating zero, so embedded zero units match literally and no step
** reads past the end of its input.
*/
#ifndef lstrmatch_h
#define lstrmatch_h

#include <cctype>
#include <cstring>
#include <string>

#include "lauxlib.h"
#include "lstrclass.h"
#include "lua.h"

namespace strlib {

const int L_ESC = '%';
const int MAXCAPTURES = 32;
const int CAP_UNFINISHED = -1;
const int CAP_POSITION = -2;
/* nesting limit of the matcher's recursion, so that a long pattern of
** optional items or captures fails with an error instead of exhausting
** the C stack */
const int MAXMATCHDEPTH = 200;
/* longest string the runtime can build (as concatenation's limit) */
const double MAXSTRINGSIZE = 4294967293.0;

/* ASCII tests that never depend on the locale (digits in patterns,
** replacement strings and escapes) */
inline bool isdigitu(unsigned c) { return c >= '0' && c <= '9'; }
inline bool isxdigitu(unsigned c) {
  return isdigitu(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
inline unsigned hexvalue(unsigned c) {
  return isdigitu(c) ? c - '0' : (c | 0x20) - 'a' + 10;
}

/* positions and counts follow the runtime's rule for a long (luaL_checklong),
** whose ends lie far beyond the longest string: a string of more than 2^31
** units keeps every position, and posrelat's sum cannot overflow */
inline long long posrelat(long long pos, size_t len) {
  /* relative positions count back from the end: -1 is the last unit */
  return (pos >= 0) ? pos : (long long)len + pos + 1;
}

template <class T> struct MatchState;


template <class T> int check_capture(MatchState<T> *ms, unsigned l) {
  int i = (int)l - '1';
  if (i < 0 || i >= ms->level || ms->capture[i].len == CAP_UNFINISHED)
    return luaL_error(ms->L, "invalid capture index");
  return i;
}

template <class T> int capture_to_close(MatchState<T> *ms) {
  int level = ms->level;
  for (level--; level >= 0; level--)
    if (ms->capture[level].len == CAP_UNFINISHED) return level;
  return luaL_error(ms->L, "invalid pattern capture");
}

/* the end of the single-unit item at p, or NULL when the pattern ends
** inside it: `msg' then tells why */
template <class T>
const typename T::Ch *itemend(const typename T::Ch *p, const typename T::Ch *p_end,
                              const char **msg) {
  unsigned c = T::code(*p++);
  if (c == L_ESC) {
    if (p >= p_end) {
      *msg = "malformed pattern (ends with `%%')";
      return NULL;
    }
    return p + 1;
  }
  if (c == '[') {
    if (p < p_end && T::code(*p) == '^') p++;
    do { /* look for a `]' */
      if (p >= p_end) {
        *msg = "malformed pattern (missing `]')";
        return NULL;
      }
      if (T::code(*(p++)) == L_ESC && p < p_end) p++; /* skip escapes (e.g. `%]') */
    } while (p == p_end || T::code(*p) != ']');
    return p + 1;
  }
  return p;
}

template <class T>
const typename T::Ch *classend(MatchState<T> *ms, const typename T::Ch *p) {
  const char *msg;
  const typename T::Ch *ep = itemend<T>(p, ms->p_end, &msg);
  if (ep == NULL) luaL_error(ms->L, msg);
  return ep;
}

/* the class letters are ASCII: setting the case bit turns their capitals
   into the small letters and no other unit into one */
template <class T> bool match_class(const MatchState<T> *ms, unsigned c, unsigned cl) {
  unsigned letter = cl | 0x20;
  bool res;
  if (letter == 'z')
    res = (c == 0);
  else {
    unsigned mask = CharClasses::mask(letter);
    if (mask == 0) return cl == c; /* an escaped unit stands for itself */
    res = T::hasctype(c) && ms->classes.in(c, mask);
  }
  /* an upper-case class letter stands for the complement */
  return (cl & 0x20) ? res : !res;
}

/* p points at the `[', ec at the closing `]' */
template <class T>
bool matchbracketclass(const MatchState<T> *ms, unsigned c, const typename T::Ch *p,
                       const typename T::Ch *ec) {
  bool sig = true;
  if (T::code(*(p + 1)) == '^') {
    sig = false;
    p++; /* skip the `^' */
  }
  while (++p < ec) {
    if (T::code(*p) == L_ESC) {
      p++;
      if (match_class(ms, c, T::code(*p))) return sig;
    } else if (T::code(*(p + 1)) == '-' && (p + 2 < ec)) {
      p += 2;
      if (T::code(*(p - 2)) <= c && c <= T::code(*p)) return sig;
    } else if (T::code(*p) == c)
      return sig;
  }
  return !sig;
}

template <class T>
bool singlematch(const MatchState<T> *ms, unsigned c, const typename T::Ch *p,
                 const typename T::Ch *ep) {
  switch (T::code(*p)) {
    case '.': return true; /* matches any char */
    case L_ESC: return match_class(ms, c, T::code(*(p + 1)));
    case '[': return matchbracketclass(ms, c, p, ep - 1);
    default: return (T::code(*p) == c);
  }
}

/*
** A single-unit item decoded once, for the loops that test it against many
** units: repetitions, and the search for where a match can start.
*/
template <class T> struct Item {
  typedef typename T::Ch Ch;
  enum Kind { ANY, UNIT, CLASS, NOTCLASS, ZERO, NOTZERO, SET };
  Kind kind;
  unsigned arg;      /* UNIT: the unit; CLASS, NOTCLASS: the class mask */
  const Ch *p, *ec;  /* SET: the `[' and the closing `]' */

  void decode(const typename T::Ch *ip, const typename T::Ch *ep) {
    unsigned c = T::code(*ip);
    arg = 0;
    p = ec = NULL;
    if (c == '.')
      kind = ANY;
    else if (c == '[') {
      kind = SET;
      p = ip;
      ec = ep - 1;
    } else if (c != L_ESC) {
      kind = UNIT;
      arg = c;
    } else {
      unsigned cl = T::code(*(ip + 1));
      unsigned letter = cl | 0x20;
      bool small = (cl & 0x20) != 0;
      arg = (letter == 'z') ? 0 : CharClasses::mask(letter);
      if (letter == 'z')
        kind = small ? ZERO : NOTZERO;
      else if (arg != 0)
        kind = small ? CLASS : NOTCLASS;
      else {
        kind = UNIT;
        arg = cl;
      }
    }
  }

  bool matches(const MatchState<T> *ms, unsigned c) const {
    switch (kind) {
      case ANY: return true;
      case UNIT: return c == arg;
      case CLASS: return T::hasctype(c) && ms->classes.in(c, arg);
      case NOTCLASS: return !(T::hasctype(c) && ms->classes.in(c, arg));
      case ZERO: return c == 0;
      case NOTZERO: return c != 0;
      default: return matchbracketclass(ms, c, p, ec);
    }
  }

  /* the end of the run of units from s that match the item */
  const Ch *span(const MatchState<T> *ms, const Ch *s) const {
    const Ch *e = ms->src_end;
    switch (kind) {
      case ANY: return e;
      case UNIT:
        while (s < e && T::code(*s) == arg) s++;
        return s;
      case CLASS:
        while (s < e && T::hasctype(T::code(*s)) && ms->classes.in(T::code(*s), arg)) s++;
        return s;
      default:
        while (s < e && matches(ms, T::code(*s))) s++;
        return s;
    }
  }

  /* the first unit from s on that matches the item, or the subject's end */
  const Ch *seek(const MatchState<T> *ms, const Ch *s) const {
    const Ch *e = ms->src_end;
    switch (kind) {
      case ANY: return s;
      case UNIT: {
        if (s >= e) return e;
        const Ch *f = std::char_traits<Ch>::find(s, (size_t)(e - s), (Ch)arg);
        return f ? f : e;
      }
      case CLASS:
        while (s < e && !(T::hasctype(T::code(*s)) && ms->classes.in(T::code(*s), arg))) s++;
        return s;
      default:
        while (s < e && !matches(ms, T::code(*s))) s++;
        return s;
    }
  }
};

/*
** What leads the pattern from one position: the single-unit item that a
** match from there must match first, reached through nothing but the
** opening and closing of captures, and neither optional nor repeated from
** zero. Each capture step on the way is one more nested match call.
*/
template <class T> struct Lead {
  bool found;    /* false: no such item */
  int steps;     /* captures opened or closed before the item */
  int opens;     /* captures (positions included) opened on the way */
  int closes;    /* captures closed on the way that were open before it */
  Item<T> item;

  void find(const typename T::Ch *p, const typename T::Ch *p_end) {
    found = false;
    steps = opens = closes = 0;
    int opened = 0; /* unfinished captures opened on the way */
    for (;; steps++) {
      if (p >= p_end || steps >= MAXMATCHDEPTH) return;
      unsigned c = T::code(*p);
      if (c == '(') {
        if (p + 1 < p_end && T::code(*(p + 1)) == ')') /* a position */
          p += 2;
        else {
          opened++;
          p++;
        }
        opens++;
      } else if (c == ')') {
        if (opened > 0)
          opened--;
        else
          closes++;
        p++;
      } else
        break;
    }
    unsigned c = T::code(*p);
    if (c == L_ESC) {
      if (p + 1 >= p_end) return;
      unsigned next = T::code(*(p + 1));
      if (next == 'b' || (next == 'f' && T::FRONTIER) || isdigitu(next)) return;
    } else if (c == '$' && p + 1 == p_end)
      return;
    const char *msg;
    const typename T::Ch *ep = itemend<T>(p, p_end, &msg);
    if (ep == NULL) return;
    if (ep < p_end) {
      unsigned q = T::code(*ep);
      if (q == '?' || q == '*' || q == '-') return;
    }
    item.decode(p, ep);
    found = true;
  }
};

/* the number of pattern positions whose leads a match remembers */
const int LEADCACHE = 64;

template <class T> struct MatchState {
  typedef typename T::Ch Ch;
  const Ch *src_init; /* init of source string */
  const Ch *src_end;  /* end (`\0') of source string */
  const Ch *p_end;    /* end of the pattern */
  lua_State *L;
  int level; /* total number of captures (finished or unfinished) */
  int depth; /* nesting of match calls */
  CharClasses classes; /* the C runtime's classes, read once per call */
  const Ch *p_init; /* start of the pattern */
  /* what leads the pattern from its first LEADCACHE positions, each
  ** worked out when first needed (its bit in `leadknown') */
  unsigned long long leadknown;
  Lead<T> leads[LEADCACHE];
  struct {
    const Ch *init;
    ptrdiff_t len;
  } capture[MAXCAPTURES];
};

/*
** Whether, in the present state of ms, a match of the pattern from p fails
** without raising anything unless the unit where it starts matches the
** item that leads the pattern there. Then *it is that item, and a search
** may pass over the units it does not match instead of trying them.
*/
template <class T>
bool leadingitem(MatchState<T> *ms, const typename T::Ch *p, Item<T> *it) {
  Lead<T> local;
  const Lead<T> *lead = &local;
  ptrdiff_t at = p - ms->p_init;
  if (at >= 0 && at < LEADCACHE) {
    lead = &ms->leads[at];
    if (!(ms->leadknown & (1ull << at))) {
      ms->leads[at].find(p, ms->p_end);
      ms->leadknown |= (1ull << at);
    }
  } else
    local.find(p, ms->p_end);
  if (!lead->found) return false;
  /* every nested call checks the depth, every opening the number of captures */
  if (ms->depth + lead->steps >= MAXMATCHDEPTH) return false;
  if (ms->level + lead->opens > MAXCAPTURES) return false;
  if (lead->closes > 0) {
    int open = 0;
    for (int i = 0; i < ms->level; i++)
      if (ms->capture[i].len == CAP_UNFINISHED) open++;
    if (open < lead->closes) return false;
  }
  *it = lead->item;
  return true;
}

template <class T>
const typename T::Ch *match(MatchState<T> *ms, const typename T::Ch *s,
                            const typename T::Ch *p);

template <class T>
const typename T::Ch *matchbalance(MatchState<T> *ms, const typename T::Ch *s,
                                   const typename T::Ch *p) {
  if (p >= ms->p_end || p + 1 >= ms->p_end) luaL_error(ms->L, "unbalanced pattern");
  if (s >= ms->src_end || T::code(*s) != T::code(*p)) return NULL;
  unsigned b = T::code(*p);
  unsigned e = T::code(*(p + 1));
  int cont = 1;
  while (++s < ms->src_end) {
    if (T::code(*s) == e) {
      if (--cont == 0) return s + 1;
    } else if (T::code(*s) == b)
      cont++;
  }
  return NULL; /* string ends out of balance */
}

template <class T>
const typename T::Ch *max_expand(MatchState<T> *ms, const typename T::Ch *s,
                                 const typename T::Ch *p, const typename T::Ch *ep) {
  Item<T> item;
  item.decode(p, ep);
  ptrdiff_t i = item.span(ms, s) - s; /* counts maximum expand for item */
  Item<T> next;
  if (i > 0 && leadingitem(ms, ep + 1, &next)) {
    /* try only where the rest can start */
    for (; i >= 0; i--) {
      const typename T::Ch *t = s + i;
      if (t < ms->src_end && next.matches(ms, T::code(*t))) {
        const typename T::Ch *res = match(ms, t, ep + 1);
        if (res) return res;
      }
    }
    return NULL;
  }
  /* keeps trying to match with the maximum repetitions */
  while (i >= 0) {
    const typename T::Ch *res = match(ms, (s + i), ep + 1);
    if (res) return res;
    i--; /* else didn't match; reduce 1 repetition to try again */
  }
  return NULL;
}

template <class T>
const typename T::Ch *min_expand(MatchState<T> *ms, const typename T::Ch *s,
                                 const typename T::Ch *p, const typename T::Ch *ep) {
  Item<T> item, next;
  item.decode(p, ep);
  bool lead = leadingitem(ms, ep + 1, &next);
  for (;;) {
    if (!lead || (s < ms->src_end && next.matches(ms, T::code(*s)))) {
      const typename T::Ch *res = match(ms, s, ep + 1);
      if (res != NULL) return res;
    }
    if (s < ms->src_end && item.matches(ms, T::code(*s)))
      s++; /* try with one more repetition */
    else
      return NULL;
  }
}

template <class T>
const typename T::Ch *start_capture(MatchState<T> *ms, const typename T::Ch *s,
                                    const typename T::Ch *p, int what) {
  int level = ms->level;
  if (level >= MAXCAPTURES) luaL_error(ms->L, "too many captures");
  ms->capture[level].init = s;
  ms->capture[level].len = what;
  ms->level = level + 1;
  const typename T::Ch *res = match<T>(ms, s, p);
  if (res == NULL) ms->level--; /* match failed: undo capture */
  return res;
}

template <class T>
const typename T::Ch *end_capture(MatchState<T> *ms, const typename T::Ch *s,
                                  const typename T::Ch *p) {
  int l = capture_to_close(ms);
  ms->capture[l].len = s - ms->capture[l].init; /* close capture */
  const typename T::Ch *res = match<T>(ms, s, p);
  if (res == NULL) ms->capture[l].len = CAP_UNFINISHED; /* undo capture */
  return res;
}

template <class T>
const typename T::Ch *match_capture(MatchState<T> *ms, const typename T::Ch *s, unsigned l) {
  int i = check_capture(ms, l);
  ptrdiff_t len = ms->capture[i].len;
  if (len >= 0 && ms->src_end - s >= len &&
      memcmp(ms->capture[i].init, s, (size_t)len * sizeof(typename T::Ch)) == 0)
    return s + len;
  return NULL;
}

template <class T>
const typename T::Ch *do_match(MatchState<T> *ms, const typename T::Ch *s,
                               const typename T::Ch *p) {
  typedef typename T::Ch Ch;
init: /* using goto's to optimize tail recursion */
  if (p == ms->p_end) return s; /* end of pattern: match succeeded */
  switch (T::code(*p)) {
    case '(': { /* start capture */
      if (p + 1 < ms->p_end && T::code(*(p + 1)) == ')') /* position capture? */
        return start_capture(ms, s, p + 2, CAP_POSITION);
      return start_capture(ms, s, p + 1, CAP_UNFINISHED);
    }
    case ')': /* end capture */
      return end_capture(ms, s, p + 1);
    case L_ESC: {
      if (p + 1 >= ms->p_end) goto dflt; /* reports the malformed pattern */
      unsigned next = T::code(*(p + 1));
      if (next == 'b') { /* balanced string? */
        s = matchbalance(ms, s, p + 2);
        if (s == NULL) return NULL;
        p += 4;
        goto init;
      }
      if (next == 'f' && T::FRONTIER) { /* frontier? */
        p += 2;
        if (p >= ms->p_end || T::code(*p) != '[')
          luaL_error(ms->L, "missing `[' after `%%f' in pattern");
        const Ch *ep = classend(ms, p); /* points to what is next */
        unsigned previous = (s == ms->src_init) ? 0 : T::code(*(s - 1));
        unsigned current = (s < ms->src_end) ? T::code(*s) : 0;
        if (matchbracketclass(ms, previous, p, ep - 1) ||
            !matchbracketclass(ms, current, p, ep - 1))
          return NULL;
        p = ep;
        goto init;
      }
      if (isdigitu(next)) { /* back-reference %0-%9 */
        s = match_capture(ms, s, next);
        if (s == NULL) return NULL;
        p += 2;
        goto init;
      }
      goto dflt;
    }
    case '$': {
      if (p + 1 == ms->p_end) /* is the `$' the last char in pattern? */
        return (s == ms->src_end) ? s : NULL;
      goto dflt;
    }
    default:
    dflt: { /* it is a pattern item */
      const Ch *ep = classend(ms, p); /* points to what is next */
      bool m = s < ms->src_end && singlematch(ms, T::code(*s), p, ep);
      unsigned q = (ep < ms->p_end) ? T::code(*ep) : 0;
      switch (q) {
        case '?': { /* optional */
          const Ch *res;
          if (m && ((res = match(ms, s + 1, ep + 1)) != NULL)) return res;
          p = ep + 1;
          goto init;
        }
        case '*': /* 0 or more repetitions */
          return max_expand(ms, s, p, ep);
        case '+': /* 1 or more repetitions */
          return (m ? max_expand(ms, s + 1, p, ep) : NULL);
        case '-': /* 0 or more repetitions (minimum) */
          return min_expand(ms, s, p, ep);
        default:
          if (!m) return NULL;
          s++;
          p = ep;
          goto init;
      }
    }
  }
}

template <class T>
inline const typename T::Ch *match(MatchState<T> *ms, const typename T::Ch *s,
                                   const typename T::Ch *p) {
  if (ms->depth >= MAXMATCHDEPTH) luaL_error(ms->L, "pattern too complex");
  ms->depth++;
  const typename T::Ch *res = do_match(ms, s, p);
  ms->depth--;
  return res;
}

template <class T>
void matchinit(MatchState<T> *ms, lua_State *L, const typename T::Ch *s, size_t ls,
               const typename T::Ch *p, const typename T::Ch *p_end) {
  ms->L = L;
  ms->p_init = p;
  ms->leadknown = 0;
  ms->src_init = s;
  ms->src_end = s + ls;
  ms->p_end = p_end;
  ms->level = 0;
  ms->depth = 0;
}

template <class T> void push_onecapture(MatchState<T> *ms, int i) {
  ptrdiff_t l = ms->capture[i].len;
  if (l == CAP_UNFINISHED) luaL_error(ms->L, "unfinished capture");
  if (l == CAP_POSITION)
    lua_pushnumber(ms->L, (lua_Number)(ms->capture[i].init - ms->src_init + 1));
  else
    T::push(ms->L, ms->capture[i].init, (size_t)l);
}

template <class T>
int push_captures(MatchState<T> *ms, const typename T::Ch *s, const typename T::Ch *e) {
  if (ms->level == 0) { /* no explicit captures: nothing, or the whole match */
    if (!s) return 0;
    T::push(ms->L, s, (size_t)(e - s));
    return 1;
  }
  luaL_checkstack(ms->L, ms->level, "too many captures");
  for (int i = 0; i < ms->level; i++) push_onecapture(ms, i);
  return ms->level;
}

template <class Ch>
const Ch *lmemfind(const Ch *s1, size_t l1, const Ch *s2, size_t l2) {
  if (l2 == 0) return s1; /* empty strings are everywhere */
  if (l2 > l1) return NULL;
  const Ch *last = s1 + (l1 - l2);
  for (const Ch *init = s1; init <= last; init++) {
    init = std::char_traits<Ch>::find(init, (size_t)(last - init) + 1, *s2);
    if (init == NULL) return NULL;
    if (std::char_traits<Ch>::compare(init + 1, s2 + 1, l2 - 1) == 0) return init;
  }
  return NULL;
}

/* whether a pattern holds one of the units that make it more than plain
** text: ^ $ * + ? . ( [ % - */
template <class T> bool hasspecials(const typename T::Ch *p, size_t l) {
  for (size_t i = 0; i < l; i++) {
    switch (T::code(p[i])) {
      case '^': case '$': case '*': case '+': case '?':
      case '.': case '(': case '[': case '%': case '-':
        return true;
      default: break;
    }
  }
  return false;
}

/* ---------------------------------------------------------------------
** the library functions
** --------------------------------------------------------------------- */

template <class T> int str_len(lua_State *L) {
  size_t l;
  T::check(L, 1, &l);
  lua_pushnumber(L, (lua_Number)l);
  return 1;
}

template <class T> int str_sub(lua_State *L) {
  size_t l;
  const typename T::Ch *s = T::check(L, 1, &l);
  long long start = posrelat(luaL_checklong(L, 2), l);
  long long end = posrelat(luaL_optlong(L, 3, -1), l);
  if (start < 1) start = 1;
  if (end > (long long)l) end = (long long)l;
  if (start <= end)
    T::push(L, s + start - 1, (size_t)(end - start + 1));
  else
    T::push(L, s, 0);
  return 1;
}

template <class T, bool UPPER> int str_case(lua_State *L) {
  size_t l;
  const typename T::Ch *s = T::check(L, 1, &l);
  luaL_Buffer b;
  T::buffinit(L, &b);
  typename T::Ch piece[LUAL_BUFFERSIZE / sizeof(typename T::Ch)];
  const size_t room = sizeof(piece) / sizeof(piece[0]);
  for (size_t i = 0; i < l;) {
    /* the tables are read again for each piece: a collection while the
    ** result grows may run a finalizer that changes the locale */
    CaseMap cases;
    size_t n = (l - i < room) ? l - i : room;
    for (size_t k = 0; k < n; k++) {
      unsigned c = T::code(s[i + k]);
      if (T::hasctype(c)) c = UPPER ? cases.toupper(c) : cases.tolower(c);
      piece[k] = (typename T::Ch)c;
    }
    T::addunits(&b, piece, n);
    i += n;
  }
  luaL_pushresult(&b);
  return 1;
}

template <class T> int str_rep(lua_State *L) {
  size_t l;
  const typename T::Ch *s = T::check(L, 1, &l);
  long long n = luaL_checklong(L, 2);
  luaL_Buffer b;
  T::buffinit(L, &b);
  if (l > 0 && n > 0) {
    if ((double)l * (double)n > MAXSTRINGSIZE) luaL_error(L, "string size overflow");
    while (n-- > 0) T::addunits(&b, s, l);
  }
  luaL_pushresult(&b);
  return 1;
}

template <class T> int str_byte(lua_State *L) {
  size_t l;
  const typename T::Ch *s = T::check(L, 1, &l);
  long long pos = posrelat(luaL_optlong(L, 2, 1), l);
  if (pos <= 0 || pos > (long long)l) { /* index out of range? */
    if (T::WIDE) luaL_argerror(L, 2, "out of range");
    return 0; /* no answer */
  }
  lua_pushnumber(L, (lua_Number)T::code(s[pos - 1]));
  return 1;
}

template <class T> int str_char(lua_State *L) {
  int n = lua_gettop(L); /* number of arguments */
  luaL_Buffer b;
  T::buffinit(L, &b);
  for (int i = 1; i <= n; i++) {
    int c = luaL_checkint(L, i);
    luaL_argcheck(L, c >= 0 && (unsigned)c <= T::MAXUNIT, i, "invalid value");
    T::addunit(&b, (unsigned)c);
  }
  luaL_pushresult(&b);
  return 1;
}

template <class T> int str_find(lua_State *L) {
  typedef typename T::Ch Ch;
  size_t l1, l2;
  const Ch *s = T::check(L, 1, &l1);
  const Ch *p = T::check(L, 2, &l2);
  long long init = posrelat(luaL_optlong(L, 3, 1), l1) - 1;
  if (T::WIDE) {
    luaL_argcheck(L, init >= 0 && init <= (long long)l1, 3, "out of range");
  } else if (init < 0)
    init = 0;
  else if (init > (long long)l1)
    init = (long long)l1;
  if (lua_toboolean(L, 4) || !hasspecials<T>(p, l2)) {
    /* a plain search */
    const Ch *s2 = lmemfind(s + init, l1 - (size_t)init, p, l2);
    if (s2) {
      lua_pushnumber(L, (lua_Number)(s2 - s + 1));
      lua_pushnumber(L, (lua_Number)(s2 - s + l2));
      return 2;
    }
  } else {
    MatchState<T> ms;
    const Ch *p_end = p + l2;
    int anchor = (T::code(*p) == '^') ? (p++, 1) : 0;
    const Ch *s1 = s + init;
    matchinit(&ms, L, s, l1, p, p_end);
    Item<T> first;
    bool lead = !anchor && leadingitem(&ms, p, &first);
    do {
      const Ch *res;
      if (lead) { /* go to the next unit where a match can start */
        s1 = first.seek(&ms, s1);
        if (s1 == ms.src_end) break;
      }
      ms.level = 0;
      ms.depth = 0;
      if ((res = match(&ms, s1, p)) != NULL) {
        lua_pushnumber(L, (lua_Number)(s1 - s + 1)); /* start */
        lua_pushnumber(L, (lua_Number)(res - s));    /* end */
        return push_captures<T>(&ms, NULL, NULL) + 2;
      }
    } while (s1++ < ms.src_end && !anchor);
  }
  lua_pushnil(L); /* not found */
  return 1;
}

template <class T> int gfind_aux(lua_State *L) {
  typedef typename T::Ch Ch;
  size_t ls, lp;
  const Ch *s = T::get(L, lua_upvalueindex(1), &ls);
  const Ch *p = T::get(L, lua_upvalueindex(2), &lp);
  MatchState<T> ms;
  matchinit(&ms, L, s, ls, p, p + lp);
  Item<T> first;
  bool lead = leadingitem(&ms, p, &first);
  for (size_t i = (size_t)lua_tonumber(L, lua_upvalueindex(3)); i <= ls; i++) {
    if (lead) { /* go to the next unit where a match can start */
      i = (size_t)(first.seek(&ms, s + i) - s);
      if (i == ls) break;
    }
    const Ch *src = s + i;
    const Ch *e;
    ms.level = 0;
    ms.depth = 0;
    if ((e = match(&ms, src, p)) != NULL) {
      size_t newstart = (size_t)(e - s);
      if (e == src) newstart++; /* empty match? go at least one position */
      lua_pushnumber(L, (lua_Number)newstart);
      lua_replace(L, lua_upvalueindex(3));
      return push_captures(&ms, src, e);
    }
  }
  return 0; /* not found */
}

template <class T> int str_gfind(lua_State *L) {
  T::check(L, 1, NULL);
  T::check(L, 2, NULL);
  lua_settop(L, 2);
  lua_pushnumber(L, 0);
  lua_pushcclosure(L, gfind_aux<T>, 3);
  return 1;
}

/* the replacement for one match: the repl string with its captures, or the
** result of the repl function when it is a string of this library's width
** or a number (anything else replaces the match with nothing) */
template <class T>
void add_value(MatchState<T> *ms, luaL_Buffer *b, const typename T::Ch *s,
               const typename T::Ch *e) {
  lua_State *L = ms->L;
  if (lua_type(L, 3) != LUA_TFUNCTION) {
    size_t l;
    const typename T::Ch *news = T::get(L, 3, &l);
    size_t i = 0;
    while (i < l) {
      size_t run = i; /* copy the plain units up to the next `%' at once */
      while (run < l && T::code(news[run]) != L_ESC) run++;
      T::addunits(b, news + i, run - i);
      if (run == l) break;
      i = run + 1;
      if (i >= l) luaL_error(L, "malformed replacement (ends with `%%')");
      unsigned c = T::code(news[i++]);
      if (!isdigitu(c))
        T::addunit(b, c);
      else {
        int level = check_capture(ms, c);
        if (ms->capture[level].len >= 0) /* the captured units themselves */
          T::addunits(b, ms->capture[level].init, (size_t)ms->capture[level].len);
        else {
          push_onecapture(ms, level);
          luaL_addvalue(b); /* add capture to accumulated result */
        }
      }
    }
  } else {
    lua_pushvalue(L, 3);
    int n = push_captures(ms, s, e);
    lua_call(L, n, 1);
    int t = lua_type(L, -1);
    if (t == T::STRTYPE || t == LUA_TNUMBER)
      luaL_addvalue(b); /* add return to accumulated result */
    else
      lua_pop(L, 1);
  }
}

template <class T> int str_gsub(lua_State *L) {
  typedef typename T::Ch Ch;
  size_t srcl, lp;
  const Ch *src = T::check(L, 1, &srcl);
  const Ch *p = T::check(L, 2, &lp);
  long long max_s = luaL_optlong(L, 4, srcl + 1);
  int tr = lua_type(L, 3);
  luaL_argcheck(L, tr == T::STRTYPE || tr == LUA_TNUMBER || tr == LUA_TFUNCTION, 3,
                "string or function expected");
  if (tr == LUA_TNUMBER) {
    size_t lr;
    T::get(L, 3, &lr); /* converted once, in place */
  }
  const Ch *p_end = p + lp;
  int anchor = (p < p_end && T::code(*p) == '^') ? (p++, 1) : 0;
  long long n = 0;
  MatchState<T> ms;
  luaL_Buffer b;
  T::buffinit(L, &b);
  matchinit(&ms, L, src, srcl, p, p_end);
  Item<T> first;
  bool lead = !anchor && leadingitem(&ms, p, &first);
  while (n < max_s) {
    const Ch *e;
    /* the replacement, or a collection while the result grows, may have
    ** run script code that changed the locale */
    ms.classes = CharClasses();
    if (lead) { /* copy the units where no match can start */
      const Ch *next = first.seek(&ms, src);
      T::addunits(&b, src, (size_t)(next - src));
      src = next;
      if (src == ms.src_end) break;
    }
    ms.level = 0;
    ms.depth = 0;
    e = match(&ms, src, p);
    if (e) {
      n++;
      add_value(&ms, &b, src, e);
    }
    if (e && e > src) /* non empty match? */
      src = e;        /* skip it */
    else if (src < ms.src_end)
      T::addunit(&b, T::code(*src++));
    else
      break;
    if (anchor) break;
  }
  T::addunits(&b, src, (size_t)(ms.src_end - src));
  luaL_pushresult(&b);
  lua_pushnumber(L, (lua_Number)n); /* number of substitutions */
  return 2;
}

} // namespace strlib

#endif
