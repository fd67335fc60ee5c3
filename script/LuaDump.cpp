// Text dump of script values: indented text that reads like a table
// constructor, to a file or to the debugger output ("@").
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "LuaScriptFunctions.h"
#include "LuaState.h"
#include "LuaTextOutput.h"
#include "lauxlib.h"
#include "lstrlib.h"
#include "platform/DebugOutput.h"

using Q47Lua::LuaException;

// ---------------------------------------------------------------------------
// Output targets

namespace {

// Formats like vsnprintf, but never cuts the text short.
std::string FormatText(const char *format, va_list args) {
  // Texts of up to 799 characters are finished in this buffer; one of 800 no longer fits with its
  // terminator and takes the second pass below.
  char buffer[800];
  va_list copy;
  // The first pass uses up the list it reads, so it works on a copy and leaves args unread for the
  // second.
  va_copy(copy, args);
  int length = std::vsnprintf(buffer, sizeof(buffer), format, copy);
  va_end(copy);
  if (length < 0) return std::string();
  if (static_cast<size_t>(length) < sizeof(buffer)) return std::string(buffer, length);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  std::vsnprintf(&text[0], text.size(), format, args);
  text.resize(length);
  return text;
}

}  // namespace

LuaTextOutput::~LuaTextOutput() {
  if (m_ownFile && m_file) std::fclose(m_file);
}

// Whatever the output still holds is closed first, and the result of that close is not looked at.
// A null name or a failed open leaves m_file null, so later prints do nothing.
bool LuaTextOutput::Open(const char *fileName) {
  Close();
  m_file = fileName != nullptr && m_beside.Open(fileName) ? m_beside.OpenStream() : nullptr;
  m_ownFile = m_file != nullptr;
  if (!m_ownFile) m_beside.Discard();
  return m_ownFile;
}

bool LuaTextOutput::Close() {
  if (!m_ownFile) {
    m_file = nullptr;
    return true;
  }
  // The error flag has to be read before fclose, after which the stream may not be touched. fclose
  // is the left operand below so that it runs even after a failed write, and its own result counts
  // because it flushes the buffered rest.
  bool written = std::ferror(m_file) == 0;
  written = std::fclose(m_file) == 0 && written;
  m_file = nullptr;
  m_ownFile = false;
  if (written) return m_beside.Commit();
  m_beside.Discard();
  return false;
}

void LuaTextOutput::Print(const char *format, ...) {
  // An output with no stream swallows its text. The script functions rely on this for dumps that
  // have no target.
  if (!m_file) return;
  va_list args;
  va_start(args, format);
  std::string text = FormatText(format, args);
  va_end(args);
  std::fputs(text.c_str(), m_file);
}

void LuaTextOutput::Indent(int n) {
  // A script passes any count through LuaFileIndent: a huge one must not
  // build a text of that size.
  const int maxTabs = 499;
  if (n <= 0) return;
  if (n > maxTabs) n = maxTabs;
  Print("%s", std::string(static_cast<size_t>(n), '\t').c_str());
}

bool LuaDebugTextOutput::Open(const char *) { return true; }

bool LuaDebugTextOutput::Close() { return true; }

void LuaDebugTextOutput::Print(const char *format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatText(format, args);
  va_end(args);
  Q47Platform::OutputDebugStringA(text.c_str());
}

// ---------------------------------------------------------------------------
// Pieces of the writer

namespace {

// The two lists below are chained through the writer's own frames, each
// thread's innermost entry in a plain pointer: a thread_local container
// would register its destructor on the thread's first dump, which aborts
// the process when no memory is left for the registration.

// The outputs a FormattedWrite function may name right now (this thread
// only): LuaFilePrint and LuaFileIndent accept no other pointer.
struct ActiveOutput;
thread_local ActiveOutput *t_activeOutputs = nullptr;

struct ActiveOutput {
  explicit ActiveOutput(LuaTextOutput *output) : output(output), outer(t_activeOutputs) { t_activeOutputs = this; }
  // Entries must end in reverse order of creation, as locals do, since the destructor simply puts
  // back what was in front before. Copies are forbidden because each would restore the list a
  // second time.
  ~ActiveOutput() { t_activeOutputs = outer; }
  ActiveOutput(const ActiveOutput &) = delete;
  ActiveOutput &operator=(const ActiveOutput &) = delete;

  LuaTextOutput *const output;
  ActiveOutput *const outer;
};

// The tables whose entries are being written on this thread, innermost
// first. A table that holds itself, directly or deeper down, would otherwise
// be written without end: its inner occurrences are left out like an entry
// that cannot be written.
struct OpenTable;
thread_local OpenTable *t_openTables = nullptr;

struct OpenTable {
  explicit OpenTable(const void *table)
      : table(table), outer(t_openTables), depth(outer != nullptr ? outer->depth + 1 : 1) {
    t_openTables = this;
  }
  ~OpenTable() { t_openTables = outer; }
  OpenTable(const OpenTable &) = delete;
  OpenTable &operator=(const OpenTable &) = delete;

  const void *const table;
  // Must stay declared before depth, whose initializer reads it.
  OpenTable *const outer;
  const size_t depth;
};

// A table counts as open just while its entries are written. In {a = t, b = t} both fields show t
// in full, while a field of t that holds t itself is left out.
bool IsOpenTable(const void *table) {
  for (const OpenTable *open = t_openTables; open != nullptr; open = open->outer)
    if (open->table == table) return true;
  return false;
}

// Each nested table costs the writer a few C stack frames: a deeper chain
// is refused with a script error before it can exhaust the stack.
const size_t kMaxDumpDepth = 200;

bool Below(int level, unsigned maxIndentLevel) {
  // The cast turns level -1 into the largest unsigned value, which is below no limit, so the flat
  // level itself gets no tabs.
  return static_cast<unsigned>(level) < maxIndentLevel;
}

bool IsPrintable(unsigned unit) { return unit >= 0x20 && unit < 0x7F; }

// The escape letter of the control bytes 7 to 13, or 0.
char EscapeLetter(unsigned unit) {
  static const char letters[] = "abtnvfr";
  return unit >= 7 && unit <= 13 ? letters[unit - 7] : 0;
}

void AppendHex(std::string &text, const char *format, unsigned unit) {
  char buffer[16];
  std::snprintf(buffer, sizeof(buffer), format, unit);
  text += buffer;
}

// wide must agree with Unit. The length is given, so zero units inside the string are written as
// escapes instead of ending it.
template <typename Unit>
std::string Quote(const Unit *units, size_t length, bool wide) {
  std::string text = wide ? "L\"" : "\"";
  for (size_t i = 0; i < length; i++) {
    // A narrow unit passes through unsigned char because a plain char may be negative: byte 0xE9
    // must give \xe9, not \xffffffe9.
    unsigned unit = wide ? static_cast<unsigned>(units[i])
                         : static_cast<unsigned char>(units[i]);
    if (char letter = EscapeLetter(unit)) {
      text += '\\';
      text += letter;
    } else if (unit == '"' || unit == '\\') {
      text += '\\';
      text += static_cast<char>(unit);
    } else if (IsPrintable(unit)) {
      text += static_cast<char>(unit);
    } else {
      AppendHex(text, wide ? "\\x%04x" : "\\x%02x", unit);
    }
  }
  text += '"';
  return text;
}

std::string FormatNumber(lua_Number n) {
  char buffer[64];
  std::snprintf(buffer, sizeof(buffer), "%.14g", n);
  return buffer;
}

bool IsBareKey(const char *key, size_t length) {
  // An empty name cannot stand bare: it is bracketed like any other string.
  if (length == 0 || (key[0] >= '0' && key[0] <= '9')) return false;
  for (size_t i = 0; i < length; i++) {
    char c = key[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
      return false;
  }
  return true;
}

void WriteKey(LuaTextOutput &file, const LuaHandle &key) {
  switch (key.Type()) {
    case LUA_TNUMBER:
      file.Print("%s", FormatNumber(key.GetNumber()).c_str());
      break;
    case LUA_TSTRING: {
      const char *text = key.GetString();
      size_t length = key.StrLen();
      if (IsBareKey(text, length))
        file.Print("%s", text);
      else
        file.Print("[%s]", Quote(text, length, false).c_str());
      break;
    }
    default:
      break;
  }
}

bool IsUserDataType(int type) { return type == LUA_TUSERDATA || type == LUA_TLIGHTUSERDATA; }

// The comment tail of a function or userdata entry.
void WriteCommentTail(LuaTextOutput &file, LuaState *state, const LuaHandle &value) {
  if (value.Type() == LUA_TFUNCTION) {
    lua_State *L = state->m_state;
    lua_Debug ar;
    value.Push();
    // The > option takes the function from the stack, so the push above needs no pop; S fills in
    // source and linedefined.
    lua_getinfo(L, ">S", &ar);
    file.Print(" = '!!!FUNCTION!!! %s %d'\r\n", ar.source ? ar.source : "", ar.linedefined);
  } else {
    file.Print(" = '!!!USERDATA!!!'\r\n");
  }
}

// Compares as the script's own < does, so a key's __lt metamethod may run here and may raise an
// error.
bool LessThan(lua_State *L, const LuaHandle &a, const LuaHandle &b) {
  a.Push();
  b.Push();
  bool less = lua_lessthan(L, -2, -1) != 0;
  lua_pop(L, 2);
  return less;
}

std::unique_ptr<LuaTextOutput> OpenTarget(const char *fileName) {
  std::unique_ptr<LuaTextOutput> file;
  if (fileName && std::strcmp(fileName, "@") == 0)
    file.reset(new LuaDebugTextOutput);
  else
    file.reset(new LuaTextOutput);
  if (!fileName || !file->Open(fileName)) return nullptr;
  return file;
}

}  // namespace

// ---------------------------------------------------------------------------
// The writer

bool LuaState::WriteFormatted(LuaTextOutput &file, const LuaHandle &table,
                              const LuaHandle &function, unsigned flags, int indentLevel,
                              unsigned maxIndentLevel) {
  LuaHandle globals = GetGlobals();
  // A FormattedWrite function calls these two by name. They are added where the global is nil, so
  // a script's own replacement stays in place.
  if (globals.GetByName("LuaFilePrint").IsNil()) globals.Register("LuaFilePrint", LuaDump_FilePrint);
  if (globals.GetByName("LuaFileIndent").IsNil())
    globals.Register("LuaFileIndent", LuaDump_FileIndent);
  lua_State *L = m_state;
  // Declared outside the block so that the throw below happens after the scope objects have ended
  // and the output is off the active list.
  int status;
  {
    LuaStackTopGuard guard(L);
    ActiveOutput active(&file);
    // The handler sits below the function: lua_pcall removes the function and its arguments, and
    // the handler's index must stay valid meanwhile.
    GetGlobal("_ALERT").Push();
    int errorHandler = lua_gettop(L);
    function.Push();
    // The script gets the output as a bare pointer and hands it back to LuaFilePrint or
    // LuaFileIndent, which look it up in the active list. The seven pushes from here on must match
    // the count given to lua_pcall.
    lua_pushlightuserdata(L, &file);
    table.Push();
    lua_pushboolean(L, (flags & DUMP_ALPHABETICAL) != 0);
    lua_pushnumber(L, indentLevel);
    lua_pushnumber(L, maxIndentLevel);
    lua_pushboolean(L, (flags & DUMP_WRITEALL) != 0);
    lua_pushboolean(L, (flags & DUMP_WRITETABLEPOINTERS) != 0);
    status = lua_pcall(L, 7, LUA_MULTRET, errorHandler);
  }
  if (status != 0) throw LuaException("err == 0");
  return true;
}

// The central writer. It returns false when it left the value out, having written nothing, so a
// pair that is left out gets no comma. Level -1 is the flat form: the entries of the outer table
// are written at level 0, without braces or commas around them.
bool LuaState::DumpObject(LuaTextOutput &file, const LuaHandle &key, const LuaHandle &value,
                          unsigned flags, int indentLevel, unsigned maxIndentLevel) {
  const bool topMarker = (flags & DUMP_TOPMARKER) != 0;
  // Cleared so that it holds for this value alone: the entries of a table get the same flags and
  // must still write their own keys and indentation.
  flags &= ~DUMP_TOPMARKER;
  const int indent = indentLevel == -1 ? 0 : indentLevel;
  const int child = indentLevel + 1;
  const int type = value.Type();

  if (type == LUA_TNIL) return false;
  if (type == LUA_TTABLE && IsOpenTable(value.ToPointer())) return false;
  if (type == LUA_TFUNCTION || (IsUserDataType(type) && !topMarker)) {
    // These are written as comment lines, and just on request. An array element comes with a nil
    // key and is therefore left out here.
    if (!(flags & DUMP_WRITEALL) || key.Type() == LUA_TNIL) return false;
    file.Print("-- ");
    WriteKey(file, key);
    WriteCommentTail(file, this, value);
    return true;
  }

  if (!topMarker) {
    if (Below(indentLevel, maxIndentLevel))
      file.Indent(indent);
    else
      file.Print(" ");
    if (key.Type() != LUA_TNIL) {
      WriteKey(file, key);
      file.Print(" = ");
    }
  }

  switch (type) {
    case LUA_TBOOLEAN:
      file.Print("%s", value.GetBoolean() ? "true" : "false");
      break;
    case LUA_TNUMBER:
      file.Print("%s", FormatNumber(value.GetNumber()).c_str());
      break;
    case LUA_TSTRING:
      file.Print("%s", Quote(value.GetString(), value.StrLen(), false).c_str());
      break;
    case LUA_TWSTRING:
      file.Print("%s", Quote(value.GetWString(), value.StrLen(), true).c_str());
      break;
    case LUA_TTABLE: {
      LuaHandle function = value.GetMetaTable().GetByName("FormattedWrite");
      if (function.IsFunction()) {
        WriteFormatted(file, value, function, flags, indentLevel, maxIndentLevel);
        break;
      }
      // The check comes before the new entry: with 200 tables open the next one is refused. In a
      // dump of all globals the globals table is one of the 200.
      if (t_openTables != nullptr && t_openTables->depth >= kMaxDumpDepth)
        luaL_error(m_state, "tables nested too deeply to dump");
      OpenTable open(value.ToPointer());
      const bool flat = indentLevel == -1;
      // Ends an entry, and its line too when entries of the child level have lines of their own.
      // With a maximum of 1, a table at level 0 has its children at level 1, so it stays on a
      // single line.
      auto separator = [&](const char *text) {
        file.Print("%s", text);
        if (Below(child, maxIndentLevel)) file.Print("\r\n");
      };
      if (!flat) {
        if (Below(child, maxIndentLevel)) {
          file.Print("\r\n");
          file.Indent(indent);
        }
        if (flags & DUMP_WRITETABLEPOINTERS)
          file.Print("{ --%8llx\r\n",
                     static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(value.ToPointer())));
        else
          file.Print("{");
        if (Below(child, maxIndentLevel)) file.Print("\r\n");
      }

      // The array part counts only when t[1] and t[2] both hold values.
      int count = 0;
      LuaHandle nilKey;
      // A table with t[1] alone keeps count 0, and its entry is written as a pair, 1 = value.
      // Otherwise the walk stops at the first nil: with values at 1, 2 and 4 it handles two
      // elements and leaves key 4 to the pairs.
      if (!value.GetByIndex(1).IsNil() && !value.GetByIndex(2).IsNil()) {
        for (LuaHandle element = value.GetByIndex(1); !element.IsNil();
             element = value.GetByIndex(count + 1)) {
          if (count > 0 && !flat) separator(",");
          DumpObject(file, nilKey, element, flags, child, maxIndentLevel);
          count++;
        }
      }
      const bool arrayPart = count >= 2;
      auto inArrayPart = [&](const LuaHandle &k) {
        // Keys the loop above has handled must not come again as pairs: a count of 3 holds back 1,
        // 2 and 3 but not 2.5 or 4.
        if (!arrayPart || k.Type() != LUA_TNUMBER) return false;
        lua_Number n = k.GetNumber();
        return n >= 1 && n <= count && n == std::floor(n);
      };

      // Tracks the one comma that ends the array part: it goes before the first pair, or after the
      // loops when there is no pair.
      bool wroteComma = false;
      auto writePair = [&](const LuaHandle &k, const LuaHandle &v) {
        if (DumpObject(file, k, v, flags, child, maxIndentLevel) && !flat) separator(",");
      };
      LuaHandle table(value);
      if (flags & DUMP_ALPHABETICAL) {
        std::vector<std::pair<LuaHandle, LuaHandle>> pairs;
        for (LuaTableIterator it(table); it.IsValid(); it.Next())
          if (!inArrayPart(it.GetKey())) pairs.emplace_back(it.GetKey(), it.GetValue());
        // An insertion sort: keys c, a, b become a, c, b and then a, b, c. The walk is bounded by
        // j > 0 whatever a comparison answers, so an inconsistent __lt gives an odd order but no
        // access outside the vector, which std::sort would not promise.
        for (size_t i = 1; i < pairs.size(); i++) {
          for (size_t j = i; j > 0 && LessThan(m_state, pairs[j].first, pairs[j - 1].first); j--)
            std::swap(pairs[j], pairs[j - 1]);
        }
        if (!pairs.empty() && arrayPart && !flat) {
          separator(", ");
          wroteComma = true;
        }
        for (auto &pair : pairs) writePair(pair.first, pair.second);
      } else {
        for (LuaTableIterator it(table); it.IsValid(); it.Next()) {
          if (inArrayPart(it.GetKey())) continue;
          if (!wroteComma && arrayPart && !flat) {
            separator(", ");
            wroteComma = true;
          }
          writePair(it.GetKey(), it.GetValue());
        }
      }
      if (arrayPart && !wroteComma && !flat) separator(",");

      file.Indent(indent);
      if (indentLevel == 0) {
        file.Print("}");
        // With the line break at the end of the function this makes three after a table written
        // over several lines; with a maximum of 1 just that last one is written.
        if (maxIndentLevel > 1) file.Print("\r\n\r\n");
      } else if (indentLevel > 0) {
        file.Print("}");
      }
      break;
    }
    default:
      break;
  }

  if (indentLevel == 0 && maxIndentLevel != 0) file.Print("\r\n");
  return true;
}

bool LuaState::DumpObject(const char *fileName, const LuaHandle &key, const LuaHandle &value,
                          unsigned flags, int indentLevel, unsigned maxIndentLevel) {
  if (key.Type() == LUA_TSTRING)
    return DumpObject(fileName, key.GetString(), value, flags, indentLevel, maxIndentLevel);
  std::unique_ptr<LuaTextOutput> file = OpenTarget(fileName);
  if (!file) return false;
  const bool dumped = DumpObject(*file, key, value, flags, indentLevel, maxIndentLevel);
  // Close is the left operand so that it runs, and the target is finished, even when nothing was
  // dumped.
  return file->Close() && dumped;
}

bool LuaState::DumpObject(const char *fileName, const char *name, const LuaHandle &value,
                          unsigned flags, int indentLevel, unsigned maxIndentLevel) {
  std::unique_ptr<LuaTextOutput> file = OpenTarget(fileName);
  if (!file) return false;
  const bool dumped = [&]() {
    int type = value.Type();
    if (type == LUA_TNIL) return false;
    if (type == LUA_TFUNCTION || IsUserDataType(type)) {
      if (!(flags & DUMP_WRITEALL) || !name) return false;
      file->Print("-- %s", name);
      WriteCommentTail(*file, this, value);
      return true;
    }
    if (Below(indentLevel, maxIndentLevel))
      file->Indent(indentLevel == -1 ? 0 : indentLevel);
    else
      file->Print(" ");
    if (name) file->Print("%s = ", name);
    LuaHandle nilKey;
    // The name and indentation are already out: the nil key and the marker keep the writer from
    // adding them again.
    return DumpObject(*file, nilKey, value, flags | DUMP_TOPMARKER, indentLevel, maxIndentLevel);
  }();
  // What was written takes the file's place, as a write in place left it.
  return file->Close() && dumped;
}

bool LuaState::DumpGlobals(const char *fileName, unsigned flags, unsigned maxIndentLevel) {
  LuaTextOutput file;
  if (!fileName || !file.Open(fileName)) return false;
  bool result = DumpGlobals(file, flags, maxIndentLevel);
  return file.Close() && result;
}

// The globals come in the order of their table; DUMP_ALPHABETICAL takes effect in the tables below
// them.
bool LuaState::DumpGlobals(LuaTextOutput &file, unsigned flags, unsigned maxIndentLevel) {
  LuaHandle globals = GetGlobals();
  const void *globalsTable = globals.ToPointer();
  OpenTable open(globalsTable);
  for (LuaTableIterator it(globals); it.IsValid(); it.Next()) {
    const LuaHandle &value = it.GetValue();
    if (value.Type() == LUA_TTABLE && value.ToPointer() == globalsTable) continue;
    DumpObject(file, it.GetKey(), value, flags, 0, maxIndentLevel);
  }
  return true;
}

// ---------------------------------------------------------------------------
// Script functions

namespace {

// An io library file as a dump output. A FormattedWrite function may close
// the file halfway through the dump: every write looks at the file value
// first, since the closed stream's memory may already belong to another.
class ScriptFileOutput : public LuaTextOutput {
public:
  // The object borrows the stream; closing it stays with the io library. It keeps the slot rather
  // than the FILE pointer, so that a close in between shows up as a null slot.
  ScriptFileOutput(lua_State *L, FILE **slot) : m_L(L), m_slot(slot) {}

  void Print(const char *format, ...) override {
    va_list args;
    va_start(args, format);
    std::string text = FormatText(format, args);
    va_end(args);
    if (!*m_slot) luaL_error(m_L, "attempt to use a closed file");
    std::fputs(text.c_str(), *m_slot);
  }

private:
  lua_State *m_L;
  FILE **m_slot; // the file value's payload, kept alive by the caller's stack
};

// The io library's file value at `index` as an output on its stream. Any
// other userdata is refused: its payload is no FILE*.
std::unique_ptr<LuaTextOutput> StreamOutput(lua_State *L, int index) {
  bool isFile = false;
  if (lua_type(L, index) == LUA_TUSERDATA) {
    // A file value is recognised by its metatable, which must be the very one the registry holds
    // under FILE*.
    lua_getmetatable(L, index);
    lua_pushstring(L, "FILE*");
    lua_rawget(L, LUA_REGISTRYINDEX);
    isFile = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
  }
  if (!isFile) luaL_argerror(L, index, "file expected");
  FILE **slot = static_cast<FILE **>(lua_touserdata(L, index));
  if (!*slot) luaL_error(L, "attempt to use a closed file");
  return std::unique_ptr<LuaTextOutput>(new ScriptFileOutput(L, slot));
}

bool OptBoolean(LuaState *state, int index, bool defaultValue) {
  LuaStackSlot slot(state, index);
  // A missing argument has type -1 and nil has type 0, so both take the default, while an explicit
  // false is kept.
  return slot.GetType() <= LUA_TNIL ? defaultValue : slot.GetBoolean();
}

unsigned OptMaxIndent(LuaState *state, int index) {
  lua_State *L = state->m_state;
  if (lua_type(L, index) != LUA_TNUMBER) return LuaState::NO_MAX_INDENT;
  lua_Number n = lua_tonumber(L, index);
  const lua_Number beyond = 9223372036854775808.0; /* 2^63 */
  if (n != n) return 0;
  if (n <= -beyond || n >= beyond) return LuaState::NO_MAX_INDENT; /* as -1 does */
  // Through long long because a negative double has no defined conversion to unsigned: -1 becomes
  // 4294967295, and 2.9 becomes 2.
  return static_cast<unsigned>(static_cast<long long>(n));
}

// The indent level a script gives: its number value, 0 when not a number.
// Values far beyond any real nesting are held where counting the levels of
// nested tables on from them cannot overflow.
int ScriptIndentLevel(lua_State *L, int index) {
  if (lua_type(L, index) != LUA_TNUMBER) return 0;
  const lua_Number limit = 1 << 30;
  lua_Number n = lua_tonumber(L, index);
  if (n != n) return 0;
  if (n > limit) return static_cast<int>(limit);
  if (n < -limit) return -static_cast<int>(limit);
  // Truncates toward zero, so -0.5 is level 0 while -1 asks for the flat form.
  return static_cast<int>(n);
}

LuaTextOutput *ActiveOutputArgument(LuaState *state) {
  auto *output = static_cast<LuaTextOutput *>(LuaStackSlot(state, 1).GetUserData());
  // The pointer from the script is just compared, not followed, until it matches an output in use
  // on this thread.
  for (const ActiveOutput *active = t_activeOutputs; active != nullptr; active = active->outer)
    if (active->output == output) return output;
  luaL_argerror(state->m_state, 1, "dump output expected");
  return nullptr;
}

}  // namespace

int LuaDump_DumpGlobals(LuaState *state) {
  lua_State *L = state->m_state;
  unsigned flags = 0;
  if (OptBoolean(state, 2, true)) flags |= LuaState::DUMP_ALPHABETICAL;
  unsigned maxIndent = OptMaxIndent(state, 3);
  if (OptBoolean(state, 4, false)) flags |= LuaState::DUMP_WRITEALL;
  if (lua_isstring(L, 1)) {
    state->DumpGlobals(LuaStackSlot(state, 1).GetString(), flags, maxIndent);
  } else if (lua_isuserdata(L, 1)) {
    state->DumpGlobals(*StreamOutput(L, 1), flags, maxIndent);
  } else {
    // Without a usable target the dump still runs, FormattedWrite functions included, and its text
    // is dropped.
    LuaTextOutput nowhere;
    state->DumpGlobals(nowhere, flags, maxIndent);
  }
  return 0;
}

int LuaDump_DumpObject(LuaState *state) {
  lua_State *L = state->m_state;
  LuaHandle key(state, 2);
  LuaHandle value(state, 3);
  unsigned flags = 0;
  if (OptBoolean(state, 4, true)) flags |= LuaState::DUMP_ALPHABETICAL;
  int indentLevel = ScriptIndentLevel(L, 5);
  unsigned maxIndent = OptMaxIndent(state, 6);
  if (OptBoolean(state, 7, false)) flags |= LuaState::DUMP_WRITEALL;
  if (lua_isstring(L, 1)) {
    state->DumpObject(LuaStackSlot(state, 1).GetString(), key, value, flags, indentLevel, maxIndent);
  } else if (lua_isuserdata(L, 1)) {
    state->DumpObject(*StreamOutput(L, 1), key, value, flags, indentLevel, maxIndent);
  } else {
    LuaTextOutput nowhere;
    state->DumpObject(nowhere, key, value, flags, indentLevel, maxIndent);
  }
  return 0;
}

int LuaDump_FileIndent(LuaState *state) {
  LuaTextOutput *output = ActiveOutputArgument(state);
  output->Indent(LuaStackSlot(state, 2).GetInteger());
  return 0;
}

int LuaDump_FilePrint(LuaState *state) {
  LuaTextOutput *output = ActiveOutputArgument(state);
  lua_State *L = state->m_state;
  luaL_Buffer buffer;
  strlib_format(&buffer, L, 2);
  luaL_pushresult(&buffer);
  // The finished text goes through %s, since a percent sign in it must not be read as a format
  // again. It is popped after the print because the stack keeps it alive until then.
  output->Print("%s", lua_tostring(L, -1));
  lua_pop(L, 1);
  return 0;
}
