#pragma once

#include <string>

#include "core/archive/Serializable.h"
#include "core/threads/CriticalSection.h"
#include "core/DataBag.h"

// The current scenario: where its folder is, the name of its data file and of
// its script, and its data bag. The data file holds only the script name and
// the bag; everything else a scenario does lives in its script.
//
// Every operation holds the scenario data lock, one lock for the process.
// Operations that run the scenario script take the process-wide script
// manager's lock before it, so the order is: that script manager lock, the
// scenario lock of the manager, the scenario data lock.
class CScenarioData : public CSerializable {
 public:
  CScenarioData();
  virtual ~CScenarioData();
  CScenarioData(const CScenarioData&) = delete;
  CScenarioData& operator=(const CScenarioData&) = delete;

  static CCriticalSection& GetLock();

  // Back to the state after construction: empty names, the script name
  // "scenario" and an empty bag.
  void Clear();

  // directory "/" name with uniform "/" separators: the scenario's folder.
  static std::string MakePath(const std::string& directory, const std::string& name);
  std::string GetPath();

  // Stores the name and, unless it is empty, runs the script of that name
  // from the scenario's folder.
  void SetScriptName(const std::string& scriptName);

  // Stores the three texts, runs the scenario script named before the read
  // and reads the data file. False when the data file does not exist; a
  // malformed one throws CQ47Error.
  bool Load(const std::string& directory, const std::string& name, const std::string& fileName);
  // Makes the given folder and file the scenario's and writes the data file.
  // A folder that differs from the previous scenario folder receives a copy
  // of that folder first; without a previous folder it is only created.
  // False when the file was not written whole.
  bool Save(const std::string& directory, const std::string& name, const std::string& fileName, bool text);

  bool Write(CArchive& archive) override;
  bool Read(CArchive& archive) override;
  unsigned int GetVersion() override { return 1010; }
  unsigned int GetMinimumVersion() override { return 1; }
  const char* GetTypeName() override { return "Q47SCENARIODATA"; }

  // Copies taken under the data lock: script threads read while others write.
  std::string GetName();
  std::string GetDirectory();
  std::string GetFileName();
  std::string GetScriptName();
  // Runs `action` on the data bag with the data lock held; the action must
  // not call into scripts.
  template <class Action>
  auto WithData(Action&& action) {
    CScopedLock lock(GetLock());
    return action(m_data);
  }

 private:
  // Runs the scenario's script of that name; logs when it ran.
  void RunScript(const std::string& scriptName);

  std::string m_name;
  std::string m_directory;
  std::string m_fileName;
  std::string m_scriptName;
  CDataBag m_data;
};
