#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/threads/WaitableTimer.h"
#include "platform/Thread.h"

class CTimerThread;

// Told when a timer thread's worker ends by itself, on that worker; never
// when the worker ends because of CTimerThread::Stop.
class CTimerThreadListener {
 public:
  virtual void OnThreadEnd(CTimerThread* thread) = 0;
  virtual ~CTimerThreadListener() = default;
};

// A worker thread paced by its own waitable timer: after the start delay it
// calls OnTick once per period (once in all for period 0) until OnTick
// answers false or the thread is stopped; then Continue may start another
// pass. The owner must Stop the thread before destroying it.
class CTimerThread : public CWaitableTimer {
 public:
  CTimerThread();
  CTimerThread(const CTimerThread&) = delete;
  CTimerThread& operator=(const CTimerThread&) = delete;
  ~CTimerThread() override;

  // Priority: -2 lowest, -1 below normal, 0 normal, 1 above normal,
  // 2 highest (best effort). Whether a worker is held afterwards: a worker
  // that ended by itself is re-armed but not started again.
  bool Start(int delayMs, int periodMs, int priority, CTimerThreadListener* listener);
  // Stops the worker and waits at most `waitMs` for it: 0 does not wait,
  // kWaitForever waits without limit. The result is that of Close.
  bool Stop(unsigned waitMs);
  // The first half of Stop: the stop flag and a wake-up, without waiting.
  void RequestStop();
  // Hands over the worker's handle, for an owner that must still wait for a
  // worker that ended by itself after this object is gone.
  std::unique_ptr<Platform::Thread> ReleaseWorker() { return std::move(m_worker); }

  bool IsTicking() const { return m_ticking; }
  bool IsStopping() const { return m_stop; }
  bool HasWorker() const { return m_worker != nullptr; }
  // Whether the worker left ThreadProc; false while there is none.
  bool HasWorkerEnded() const;
  // Whether the calling thread is this object's worker.
  bool IsWorkerThread() const;
  uint64_t GetThreadId() const { return m_threadId; }

  // The timer thread whose worker is the calling thread, or null.
  static CTimerThread* GetCurrent();

  static constexpr unsigned kWaitForever = 0xFFFFFFFFu;

 protected:
  virtual void OnStart() {}
  virtual bool OnTick() = 0;
  virtual bool Continue() { return false; }

 private:
  void ThreadProc();
  int Run();

  std::atomic<bool> m_ticking;
  std::atomic<bool> m_stop;
  std::unique_ptr<Platform::Thread> m_worker;
  std::atomic<uint64_t> m_threadId;
  std::atomic<CTimerThreadListener*> m_listener;
};
