#include "world/ScenarioData.h"

#include "core/archive/Archive.h"
#include "core/archive/AutoArchive.h"
#include "core/archive/SerializableFile.h"
#include "core/LogManager.h"
#include "core/Q47Error.h"
#include "host/script/ScriptManager.h"
#include "world/DataFolder.h"
#include "core/Utilities.h"

namespace {

const char kDefaultScriptName[] = "scenario";

}  // namespace

CScenarioData::CScenarioData() : m_scriptName(kDefaultScriptName) {}

CScenarioData::~CScenarioData() = default;

// Static storage: the lock outlives every scenario object, and scripts may
// ask for it before the scenario manager exists.
CCriticalSection& CScenarioData::GetLock() {
  static CCriticalSection lock(ELockRank::kScenarioData);
  return lock;
}

void CScenarioData::Clear() {
  CScopedLock lock(GetLock());
  m_name.clear();
  m_directory.clear();
  m_fileName.clear();
  m_scriptName = kDefaultScriptName;
  m_data.Clear();
}

std::string CScenarioData::MakePath(const std::string& directory, const std::string& name) {
  CScopedLock lock(GetLock());
  return JoinDataPath(directory, name);
}

std::string CScenarioData::GetPath() {
  CScopedLock lock(GetLock());
  return MakePath(m_directory, m_name);
}

void CScenarioData::RunScript(const std::string& scriptName) {
  if (GetScriptManagerInstance()->LoadFile(GetPath() + "/" + scriptName))
    GetLogManagerInstance()->Write("[CScenarioData::Load] Successfully loaded scenario script");
}

void CScenarioData::SetScriptName(const std::string& scriptName) {
  CScopedLock scripts(GetScriptManagerInstance()->GetLock());
  CScopedLock lock(GetLock());
  m_scriptName = scriptName;
  if (!scriptName.empty()) RunScript(scriptName);
}

bool CScenarioData::Load(const std::string& directory, const std::string& name, const std::string& fileName) {
  CScopedLock scripts(GetScriptManagerInstance()->GetLock());
  CScopedLock lock(GetLock());
  m_name = name;
  m_directory = directory;
  m_fileName = fileName;
  const std::string path = JoinDataPath(JoinDataPath(directory, name), fileName);
  if (!FileExists(path)) return false;
  // The header is checked before the script runs: a file of another kind
  // runs nothing.
  CAutoArchive archive(path, false, GetTypeName(), GetMinimumVersion(), nullptr);
  // The script named before the read runs; the file's own script name only
  // replaces it.
  RunScript(m_scriptName);
  return Read(archive);
}

bool CScenarioData::Save(const std::string& directory, const std::string& name, const std::string& fileName,
                         bool text) {
  CScopedLock lock(GetLock());
  const bool hadFolder = !m_name.empty();
  const std::string previousFolder = GetPath();
  m_name = name;
  m_directory = directory;
  m_fileName = fileName;
  const std::string folder = JoinDataPath(directory, name);
  const std::string path = JoinDataPath(folder, fileName);
  CarryDataFolder(hadFolder, previousFolder, folder);
  return SaveSerializableFile(*this, path, text);
}

bool CScenarioData::Write(CArchive& archive) {
  CScopedLock lock(GetLock());
  if (archive.Write("-Script") && archive.WriteSpaces(1) && archive.Write(m_scriptName)) archive.NewLine(0);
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
  if (!data.Read(archive))
    throw CQ47Error("Error reading:%s, Unexpected end of file", archive.GetFileName().c_str());
  m_scriptName = scriptName;
  for (const auto& entry : data.GetEntries()) m_data.Set(entry.first, entry.second);
  return true;
}

std::string CScenarioData::GetName() {
  CScopedLock lock(GetLock());
  return m_name;
}

std::string CScenarioData::GetDirectory() {
  CScopedLock lock(GetLock());
  return m_directory;
}

std::string CScenarioData::GetFileName() {
  CScopedLock lock(GetLock());
  return m_fileName;
}

std::string CScenarioData::GetScriptName() {
  CScopedLock lock(GetLock());
  return m_scriptName;
}
