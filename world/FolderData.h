#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "core/DataBag.h"
#include "core/archive/Serializable.h"
#include "core/threads/CriticalSection.h"

// What the world's and the scenario's data files share: the folder they live
// in (directory "/" name), the data file's name, the script that runs from
// that folder when the file is loaded or the script named, and the data bag.
// The kind says which lock guards it, the script name it starts with and
// what the log says when that script ran; the kind's own records are its
// Write and Read.
//
// Every operation holds the kind's lock, except while the script runs: a
// script may call whatever scripts may call (engines' modules, named locks,
// script threads, this data's own functions), and none of those may wait
// behind a lock that ranks after theirs.
class CFolderData : public CSerializable {
 public:
  struct Kind {
    CCriticalSection& lock;
    const char* defaultScriptName;
    // Logged after the script ran.
    const char* scriptLoadedLog;
    // Whether a folder named by its directory alone is carried along on a
    // save (the world's) or only one with a name (the scenario's).
    bool directoryAloneIsFolder;
    // The error of a load whose data was cleared again while its script ran.
    const char* replacedError;
  };

  explicit CFolderData(const Kind& kind);
  virtual ~CFolderData();
  CFolderData(const CFolderData&) = delete;
  CFolderData& operator=(const CFolderData&) = delete;

  // Empty names, the default script name and an empty bag.
  virtual void Clear();
  // How many clears the data has seen: a load belongs to the data as one
  // clear left it.
  uint64_t GetClearCount();

  // A load's clear, under the kind's lock, and its count: from it until the
  // load has read its file (or failed), a save on another thread waits, so
  // that it writes the data as it was before the load or after it, never
  // the data between the clear and the read. It ends with the object.
  class CLoadUnderway {
   public:
    explicit CLoadUnderway(CFolderData& data);
    ~CLoadUnderway();
    CLoadUnderway(const CLoadUnderway&) = delete;
    CLoadUnderway& operator=(const CLoadUnderway&) = delete;
    uint64_t GetClearCount() const { return m_clearCount; }

   private:
    CFolderData& m_data;
    uint64_t m_clearCount;
  };

  // directory "/" name with uniform "/" separators: the folder.
  static std::string MakePath(const std::string& directory, const std::string& name);
  std::string GetPath();

  // Stores the name and, unless it is empty, runs the script of that name
  // from the folder, with no lock held.
  void SetScriptName(const std::string& scriptName);

  // Stores the three texts, runs the script named before the read (with no
  // lock held) and reads the data file, into the data as the clear counted
  // `clearCount` left it. False when the file does not exist; a malformed
  // one throws CQ47Error, and so does a clear since (another load or unload,
  // from another thread while the script ran): the kind's replaced error,
  // before anything is read.
  bool Load(const std::string& directory, const std::string& name, const std::string& fileName,
            uint64_t clearCount);
  // Whether the calling thread runs the script of this data's load now (a
  // load or unload from there would replace the data under that load).
  bool IsLoadScriptRunningHere() const;
  // Makes the given folder and file the data's and writes the data file. A
  // folder that differs from the previous folder receives a copy of that
  // folder first; without a previous folder it is only created. False when
  // the file was not written whole. The kind's lock is held only while the
  // records are copied, not while the file is written; and not at all while
  // another thread's load stands between its clear and its read.
  bool Save(const std::string& directory, const std::string& name, const std::string& fileName, bool text);

  // Names the folder and the file without reading or writing anything, as a
  // load that finds no file leaves them.
  void SetPlace(const std::string& directory, const std::string& name, const std::string& fileName);

  // Copies taken under the lock: script threads read while others write.
  std::string GetName();
  std::string GetDirectory();
  std::string GetFileName();
  std::string GetScriptName();

 protected:
  CCriticalSection& Lock() { return m_kind.lock; }
  // The "-Script" line every data file starts with.
  void WriteScriptName(CArchive& archive);

  std::string m_scriptName;
  CDataBag m_data;

 private:
  // Runs the script at that path in the process-wide script state.
  void RunScript(const std::string& path);
  // Whether RunScript would find a script there.
  static bool ScriptFileExists(const std::string& path);
  // Throws the replaced error, after letting go of the held lock, unless
  // the data was last cleared as counted.
  void CheckClearCount(uint64_t clearCount, CScopedLock& lock);
  // Returns true, with `lock` held, once no load on another thread stands
  // between its clear and its read; the calling thread's script states are
  // let go while it waits, as the load's script may need them. False, at
  // once, while such a load runs its script: the script may wait for this
  // very thread, which would then wait for it for ever.
  bool WaitForLoadUnderway(CScopedLock& lock);
  void EndLoad(uint64_t clearCount) noexcept;
  // Counts a change of a load underway and wakes the saves waiting for one.
  // The kind's lock is held.
  void TellLoadChanged() noexcept;

  const Kind m_kind;
  std::string m_name;
  std::string m_directory;
  std::string m_fileName;
  uint64_t m_clearCount = 0;
  // The clear count of the load between its clear and its read, else 0.
  uint64_t m_loadUnderway = 0;
  // The clear count of the load whose script runs, else 0.
  uint64_t m_loadScriptRuns = 0;
  // How many loads have ended or started their scripts, told to the saves that wait for one: apart
  // from the kind's lock, which a waiting save lets go.
  std::mutex m_loadEndedMutex;
  std::condition_variable m_loadEnded;
  uint64_t m_loadsEnded = 0;
};
