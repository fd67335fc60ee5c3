/*
 * Takes the one scenario through load, save and unload, publishing an event for each outside the
 * scenario lock. Load and Unload change the data and the search paths together under that lock,
 * and Load lets it go before the script runs. Both throw when called from the script of a load
 * still under way.
 */
#include "world/ScenarioManager.h"

#include <optional>

#include "core/EventKinds.h"
#include "core/Q47Error.h"
#include "host/app/Application.h"
#include "core/Singleton.h"

CCriticalSection& CScenarioManager::GetLock() {
  static CCriticalSection lock(ELockRank::kScenario);
  return lock;
}

bool CScenarioManager::Load(const std::string& directory, const std::string& name, const std::string& fileName) {
  if (m_data.IsLoadScriptRunningHere())
    throw CQ47Error("[CScenarioManager::Load] A scenario script cannot load a scenario while its own scenario loads");
  {
    // Made under the lock but kept past it, so that its clear count can go to the data's load; the
    // outer block ends it before the listeners run.
    std::optional<CFolderData::CLoadUnderway> underway;
    {
      CScopedLock lock(GetLock());
      underway.emplace(m_data);
      GetApplicationInstance()->AddSearchPath(CScenarioData::MakePath(directory, name), true, kSearchPathKey);
    }
    // The scenario script runs with no scenario lock held.
    if (!m_data.Load(directory, name, fileName, underway->GetClearCount())) return false;
  }
  CEventPublisher<CScenarioLoadEvent>::Publish(CScenarioLoadEvent(name), false);
  return true;
}

// The event goes out before the write, so listeners also hear of a save that then fails and
// returns false.
bool CScenarioManager::Save(const std::string& directory, const std::string& name, const std::string& fileName,
                            bool text) {
  // Listeners may still fill the data bag before it is written.
  CEventPublisher<CScenarioSaveEvent>::Publish(CScenarioSaveEvent(name), false);
  return m_data.Save(directory, name, fileName, text);
}

void CScenarioManager::Unload() {
  if (m_data.IsLoadScriptRunningHere())
    throw CQ47Error("[CScenarioManager::Unload] A scenario script cannot unload the scenario while it loads");
  // Listeners still see the scenario's data.
  CEventPublisher<CScenarioUnloadEvent>::Publish(CScenarioUnloadEvent(m_data.GetName()), false);
  CScopedLock lock(GetLock());
  m_data.Clear();
  GetApplicationInstance()->ClearSearchPaths(kSearchPathKey);
}

CScenarioManager* GetScenarioManagerInstance() { return GetSingleton<CScenarioManager>(); }
