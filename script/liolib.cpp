/*
** I/O library (`io': files as script values, with wide formats for `read'
** and raw 16-bit units for wide strings in `write') and the OS library
** (`os': clock, dates, environment, commands, files by name, exit).
*/
#include <cerrno>
#include <clocale>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "lauxlib.h"
#include "lualib.h"

/* registry name of the file metatable */
#define FILEHANDLE "FILE*"

/* keys of the default files in the file metatable */
#define IO_INPUT "_input"
#define IO_OUTPUT "_output"

/* the payload of a file value; `f' is null once the file is closed */
typedef struct LFile {
  FILE *f;
  int ispipe; /* opened by `io.popen': closed with pclose */
} LFile;

/* nil, the error text (after the file name when there is one) and the number */
static int pushresult(lua_State *L, int ok, const char *filename) {
  if (ok) {
    lua_pushboolean(L, 1);
    return 1;
  }
  int en = errno;
  lua_pushnil(L);
  if (filename)
    lua_pushfstring(L, "%s: %s", filename, strerror(en));
  else
    lua_pushfstring(L, "%s", strerror(en));
  lua_pushnumber(L, (lua_Number)en);
  return 3;
}

/*
** {======================================================
** File values
** =======================================================
*/

static LFile *topfile(lua_State *L, int findex) {
  LFile *f = (LFile *)luaL_checkudata(L, findex, FILEHANDLE);
  if (f == NULL) luaL_argerror(L, findex, "bad file");
  return f;
}

static int io_type(lua_State *L) {
  LFile *f = (LFile *)luaL_checkudata(L, 1, FILEHANDLE);
  if (f == NULL)
    lua_pushnil(L);
  else if (f->f == NULL)
    lua_pushliteral(L, "closed file");
  else
    lua_pushliteral(L, "file");
  return 1;
}

static FILE *tofile(lua_State *L, int findex) {
  LFile *f = topfile(L, findex);
  if (f->f == NULL) luaL_error(L, "attempt to use a closed file");
  return f->f;
}

/* pushes a new file value, closed until its FILE* is stored */
static LFile *newfile(lua_State *L) {
  LFile *pf = (LFile *)lua_newuserdata(L, sizeof(LFile));
  pf->f = NULL;
  pf->ispipe = 0;
  luaL_getmetatable(L, FILEHANDLE);
  lua_setmetatable(L, -2);
  return pf;
}

/* io[name] = a file value on f, and metatable[impname] = it too when given */
static void registerfile(lua_State *L, FILE *f, const char *name, const char *impname) {
  lua_pushstring(L, name);
  newfile(L)->f = f;
  if (impname) {
    lua_pushstring(L, impname);
    lua_pushvalue(L, -2);
    lua_settable(L, -6); /* the metatable, below io */
  }
  lua_settable(L, -3);
}

/* closes the file value at index 1; the standard streams stay open */
static int aux_close(lua_State *L) {
  LFile *lf = topfile(L, 1);
  FILE *f = tofile(L, 1);
  if (f == stdin || f == stdout || f == stderr) return 0;
  int ok = lf->ispipe ? pclose(f) != -1 : fclose(f) == 0;
  lf->f = NULL; /* a failed close has still released the stream */
  return ok;
}

static int io_close(lua_State *L) {
  if (lua_isnone(L, 1) && lua_type(L, lua_upvalueindex(1)) == LUA_TTABLE) {
    lua_pushstring(L, IO_OUTPUT); /* no argument: the default output */
    lua_rawget(L, lua_upvalueindex(1));
  }
  return pushresult(L, aux_close(L), NULL);
}

static int io_gc(lua_State *L) {
  LFile *f = topfile(L, 1);
  if (f->f != NULL) aux_close(L);
  return 0;
}

static int io_tostring(lua_State *L) {
  char buff[128];
  LFile *f = topfile(L, 1);
  if (f->f == NULL)
    strcpy(buff, "closed");
  else
    snprintf(buff, sizeof(buff), "%p", lua_touserdata(L, 1));
  lua_pushfstring(L, "file (%s)", buff);
  return 1;
}

static int io_open(lua_State *L) {
  const char *filename = luaL_checkstring(L, 1);
  const char *mode = luaL_optstring(L, 2, "r");
  LFile *pf = newfile(L);
  pf->f = fopen(filename, mode);
  return pf->f == NULL ? pushresult(L, 0, filename) : 1;
}

static int io_popen(lua_State *L) {
  const char *command = luaL_checkstring(L, 1);
  const char *mode = luaL_optstring(L, 2, "r");
  /* pipes carry bytes unchanged here, so a binary mode ("rb", "wb") means
     the same as its plain form, which is all popen accepts */
  char pipemode[3] = {0, 0, 0};
  for (const char *m = mode; *m && pipemode[1] == 0; m++)
    if (*m != 'b') pipemode[pipemode[0] ? 1 : 0] = *m;
  LFile *pf = newfile(L);
  fflush(NULL); /* the command's output follows what was written before */
  pf->f = popen(command, pipemode);
  pf->ispipe = 1;
  return pf->f == NULL ? pushresult(L, 0, command) : 1;
}

static int io_tmpfile(lua_State *L) {
  LFile *pf = newfile(L);
  pf->f = tmpfile();
  return pf->f == NULL ? pushresult(L, 0, NULL) : 1;
}

static FILE *getiofile(lua_State *L, const char *name) {
  lua_pushstring(L, name);
  lua_rawget(L, lua_upvalueindex(1));
  return tofile(L, -1);
}

static int g_iofile(lua_State *L, const char *name, const char *mode) {
  if (!lua_isnoneornil(L, 1)) {
    const char *filename = lua_tostring(L, 1);
    lua_pushstring(L, name);
    if (filename) {
      LFile *pf = newfile(L);
      pf->f = fopen(filename, mode);
      if (pf->f == NULL) {
        lua_pushfstring(L, "%s: %s", filename, strerror(errno));
        luaL_argerror(L, 1, lua_tostring(L, -1));
      }
    } else {
      tofile(L, 1); /* must be an open file value */
      lua_pushvalue(L, 1);
    }
    lua_rawset(L, lua_upvalueindex(1));
  }
  lua_pushstring(L, name);
  lua_rawget(L, lua_upvalueindex(1));
  return 1;
}

static int io_input(lua_State *L) { return g_iofile(L, IO_INPUT, "r"); }

static int io_output(lua_State *L) { return g_iofile(L, IO_OUTPUT, "w"); }

static int io_readline(lua_State *L);

/* pushes the `lines' iterator over the file at idx */
static void aux_lines(lua_State *L, int idx, int close) {
  lua_pushliteral(L, FILEHANDLE);
  lua_rawget(L, LUA_REGISTRYINDEX);
  lua_pushvalue(L, idx);
  lua_pushboolean(L, close); /* close the file at its end? */
  lua_pushcclosure(L, io_readline, 3);
}

static int f_lines(lua_State *L) {
  tofile(L, 1);
  aux_lines(L, 1, 0);
  return 1;
}

static int io_lines(lua_State *L) {
  if (lua_isnoneornil(L, 1)) { /* lines of the default input */
    lua_settop(L, 0);
    lua_pushstring(L, IO_INPUT);
    lua_rawget(L, lua_upvalueindex(1));
    return f_lines(L);
  }
  const char *filename = luaL_checkstring(L, 1);
  LFile *pf = newfile(L);
  pf->f = fopen(filename, "r");
  luaL_argcheck(L, pf->f, 1, strerror(errno));
  aux_lines(L, lua_gettop(L), 1);
  return 1;
}

/*
** {======================================================
** READ
** =======================================================
*/

static int read_number(lua_State *L, FILE *f) {
  lua_Number d;
  if (fscanf(f, "%lf", &d) == 1) {
    lua_pushnumber(L, d);
    return 1;
  }
  return 0;
}

static int test_eof(lua_State *L, FILE *f) {
  int c = getc(f);
  ungetc(c, f);
  lua_pushlstring(L, NULL, 0);
  return c != EOF;
}

/* a line without its newline; bytes after a zero byte are kept */
static int read_line(lua_State *L, FILE *f) {
  luaL_Buffer b;
  int c;
  bool any = false;
  luaL_buffinit(L, &b);
  while ((c = getc(f)) != EOF) {
    any = true;
    if (c == '\n') break;
    luaL_putchar(&b, c);
  }
  luaL_pushresult(&b);
  return any;
}

/* a wide line: each byte one unit, as the default locale reads wide text */
static int read_wline(lua_State *L, FILE *f) {
  luaL_Buffer b;
  int c;
  bool any = false;
  luaL_wbuffinit(L, &b);
  while ((c = getc(f)) != EOF) {
    any = true;
    if (c == '\n') break;
    LuaWChar u = (LuaWChar)(unsigned char)c;
    luaL_addlwstring(&b, &u, 1);
  }
  luaL_pushresult(&b);
  return any;
}

static int read_chars(lua_State *L, FILE *f, size_t n) {
  size_t rlen = LUAL_BUFFERSIZE; /* how much to read each time */
  size_t nr;
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  do {
    char *p = luaL_prepbuffer(&b);
    if (rlen > n) rlen = n;
    nr = fread(p, 1, rlen, f);
    luaL_addsize(&b, nr);
    n -= nr;
  } while (n > 0 && nr == rlen); /* until the count or the end of the file */
  luaL_pushresult(&b);
  return n == 0 || lua_strlen(L, -1) > 0;
}

/* the rest of the file as 16-bit units in native order */
static void read_wall(lua_State *L, FILE *f) {
  const size_t step = 256;
  LuaWChar units[256];
  size_t nr;
  luaL_Buffer b;
  luaL_wbuffinit(L, &b);
  do {
    nr = fread(units, sizeof(LuaWChar), step, f);
    luaL_addlwstring(&b, units, nr);
  } while (nr == step);
  luaL_pushresult(&b);
}

/*
** Refuses a format `read' cannot take. Every format of a call is checked
** before any is read: one refused after others would otherwise have taken
** the bytes those read, and lost them with the error.
*/
static void check_format(lua_State *L, int n) {
  switch (lua_type(L, n)) {
    case LUA_TNUMBER:
      luaL_checklong(L, n);
      /* the number, not its truncation: -0.5 is below 0 too */
      luaL_argcheck(L, lua_tonumber(L, n) >= 0, n, "invalid count");
      return;
    case LUA_TWSTRING: {
      const LuaWChar *p = lua_towstring(L, n);
      if (lua_strlen(L, n) == 0 || p[0] != u'*') luaL_error(L, "invalid `read' option");
      const LuaWChar option = lua_strlen(L, n) > 1 ? p[1] : 0;
      if (option == u'w') luaL_error(L, "obsolete option `*w' to 'read'");
      luaL_argcheck(L, option == u'n' || option == u'l' || option == u'a', n, "invalid format");
      return;
    }
    default: {
      const char *p = lua_tostring(L, n);
      luaL_argcheck(L, p && p[0] == '*', n, "invalid option");
      if (p[1] == 'w') luaL_error(L, "obsolete option `*w' to 'read'");
      luaL_argcheck(L, p[1] == 'n' || p[1] == 'l' || p[1] == 'a', n, "invalid format");
    }
  }
}

/* a format that check_format took */
static int read_narrowformat(lua_State *L, FILE *f, int n) {
  switch (lua_tostring(L, n)[1]) {
    case 'n':
      return read_number(L, f);
    case 'l':
      return read_line(L, f);
    default: /* 'a' */
      read_chars(L, f, ~((size_t)0));
      return 1; /* always succeeds */
  }
}

/* a format that check_format took */
static int read_wideformat(lua_State *L, FILE *f, int n) {
  switch (lua_towstring(L, n)[1]) {
    case u'n':
      return read_number(L, f);
    case u'l':
      return read_wline(L, f);
    default: /* u'a' */
      read_wall(L, f);
      return 1;
  }
}

/*
** Formats from index `first' on, each giving one result; reading stops at
** the first failure, whose result is nil. A format of any other type than
** number, string or wide string is refused, so results stay in line with
** the formats.
*/
static int g_read(lua_State *L, FILE *f, int first, int nargs) {
  int success;
  int n;
  if (nargs == 0) { /* no format: a line */
    success = read_line(L, f);
    n = first + 1;
  } else {
    luaL_checkstack(L, nargs + LUA_MINSTACK, "too many arguments");
    for (n = first; n < first + nargs; n++) check_format(L, n);
    success = 1;
    for (n = first; nargs-- && success; n++) {
      switch (lua_type(L, n)) {
        case LUA_TNUMBER: {
          /* beyond what memory can hold: as many as the file gives */
          size_t l = (size_t)luaL_checklong(L, n);
          success = (l == 0) ? test_eof(L, f) : read_chars(L, f, l);
          break;
        }
        case LUA_TWSTRING:
          success = read_wideformat(L, f, n);
          break;
        default:
          success = read_narrowformat(L, f, n);
      }
    }
  }
  if (!success) {
    lua_pop(L, 1); /* the failed format's partial result */
    lua_pushnil(L);
  }
  return n - first;
}

static int io_read(lua_State *L) {
  int nargs = lua_gettop(L);
  return g_read(L, getiofile(L, IO_INPUT), 1, nargs);
}

static int f_read(lua_State *L) {
  return g_read(L, tofile(L, 1), 2, lua_gettop(L) - 1);
}

static int io_readline(lua_State *L) {
  LFile *lf = (LFile *)lua_touserdata(L, lua_upvalueindex(2));
  if (lf->f == NULL) luaL_error(L, "file is already closed");
  if (read_line(L, lf->f)) return 1;
  if (lua_toboolean(L, lua_upvalueindex(3))) { /* the iterator opened the file */
    lua_settop(L, 0);
    lua_pushvalue(L, lua_upvalueindex(2));
    aux_close(L);
  }
  return 0;
}

/* }====================================================== */

static int g_write(lua_State *L, FILE *f, int arg, int nargs) {
  int status = 1;
  for (; nargs--; arg++) {
    switch (lua_type(L, arg)) {
      case LUA_TNUMBER:
        status = status && fprintf(f, "%.14g", lua_tonumber(L, arg)) > 0;
        break;
      case LUA_TSTRING: {
        size_t l = lua_strlen(L, arg);
        status = status && fwrite(lua_tostring(L, arg), 1, l, f) == l;
        break;
      }
      case LUA_TWSTRING: {
        size_t l = lua_strlen(L, arg);
        status = status && fwrite(lua_towstring(L, arg), sizeof(LuaWChar), l, f) == l;
        break;
      }
      default: /* other values write nothing */
        break;
    }
  }
  return pushresult(L, status, NULL);
}

static int io_write(lua_State *L) {
  int nargs = lua_gettop(L);
  return g_write(L, getiofile(L, IO_OUTPUT), 1, nargs);
}

static int f_write(lua_State *L) {
  return g_write(L, tofile(L, 1), 2, lua_gettop(L) - 1);
}

static int f_seek(lua_State *L) {
  static const int mode[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  static const char *const modenames[] = {"set", "cur", "end", NULL};
  FILE *f = tofile(L, 1);
  int op = luaL_findstring(luaL_optstring(L, 2, "cur"), modenames);
  long offset = luaL_optlong(L, 3, 0);
  luaL_argcheck(L, op != -1, 2, "invalid mode");
  if (fseek(f, offset, mode[op])) return pushresult(L, 0, NULL);
  lua_pushnumber(L, (lua_Number)ftell(f));
  return 1;
}

static int io_flush(lua_State *L) {
  return pushresult(L, fflush(getiofile(L, IO_OUTPUT)) == 0, NULL);
}

static int f_flush(lua_State *L) { return pushresult(L, fflush(tofile(L, 1)) == 0, NULL); }

static const luaL_reg iolib[] = {
    {"input", io_input},
    {"output", io_output},
    {"lines", io_lines},
    {"close", io_close},
    {"flush", io_flush},
    {"open", io_open},
    {"popen", io_popen},
    {"read", io_read},
    {"tmpfile", io_tmpfile},
    {"type", io_type},
    {"write", io_write},
    {NULL, NULL}};

static const luaL_reg flib[] = {
    {"flush", f_flush},
    {"read", f_read},
    {"lines", f_lines},
    {"seek", f_seek},
    {"write", f_write},
    {"close", io_close},
    {"__gc", io_gc},
    {"__tostring", io_tostring},
    {NULL, NULL}};

static void createmeta(lua_State *L) {
  luaL_newmetatable(L, FILEHANDLE);
  lua_pushliteral(L, "__index");
  lua_pushvalue(L, -2);
  lua_rawset(L, -3); /* the metatable is its own index */
  luaL_openlib(L, NULL, flib, 0);
}

/* }====================================================== */

/*
** {======================================================
** Other O.S. Operations
** =======================================================
*/

/* the command's exit code, as the target's `system' answered */
static int os_execute(lua_State *L) {
  const char *command = luaL_optstring(L, 1, NULL);
  fflush(NULL); /* the command's output follows what was written before */
  int status = system(command);
  if (command != NULL && status != -1 && WIFEXITED(status)) status = WEXITSTATUS(status);
  lua_pushnumber(L, (lua_Number)status);
  return 1;
}

static int os_remove(lua_State *L) {
  const char *filename = luaL_checkstring(L, 1);
  return pushresult(L, remove(filename) == 0, filename);
}

static int os_rename(lua_State *L) {
  const char *fromname = luaL_checkstring(L, 1);
  const char *toname = luaL_checkstring(L, 2);
  return pushresult(L, rename(fromname, toname) == 0, fromname);
}

/* the name is reserved by creating the file, so no other process can take it */
static int os_tmpname(lua_State *L) {
  char buff[] = "/tmp/q47_XXXXXX";
  int fd = mkstemp(buff);
  if (fd == -1) return luaL_error(L, "unable to generate a unique filename");
  FILE *reserved = fdopen(fd, "w");
  if (reserved) fclose(reserved);
  lua_pushstring(L, buff);
  return 1;
}

static int os_getenv(lua_State *L) {
  lua_pushstring(L, getenv(luaL_checkstring(L, 1))); /* nil when unset */
  return 1;
}

static int os_clock(lua_State *L) {
  lua_pushnumber(L, ((lua_Number)clock()) / (lua_Number)CLOCKS_PER_SEC);
  return 1;
}

/*
** {======================================================
** Time/Date operations
** { year=%Y, month=%m, day=%d, hour=%H, min=%M, sec=%S,
**   wday=%w+1, yday=%j, isdst=? }
** =======================================================
*/

static void setfield(lua_State *L, const char *key, int value) {
  lua_pushstring(L, key);
  lua_pushnumber(L, (lua_Number)value);
  lua_rawset(L, -3);
}

static void setboolfield(lua_State *L, const char *key, int value) {
  lua_pushstring(L, key);
  lua_pushboolean(L, value);
  lua_rawset(L, -3);
}

static int getboolfield(lua_State *L, const char *key) {
  lua_pushstring(L, key);
  lua_gettable(L, -2);
  int res = lua_toboolean(L, -1);
  lua_pop(L, 1);
  return res;
}

/* the field less delta as an int; d when absent, or an error when d is -2;
   a value the date structure cannot hold is an error */
static int getfield(lua_State *L, const char *key, int d, int delta = 0) {
  int res;
  lua_pushstring(L, key);
  lua_gettable(L, -2);
  if (lua_isnumber(L, -1)) {
    lua_Number n = lua_tonumber(L, -1) - delta;
    if (!(n >= INT_MIN && n < -(lua_Number)INT_MIN)) /* NaN too */
      return luaL_error(L, "field `%s' is out of range", key);
    res = (int)n;
  } else {
    if (d == -2) return luaL_error(L, "field `%s' missing in date table", key);
    res = d;
  }
  lua_pop(L, 1);
  return res;
}

/* argument narg as a time, refused as an integer is when not a number; one
   that no time_t can hold is an argument error, not held at its ends */
static time_t checktime(lua_State *L, int narg, lua_Number n) {
  const lua_Number beyond = 9223372036854775808.0; /* 2^63 */
  static_assert(sizeof(time_t) == sizeof(long), "times are longs");
  time_t t = luaL_numbertolong(L, narg, n);
  luaL_argcheck(L, n >= -beyond && n < beyond, narg, "time out of range");
  return t;
}

static int os_date(lua_State *L) {
  const char *s = luaL_optstring(L, 1, "%c");
  time_t t = checktime(L, 2, luaL_optnumber(L, 2, -1));
  struct tm tmbuf;
  struct tm *stm;
  if (t == (time_t)(-1)) t = time(NULL); /* no time given: now */
  if (*s == '!') { /* UTC */
    stm = gmtime_r(&t, &tmbuf);
    s++;
  } else
    stm = localtime_r(&t, &tmbuf);
  if (stm == NULL) /* a date the C runtime cannot represent */
    lua_pushnil(L);
  else if (strcmp(s, "*t") == 0) {
    lua_newtable(L);
    setfield(L, "sec", stm->tm_sec);
    setfield(L, "min", stm->tm_min);
    setfield(L, "hour", stm->tm_hour);
    setfield(L, "day", stm->tm_mday);
    setfield(L, "month", stm->tm_mon + 1);
    setfield(L, "year", stm->tm_year + 1900);
    setfield(L, "wday", stm->tm_wday + 1);
    setfield(L, "yday", stm->tm_yday + 1);
    setboolfield(L, "isdst", stm->tm_isdst);
  } else if (*s == '\0')
    lua_pushliteral(L, ""); /* an empty format is an empty date, not a too long one */
  else {
    char b[256];
    if (strftime(b, sizeof(b), s, stm))
      lua_pushstring(L, b);
    else
      return luaL_error(L, "`date' format too long");
  }
  return 1;
}

static int os_time(lua_State *L) {
  if (lua_isnoneornil(L, 1)) { /* now */
    lua_pushnumber(L, (lua_Number)time(NULL));
    return 1;
  }
  struct tm ts;
  memset(&ts, 0, sizeof(ts));
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1); /* the table on top */
  ts.tm_sec = getfield(L, "sec", 0);
  ts.tm_min = getfield(L, "min", 0);
  ts.tm_hour = getfield(L, "hour", 12);
  ts.tm_mday = getfield(L, "day", -2);
  ts.tm_mon = getfield(L, "month", -2, 1);
  ts.tm_year = getfield(L, "year", -2, 1900);
  ts.tm_isdst = getboolfield(L, "isdst");
  time_t t = mktime(&ts);
  if (t == (time_t)(-1))
    lua_pushnil(L);
  else
    lua_pushnumber(L, (lua_Number)t);
  return 1;
}

static int os_difftime(lua_State *L) {
  lua_pushnumber(L, difftime(checktime(L, 1, luaL_checknumber(L, 1)),
                             checktime(L, 2, luaL_optnumber(L, 2, 0))));
  return 1;
}

/* }====================================================== */

static int os_setlocale(lua_State *L) {
  static const int cat[] = {LC_ALL, LC_COLLATE, LC_CTYPE, LC_MONETARY, LC_NUMERIC, LC_TIME};
  static const char *const catnames[] = {"all", "collate", "ctype", "monetary",
                                         "numeric", "time", NULL};
  const char *l = lua_tostring(L, 1);
  int op = luaL_findstring(luaL_optstring(L, 2, "all"), catnames);
  luaL_argcheck(L, l || lua_isnoneornil(L, 1), 1, "string expected");
  luaL_argcheck(L, op != -1, 2, "invalid option");
  lua_pushstring(L, setlocale(cat[op], l));
  return 1;
}

static int os_exit(lua_State *L) {
  exit(luaL_optint(L, 1, EXIT_SUCCESS));
  return 0; /* to avoid warnings */
}

static const luaL_reg syslib[] = {
    {"clock", os_clock},
    {"date", os_date},
    {"difftime", os_difftime},
    {"execute", os_execute},
    {"exit", os_exit},
    {"getenv", os_getenv},
    {"remove", os_remove},
    {"rename", os_rename},
    {"setlocale", os_setlocale},
    {"time", os_time},
    {"tmpname", os_tmpname},
    {NULL, NULL}};

/* }====================================================== */

LUALIB_API int luaopen_io(lua_State *L) {
  luaL_openlib(L, LUA_OSLIBNAME, syslib, 0);
  createmeta(L);
  lua_pushvalue(L, -1);
  luaL_openlib(L, LUA_IOLIBNAME, iolib, 1);
  /* stack: os, metatable, io */
  registerfile(L, stdin, "stdin", IO_INPUT);
  registerfile(L, stdout, "stdout", IO_OUTPUT);
  registerfile(L, stderr, "stderr", NULL);
  return 1;
}
