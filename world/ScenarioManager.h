#pragma once

#include <cstdint>
#include <string>

#include "core/threads/CriticalSection.h"
#include "world/ScenarioData.h"

// The process's one scenario: loads, saves and unloads it and tells the
// ScenarioLoad, ScenarioSave and ScenarioUnload listeners, never while holding
// a scenario lock.
class CScenarioManager {
 public:
  // The search paths of the scenario folder are kept under this key (the
  // world's folder uses 0x80000000).
  static const int32_t kSearchPathKey = static_cast<int32_t>(0x80000001u);

  CScenarioManager() = default;
  virtual ~CScenarioManager() = default;
  CScenarioManager(const CScenarioManager&) = delete;
  CScenarioManager& operator=(const CScenarioManager&) = delete;

  // Taken around the clears of Load and Unload, before the data lock.
  static CCriticalSection& GetLock();

  // Clears the scenario, puts its folder tree on the search paths, runs its
  // script (with no scenario lock held) and reads its data file. False when
  // the data file does not exist. The script of a load may not load or
  // unload the scenario: that throws.
  bool Load(const std::string& directory, const std::string& name, const std::string& fileName);
  // False when the data file was not written whole.
  bool Save(const std::string& directory, const std::string& name, const std::string& fileName, bool text);
  // Clears the scenario and drops every search path of its key.
  void Unload();

  CScenarioData& GetData() { return m_data; }

 private:
  CScenarioData m_data;
};

// The singleton, created empty on first use.
CScenarioManager* GetScenarioManagerInstance();
