#pragma once

#include <optional>

#include "host/script/ScriptManager.h"

class LuaState;

// Calls from another host thread (a script thread's) into the process-wide
// script state: the world or scenario script a load runs, an entity's script
// function. While one lives, such calls of its host thread run on a script
// thread (coroutine) of that state of their own, never on the stack the
// state's own scripts run on, where the main thread may be in the middle of
// a call. A call that one of the state's own scripts makes keeps running on
// that script's thread.
class CProcessCallThread {
 public:
  CProcessCallThread();
  ~CProcessCallThread();
  CProcessCallThread(const CProcessCallThread&) = delete;
  CProcessCallThread& operator=(const CProcessCallThread&) = delete;

 private:
  CScriptManager* m_manager = nullptr;
  LuaState* m_thread = nullptr;
  std::optional<CScriptManager::CCallThreadScope> m_scope;
};
