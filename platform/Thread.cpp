#include "platform/Thread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace Platform {

struct Thread::Shared {
  std::thread thread;
  std::thread::id nativeId;
  uint64_t id = 0;
  std::mutex mutex;
  std::condition_variable endedSignal;
  bool ended = false;
  // The kernel's id of the thread, once it runs, and the level asked for.
  std::atomic<long> tid{0};
  std::atomic<int> level{0};
};

namespace {

std::atomic<uint64_t> g_nextThreadId{1};

void ApplyPriority(long tid, int level) {
  static const int kNiceSteps[] = {10, 5, 0, -5, -10};
  level = std::clamp(level, -2, 2);
  errno = 0;
  int base = getpriority(PRIO_PROCESS, 0);
  if (base == -1 && errno != 0) base = 0;
  setpriority(PRIO_PROCESS, static_cast<id_t>(tid), std::clamp(base + kNiceSteps[level + 2], -20, 19));
}

}  // namespace

std::unique_ptr<Thread> Thread::Start(std::function<void()> entry) try {
  auto shared = std::make_shared<Shared>();
  shared->id = g_nextThreadId++;
  // Made before the thread runs: nothing may fail once it does, leaving it
  // running with no one to wait for it, on an object its caller, told that
  // no thread started, then destroys.
  std::unique_ptr<Thread> started(new Thread(shared));
  // The started thread must not run before its id is known, so that it may
  // ask IsCurrent about itself at once.
  std::unique_lock<std::mutex> starting(shared->mutex);
  try {
    shared->thread = std::thread([shared, entry = std::move(entry)]() {
      { std::lock_guard<std::mutex> ready(shared->mutex); }
      shared->tid = static_cast<long>(syscall(SYS_gettid));
      if (shared->level != 0) ApplyPriority(shared->tid, shared->level);
      entry();
      std::lock_guard<std::mutex> lock(shared->mutex);
      shared->ended = true;
      shared->endedSignal.notify_all();
    });
  } catch (const std::system_error&) {
    return nullptr;
  }
  shared->nativeId = shared->thread.get_id();
  starting.unlock();
  return started;
} catch (const std::bad_alloc&) {
  // No memory for the thread's record or the standard library's own: no
  // thread was started.
  return nullptr;
}

Thread::Thread(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}

Thread::~Thread() {
  // A thread that never started (its start failed).
  if (!m_shared->thread.joinable()) return;
  if (!IsCurrent() && HasEnded())
    m_shared->thread.join();
  else
    m_shared->thread.detach();
}

bool Thread::Wait(uint64_t timeoutMs) {
  if (IsCurrent()) return HasEnded();
  std::unique_lock<std::mutex> lock(m_shared->mutex);
  auto ended = [this] { return m_shared->ended; };
  if (timeoutMs == kWaitForever)
    m_shared->endedSignal.wait(lock, ended);
  else
    m_shared->endedSignal.wait_for(lock, std::chrono::milliseconds(timeoutMs), ended);
  return m_shared->ended;
}

bool Thread::HasEnded() const {
  std::lock_guard<std::mutex> lock(m_shared->mutex);
  return m_shared->ended;
}

bool Thread::IsCurrent() const { return std::this_thread::get_id() == m_shared->nativeId; }

uint64_t Thread::GetId() const { return m_shared->id; }

void Thread::SetPriority(int level) {
  m_shared->level = level;
  long tid = m_shared->tid;
  if (tid != 0) ApplyPriority(tid, level);
}

}  // namespace Platform
