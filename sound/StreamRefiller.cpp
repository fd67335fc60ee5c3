/*
 * Refills the playing streams from one shared thread, or from the frame loop while that thread
 * cannot be started. Start and Stop edit the set of streams under m_lock, RefillPass walks it
 * under the same lock, and Run times the passes. A thread lives as long as the generation number
 * it was started with is current.
 */
#include "sound/StreamRefiller.h"

#include <chrono>

#include "sound/Sound.h"

namespace {

// Below normal, as the refills of streams always ran.
constexpr int kPriorityBelowNormal = -1;

}  // namespace

CStreamRefiller::CStreamRefiller()
    : m_fallback(
          "[WARNING] The sound streaming thread cannot be started: streamed sounds are refilled on the frame "
          "loop's thread until it can.",
          [this] {
            std::lock_guard<std::mutex> lock(m_lock);
            if (!m_thread) StartThread();
          },
          [this] {
            std::lock_guard<std::mutex> lock(m_lock);
            if (!m_thread) RefillPass();
          }) {}

CStreamRefiller::~CStreamRefiller() {
  m_fallback.Detach();
  Shutdown();
}

void CStreamRefiller::Start(CSound* sound) {
  std::lock_guard<std::mutex> lock(m_lock);
  // The ended set is tested first, so a finished stream is not inserted again.
  if (m_ended.count(sound) != 0 || !m_streams.insert(sound).second) return;
  if (!m_thread) StartThread();
  m_changed.notify_all();
}

void CStreamRefiller::StartThread() {
  const unsigned generation = m_generation;
  m_fallback.Start(
      [&] {
        // The generation is captured by value, since the thread outlives this call.
        m_thread = Platform::Thread::Start([this, generation] { Run(generation); });
        if (m_thread) m_thread->SetPriority(kPriorityBelowNormal);
        return m_thread != nullptr;
      },
      kPeriodMs);
}

void CStreamRefiller::Stop(CSound* sound) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_streams.erase(sound);
  // A later sound at the same address must not count as ended.
  m_ended.erase(sound);
}

void CStreamRefiller::RefillPass() {
  for (auto stream = m_streams.begin(); stream != m_streams.end();) {
    // RefillStream must not call Start or Stop: m_lock is held and is not recursive.
    if ((*stream)->RefillStream()) {
      ++stream;
    } else {
      m_ended.insert(*stream);
      stream = m_streams.erase(stream);
    }
  }
}

void CStreamRefiller::Shutdown() {
  std::unique_ptr<Platform::Thread> thread;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_fallback.Stopped();
    ++m_generation;
    thread.swap(m_thread);
    m_changed.notify_all();
  }
  // Waited for outside the lock, which Run needs in order to see the new generation and leave.
  if (thread) thread->Wait(Platform::Thread::kWaitForever);
}

void CStreamRefiller::Run(unsigned generation) {
  using Clock = std::chrono::steady_clock;
  const Clock::duration period = std::chrono::milliseconds(kPeriodMs);
  std::unique_lock<std::mutex> lock(m_lock);
  Clock::time_point due = Clock::now();
  while (generation == m_generation) {
    if (m_streams.empty()) {
      m_changed.wait(lock);
      due = Clock::now();
      continue;
    }
    if (Clock::now() < due) {
      m_changed.wait_until(lock, due);
      continue;
    }
    RefillPass();
    // A pass that ran late starts the next period from now rather than
    // catching up with passes in a row.
    due += period;
    const Clock::time_point now = Clock::now();
    // With a 20 ms period, a pass due at 0 that ends at 50 is next due at 70, not 20.
    if (due < now) due = now + period;
  }
}
