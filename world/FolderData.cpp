#include "world/FolderData.h"

#include <memory>
#include <new>

#include "core/archive/Archive.h"
#include "core/archive/ArchiveRecording.h"
#include "core/archive/AutoArchive.h"
#include "core/archive/SerializableFile.h"
#include "core/LogManager.h"
#include "core/Q47Error.h"
#include "core/threads/StateLocks.h"
#include "host/app/Application.h"
#include "host/script/ScriptManager.h"
#include "core/Utilities.h"
#include "world/DataFolder.h"

namespace {

// The data whose loads run their scripts on this thread, innermost first,
// chained through the loads' own frames: a thread_local container would
// register its destructor on the thread's first load, which aborts the
// process when no memory is left for the registration.
struct CLoadScriptScope;
thread_local const CLoadScriptScope* t_loadScripts = nullptr;

struct CLoadScriptScope {
  explicit CLoadScriptScope(const CFolderData* data) : data(data), outer(t_loadScripts) { t_loadScripts = this; }
  ~CLoadScriptScope() { t_loadScripts = outer; }
  CLoadScriptScope(const CLoadScriptScope&) = delete;
  CLoadScriptScope& operator=(const CLoadScriptScope&) = delete;

  const CFolderData* const data;
  const CLoadScriptScope* const outer;
};

}  // namespace

CFolderData::CFolderData(const Kind& kind) : m_scriptName(kind.defaultScriptName), m_kind(kind) {}

CFolderData::~CFolderData() = default;

void CFolderData::Clear() {
  CScopedLock lock(Lock());
  m_name.clear();
  m_directory.clear();
  m_fileName.clear();
  m_scriptName = m_kind.defaultScriptName;
  m_data.Clear();
  ++m_clearCount;
}

uint64_t CFolderData::GetClearCount() {
  CScopedLock lock(Lock());
  return m_clearCount;
}

CFolderData::CLoadUnderway::CLoadUnderway(CFolderData& data) : m_data(data) {
  CScopedLock lock(data.Lock());
  data.Clear();
  m_clearCount = data.m_clearCount;
  data.m_loadUnderway = m_clearCount;
}

CFolderData::CLoadUnderway::~CLoadUnderway() { m_data.EndLoad(m_clearCount); }

void CFolderData::EndLoad(uint64_t clearCount) noexcept {
  CScopedLock lock(Lock());
  if (m_loadScriptRuns == clearCount) m_loadScriptRuns = 0;
  if (m_loadUnderway != clearCount) return;
  m_loadUnderway = 0;
  TellLoadChanged();
}

void CFolderData::TellLoadChanged() noexcept {
  // Told under the kind's lock: a save that saw the load underway has read
  // the count before it, and sleeps only until it changes.
  {
    const std::lock_guard<std::mutex> ended(m_loadEndedMutex);
    ++m_loadsEnded;
  }
  m_loadEnded.notify_all();
}

bool CFolderData::WaitForLoadUnderway(CScopedLock& lock) {
  // The load's own script saves what it has made so far: it cannot wait
  // for its load.
  while (m_loadUnderway != 0 && m_loadUnderway == m_clearCount && !IsLoadScriptRunningHere()) {
    if (m_loadScriptRuns == m_loadUnderway) return false;
    uint64_t seen;
    {
      const std::lock_guard<std::mutex> ended(m_loadEndedMutex);
      seen = m_loadsEnded;
    }
    lock.Unlock();
    {
      const CStateLocksReleased released;
      std::unique_lock<std::mutex> ended(m_loadEndedMutex);
      m_loadEnded.wait(ended, [&] { return m_loadsEnded != seen; });
    }
    lock.Lock();
  }
  return true;
}

void CFolderData::CheckClearCount(uint64_t clearCount, CScopedLock& lock) {
  if (m_clearCount == clearCount) return;
  // The error's listeners hear of it with no lock held.
  lock.Unlock();
  throw CQ47Error(m_kind.replacedError);
}

bool CFolderData::IsLoadScriptRunningHere() const {
  for (const CLoadScriptScope* scope = t_loadScripts; scope != nullptr; scope = scope->outer)
    if (scope->data == this) return true;
  return false;
}

void CFolderData::SetPlace(const std::string& directory, const std::string& name, const std::string& fileName) {
  CScopedLock lock(Lock());
  m_directory = directory;
  m_name = name;
  m_fileName = fileName;
}

std::string CFolderData::MakePath(const std::string& directory, const std::string& name) {
  return JoinDataPath(directory, name);
}

std::string CFolderData::GetPath() {
  CScopedLock lock(Lock());
  return MakePath(m_directory, m_name);
}

bool CFolderData::ScriptFileExists(const std::string& path) {
  CApplication* application = GetApplicationInstance();
  if (HasExtension(path)) return !application->FindFile(path).empty();
  return !application->FindFile(path + ".q47script").empty() ||
         !application->FindFile(path + ".q47script.q47bin").empty();
}

void CFolderData::RunScript(const std::string& path) {
  if (GetScriptManagerInstance()->LoadFile(path)) GetLogManagerInstance()->Write(m_kind.scriptLoadedLog);
}

void CFolderData::SetScriptName(const std::string& scriptName) {
  std::string path;
  {
    CScopedLock lock(Lock());
    m_scriptName = scriptName;
    path = GetPath() + "/" + scriptName;
  }
  if (!scriptName.empty()) RunScript(path);
}

bool CFolderData::Load(const std::string& directory, const std::string& name, const std::string& fileName,
                       uint64_t clearCount) {
  std::unique_ptr<CAutoArchive> archive;
  std::string script;
  {
    CScopedLock lock(Lock());
    CheckClearCount(clearCount, lock);
    m_name = name;
    m_directory = directory;
    m_fileName = fileName;
    const std::string path = JoinDataPath(JoinDataPath(directory, name), fileName);
    if (!FileExists(path)) return false;
    // The header is checked before the script runs: a file of another kind
    // runs nothing.
    archive = std::make_unique<CAutoArchive>(path, false, GetTypeName(), GetMinimumVersion(), nullptr);
    // The script named before the read runs; the file's own script name only
    // replaces it.
    script = GetPath() + "/" + m_scriptName;
  }
  // A save on another thread meanwhile answers false rather than wait for a
  // script that may wait for it; where no script runs, it waits.
  if (ScriptFileExists(script)) {
    CScopedLock lock(Lock());
    if (m_loadUnderway == clearCount) {
      m_loadScriptRuns = clearCount;
      TellLoadChanged();
    }
  }
  {
    CLoadScriptScope scope(this);
    RunScript(script);
  }
  CScopedLock lock(Lock());
  if (m_loadScriptRuns == clearCount) m_loadScriptRuns = 0;
  // Another thread's load or unload came while the script ran: the data is
  // that one's now, and this file is not read into it.
  CheckClearCount(clearCount, lock);
  return Read(*archive);
}

bool CFolderData::Save(const std::string& directory, const std::string& name, const std::string& fileName,
                       bool text) {
  const std::string folder = JoinDataPath(directory, name), path = JoinDataPath(folder, fileName);
  bool hadFolder = false;
  std::string previousFolder;
  std::unique_ptr<CRecordedObject> records;
  {
    CScopedLock lock(Lock());
    if (!WaitForLoadUnderway(lock)) {
      lock.Unlock();
      GetLogManagerInstance()->Write("Error writing:%s, a load on another thread runs its script", path.c_str());
      return false;
    }
    hadFolder = !m_name.empty() || (m_kind.directoryAloneIsFolder && !m_directory.empty());
    previousFolder = GetPath();
    m_name = name;
    m_directory = directory;
    m_fileName = fileName;
    // No memory for the copy is a save that did not happen: the old file
    // stays, and the answer says so, as for a file that could not be written.
    try {
      records = std::make_unique<CRecordedObject>(*this, path);
    } catch (const std::bad_alloc&) {
    }
  }
  if (records == nullptr) {
    GetLogManagerInstance()->Write("Error writing:%s, not enough memory", path.c_str());
    return false;
  }
  CarryDataFolder(hadFolder, previousFolder, folder);
  return SaveSerializableFile(*records, path, text);
}

void CFolderData::WriteScriptName(CArchive& archive) {
  if (archive.Write("-Script") && archive.WriteSpaces(1) && archive.Write(m_scriptName)) archive.NewLine(0);
}

std::string CFolderData::GetName() {
  CScopedLock lock(Lock());
  return m_name;
}

std::string CFolderData::GetDirectory() {
  CScopedLock lock(Lock());
  return m_directory;
}

std::string CFolderData::GetFileName() {
  CScopedLock lock(Lock());
  return m_fileName;
}

std::string CFolderData::GetScriptName() {
  CScopedLock lock(Lock());
  return m_scriptName;
}
