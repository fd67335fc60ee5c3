#pragma once

#include <string>

#include "core/threads/CriticalSection.h"
#include "world/FolderData.h"

// The current scenario: its folder, data file, script and data bag (the
// script name "scenario" until another is named). The data file holds only
// the script name and the bag; everything else a scenario does lives in its
// script.
//
// Every operation holds the scenario data lock, one lock for the process,
// except while the scenario script runs (CFolderData). The order is: the
// scenario lock of the manager, then the scenario data lock.
class CScenarioData : public CFolderData {
 public:
  CScenarioData();
  ~CScenarioData() override;

  static CCriticalSection& GetLock();

  bool Write(CArchive& archive) override;
  bool Read(CArchive& archive) override;
  unsigned int GetVersion() override { return 1010; }
  unsigned int GetMinimumVersion() override { return 1; }
  const char* GetTypeName() override { return "Q47SCENARIODATA"; }

  // Runs `action` on the data bag with the data lock held; the action must
  // not call into scripts.
  template <class Action>
  auto WithData(Action&& action) {
    CScopedLock lock(GetLock());
    return action(m_data);
  }
};
