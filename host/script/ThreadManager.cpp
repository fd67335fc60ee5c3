#include "host/script/ThreadManager.h"

#include <mutex>
#include <new>
#include <optional>
#include <utility>

#include "host/script/ScriptManager.h"
#include "core/LogManager.h"
#include "core/Uuid.h"
#include "core/threads/StateLocks.h"

// Never destroyed: a worker that ended by itself finishes on its own after
// leaving the registry (its record, script state and call thread go last),
// and may still take this lock while the process ends.
CCriticalSection& CThreadManager::GetRegistryLock() {
  static CCriticalSection* registryLock = new CCriticalSection(ELockRank::kThreadRegistry);
  return *registryLock;
}

namespace {
// The records whose last reference went while a thread still had a call
// inside their script state: a listener that another thread runs there, or
// the very thread that let the record go. Destroying the state waits for
// such a call, which may itself be waiting for the thread that let go (for
// its worker to end, say). Closed to new calls from outside, they wait here
// for the owning registry's next operation that finds nobody inside them,
// or for its close. Never destroyed, as the registry lock.
struct PendingRecords {
  std::mutex lock;
  std::vector<CThreadManager::PendingRecord> entries;
  // Records made and not yet destroyed: `entries` always has room for all.
  size_t live = 0;
};

PendingRecords& Pending() {
  static PendingRecords* pending = new PendingRecords();
  return *pending;
}

// Moves the owner's pending records whose state `mayGo` lets go to `taken`.
template <class MayGo>
void TakePending(const CThreadManager* owner, std::vector<CThreadManager::PendingRecord>& taken,
                 const MayGo& mayGo) {
  std::lock_guard<std::mutex> guard(Pending().lock);
  auto& entries = Pending().entries;
  for (auto it = entries.begin(); it != entries.end();) {
    if (it->owner == owner && mayGo(*it->record->GetScriptManager())) {
      taken.push_back(*it);
      it = entries.erase(it);
    } else {
      ++it;
    }
  }
}

void Destroy(CScriptThread* record) noexcept {
  delete record;
  std::lock_guard<std::mutex> guard(Pending().lock);
  --Pending().live;
}
}  // namespace

CThreadManager::CThreadManager() {
  GetRegistryLock();
  Pending();
}

CThreadManager::Released::~Released() {
  for (const PendingRecord& entry : pending) Dispose(entry.owner, entry.record);
}

CThreadManager::ThreadRecord CThreadManager::MakeRecord() {
  {
    std::lock_guard<std::mutex> guard(Pending().lock);
    Pending().entries.reserve(Pending().live + 1);
    ++Pending().live;
  }
  CScriptThread* record;
  try {
    record = new CScriptThread();
  } catch (...) {
    std::lock_guard<std::mutex> guard(Pending().lock);
    --Pending().live;
    throw;
  }
  return Own(record);
}

CThreadManager::ThreadRecord CThreadManager::Own(CScriptThread* record) {
  // Should the control block find no memory, the deleter disposes of the record.
  return ThreadRecord(record, [this](CScriptThread* made) { Dispose(this, made); });
}

CThreadManager::ThreadRecord CThreadManager::TakeBackPending(CScriptManager* manager) {
  CScriptThread* record = nullptr;
  {
    std::lock_guard<std::mutex> guard(Pending().lock);
    auto& entries = Pending().entries;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
      if (it->owner == this && it->record->GetScriptManager() == manager) {
        record = it->record;
        entries.erase(it);
        break;
      }
    }
  }
  if (record == nullptr) return nullptr;
  // Its room stays reserved: the record is still counted as made.
  ThreadRecord owned = Own(record);
  manager->OpenToCallsFromOutside();
  return owned;
}

void CThreadManager::Dispose(const CThreadManager* owner, CScriptThread* record) noexcept {
  CScriptManager* state = record->GetScriptManager();
  if (state == nullptr || !state->CloseToCallsFromOutside()) return Destroy(record);
  std::lock_guard<std::mutex> guard(Pending().lock);
  // Room was made with the record.
  Pending().entries.push_back({owner, record});
}

CThreadManager::~CThreadManager() { Close(); }

void CThreadManager::Close() {
  {
    CScopedLock lock(GetRegistryLock());
    m_closed = true;
  }
  StopAllThreads();
  std::vector<ThreadRecord> stopping;
  std::vector<WorkerHandle> ended;
  std::map<std::string, std::shared_ptr<CNamedLock>> locks;
  {
    CScopedLock lock(GetRegistryLock());
    stopping.swap(m_stopping);
    ended.swap(m_endedWorkers);
    locks.swap(m_locks);
  }
  for (ThreadRecord& thread : stopping) {
    const bool wait = !thread->IsWorkerThread();
    FinishStop(std::move(thread), wait);
  }
  for (WorkerHandle& worker : ended) worker->Wait(Platform::Thread::kWaitForever);
  // The records still pending go now, each once the calls inside it have
  // ended; but not one that the closing thread itself is inside.
  std::vector<PendingRecord> pending;
  TakePending(this, pending, [](CScriptManager& state) { return !state.IsEnteredByCurrentThread(); });
  for (const PendingRecord& entry : pending) Destroy(entry.record);
  for (auto& entry : locks) entry.second->Destroy();
}

std::string CThreadManager::CreateThread(CScriptManager* parent, const std::string& name,
                                         const std::string& scriptFile, int priority,
                                         const LuaHandle& parameter, const std::string& continueFunction) {
  return StartThread(parent, name, scriptFile, 0, priority, parameter, continueFunction);
}

std::string CThreadManager::CreatePeriodicThread(CScriptManager* parent, const std::string& name,
                                                 const std::string& scriptFile, int periodMs, int priority,
                                                 const LuaHandle& parameter,
                                                 const std::string& continueFunction) {
  return StartThread(parent, name, scriptFile, periodMs, priority, parameter, continueFunction);
}

std::string CThreadManager::StartThread(CScriptManager* parent, const std::string& name,
                                        const std::string& scriptFile, int periodMs, int priority,
                                        const LuaHandle& parameter, const std::string& continueFunction) {
  {
    // What threads that ended keep till the registry's next operation (a
    // worker's stack, a record's script state) goes before the new thread
    // is built: under an address-space limit the new one may fit only in
    // their room. A worker whose thread has ended is on its last steps,
    // which wait for no one; its stack is free for the next thread only
    // once it is waited for.
    Released ended; /* let go after the lock */
    std::vector<WorkerHandle> ending;
    {
      CScopedLock lock(GetRegistryLock());
      ReleaseEndedRecords(ended);
      ending.reserve(m_endedWorkers.size());
      for (WorkerHandle& worker : m_endedWorkers) ending.push_back(std::move(worker));
      m_endedWorkers.clear(); /* its room stays, for the ends of the threads listed */
    }
    if (!ending.empty()) {
      const CStateLocksReleased unlocked;
      for (WorkerHandle& worker : ending) worker->Wait(Platform::Thread::kWaitForever);
      ending.clear();
    }
  }
  // The new thread's script state is built, and its script loaded, outside
  // the registry lock: that script's top-level code may itself stop threads
  // and wait for them.
  ThreadRecord thread = MakeRecord();
  ThreadRecord replaced, parentRecord;
  bool waitForReplaced = false;
  std::string threadName = name;
  Released released;
  {
    CScopedLock lock(GetRegistryLock());
    ReleaseEndedRecords(released);
    if (threadName.empty()) threadName = CUuid().GetText();
    // Its state is ending: whatever its listeners start now would outlive it.
    if (m_closed) return threadName;
    // Room for every registered worker to end by itself: its end (OnThreadEnd)
    // keeps its handle here without allocating.
    m_endedWorkers.reserve(m_endedWorkers.size() + m_threads.size() + 1);
    auto found = m_threads.find(threadName);
    if (found != m_threads.end()) {
      replaced = std::move(found->second);
      waitForReplaced = BeginStop(replaced);
    }
    m_threads[threadName] = thread;
    // Only the continue function ever calls into the parent's state.
    if (!continueFunction.empty()) parentRecord = FindRecordOf(parent);
  }
  {
    // The replaced worker may need the calling state's lock to get to its
    // end (a subscription, a continue function, a load that runs a script
    // there): the caller holds no state's lock while it waits, as for a stop.
    std::optional<CStateLocksReleased> unlocked;
    if (replaced && waitForReplaced) unlocked.emplace();
    FinishStop(std::move(replaced), waitForReplaced);
  }

  try {
    thread->Init(parent, std::move(parentRecord), threadName, scriptFile, parameter, continueFunction);
  } catch (...) {
    // A thread whose script fails keeps its name listed, for the caller to
    // stop or replace; a name made here the caller never learns.
    if (name.empty()) Unlist(threadName, thread);
    throw;
  }

  ThreadRecord unstarted;
  {
    CScopedLock lock(GetRegistryLock());
    // Stopped or replaced while its script loaded: it never starts.
    auto found = m_threads.find(threadName);
    // A worker the system cannot make (no memory, no room for its stack)
    // never runs: the thread is not listed, where it would stay listed as
    // running for ever and a script waiting for its end would wait for ever,
    // and the caller hears of it as of any lack of memory.
    if (found != m_threads.end() && found->second == thread && !thread->Start(0, periodMs, priority, this)) {
      unstarted = std::move(found->second);
      m_threads.erase(found);
    }
  }
  if (unstarted) {
    unstarted->Stop(0);
    GetLogManagerInstance()->Write("[CThreadManager::CreateThread] Thread could not be started:%s",
                                   threadName.c_str());
    throw std::bad_alloc();
  }
  return threadName;
}

void CThreadManager::Unlist(const std::string& name, const ThreadRecord& thread) {
  ThreadRecord unlisted;
  bool wait;
  {
    CScopedLock lock(GetRegistryLock());
    auto found = m_threads.find(name);
    if (found == m_threads.end() || found->second != thread) return;
    unlisted = std::move(found->second);
    m_threads.erase(found);
    wait = BeginStop(unlisted);
  }
  FinishStop(std::move(unlisted), wait);
}

CThreadManager::ThreadRecord CThreadManager::FindRecordOf(CScriptManager* manager) {
  if (manager == nullptr) return nullptr;
  auto* current = dynamic_cast<CScriptThread*>(CTimerThread::GetCurrent());
  if (current && current->GetScriptManager() == manager) return current->shared_from_this();
  for (auto& entry : m_threads)
    if (entry.second->GetScriptManager() == manager) return entry.second;
  for (ThreadRecord& thread : m_stopping)
    if (thread->GetScriptManager() == manager) return thread;
  // Let go while a call was inside it, this very call (a listener there
  // starting a child) among them: the child keeps it as it keeps a stopped
  // one, and it goes with the child.
  return TakeBackPending(manager);
}

bool CThreadManager::BeginStop(const ThreadRecord& thread) {
  // Waiting is allowed unless the worker is the caller itself, or the caller
  // is a worker that is being stopped too: whoever stops it may be waiting
  // for it, and the stop flags are set under this lock, so no two workers
  // can end up waiting for each other.
  CTimerThread* caller = CTimerThread::GetCurrent();
  bool mayWait = !thread->IsWorkerThread() && !(caller && caller->IsStopping());
  thread->RequestStop();
  if (!mayWait) m_stopping.push_back(thread);
  return mayWait;
}

void CThreadManager::FinishStop(ThreadRecord thread, bool wait) {
  if (thread && wait) thread->Stop(CTimerThread::kWaitForever);
}

void CThreadManager::ReleaseEndedRecords(Released& released) {
  for (auto it = m_stopping.begin(); it != m_stopping.end();) {
    if (!(*it)->HasWorker() || (*it)->HasWorkerEnded()) {
      (*it)->Stop(0);
      released.records.push_back(std::move(*it));
      it = m_stopping.erase(it);
    } else {
      ++it;
    }
  }
  TakePending(this, released.pending, [](CScriptManager& state) { return !state.CloseToCallsFromOutside(); });
  for (auto it = m_endedWorkers.begin(); it != m_endedWorkers.end();) {
    if ((*it)->HasEnded()) {
      released.workers.push_back(std::move(*it));
      it = m_endedWorkers.erase(it);
    } else {
      ++it;
    }
  }
}

bool CThreadManager::ThreadExists(const std::string& name) {
  CScopedLock lock(GetRegistryLock());
  return m_threads.count(name) != 0;
}

bool CThreadManager::IsThreadRunning(const std::string& name) {
  CScopedLock lock(GetRegistryLock());
  auto found = m_threads.find(name);
  // Listed with a worker until the worker's end has taken it out and left
  // its handle for the next thread's making to wait for: a thread answered
  // as not running holds nothing that the next one made must find free.
  return found != m_threads.end() && found->second->HasWorker();
}

int CThreadManager::GetNumberOfThreads() {
  CScopedLock lock(GetRegistryLock());
  return static_cast<int>(m_threads.size());
}

bool CThreadManager::StopThread(const std::string& name) {
  ThreadRecord thread;
  bool wait;
  Released released;
  {
    CScopedLock lock(GetRegistryLock());
    ReleaseEndedRecords(released);
    auto found = m_threads.find(name);
    if (found == m_threads.end()) return false;
    thread = std::move(found->second);
    m_threads.erase(found);
    wait = BeginStop(thread);
  }
  FinishStop(std::move(thread), wait);
  return true;
}

bool CThreadManager::StopAllThreads() {
  std::vector<std::pair<ThreadRecord, bool>> threads;
  std::vector<WorkerHandle> ended;
  Released released;
  {
    CScopedLock lock(GetRegistryLock());
    ReleaseEndedRecords(released);
    for (auto& entry : m_threads) threads.emplace_back(entry.second, BeginStop(entry.second));
    m_threads.clear();
    // Earlier stops that nobody could wait for are waited for now, where the
    // caller may wait at all.
    CTimerThread* caller = CTimerThread::GetCurrent();
    if (!(caller && caller->IsStopping())) {
      for (auto it = m_stopping.begin(); it != m_stopping.end();) {
        if ((*it)->IsWorkerThread()) {
          ++it;
        } else {
          threads.emplace_back(std::move(*it), true);
          it = m_stopping.erase(it);
        }
      }
      ended.swap(m_endedWorkers);
    }
  }
  for (auto& entry : threads) FinishStop(std::move(entry.first), entry.second);
  for (WorkerHandle& worker : ended) worker->Wait(Platform::Thread::kWaitForever);
  return true;
}

// A thread's end allocates nothing (it may end for want of memory): the
// records stopped earlier go at the registry's next operation.
void CThreadManager::OnThreadEnd(CTimerThread* ended) {
  ThreadRecord thread;
  {
    CScopedLock lock(GetRegistryLock());
    for (auto it = m_threads.begin(); it != m_threads.end(); ++it) {
      if (it->second.get() == ended) {
        thread = std::move(it->second);
        m_threads.erase(it);
        break;
      }
    }
    // Only a worker that is still running could be found here: its handle
    // stays behind for the shutdown to wait on, in the room its start made.
    if (thread && thread->HasWorker()) m_endedWorkers.push_back(thread->ReleaseWorker());
  }
  // Destroyed here, on its own ending worker, with its script state; kept
  // pending while another thread's call is inside that state.
  if (thread) thread->Stop(0);
}

bool CThreadManager::CreateLock(const std::string& name) {
  CScopedLock lock(GetRegistryLock());
  std::shared_ptr<CNamedLock>& entry = m_locks[name];
  if (entry) {
    if (entry->IsHeldByOtherThread()) return false;
    entry->Destroy();
  }
  entry = std::make_shared<CNamedLock>();
  return true;
}

bool CThreadManager::DestroyLock(const std::string& name) {
  CScopedLock lock(GetRegistryLock());
  auto found = m_locks.find(name);
  if (found == m_locks.end() || found->second->IsHeldByOtherThread()) return false;
  found->second->Destroy();
  m_locks.erase(found);
  return true;
}

bool CThreadManager::DestroyAllLocks() {
  CScopedLock lock(GetRegistryLock());
  bool all = true;
  for (auto it = m_locks.begin(); it != m_locks.end();) {
    if (it->second->IsHeldByOtherThread()) {
      all = false;
      ++it;
    } else {
      it->second->Destroy();
      it = m_locks.erase(it);
    }
  }
  return all;
}

bool CThreadManager::LockExists(const std::string& name) {
  CScopedLock lock(GetRegistryLock());
  return m_locks.count(name) != 0;
}

bool CThreadManager::LockGrab(const std::string& name) {
  for (;;) {
    std::shared_ptr<CNamedLock> namedLock;
    {
      CScopedLock lock(GetRegistryLock());
      std::shared_ptr<CNamedLock>& entry = m_locks[name];
      if (!entry) entry = std::make_shared<CNamedLock>();
      namedLock = entry;
    }
    switch (namedLock->Enter()) {
      case CNamedLock::EnterResult::kEntered:
        return true;
      case CNamedLock::EnterResult::kInterrupted:
        return false;
      case CNamedLock::EnterResult::kDestroyed:
        break;  // destroyed or replaced while waiting: take the name's lock now
    }
  }
}

bool CThreadManager::LockRelease(const std::string& name) {
  CScopedLock lock(GetRegistryLock());
  auto found = m_locks.find(name);
  return found != m_locks.end() && found->second->Leave();
}

std::vector<std::string> CThreadManager::GetThreadNames() {
  CScopedLock lock(GetRegistryLock());
  std::vector<std::string> names;
  for (auto& entry : m_threads) names.push_back(entry.first);
  return names;
}

std::vector<std::string> CThreadManager::GetLockNames() {
  CScopedLock lock(GetRegistryLock());
  std::vector<std::string> names;
  for (auto& entry : m_locks) names.push_back(entry.first);
  return names;
}
