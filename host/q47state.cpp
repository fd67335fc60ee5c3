#include "host/q47state.h"

#include "host/Q47Error.h"
#include "host/ScriptClassBinder.h"
#include "host/ScriptManager.h"
#include "host/ScriptedState.h"
#include "host/StateQueue.h"

namespace Q47 {

std::string q47state::getName() { return CStateQueue::GetCurrentName(); }

void q47state::queue(const char* name) { CStateQueue::Queue(new CScriptedState(name)); }

void q47state::queue1(const char* name, LuaHandle parameter) {
  CScriptManager* runner = GetScriptManagerInstance();
  if (runner == m_scriptManager) {
    CStateQueue::Queue(new CScriptedState(name, parameter));
    return;
  }
  // Queued from another script state (a script thread's): the state runs in
  // the process-wide one, so the value is copied into it. Only values that
  // exist apart from their script state can be copied.
  CScopedLock lock(runner->GetLock());
  LuaState* target = runner->GetLuaState();
  lua_State* L = target->GetCState();
  LuaStackTopGuard topGuard(L);
  switch (parameter.Type()) {
    case LUA_TNIL: lua_pushnil(L); break;
    case LUA_TBOOLEAN: lua_pushboolean(L, parameter.GetBoolean()); break;
    case LUA_TNUMBER: lua_pushnumber(L, parameter.GetNumber()); break;
    case LUA_TSTRING: lua_pushlstring(L, parameter.GetString(), parameter.StrLen()); break;
    case LUA_TWSTRING: lua_pushlwstring(L, parameter.GetWString(), parameter.StrLen()); break;
    default:
      throw CQ47Error("[q47state::queue1] A %s parameter cannot be passed to another script state",
                      lua_typename(L, parameter.Type()));
  }
  CStateQueue::Queue(new CScriptedState(name, LuaHandle(target, -1)));
}

}  // namespace Q47

void RegisterStateModule(CScriptManager* manager) {
  using Q47::q47state;
  static const ScriptFunction<q47state> functions[] = {
      {"getName", &q47state::getName},
      {"queue", &q47state::queue},
      {"queue1", &q47state::queue1},
  };
  BindScriptModule(manager->GetLuaState(), manager->GetStateModule(), "Q47::q47state", "q47state", functions);
}
