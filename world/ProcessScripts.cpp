#include "world/ProcessScripts.h"

#include "core/threads/CriticalSection.h"
#include "host/script/ScriptClassBinder.h"
#include "host/script/ScriptManager.h"
#include "script/LuaState.h"

void CallProcessScripts(const std::function<void()>& call) {
  CScriptManager* manager = GetScriptManagerInstance();
  CScopedLock lock(manager->GetLock());
  LuaState* caller = manager->GetCallState();
  if (caller != manager->GetLuaState()) {
    call();
    return;
  }
  // The handle keeps the thread alive until the call is over; it goes while
  // the lock is still held.
  LuaHandle anchor;
  LuaState* thread = nullptr;
  {
    lua_State* L = caller->GetCState();
    LuaStackTopGuard top(L);
    lua_State* made = lua_newthread(L);
    anchor = ScriptGetHandle(L, lua_gettop(L));
    thread = LuaState::CastOrBorrowState(made);
  }
  CScriptManager::CCallThreadScope onOwnStack(*manager, thread);
  call();
}
