/*
 * Runs a worker that sleeps on the inherited timer and calls OnTick when it is signalled. Start
 * arms the timer before launching the worker, which goes through ThreadProc into Run; a stop
 * request reaches it through the atomic flag and a firing of the timer. Run closes the timer on
 * its way out, so a later Start arms a new one.
 */
#include "core/threads/TimerThread.h"

#include "core/threads/StateLocks.h"

namespace {
thread_local CTimerThread* t_currentTimerThread = nullptr;
}

CTimerThread::CTimerThread() : m_ticking(false), m_stop(false), m_threadId(0), m_listener(nullptr) {}

CTimerThread::~CTimerThread() = default;

CTimerThread* CTimerThread::GetCurrent() { return t_currentTimerThread; }

bool CTimerThread::Start(int delayMs, int periodMs, int priority, CTimerThreadListener* listener) {
  m_ticking = true;
  m_stop = false;
  m_threadId = 0;
  m_listener = listener;
  Arm(delayMs, periodMs);
  if (!m_worker) {
    m_worker = Platform::Thread::Start([this] { ThreadProc(); });
    if (m_worker) m_threadId = m_worker->GetId();
  }
  if (m_worker) m_worker->SetPriority(priority);
  return m_worker != nullptr;
}

void CTimerThread::RequestStop() {
  // Set before the timer fires, so that the woken worker finds it when Run checks.
  m_stop = true;
  Fire();
  // The worker may be waiting to enter a script state, giving up once stopped.
  StateLocks::WakeWaiters();
}

bool CTimerThread::Stop(unsigned waitMs) {
  RequestStop();
  if (m_worker) {
    if (waitMs != 0)
      m_worker->Wait(waitMs == kWaitForever ? Platform::Thread::kWaitForever : waitMs);
    m_worker.reset();
  }
  // False when Run has already closed the timer, as only the first Close finds one.
  bool closed = Close();
  m_threadId = 0;
  return closed;
}

bool CTimerThread::HasWorkerEnded() const { return m_worker && m_worker->HasEnded(); }

bool CTimerThread::IsWorkerThread() const { return t_currentTimerThread == this; }

void CTimerThread::ThreadProc() {
  t_currentTimerThread = this;
  Run();
  CTimerThreadListener* listener = m_listener;
  bool stopped = m_stop;
  // Cleared before the listener call: inside OnThreadEnd, GetCurrent answers null.
  t_currentTimerThread = nullptr;
  // The listener may destroy this object: nothing here touches it afterwards.
  if (!stopped && listener) listener->OnThreadEnd(this);
}

int CTimerThread::Run() {
  OnStart();
  do {
    m_ticking = true;
    do {
      if (!Wait(0)) m_ticking = false;
      if (m_ticking) m_ticking = OnTick();
      // With delay 500 and period 0, OnTick runs once after 500 ms, then Continue is asked.
      if (GetPeriod() <= 0) m_ticking = false;
      if (m_stop) break;
    } while (m_ticking);
  } while (!m_stop && Continue());
  m_ticking = false;
  Close();
  return 0;
}
