/*
** Lexical analyzer.
** Source text arrives as 16-bit units. Names, numbers and narrow strings
** keep the low byte of each unit; wide-string literals keep whole units.
*/
#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "lua.h"

#include "ldo.h"
#include "llex.h"
#include "lobject.h"
#include "lparser.h"
#include "lstate.h"
#include "lstring.h"
#include "lzio.h"

#define next(LS) (LS->current = zgetc(LS->z))

/* ORDER RESERVED */
static const char *const token2string[] = {
  "and", "break", "continue", "do", "else", "elseif", "end", "false",
  "for", "function", "if", "in", "local", "nil", "not", "or", "repeat",
  "return", "then", "true", "until", "while", "*name", "..", "...", "==",
  ">=", "<=", "~=", "*number", "*string", "*wstring", "<<", ">>", "<eof>"
};

/* room for the chunk id in error messages */
#define MAXSRC 80

/* the largest line number before "too many lines" */
#define MAXLINES (INT_MAX - 2)

/* the classification of units: only ASCII forms names and numbers */
static int isunitdigit(int c) { return c >= '0' && c <= '9'; }
static int isunitalpha(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
static int isunitspace(int c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\n';
}
static int hexvalue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void luaX_init(lua_State *L) {
  for (int i = 0; i < NUM_RESERVED; i++) {
    TString *ts = luaS_new(L, token2string[i]);
    luaS_fix(ts); /* reserved words are never collected */
    ts->tsv.reserved = static_cast<lu_byte>(i + 1);
  }
}

void luaX_checklimit(LexState *ls, int val, int limit, const char *msg) {
  if (val > limit) {
    msg = luaO_pushfstring(ls->L, "too many %s (limit=%d)", msg, limit);
    luaX_syntaxerror(ls, msg);
  }
}

void luaX_errorline(LexState *ls, const char *s, const char *token, int line) {
  lua_State *L = ls->L;
  char buff[MAXSRC];
  luaO_chunkid(buff, getstr(ls->source), MAXSRC);
  luaO_pushfstring(L, "%s:%d: %s near `%s'", buff, line, s, token);
  luaD_throw(L, LUA_ERRSYNTAX);
}

[[noreturn]] static void luaX_error(LexState *ls, const char *s, const char *token) {
  luaX_errorline(ls, s, token, ls->linenumber);
}

/* the text of the token being scanned, held in the buffer */
static const char *scannedtext(LexState *ls) {
  return luaZ_buffer(ls->buff);
}

void luaX_syntaxerror(LexState *ls, const char *msg) {
  const char *lasttoken;
  switch (ls->t.token) {
    case TK_NAME:
      lasttoken = getstr(ls->t.seminfo.ts);
      break;
    case TK_WSTRING: /* its units are not narrow text: quote the opening mark */
      lasttoken = "\"";
      break;
    case TK_STRING:
    case TK_NUMBER:
      lasttoken = scannedtext(ls);
      break;
    default:
      lasttoken = luaX_token2str(ls, ls->t.token);
      break;
  }
  luaX_error(ls, msg, lasttoken);
}

const char *luaX_token2str(LexState *ls, int token) {
  if (token < FIRST_RESERVED)
    return luaO_pushfstring(ls->L, "%c", token);
  return token2string[token - FIRST_RESERVED];
}

[[noreturn]] static void luaX_lexerror(LexState *ls, const char *s, int token) {
  if (token == TK_EOS)
    luaX_error(ls, s, luaX_token2str(ls, token));
  else
    luaX_error(ls, s, scannedtext(ls));
}

static void inclinenumber(LexState *LS) {
  next(LS); /* skip `\n' */
  ++LS->linenumber;
  luaX_checklimit(LS, LS->linenumber, MAXLINES, "lines in a chunk");
}

void luaX_setinput(lua_State *L, LexState *LS, ZIO *z, TString *source) {
  LS->L = L;
  LS->lookahead.token = TK_EOS; /* no look-ahead token */
  LS->z = z;
  LS->fs = NULL;
  LS->linenumber = 1;
  LS->lastline = 1;
  LS->source = source;
  LS->nestlevel = 0;
  next(LS); /* read first unit */
  if (LS->current == '#') {
    do { /* skip first line */
      next(LS);
    } while (LS->current != '\n' && LS->current != EOZ);
  }
}

/*
** =======================================================
** LEXICAL ANALYZER
** =======================================================
*/

/* makes room for `n' bytes at byte offset `l' of the token buffer */
static char *reserve(LexState *LS, size_t l, size_t n) {
  size_t need = l + n;
  if (need > luaZ_sizebuffer(LS->buff))
    luaZ_openspace(LS->L, LS->buff, need * 2);
  return luaZ_buffer(LS->buff) + l;
}

/* stores the low byte of `c' */
static void save(LexState *LS, int c, size_t &l) {
  *reserve(LS, l, 1) = static_cast<char>(c);
  l++;
}

#define save_and_next(LS, l) (save(LS, LS->current, l), next(LS))

/* stores a whole unit; `l' counts units */
static void saveunit(LexState *LS, int c, size_t &l) {
  LuaWChar u = static_cast<LuaWChar>(c);
  memcpy(reserve(LS, l * sizeof(LuaWChar), sizeof(LuaWChar)), &u, sizeof(u));
  l++;
}

static size_t readname(LexState *LS, size_t l) {
  while (isunitalpha(LS->current) || isunitdigit(LS->current) || LS->current == '_')
    save_and_next(LS, l);
  save(LS, '\0', l);
  return l - 1;
}

/* `0x' and up to 8 hex digits into a signed 32-bit value */
static void read_hex(LexState *LS, size_t l, SemInfo *seminfo) {
  uint32_t v = 0;
  int digits = 0;
  save_and_next(LS, l); /* the `x' */
  while (digits < 8 && hexvalue(LS->current) >= 0) {
    v = (v << 4) | static_cast<uint32_t>(hexvalue(LS->current));
    save_and_next(LS, l);
    digits++;
  }
  save(LS, '\0', l);
  if (digits == 0) /* `0x' alone is no integer */
    luaX_lexerror(LS, "malformed integer", TK_NUMBER);
  seminfo->r = static_cast<lua_Number>(static_cast<int32_t>(v));
}

/* LUA_NUMBER */
static void read_numeral(LexState *LS, int comma, SemInfo *seminfo) {
  size_t l = 0;
  int fractional = comma;
  if (comma) save(LS, '.', l);
  if (LS->current == '0') {
    save_and_next(LS, l);
    if (LS->current == 'x') {
      read_hex(LS, l, seminfo);
      return;
    }
  }
  while (isunitdigit(LS->current))
    save_and_next(LS, l);
  if (LS->current == '.') {
    fractional = 1;
    save_and_next(LS, l);
    if (LS->current == '.') {
      save_and_next(LS, l);
      save(LS, '\0', l);
      luaX_lexerror(LS, "ambiguous syntax (decimal point x string concatenation)",
                    TK_NUMBER);
    }
  }
  while (isunitdigit(LS->current))
    save_and_next(LS, l);
  if (LS->current == 'e' || LS->current == 'E') {
    fractional = 1;
    save_and_next(LS, l); /* read `E' */
    if (LS->current == '+' || LS->current == '-')
      save_and_next(LS, l); /* optional exponent sign */
    while (isunitdigit(LS->current))
      save_and_next(LS, l);
  }
  save(LS, '\0', l);
  if (!luaO_str2d(luaZ_buffer(LS->buff), &seminfo->r))
    luaX_lexerror(LS, fractional ? "malformed number" : "malformed integer", TK_NUMBER);
}

static void read_long_string(LexState *LS, SemInfo *seminfo) {
  int cont = 0;
  size_t l = 0;
  save(LS, '[', l);     /* save first `[' */
  save_and_next(LS, l); /* pass the second `[' */
  if (LS->current == '\n') /* string starts with a newline? */
    inclinenumber(LS);     /* skip it */
  for (;;) {
    switch (LS->current) {
      case EOZ:
        save(LS, '\0', l);
        luaX_lexerror(LS, (seminfo) ? "unfinished long string" : "unfinished long comment",
                      TK_EOS);
        break; /* to avoid warnings */
      case '[':
        save_and_next(LS, l);
        if (LS->current == '[') {
          cont++;
          save_and_next(LS, l);
        }
        continue;
      case ']':
        save_and_next(LS, l);
        if (LS->current == ']') {
          if (cont == 0) goto endloop;
          cont--;
          save_and_next(LS, l);
        }
        continue;
      case '\n':
        save(LS, '\n', l);
        inclinenumber(LS);
        if (!seminfo) l = 0; /* a comment keeps no text */
        continue;
      default:
        if (seminfo) save_and_next(LS, l);
        else next(LS);
    }
  }
endloop:
  save_and_next(LS, l); /* skip the second `]' */
  save(LS, '\0', l);
  if (seminfo)
    seminfo->ts = luaS_newlstr(LS->L, luaZ_buffer(LS->buff) + 2, l - 5);
}

/*
** The value of an escape sequence after its backslash, which has been
** consumed; `maxhex' is the most hex digits `\x' takes. Returns -1 for a
** newline (already stored by the caller's rules) and -2 at the end of input.
*/
static int read_escape(LexState *LS, int maxhex, int &err) {
  err = 0;
  int c = LS->current;
  switch (c) {
    case 'a': next(LS); return '\a';
    case 'b': next(LS); return '\b';
    case 'f': next(LS); return '\f';
    case 'n': next(LS); return '\n';
    case 'r': next(LS); return '\r';
    case 't': next(LS); return '\t';
    case 'v': next(LS); return '\v';
    case 'x': {
      next(LS);
      if (hexvalue(LS->current) < 0) return 'x'; /* what follows is content */
      int v = 0;
      for (int i = 0; i < maxhex && hexvalue(LS->current) >= 0; i++) {
        v = v * 16 + hexvalue(LS->current);
        next(LS);
      }
      return v;
    }
    default: {
      if (!isunitdigit(c)) { /* handles \\, \", \', and \? */
        next(LS);
        return c;
      }
      int v = 0;
      int i = 0;
      do {
        v = 10 * v + (LS->current - '0');
        next(LS);
      } while (++i < 3 && isunitdigit(LS->current));
      if (v > UCHAR_MAX) err = 1;
      return v;
    }
  }
}

/* stores a unit of a quoted literal: its low byte, or all of it when wide */
static void put(LexState *LS, int c, size_t &l, int wide) {
  if (wide) saveunit(LS, c, l);
  else save(LS, c, l);
}

/*
** An error inside a quoted literal quotes the text read so far; a wide
** literal's units are no narrow text, so it quotes only its opening mark.
*/
[[noreturn]] static void stringerror(LexState *LS, const char *msg, int token, size_t l,
                                     int wide) {
  if (token == TK_EOS) luaX_lexerror(LS, msg, TK_EOS);
  if (wide) luaX_error(LS, msg, "\"");
  save(LS, '\0', l);
  luaX_lexerror(LS, msg, TK_STRING);
}

/*
** "...", '...' or, when `wide', the L"..." whose `L' has been read. Narrow
** literals keep the low byte of each unit, wide ones whole units, whose
** `\x' escape takes up to four hex digits in place of two.
*/
static void read_string(LexState *LS, int del, SemInfo *seminfo, int wide) {
  size_t l = 0; /* bytes, or units of a wide literal */
  put(LS, del, l, wide);
  next(LS);
  while (LS->current != del) {
    switch (LS->current) {
      case EOZ:
        stringerror(LS, "unfinished string", TK_EOS, l, wide);
      case '\n':
        stringerror(LS, "unfinished string", TK_STRING, l, wide);
      case '\\': {
        next(LS); /* do not save the `\' */
        if (LS->current == '\n') {
          put(LS, '\n', l, wide);
          inclinenumber(LS);
          continue;
        }
        if (LS->current == EOZ) continue; /* will raise an error next loop */
        int err;
        int c = read_escape(LS, wide ? 4 : 2, err);
        if (err) stringerror(LS, "escape sequence too large", TK_STRING, l, wide);
        put(LS, c, l, wide);
        break;
      }
      default:
        put(LS, LS->current, l, wide);
        next(LS);
    }
  }
  next(LS); /* skip delimiter */
  if (wide) {
    const LuaWChar *units = reinterpret_cast<const LuaWChar *>(luaZ_buffer(LS->buff));
    seminfo->ts = luaS_newlwstr(LS->L, units + 1, l - 1);
  } else {
    save(LS, del, l); /* the token's text keeps both quotes */
    save(LS, '\0', l);
    seminfo->ts = luaS_newlstr(LS->L, luaZ_buffer(LS->buff) + 1, l - 3);
  }
}

int luaX_lex(LexState *LS, SemInfo *seminfo) {
  for (;;) {
    switch (LS->current) {
      case '\n': {
        inclinenumber(LS);
        continue;
      }
      case '-': {
        next(LS);
        if (LS->current != '-') return '-';
        /* else is a comment */
        next(LS);
        if (LS->current == '[' && (next(LS), LS->current == '['))
          read_long_string(LS, NULL); /* long comment */
        else /* short comment */
          while (LS->current != '\n' && LS->current != EOZ)
            next(LS);
        continue;
      }
      case '[': {
        next(LS);
        if (LS->current != '[') return '[';
        read_long_string(LS, seminfo);
        return TK_STRING;
      }
      case '=': {
        next(LS);
        if (LS->current != '=') return '=';
        next(LS);
        return TK_EQ;
      }
      case '<': {
        next(LS);
        if (LS->current == '=') { next(LS); return TK_LE; }
        if (LS->current == '<') { next(LS); return TK_SHL; }
        return '<';
      }
      case '>': {
        next(LS);
        if (LS->current == '=') { next(LS); return TK_GE; }
        if (LS->current == '>') { next(LS); return TK_SHR; }
        return '>';
      }
      case '~': {
        next(LS);
        if (LS->current != '=') return '~';
        next(LS);
        return TK_NE;
      }
      case '"':
      case '\'': {
        read_string(LS, LS->current, seminfo, 0);
        return TK_STRING;
      }
      case '.': {
        next(LS);
        if (LS->current == '.') {
          next(LS);
          if (LS->current == '.') {
            next(LS);
            return TK_DOTS; /* ... */
          }
          return TK_CONCAT; /* .. */
        }
        if (!isunitdigit(LS->current)) return '.';
        read_numeral(LS, 1, seminfo);
        return TK_NUMBER;
      }
      case EOZ: {
        return TK_EOS;
      }
      default: {
        int c = LS->current;
        if (isunitspace(c)) {
          next(LS);
          continue;
        }
        if (isunitdigit(c)) {
          read_numeral(LS, 0, seminfo);
          return TK_NUMBER;
        }
        if (isunitalpha(c) || c == '_') {
          /* identifier, reserved word, or the `L' of a wide-string literal */
          size_t l = 0;
          save_and_next(LS, l);
          if (c == 'L' && LS->current == '"') {
            read_string(LS, '"', seminfo, 1);
            return TK_WSTRING;
          }
          l = readname(LS, l);
          TString *ts = luaS_newlstr(LS->L, luaZ_buffer(LS->buff), l);
          if (ts->tsv.reserved > 0) /* reserved word? */
            return ts->tsv.reserved - 1 + FIRST_RESERVED;
          seminfo->ts = ts;
          return TK_NAME;
        }
        if (c > 0x7F) /* no token starts with a unit beyond ASCII */
          luaX_error(LS, "unexpected symbol", luaO_pushfstring(LS->L, "char(%d)", c));
        if (iscntrl(c))
          luaX_error(LS, "invalid control char", luaO_pushfstring(LS->L, "char(%d)", c));
        next(LS);
        return c; /* single-char tokens (+ - / ...) */
      }
    }
  }
}
