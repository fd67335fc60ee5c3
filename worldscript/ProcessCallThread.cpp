#include "worldscript/ProcessCallThread.h"

#include "core/threads/CriticalSection.h"
#include "script/LuaState.h"
#include "worldscript/q47world.h"

CProcessCallThread::CProcessCallThread() {
  CScriptManager* manager = GetScriptManagerInstance();
  auto* world = manager->FindModule<Q47::q47world>("q47world");
  if (world == nullptr) return;
  CScopedLock lock(manager->GetLock());
  // A script of the state's own is calling: its thread is the one to run on.
  if (manager->GetCallState() != manager->GetLuaState()) return;
  m_thread = world->MakeCallThread();
  if (m_thread == nullptr) return;
  m_manager = manager;
  m_scope.emplace(*manager, m_thread);
}

CProcessCallThread::~CProcessCallThread() {
  m_scope.reset();
  if (m_thread == nullptr) return;
  CScopedLock lock(m_manager->GetLock());
  LuaState::Destroy(m_thread);
}
