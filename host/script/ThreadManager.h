#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/threads/CriticalSection.h"
#include "core/threads/NamedLock.h"
#include "host/script/ScriptThread.h"

// The registry of named script threads and named locks. Every script
// manager owns one, but scripts always reach the process-wide manager's, so
// threads and locks are shared by every script state of the process.
//
// One process-wide registry lock guards every registry; it is taken before
// any script manager's lock. It is never held while waiting, neither for a
// worker to end nor for a named lock: a worker that needs the registry in its
// last steps (any thread or lock function, or OnThreadEnd) can always finish.
class CThreadManager : public CTimerThreadListener {
 public:
  CThreadManager();
  // Closes the registry.
  ~CThreadManager() override;
  // For the end of the state whose registry this is: from now on a new
  // thread is never started (its name is returned, nothing is loaded or
  // registered); every thread is stopped and waited for, the records still
  // pending are destroyed once the calls inside them end, then every lock
  // is destroyed. The registry stays usable for the state's last calls: the
  // threads still running while others are stopped, and listeners that other
  // threads run there, may call any of its functions.
  void Close();
  CThreadManager(const CThreadManager&) = delete;
  CThreadManager& operator=(const CThreadManager&) = delete;

  // Stops a thread of the same name (waiting for it with the calling
  // thread's script states let go, as q47app's stops do), registers the new one under the name (a
  // new UUID text when empty), loads its script and starts it; the name is
  // returned. A script that cannot be loaded throws, leaving the name
  // registered without a worker; a worker the system will not start (no
  // memory, no room for its stack) throws std::bad_alloc, leaving the name
  // unregistered, and the log says "[CThreadManager::CreateThread] Thread
  // could not be started:NAME". Priority: -2 lowest to 2 highest.
  std::string CreateThread(CScriptManager* parent, const std::string& name, const std::string& scriptFile,
                           int priority, const LuaHandle& parameter, const std::string& continueFunction);
  std::string CreatePeriodicThread(CScriptManager* parent, const std::string& name,
                                   const std::string& scriptFile, int periodMs, int priority,
                                   const LuaHandle& parameter, const std::string& continueFunction);
  bool ThreadExists(const std::string& name);
  bool IsThreadRunning(const std::string& name);
  int GetNumberOfThreads();
  // Waits until the worker has ended, except for a thread that stops itself
  // or a worker that is being stopped itself: their stop completes later.
  bool StopThread(const std::string& name);
  // Also waits for the threads stopped earlier without a wait, and for the
  // workers that ended by themselves and may still be destroying their
  // script states.
  bool StopAllThreads();
  // A worker that ended by itself removes its thread and destroys it; the
  // registry keeps the worker's handle, so that the process does not end
  // under a worker still tearing its script state down.
  void OnThreadEnd(CTimerThread* thread) override;

  // Refused (false) while another thread holds the lock of that name.
  bool CreateLock(const std::string& name);
  bool DestroyLock(const std::string& name);
  // False when some lock was kept because another thread holds it.
  bool DestroyAllLocks();
  bool LockExists(const std::string& name);
  // Creates the lock when missing and enters it, waiting while another
  // thread holds it. False only for a script thread's worker whose thread is
  // stopped while it waits.
  bool LockGrab(const std::string& name);
  // False when there is no such lock or the calling thread does not hold it.
  bool LockRelease(const std::string& name);

  // Names in ascending order, copied under the registry lock, for walks that
  // call into scripts.
  std::vector<std::string> GetThreadNames();
  std::vector<std::string> GetLockNames();

  static CCriticalSection& GetRegistryLock();

  // A record whose state still had a call inside when its last reference
  // went, and the registry that made it.
  struct PendingRecord {
    const CThreadManager* owner;
    CScriptThread* record;
  };

 private:
  using ThreadRecord = std::shared_ptr<CScriptThread>;
  using WorkerHandle = std::unique_ptr<Platform::Thread>;
  // What a registry operation lets go of after the registry lock.
  struct Released {
    ~Released();
    std::vector<ThreadRecord> records;
    std::vector<WorkerHandle> workers;
    std::vector<PendingRecord> pending;
  };

  // A record goes where its last reference goes, unless some thread (the
  // one letting go included) is inside its script state: destroying the
  // state would wait for that call, which may be waiting for the thread
  // letting go. Then the state is closed to calls from outside and the
  // record kept pending, to go at the next registry operation that finds
  // nobody inside, or at the registry's close. Neither allocates: a pending
  // record has the room its making reserved.
  ThreadRecord MakeRecord();
  ThreadRecord Own(CScriptThread* record);
  // With the registry lock held: the pending record of that state, owned
  // again and its state open again, or null.
  ThreadRecord TakeBackPending(CScriptManager* manager);
  static void Dispose(const CThreadManager* owner, CScriptThread* record) noexcept;

  std::string StartThread(CScriptManager* parent, const std::string& name, const std::string& scriptFile,
                          int periodMs, int priority, const LuaHandle& parameter,
                          const std::string& continueFunction);
  // With the registry lock held, for a record already out of the map: asks
  // it to stop and tells whether the caller may wait for its worker; a record
  // the caller must not wait for is kept until its worker has ended.
  bool BeginStop(const ThreadRecord& thread);
  // Without the registry lock: waits for the worker when allowed, then lets
  // the record go.
  static void FinishStop(ThreadRecord thread, bool wait);
  // With the registry lock held: moves the stopped records whose workers
  // have ended, the pending records nobody is inside any more, and the
  // handles of the self-ended workers that are gone, to `released`, which
  // the caller lets go of after the lock.
  void ReleaseEndedRecords(Released& released);
  ThreadRecord FindRecordOf(CScriptManager* manager);
  // Takes the thread out of the registry and stops it, when `name` still
  // names that very thread.
  void Unlist(const std::string& name, const ThreadRecord& thread);

  std::map<std::string, ThreadRecord> m_threads;
  // Stopped without a wait: out of the map, their workers still finishing.
  std::vector<ThreadRecord> m_stopping;
  // Workers that ended by themselves: their records are out of the map, the
  // workers may still be destroying them.
  std::vector<WorkerHandle> m_endedWorkers;
  std::map<std::string, std::shared_ptr<CNamedLock>> m_locks;
  bool m_closed = false;
};
