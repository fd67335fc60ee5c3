#include "world/ScenarioData.h"

#include "core/archive/Archive.h"

CScenarioData::CScenarioData()
    : CFolderData(Kind{GetLock(), "scenario", "[CScenarioData::Load] Successfully loaded scenario script", false,
                       "[CScenarioData::Load] The scenario was loaded or unloaded again while its script ran"}) {}

CScenarioData::~CScenarioData() = default;

// Static storage: the lock outlives every scenario object, and scripts may
// ask for it before the scenario manager exists.
CCriticalSection& CScenarioData::GetLock() {
  static CCriticalSection lock(ELockRank::kScenarioData);
  return lock;
}

bool CScenarioData::Write(CArchive& archive) {
  CScopedLock lock(GetLock());
  WriteScriptName(archive);
  m_data.Write(archive);
  return true;
}

bool CScenarioData::Read(CArchive& archive) {
  CScopedLock lock(GetLock());
  archive.Expect("-Script");
  // Taken whole or not at all: a file cut short changes nothing. Entries
  // the scenario script set and the file does not mention stay.
  std::string scriptName;
  archive.Read(scriptName);
  CDataBag data;
  data.ReadWhole(archive);
  m_scriptName = scriptName;
  for (const auto& entry : data.GetEntries()) m_data.Set(entry.first, entry.second);
  return true;
}
