// LuaState: host code's owner of one script universe, or the wrapper of one
// coroutine thread of a universe. It keeps the list of live LuaHandles whose
// values the collector's mark hook protects.
#ifndef LuaState_h
#define LuaState_h

#include <optional>

#include "lua.h"
#include "LuaException.h"
#include "LuaHandle.h"
#include "LuaStackSlot.h"
#include "LuaTableIterator.h"
#include "UniverseLock.h"

class LuaTextOutput;

// The export that `import` looks up in an extension library.
extern "C" typedef void (*Q47Lua_RegisterModuleFunction)(LuaState *state);

class LuaState {
public:
  // Text dump flags.
  enum {
    DUMP_ALPHABETICAL = 1,
    DUMP_WRITEALL = 2,
    DUMP_WRITETABLEPOINTERS = 4,
    // The caller has already written the indentation and the name.
    DUMP_TOPMARKER = 0xF0000000u
  };
  static const unsigned NO_MAX_INDENT = 0xFFFFFFFFu;

  // Null when no memory is left for the universe; a failure while its
  // libraries open (std::bad_alloc for memory) is thrown, nothing left behind.
  static LuaState *Create(bool initStandardLibrary = true, bool multithreaded = false);
  static LuaState *CreateThread(LuaState *parentState);
  static void Destroy(LuaState *state);
  // The wrapper stored in the thread's user pointer, or null.
  static LuaState *CastState(lua_State *L);
  // As CastState, but a thread without a wrapper (a coroutine a script
  // created) gets one that lives as long as the thread: native functions
  // called from such a coroutine still receive a usable LuaState. Null when
  // no memory is left for that wrapper.
  static LuaState *CastOrBorrowState(lua_State *L);

  lua_State *GetCState() const { return m_state; }
  LuaHandle GetGlobals();
  // The global of that name, read raw; nil when there is none.
  LuaHandle GetGlobal(const char *name);
  LuaHandle GetRegistry();
  LuaStackSlot PushNil();

  bool DumpObject(LuaTextOutput &file, const LuaHandle &key, const LuaHandle &value,
                  unsigned flags, int indentLevel, unsigned maxIndentLevel);
  bool DumpObject(const char *fileName, const LuaHandle &key, const LuaHandle &value,
                  unsigned flags = DUMP_ALPHABETICAL, int indentLevel = 0,
                  unsigned maxIndentLevel = NO_MAX_INDENT);
  bool DumpObject(const char *fileName, const char *name, const LuaHandle &value,
                  unsigned flags = DUMP_ALPHABETICAL, int indentLevel = 0,
                  unsigned maxIndentLevel = NO_MAX_INDENT);
  bool DumpGlobals(const char *fileName, unsigned flags = DUMP_ALPHABETICAL,
                   unsigned maxIndentLevel = NO_MAX_INDENT);
  bool DumpGlobals(LuaTextOutput &file, unsigned flags, unsigned maxIndentLevel);

  lua_State *m_state;
  bool m_ownState;
  LuaHandleLink m_headSentinel;
  LuaHandleLink m_tailSentinel;
  LuaHandle m_threadObj;
  bool m_multithreaded;
  std::optional<UniverseLock> m_lock;

private:
  friend class LuaHandle;

  // A new universe; its libraries are opened by Create (Init).
  explicit LuaState(bool multithreaded);
  LuaState(LuaState *parentState);
  explicit LuaState(lua_State *borrowedThread);
  ~LuaState();
  LuaState(const LuaState &) = delete;
  LuaState &operator=(const LuaState &) = delete;

  void Init(bool initStandardLibrary);
  void ResetHandleList();
  static void *Allocate();
  static void Free(void *memory, lua_FreeFunction freeFunction, void *allocData);
  static void MarkHook(struct GCState *st);
  static void BorrowedThreadFreed(lua_State *L, lua_State *thread);
  bool WriteFormatted(LuaTextOutput &file, const LuaHandle &table, const LuaHandle &function,
                      unsigned flags, int indentLevel, unsigned maxIndentLevel);

  // Wrappers borrowed for script-created coroutines are listed in the
  // universe wrapper: their handles are roots of every collection, and the
  // ones still attached when the thread is freed move to the universe
  // wrapper in that same sweep.
  bool m_borrowed = false;
  LuaState *m_universe = nullptr;
  LuaState *m_firstBorrowed = nullptr;
  LuaState *m_nextBorrowed = nullptr;
  LuaState *m_prevBorrowed = nullptr;
};

// Remembers the stack top of a raw thread and restores it however the scope
// is left.
class LuaStackTopGuard {
public:
  explicit LuaStackTopGuard(lua_State *L) : m_L(L), m_top(lua_gettop(L)) {}
  ~LuaStackTopGuard() { lua_settop(m_L, m_top); }
  LuaStackTopGuard(const LuaStackTopGuard &) = delete;
  LuaStackTopGuard &operator=(const LuaStackTopGuard &) = delete;

private:
  lua_State *m_L;
  int m_top;
};

// Pushes the text as a string, or nil for a null pointer.
void PushStringOrNil(lua_State *L, const char *text);

#endif
