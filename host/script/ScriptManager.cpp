#include "host/script/ScriptManager.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <optional>

#include "host/app/Application.h"
#include "core/LogManager.h"
#include "core/Q47Error.h"
#include "host/script/ScriptClassBinder.h"
#include "core/Singleton.h"
#include "host/script/ThreadManager.h"
#include "core/Utilities.h"
#include "core/threads/StateLocks.h"
#include "platform/FileSystem.h"
#include "script/lauxlib.h"
#include "script/lstate.h"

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
// The script thread that the calls of this host thread's innermost CEntry
// run on, and the entry's manager.
thread_local CScriptManager* t_callManager = nullptr;
thread_local LuaState* t_callThread = nullptr;

// A script of this universe's calls a module function on this host thread now.
lua_State* ScriptCallingThreadOf(const LuaState* state) {
  lua_State* caller = ScriptCallingThread();
  return caller != nullptr && state != nullptr && G(caller) == G(state->GetCState()) ? caller : nullptr;
}
}  // namespace

CScriptManager::CEntry::CEntry(CScriptManager& manager) : CEntry(manager, nullptr) {}

CScriptManager::CEntry::CEntry(CScriptManager& manager, const std::function<bool()>& giveUp)
    : m_manager(manager), m_entered(false) {
  // An entry that may give up, from a thread not yet inside, also gives up
  // once the state is closed to calls from outside.
  const bool mayBeClosedOut = giveUp && !manager.HasCallThread() && !manager.IsEnteredByCurrentThread();
  const std::atomic<bool>& closed = manager.m_closedToOutside;
  m_entered = mayBeClosedOut
                  ? StateLocks::Enter(manager.m_lock, [&giveUp, &closed] { return closed.load() || giveUp(); })
                  : StateLocks::Enter(manager.m_lock, giveUp);
  if (!m_entered) return;
  bool counted = false;
  try {
    {
      std::lock_guard<std::mutex> guard(manager.m_entriesLock);
      // Closed while this thread took the lock: told under the same lock as
      // the closing thread asks who is inside, so one of them sees the other.
      if (mayBeClosedOut && closed.load()) {
        m_entered = false;
      } else {
        manager.m_entryThreads.push_back(std::this_thread::get_id());
      }
    }
    if (!m_entered) {
      manager.m_lock.Leave();
      return;
    }
    counted = true;
    if (!manager.HasCallThread()) TakeCallThread();
  } catch (...) {
    if (counted) manager.ForgetEntry();
    manager.m_lock.Leave();
    throw;
  }
}

namespace {
// How deeply the calling host thread is nested in native calls: those of the
// script that calls host code now, in whatever state, or of the script
// thread the innermost entry's calls run on.
unsigned short CallNesting() {
  if (lua_State* caller = ScriptCallingThread()) return caller->nCcalls;
  return t_callThread != nullptr ? t_callThread->GetCState()->nCcalls : 0;
}
}  // namespace

void CScriptManager::CEntry::TakeCallThread() {
  std::vector<LuaState*>& spare = m_manager.m_spareCallThreads;
  const unsigned short nesting = CallNesting();
  if (!spare.empty()) {
    m_callThread = spare.back();
    spare.pop_back();
  } else {
    // Room to give every call thread back without growing the list.
    spare.reserve(m_manager.m_callThreadCount + 1);
    m_callThread = LuaState::CreateThread(m_manager.m_callThreadMaker);
    if (m_callThread == nullptr) throw std::bad_alloc();
    ++m_manager.m_callThreadCount;
  }
  // Nobody else uses it now: the lock is held, and it is off the list.
  m_callThread->GetCState()->nCcalls = nesting;
  m_previousManager = t_callManager;
  m_previousThread = t_callThread;
  t_callManager = &m_manager;
  t_callThread = m_callThread;
}

CScriptManager::CEntry::~CEntry() {
  if (!m_entered) return;
  if (m_callThread != nullptr) {
    t_callManager = m_previousManager;
    t_callThread = m_previousThread;
    // Back with the lock held, whatever the call left on it: the next call
    // starts from its top.
    m_manager.m_spareCallThreads.push_back(m_callThread);
  }
  m_manager.ForgetEntry();
  m_manager.m_lock.Leave();
}

void CScriptManager::ForgetEntry() {
  std::lock_guard<std::mutex> guard(m_entriesLock);
  // Nested entries of one thread end the latest first.
  for (size_t i = m_entryThreads.size(); i-- > 0;)
    if (m_entryThreads[i] == std::this_thread::get_id()) {
      m_entryThreads.erase(m_entryThreads.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  if (m_waitingForEntries) m_entryLeft.notify_all();
}

bool CScriptManager::IsEnteredByCurrentThread() {
  std::lock_guard<std::mutex> guard(m_entriesLock);
  return std::find(m_entryThreads.begin(), m_entryThreads.end(), std::this_thread::get_id()) !=
         m_entryThreads.end();
}

bool CScriptManager::CloseToCallsFromOutside() {
  bool inside, wasClosed;
  {
    std::lock_guard<std::mutex> guard(m_entriesLock);
    wasClosed = m_closedToOutside.exchange(true);
    inside = !m_entryThreads.empty();
  }
  // Calls waiting to enter give up now. A pending record's state is asked
  // again at every operation on the threads: once closed, it wakes nobody.
  if (!wasClosed) StateLocks::WakeWaiters();
  return inside;
}

void CScriptManager::OpenToCallsFromOutside() {
  std::lock_guard<std::mutex> guard(m_entriesLock);
  m_closedToOutside.store(false);
}

bool CScriptManager::WaitForEntriesElsewhere() {
  const std::thread::id self = std::this_thread::get_id();
  auto elsewhere = [this, self] {
    for (const std::thread::id& thread : m_entryThreads)
      if (thread != self) return true;
    return false;
  };
  {
    std::lock_guard<std::mutex> guard(m_entriesLock);
    if (!elsewhere()) return false;
  }
  // Such a call may wait for a state this thread is inside, to go on.
  CStateLocksReleased released;
  std::unique_lock<std::mutex> lock(m_entriesLock);
  m_waitingForEntries = true;
  m_entryLeft.wait(lock, [&elsewhere] { return !elsewhere(); });
  m_waitingForEntries = false;
  return true;
}

bool CScriptManager::HasCallThread() const {
  return ScriptCallingThreadOf(m_state) != nullptr || (t_callManager == this && t_callThread != nullptr);
}

LuaState* CScriptManager::GetCallState() const {
  // A module function called from a script works on the thread that called
  // it, even a coroutine, or a thread of this state that another host
  // thread runs.
  if (lua_State* caller = ScriptCallingThreadOf(m_state)) {
    if (LuaState* state = LuaState::CastOrBorrowState(caller)) return state;
  }
  return t_callManager == this && t_callThread != nullptr ? t_callThread : m_state;
}

namespace {
// Constant-initialised: the program's table may be set from a static
// initialiser.
const ScriptModuleEntry* g_moduleTable = nullptr;
size_t g_moduleCount = 0;
}  // namespace

void SetScriptModuleTable(const ScriptModuleEntry* entries, size_t count) {
  g_moduleTable = entries;
  g_moduleCount = count;
}

CScriptManager::CScriptManager() : m_threadManager(new CThreadManager()) {
  CScopedLock lock(m_lock);
  m_state = LuaState::Create(true, true);
  // A universe that could not be made is the host's own lack of memory, which
  // a script creating a thread sees as its "not enough memory".
  if (m_state == nullptr) throw std::bad_alloc();
  try {
    m_callThreadMaker = LuaState::CreateThread(m_state);
    if (m_callThreadMaker == nullptr) throw std::bad_alloc();
    RegisterModules();
  } catch (...) {
    LuaState::Destroy(m_callThreadMaker);
    LuaState::Destroy(m_state);
    throw;
  }
}

CScriptManager::~CScriptManager() {
  // Threads go first: a thread's continue function may still call into this
  // state, whose module globals need their objects. The registry itself stays
  // until the calls from outside have ended: threads not yet stopped, and
  // listeners that other threads run here, still reach it.
  m_threadManager->Close();
  // Then the calls other threads make here: a subscription's call waiting to
  // enter gives up silently, one inside runs whole with every module there.
  // A call whose subscription ended inside it, by its own function, may still
  // be on its way out: it too ends before the modules go, and what such calls
  // subscribed meanwhile ends in the next round.
  do {
    for (auto& module : m_modules) module.second->EndCallsFromOutside();
  } while (WaitForEntriesElsewhere());
  // Finalizers run while the state closes, after the modules are gone; the
  // module functions they call must find nothing to run on.
  {
    const CScopedStateLock calls(m_lock);
    ScriptDetachModules(m_state);
  }
  for (auto& module : m_modules) module.second.reset();
  for (LuaState* thread : m_spareCallThreads) LuaState::Destroy(thread);
  LuaState::Destroy(m_callThreadMaker);
  LuaState::Destroy(m_state);
  m_threadManager.reset();
}

void CScriptManager::RegisterModules() {
  for (size_t i = 0; i < g_moduleCount; ++i) {
    const ScriptModuleEntry& entry = g_moduleTable[i];
    entry.registerModule(this);
    // A row whose function registers under another name is a fault of the
    // table, found the first time any manager is built.
    if (FindModule(entry.name) == nullptr)
      throw CQ47Error("[CScriptManager::RegisterModules] Module %s did not register", entry.name);
  }
}

Q47::CScriptModule* CScriptManager::FindModule(const std::string& name) const {
  for (const auto& module : m_modules)
    if (module.first == name) return module.second.get();
  return nullptr;
}

Q47::CScriptModule* CScriptManager::AddModule(const char* name, std::unique_ptr<Q47::CScriptModule> module) {
  m_modules.emplace_back(name, std::move(module));
  return m_modules.back().second.get();
}

// --- loading --------------------------------------------------------------------

bool CScriptManager::LoadFile(const std::string& name) {
  // A script of this state that loads a file runs its top level as a call of
  // its own: on its stack, inside whatever it is inside. Run functions hold
  // no lock, so neither does a file they load, and other threads' calls come
  // in during its module calls as during theirs.
  std::optional<CEntry> entry;
  if (ScriptCallingThreadOf(m_state) == nullptr) entry.emplace(*this);
  return Load(name);
}

bool CScriptManager::RunOwnFile(const std::string& name) { return Load(name); }

bool CScriptManager::Load(const std::string& name) {
  CLogManager* log = GetLogManagerInstance();
  CApplication* application = GetApplicationInstance();
  const bool hasExtension = HasExtension(name);
  std::string found = application->FindFile(hasExtension ? name : name + ".q47script");
  if (found.empty() && !hasExtension) found = application->FindFile(name + ".q47script.q47bin");
  if (found.empty()) {
    log->Write("[CScriptManager::LoadFile] Failed to find file:%s", name.c_str());
    return false;
  }

  lua_State* L = GetCallState()->GetCState();
  // A failed chunk's error value is dropped with the rest: repeated failures
  // must not pile values up on the host's stack.
  LuaStackTopGuard topGuard(L);
  // The host's modules take a backslash as "/" in the names they are given;
  // the language's own loader opens the name as it stands.
  const int loadStatus = luaL_loadfile(L, Platform::ToNativePath(found).c_str());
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

  // A memory error, as the state's own, which the calling script's pcall
  // takes: the file is not at fault.
  if (status == LUA_ERRMEM) throw std::bad_alloc();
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
  // As a file loaded by a script of this state.
  std::optional<CEntry> entry;
  if (ScriptCallingThreadOf(m_state) == nullptr) entry.emplace(*this);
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
