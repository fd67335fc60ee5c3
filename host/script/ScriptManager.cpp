#include "host/script/ScriptManager.h"

#include <new>

#include "events/q47events.h"
#include "graphics/q47graphics.h"
#include "gui/q47key.h"
#include "gui/q47mouse.h"
#include "gui/q47skin.h"
#include "host/app/Application.h"
#include "host/LogManager.h"
#include "host/Q47Error.h"
#include "host/script/ScriptClassBinder.h"
#include "host/Singleton.h"
#include "host/threads/ThreadManager.h"
#include "host/Utilities.h"
#include "host/script/q47app.h"
#include "host/script/q47log.h"
#include "host/script/q47state.h"
#include "modules/q47crypto.h"
#include "modules/q47misc.h"
#include "net/script/q47net.h"
#include "physics/script/q47physics.h"
#include "script/lauxlib.h"
#include "script/lstate.h"
#include "sound/script/q47sound.h"
#include "worldscript/q47scenario.h"
#include "worldscript/q47world.h"

namespace {

// The text of the error value on top of the stack: a string as it is, a number
// as its text, anything else as no text.
std::string ErrorText(lua_State* L) {
  int type = lua_type(L, -1);
  if (type != LUA_TSTRING && type != LUA_TNUMBER) return std::string();
  const char* text = lua_tostring(L, -1);
  return text != nullptr ? text : "";
}

}  // namespace

CScriptManager* GetScriptManagerInstance() { return GetSingleton<CScriptManager>(); }

namespace {
// The script thread that calls of this host thread use, and for which
// manager.
thread_local CScriptManager* t_callManager = nullptr;
thread_local LuaState* t_callThread = nullptr;
}  // namespace

CScriptManager::CCallThreadScope::CCallThreadScope(CScriptManager& manager, LuaState* thread)
    : m_previousManager(t_callManager), m_previousThread(t_callThread) {
  t_callManager = &manager;
  t_callThread = thread;
}

CScriptManager::CCallThreadScope::~CCallThreadScope() {
  t_callManager = m_previousManager;
  t_callThread = m_previousThread;
}

LuaState* CScriptManager::GetCallState() const {
  // A module function called from a script works on the thread that called
  // it, even a coroutine, or a thread of this state that another host
  // thread runs.
  lua_State* caller = ScriptCallingThread();
  if (caller != nullptr && m_state != nullptr && G(caller) == G(m_state->GetCState())) {
    if (LuaState* state = LuaState::CastOrBorrowState(caller)) return state;
  }
  return t_callManager == this && t_callThread != nullptr ? t_callThread : m_state;
}

CScriptManager::CScriptManager()
    : m_app(new Q47::q47app(this)),
      m_crypto(new Q47::q47crypto(this)),
      m_misc(new Q47::q47misc(this)),
      m_scenario(new Q47::q47scenario(this)),
      m_stateModule(new Q47::q47state(this)),
      m_events(new Q47::q47events(this)),
      m_graphics(new Q47::q47graphics(this)),
      m_skin(new Q47::q47skin(this)),
      m_physics(new Q47::q47physics(this)),
      m_sound(new Q47::q47sound(this)),
      m_net(new Q47::q47net(this)),
      m_world(new Q47::q47world(this)),
      m_key(new Q47::q47key(this)),
      m_mouse(new Q47::q47mouse(this)),
      m_log(new Q47::q47log(this)),
      m_threadManager(new CThreadManager()) {
  CScopedLock lock(m_lock);
  m_state = LuaState::Create(true, true);
  try {
    RegisterScriptModules(this);
  } catch (...) {
    LuaState::Destroy(m_state);
    throw;
  }
}

CScriptManager::~CScriptManager() {
  // Threads go first: a thread's continue function may still call into this
  // state, whose module globals need their objects.
  m_threadManager.reset();
  // Finalizers run while the state closes, after the modules are gone; the
  // module functions they call must find nothing to run on.
  ScriptDetachModules(m_state);
  m_app.reset();
  m_crypto.reset();
  m_misc.reset();
  m_scenario.reset();
  m_stateModule.reset();
  m_events.reset();
  m_graphics.reset();
  m_skin.reset();
  m_physics.reset();
  m_sound.reset();
  m_net.reset();
  m_world.reset();
  m_key.reset();
  m_mouse.reset();
  m_log.reset();
  LuaState::Destroy(m_state);
}

// --- loading --------------------------------------------------------------------

bool CScriptManager::LoadFile(const std::string& name) {
  CScopedLock lock(m_lock);
  CLogManager* log = GetLogManagerInstance();
  CApplication* application = GetApplicationInstance();
  const bool hasExtension = HasExtension(name);
  std::string found = application->FindFile(hasExtension ? name : name + ".q47script");
  if (found.empty() && !hasExtension) found = application->FindFile(name + ".q47script.q47bin");
  if (found.empty()) {
    log->Write("[CScriptManager::LoadFile] Failed to find file:%s", name.c_str());
    return false;
  }

  // On the stack this host thread calls on: a subscription calling from
  // another host thread must leave the stack of the state's scripts alone.
  lua_State* L = GetCallState()->GetCState();
  // A failed chunk's error value is dropped with the rest: repeated failures
  // must not pile values up on the host's stack.
  LuaStackTopGuard topGuard(L);
  const int loadStatus = luaL_loadfile(L, found.c_str());
  int status = loadStatus;
  if (loadStatus == 0) {
    try {
      status = lua_pcall(L, 0, 0, 0);
    } catch (...) {
      log->Write("[CScriptManager::LoadFile] Error calling script entry: %s", found.c_str());
      throw CQ47Error("[LUA ERROR] Loading:%s", found.c_str());
    }
    log->Write("[CScriptManager::LoadFile] Loaded script: %s", found.c_str());
    if (status == 0) return true;
  }

  const std::string message = ErrorText(L);
  if (loadStatus == LUA_ERRFILE) {
    log->Write("[CScriptManager::LoadFile] Failed to load:%s", found.c_str());
    throw CQ47Error("[LUA ERROR] Failed to load:%s", found.c_str());
  }
  if (loadStatus == LUA_ERRSYNTAX) {
    log->Write("[CScriptManager::LoadFile] Syntax error:%s", message.c_str());
    throw CQ47Error("[LUA ERROR] Syntax error:%s", message.c_str());
  }
  log->Write("[CScriptManager::LoadFile] Failed to load:%s,%s", found.c_str(), message.c_str());
  throw CQ47Error("[LUA ERROR]:%s", message.c_str());
}

bool CScriptManager::RunScriptBuffer(const char* text, size_t length, const char* chunkName) {
  CScopedLock lock(m_lock);
  CLogManager* log = GetLogManagerInstance();
  lua_State* L = GetCallState()->GetCState();
  LuaStackTopGuard topGuard(L);
  const int loadStatus = luaL_loadbuffer(L, text, length, chunkName);
  if (loadStatus == 0 && lua_pcall(L, 0, 0, 0) == 0) return true;

  const std::string message = ErrorText(L);
  if (loadStatus == LUA_ERRSYNTAX) {
    log->Write("[CScriptManager::RunScriptBuffer] Syntax error in script buffer:%s", message.c_str());
    throw CQ47Error("[LUA ERROR] Syntax error in script buffer:%s", message.c_str());
  }
  log->Write("[CScriptManager::RunScriptBuffer] Failed to load script buffer:%s", message.c_str());
  throw CQ47Error("[LUA ERROR]:%s", message.c_str());
}

// --- calls into script functions ---------------------------------------------------

bool CScriptManager::handleError(const std::string& functionName, const std::string& message) {
  bool handled = false;
  try {
    const std::string handlerName = functionName + "_OnError";
    GetLogManagerInstance()->Write("[CScriptManager::handleError] Calling error handler %s:%s",
                                   handlerName.c_str(), message.c_str());
    CallFunction(handlerName, message.c_str(), handled);
  } catch (...) {
    return false;
  }
  return handled;
}

void CScriptManager::Call(const std::string& name, const LuaCallArgument (&arguments)[kLuaCallArguments],
                          bool* result) {
  try {
    LuaState* state = GetCallState();
    LuaHandle function = state->GetGlobal(name.c_str());
    if (!function.IsFunction()) return;
    LuaFunctionCall call(function);
    call(arguments, result);
  } catch (const LuaError& error) {
    GetLogManagerInstance()->Write("[LUA ERROR %s]:%s", name.c_str(), error.what());
    if (handleError(name, error.what())) return;
    throw CQ47Error("[LUA ERROR %s]:%s", name.c_str(), error.what());
  } catch (const Q47Lua::LuaException& exception) {
    const char* text = exception.GetMessage() != nullptr ? exception.GetMessage() : "";
    GetLogManagerInstance()->Write("[LUA ERROR %s]:%s", name.c_str(), text);
    if (handleError(name, std::string(text))) return;
    throw CQ47Error("[LUA ERROR %s]:%s", name.c_str(), text);
  } catch (const CQ47Error& error) {
    GetLogManagerInstance()->Write("[ERROR in %s]:%s", name.c_str(), error.what());
    if (error.GetHandlerFlag() && handleError(name, error.what())) return;
    throw;
  } catch (const std::bad_alloc&) {
    GetLogManagerInstance()->Write("[LUA ERROR %s]:not enough memory", name.c_str());
    if (handleError(name, "not enough memory")) return;
    throw CQ47Error("[LUA ERROR %s]:not enough memory", name.c_str());
  }
}
