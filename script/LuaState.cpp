#include "LuaState.h"

#include <new>

#include "LuaScriptFunctions.h"
#include "lauxlib.h"
#include "ldo.h"
#include "lgc.h"
#include "lstate.h"
#include "lualib.h"
#include "platform/DebugOutput.h"

namespace {

void LockCallback(void *lockData) { static_cast<UniverseLock *>(lockData)->lock(); }
void UnlockCallback(void *lockData) { static_cast<UniverseLock *>(lockData)->unlock(); }

// Never returns: an error outside every protected call reaches the host as
// the int exception -1.
int Panic(lua_State *L) {
  int type = lua_type(L, 1);
  if (type == LUA_TSTRING || type == LUA_TNUMBER) Q47Platform::OutputDebugStringA(lua_tostring(L, 1));
  throw -1;
}

// The wide text's narrow copy that finds no memory: the script's memory
// error, which its pcall catches.
void OutputWide(lua_State *L, const LuaWChar *text) {
  try {
    Q47Platform::OutputDebugStringW(text);
    return;
  } catch (const std::bad_alloc &) {
  }
  luaD_throw(L, LUA_ERRMEM);
}

// LOG and _ALERT: the arguments, tab-separated, on the debugger output.
int DebugPrint(lua_State *L) {
  int n = lua_gettop(L);
  lua_pushstring(L, "towstring");
  lua_gettable(L, LUA_GLOBALSINDEX);
  lua_pushstring(L, "tostring");
  lua_gettable(L, LUA_GLOBALSINDEX);
  int towstring = n + 1, tostring = n + 2;
  for (int i = 1; i <= n; i++) {
    bool wide = lua_type(L, i) == LUA_TWSTRING;
    lua_pushvalue(L, wide ? towstring : tostring);
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    const char *narrow = nullptr;
    const LuaWChar *widetext = nullptr;
    if (wide)
      widetext = lua_towstring(L, -1);
    else
      narrow = lua_tostring(L, -1);
    if (!narrow && !widetext) return luaL_error(L, "`tostring' must return a string to `print'");
    if (i > 1) Q47Platform::OutputDebugStringA("\t");
    if (narrow)
      Q47Platform::OutputDebugStringA(narrow);
    else
      OutputWide(L, widetext);
    lua_pop(L, 1);
  }
  Q47Platform::OutputDebugStringA("\n");
  return 0;
}

}  // namespace

void PushStringOrNil(lua_State *L, const char *text) {
  if (text)
    lua_pushstring(L, text);
  else
    lua_pushnil(L);
}

// ---------------------------------------------------------------------------
// Wrapper memory: the process-wide default allocator, tagged "LuaState"

void *LuaState::Allocate() {
  lua_ReallocFunction reallocFunction;
  lua_FreeFunction freeFunction;
  void *allocData;
  lua_getdefaultallocfunctions(&reallocFunction, &freeFunction, &allocData);
  return reallocFunction(nullptr, 0, sizeof(LuaState), allocData, "LuaState", 0);
}

void LuaState::Free(void *memory, lua_FreeFunction freeFunction, void *allocData) {
  freeFunction(memory, sizeof(LuaState), allocData);
}

// ---------------------------------------------------------------------------
// Construction

void LuaState::ResetHandleList() {
  m_headSentinel.m_next = &m_tailSentinel;
  m_headSentinel.m_prev = nullptr;
  m_tailSentinel.m_next = nullptr;
  m_tailSentinel.m_prev = &m_headSentinel;
}

LuaState::LuaState(bool multithreaded)
    : m_state(lua_open()), m_ownState(true), m_multithreaded(multithreaded) {
  ResetHandleList();
  if (!m_state) return;
  lua_setmarkhook(m_state, MarkHook);
  lua_setstateuserdata(m_state, this);
  if (m_multithreaded) {
    m_lock.emplace();
    lua_setlockfunctions(m_state, LockCallback, UnlockCallback, &*m_lock);
  }
}

LuaState::LuaState(LuaState *parentState)
    : m_state(lua_newthread(parentState->m_state)), m_ownState(false), m_multithreaded(false) {
  ResetHandleList();
  m_threadObj = LuaStackSlot(parentState, -1);
  lua_pop(parentState->m_state, 1);
  // The collector reads a thread's wrapper as it marks, on whichever host
  // thread collects: the wrapper is set under the universe lock.
  LuaLockGuard lock(m_state);
  lua_setstateuserdata(m_state, this);
}

LuaState::LuaState(lua_State *borrowedThread)
    : m_state(borrowedThread), m_ownState(false), m_multithreaded(false) {
  ResetHandleList();
  LuaLockGuard lock(m_state);
  lua_setstateuserdata(m_state, this);
}

LuaState::~LuaState() = default;

LuaState *LuaState::Create(bool initStandardLibrary, bool multithreaded) {
  void *memory = Allocate();
  if (!memory) return nullptr;
  LuaState *state = new (memory) LuaState(multithreaded);
  if (!state->m_state) {
    // No memory for the universe: nothing to close, give the wrapper back.
    lua_ReallocFunction reallocFunction;
    lua_FreeFunction freeFunction;
    void *allocData;
    lua_getdefaultallocfunctions(&reallocFunction, &freeFunction, &allocData);
    state->~LuaState();
    Free(memory, freeFunction, allocData);
    return nullptr;
  }
  try {
    state->Init(initStandardLibrary);
  } catch (...) {
    // The libraries found no memory (std::bad_alloc) or failed otherwise:
    // the universe built so far goes with its wrapper.
    Destroy(state);
    throw;
  }
  return state;
}

LuaState *LuaState::CreateThread(LuaState *parentState) {
  void *memory = Allocate();
  if (!memory) return nullptr;
  try {
    return new (memory) LuaState(parentState);
  } catch (...) {
    // The thread itself found no memory in its universe: the wrapper's
    // memory goes back before the failure reaches the host.
    lua_FreeFunction freeFunction;
    void *allocData;
    lua_getdefaultallocfunctions(nullptr, &freeFunction, &allocData);
    Free(memory, freeFunction, allocData);
    throw;
  }
}

void LuaState::Destroy(LuaState *state) {
  if (!state) return;
  lua_FreeFunction freeFunction = G(state->m_state)->freefunc;
  void *allocData = G(state->m_state)->allocdata;
  if (state->m_ownState) {
    lua_close(state->m_state);
    // Closing takes the universe lock for good; the lock itself goes with
    // this wrapper and must not be destroyed while held.
    if (state->m_lock) state->m_lock->unlock();
  } else if (CastState(state->m_state) == state) {
    // The thread may outlive this wrapper while a script still reaches it;
    // it must not keep pointing at freed memory.
    lua_setstateuserdata(state->m_state, nullptr);
  }
  // Destroying the thread handle unlinks a coroutine wrapper from its
  // parent's list: the coroutine becomes collectable.
  state->~LuaState();
  Free(state, freeFunction, allocData);
}

LuaState *LuaState::CastState(lua_State *L) {
  return static_cast<LuaState *>(lua_getstateuserdata(L));
}

LuaState *LuaState::CastOrBorrowState(lua_State *L) {
  if (LuaState *state = CastState(L)) return state;
  void *memory = Allocate();
  if (!memory) return nullptr;
  LuaState *state = new (memory) LuaState(L);
  state->m_borrowed = true;
  LuaLockGuard lock(L);
  // The wrapper goes in the very sweep that frees its thread: not a moment
  // later, since its handles would then lock and unlink through a freed
  // thread record, and never earlier.
  G(L)->threadfreehook = BorrowedThreadFreed;
  LuaState *universe = CastState(G(L)->mainthread);
  if (universe && universe != state) {
    state->m_universe = universe;
    state->m_nextBorrowed = universe->m_firstBorrowed;
    if (universe->m_firstBorrowed) universe->m_firstBorrowed->m_prevBorrowed = state;
    universe->m_firstBorrowed = state;
  }
  return state;
}

// The collector calls this from its sweep, with the universe lock held, as
// it frees a thread record that carries a wrapper; the record is no longer
// usable, so only the wrapper's own memory, its entry in the universe's list
// and its handles are touched.
void LuaState::BorrowedThreadFreed(lua_State *L, lua_State *thread) {
  LuaState *state = CastState(thread);
  if (!state->m_borrowed) return;
  LuaState *universe = state->m_universe;
  LuaHandle::MoveList(&state->m_headSentinel, &state->m_tailSentinel, universe);
  if (universe) {
    if (state->m_prevBorrowed)
      state->m_prevBorrowed->m_nextBorrowed = state->m_nextBorrowed;
    else
      universe->m_firstBorrowed = state->m_nextBorrowed;
    if (state->m_nextBorrowed) state->m_nextBorrowed->m_prevBorrowed = state->m_prevBorrowed;
  }
  lua_FreeFunction freeFunction = G(L)->freefunc;
  void *allocData = G(L)->allocdata;
  state->~LuaState();
  Free(state, freeFunction, allocData);
}

// ---------------------------------------------------------------------------

void LuaState::MarkHook(GCState *st) {
  LuaState *state = static_cast<LuaState *>(st->L->userdata);
  if (!state) return;
  LuaHandle::MarkList(st, &state->m_headSentinel, &state->m_tailSentinel);
  for (LuaState *b = state->m_firstBorrowed; b; b = b->m_nextBorrowed)
    LuaHandle::MarkList(st, &b->m_headSentinel, &b->m_tailSentinel);
}

void LuaState::Init(bool initStandardLibrary) {
  // Installed first so that a failure while the libraries open already
  // reaches the host as the int exception (lack of memory as std::bad_alloc).
  lua_atpanic(m_state, Panic);
  LuaHandle globals = GetGlobals();
  if (initStandardLibrary) {
    LuaStackTopGuard guard(m_state);
    luaopen_base(m_state);
    luaopen_table(m_state);
    luaopen_io(m_state);
    luaopen_string(m_state);
    luaopen_wstring(m_state);
    luaopen_math(m_state);
    luaopen_debug(m_state);
    luaopen_loadlib(m_state);
    globals.Register("import", LuaImport_import);
    globals.Register("LuaDumpBinary", LuaImport_DumpBinary);
    globals.Register("LuaDumpGlobals", LuaDump_DumpGlobals);
    globals.Register("LuaDumpObject", LuaDump_DumpObject);
    globals.Register("LuaDumpFile", LuaDump_DumpObject);
  }
  globals.RegisterClosure("LOG", DebugPrint, 0);
  globals.RegisterClosure("_ALERT", DebugPrint, 0);
}

LuaHandle LuaState::GetGlobals() { return LuaHandle(this, LUA_GLOBALSINDEX); }

LuaHandle LuaState::GetGlobal(const char *name) { return GetGlobals().GetByName(name); }

LuaHandle LuaState::GetRegistry() { return LuaHandle(this, LUA_REGISTRYINDEX); }

LuaStackSlot LuaState::PushNil() {
  lua_pushnil(m_state);
  return LuaStackSlot(this, lua_gettop(m_state));
}
