#include "host/script/ScriptThread.h"

#include "host/script/ScriptClassBinder.h"
#include "host/script/ScriptManager.h"
#include "core/Q47Error.h"
#include "script/lstate.h"

namespace {

// Deeper tables are cut off: they become nil rather than exhaust the stack.
const int kMaxCopyDepth = 64;

bool CanCross(int type) {
  return type == LUA_TNIL || type == LUA_TBOOLEAN || type == LUA_TNUMBER || type == LUA_TSTRING ||
         type == LUA_TWSTRING || type == LUA_TTABLE;
}

// Pushes on `to` the copy of the value at `index` of `from`; `seen` is the
// stack index (of `to`) of a table that maps each source table, as a light
// userdata, to its copy.
void PushCopy(lua_State* from, int index, lua_State* to, int seen, int depth) {
  lua_checkstack(from, 4);
  lua_checkstack(to, 6);
  switch (lua_type(from, index)) {
    case LUA_TBOOLEAN:
      lua_pushboolean(to, lua_toboolean(from, index));
      return;
    case LUA_TNUMBER:
      lua_pushnumber(to, lua_tonumber(from, index));
      return;
    case LUA_TSTRING:
      lua_pushlstring(to, lua_tostring(from, index), lua_strlen(from, index));
      return;
    case LUA_TWSTRING:
      lua_pushlwstring(to, lua_towstring(from, index), lua_strlen(from, index));
      return;
    case LUA_TTABLE:
      break;
    default:
      lua_pushnil(to);
      return;
  }
  if (depth >= kMaxCopyDepth) {
    lua_pushnil(to);
    return;
  }
  void* source = const_cast<void*>(lua_topointer(from, index));
  lua_pushlightuserdata(to, source);
  lua_rawget(to, seen);
  if (!lua_isnil(to, -1)) return;
  lua_pop(to, 1);
  lua_newtable(to);
  lua_pushlightuserdata(to, source);
  lua_pushvalue(to, -2);
  lua_rawset(to, seen);
  if (index < 0) index = lua_gettop(from) + index + 1;
  lua_pushnil(from);
  while (lua_next(from, index) != 0) {
    if (CanCross(lua_type(from, -2)) && CanCross(lua_type(from, -1)) && !lua_isnil(from, -1)) {
      PushCopy(from, -2, to, seen, depth + 1);
      PushCopy(from, -1, to, seen, depth + 1);
      if (!lua_isnil(to, -2) && !lua_isnil(to, -1))
        lua_rawset(to, -3);
      else
        lua_pop(to, 2);
    }
    lua_pop(from, 1);
  }
}

}  // namespace

LuaHandle CopyScriptValue(const LuaHandle& value, LuaState* source, LuaState* target) {
  LuaHandle copy;
  if (value.GetState() == nullptr || value.IsNil()) return copy.AssignNil(target), copy;
  // The value's own thread may be running scripts on another host thread:
  // its stack is not ours to touch.
  if (source == nullptr || G(source->GetCState()) != G(value.GetState()->GetCState())) source = value.GetState();
  lua_State* from = source->GetCState();
  lua_State* to = target->GetCState();
  LuaStackTopGuard fromTop(from);
  LuaStackTopGuard toTop(to);
  ScriptPushHandle(from, value);
  lua_newtable(to);
  PushCopy(from, -1, to, lua_gettop(to), 0);
  copy = LuaHandle(target, -1);
  return copy;
}

CScriptThread::CScriptThread() : m_scriptManager(new CScriptManager()) {}

// The members go in reverse order: the parameter handle before the script
// state it lives in, the parent's record last.
CScriptThread::~CScriptThread() = default;

void CScriptThread::Init(CScriptManager* parent, std::shared_ptr<CScriptThread> parentRecord,
                         const std::string& name, const std::string& scriptFile, const LuaHandle& parameter,
                         const std::string& continueFunction) {
  m_parent = parent;
  m_parentRecord = std::move(parentRecord);
  m_name = name;
  m_scriptFile = scriptFile;
  m_continueFunction = continueFunction;
  m_parameter.AssignNil(m_scriptManager->GetLuaState());
  // Read on the stack of the creating script's call, which may run on a
  // host thread other than its state's own.
  m_parameter = CopyScriptValue(parameter, parent != nullptr ? parent->GetCallState() : nullptr,
                                m_scriptManager->GetLuaState());
  // A file that is not found is as much an error as one that does not load:
  // the thread would run without its script.
  if (!m_scriptManager->LoadFile(m_scriptFile))
    throw CQ47Error("[CScriptManager::LoadFile] Failed to find file:%s", m_scriptFile.c_str());
}

bool CScriptThread::OnTick() {
  bool result = true;
  try {
    m_scriptManager->CallFunction("OnThreadRun", m_parameter, result);
  } catch (...) {
    return false;
  }
  return result;
}

bool CScriptThread::CallContinue(CScriptManager& manager) {
  bool result = false;
  try {
    manager.CallFunction(m_continueFunction, m_name.c_str(), result);
  } catch (...) {
    return false;
  }
  return result;
}

bool CScriptThread::Continue() {
  if (IsStopping() || m_continueFunction.empty()) return false;
  if (CallContinue(*m_scriptManager)) return true;
  if (m_parent == nullptr) return false;
  // Whoever stops this thread may hold the parent's lock while it waits for
  // this worker: keep trying only while no stop is asked for.
  const CScriptManager::CEntry entry(*m_parent, [this] { return IsStopping(); });
  return entry.IsEntered() && CallContinue(*m_parent);
}
