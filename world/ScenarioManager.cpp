#include "world/ScenarioManager.h"

#include "core/EventKinds.h"
#include "host/app/Application.h"
#include "host/script/ScriptManager.h"
#include "core/Singleton.h"

CCriticalSection& CScenarioManager::GetLock() {
  static CCriticalSection lock(ELockRank::kScenario);
  return lock;
}

bool CScenarioManager::Load(const std::string& directory, const std::string& name, const std::string& fileName) {
  {
    // The load runs the scenario script: the process-wide script manager's
    // lock comes first, as for every script run.
    CScopedLock scripts(GetScriptManagerInstance()->GetLock());
    CScopedLock lock(GetLock());
    m_data.Clear();
    GetApplicationInstance()->AddSearchPath(CScenarioData::MakePath(directory, name), true, kSearchPathKey);
    if (!m_data.Load(directory, name, fileName)) return false;
  }
  CEventPublisher<CScenarioLoadEvent>::Publish(CScenarioLoadEvent(name), false);
  return true;
}

bool CScenarioManager::Save(const std::string& directory, const std::string& name, const std::string& fileName,
                            bool text) {
  // Listeners may still fill the data bag before it is written.
  CEventPublisher<CScenarioSaveEvent>::Publish(CScenarioSaveEvent(name), false);
  CScopedLock lock(GetLock());
  return m_data.Save(directory, name, fileName, text);
}

void CScenarioManager::Unload() {
  // Listeners still see the scenario's data.
  CEventPublisher<CScenarioUnloadEvent>::Publish(CScenarioUnloadEvent(m_data.GetName()), false);
  CScopedLock lock(GetLock());
  m_data.Clear();
  GetApplicationInstance()->ClearSearchPaths(kSearchPathKey);
}

CScenarioManager* GetScenarioManagerInstance() { return GetSingleton<CScenarioManager>(); }
