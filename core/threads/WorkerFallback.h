#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "core/EventKinds.h"
#include "core/EventPublisher.h"

// For an engine whose worker thread the system may refuse to start (no room
// left for another thread's stack, too many threads): the refusal is said on
// standard error, once until a start succeeds, and while the worker is
// missing the frames do its work, at its period, on the frame loop's thread
// (the Tick listener), and try the start again once a second. Frames that
// are late for periods catch up on them only while that takes less than one
// period, as a worker drops the periods a long pass covers; one frame at a
// time does the work, never one that the work itself runs.
class CWorkerFallback final : public CEventListener<CTickEvent> {
 public:
  // `notice`: one line that names the worker and tells where its work goes,
  // kept, not copied. `retry` tries the start again (and tells this object
  // how it went); `work` is one period's work. Registered as it is made,
  // for a refusal where no memory is left to register; only once it is
  // whole, as frames on other threads may call it at once.
  CWorkerFallback(const char* notice, std::function<void()> retry, std::function<void()> work);
  ~CWorkerFallback() override;
  CWorkerFallback(const CWorkerFallback&) = delete;
  CWorkerFallback& operator=(const CWorkerFallback&) = delete;

  // Runs `start`, which starts the worker and answers whether it runs, and
  // tells this object how it went; a start that finds no memory (for the
  // worker's timer, its record) is refused too.
  void Start(const std::function<bool()>& start, uint32_t periodMs);
  // The system refused the worker: unless they do already, the frames work
  // every `periodMs` from now on. Needs no memory.
  void Refused(uint32_t periodMs);
  // The worker runs: frames leave its work, and a later refusal is said
  // again.
  void Started();
  // The worker is not wanted any more: frames leave its work.
  void Stopped() { m_refused.store(false); }
  // Whether frames do the worker's work.
  bool IsRefused() const { return m_refused.load(); }
  // While refused, the milliseconds until the frames' next period's work is
  // due, else 0: a worker that takes over begins there, as the frames did
  // the periods before.
  uint32_t UntilDue() const;
  // While refused, tries the start again unless it was tried less than a
  // second ago: for those who do the work themselves meanwhile.
  void RetryWhenDue();

  bool OnEvent(const CTickEvent& event) override;

  // Between two tries of the start.
  static constexpr uint64_t kRetryMs = 1000;

 private:
  const char* const m_notice;
  const std::function<void()> m_retry;
  const std::function<void()> m_work;
  std::atomic<bool> m_refused{false};
  std::atomic<bool> m_said{false};
  std::atomic<bool> m_working{false};
  std::atomic<uint32_t> m_period{1};
  std::atomic<uint64_t> m_due{0};
  std::atomic<uint64_t> m_nextTry{0};
};
