/*
 * Does a missing worker's periodic work from Tick events. Start reports its outcome to Started or
 * Refused, which switch m_refused; while that is set, OnEvent first retries the start, then runs
 * the periods that are due. The schedule lives in atomics, since frames and the reporting thread
 * may differ.
 */
#include "core/threads/WorkerFallback.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <utility>

#include "platform/Clock.h"

CWorkerFallback::CWorkerFallback(const char* notice, std::function<void()> retry, std::function<void()> work)
    : m_notice(notice), m_retry(std::move(retry)), m_work(std::move(work)) {
  CEventPublisher<CTickEvent>::Add(this, 0);
}

CWorkerFallback::~CWorkerFallback() { Detach(); }

void CWorkerFallback::Start(const std::function<bool()>& start, uint32_t periodMs) {
  bool started = false;
  try {
    started = start();
  } catch (const std::bad_alloc&) {
  }
  if (started)
    Started();
  else
    Refused(periodMs);
}

void CWorkerFallback::Refused(uint32_t periodMs) {
  const uint64_t now = Platform::MonotonicMilliseconds();
  m_nextTry.store(now + kRetryMs);
  // At least 1, so that each pass in OnEvent moves the due time forward.
  m_period.store(periodMs > 0 ? periodMs : 1);
  // The first period's work at once, as the worker's.
  if (!m_refused.exchange(true)) m_due.store(now);
  if (m_said.exchange(true)) return;
  // Standard error is unbuffered: the line needs no memory.
  std::fputs(m_notice, stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

void CWorkerFallback::Started() {
  m_refused.store(false);
  m_said.store(false);
}

uint32_t CWorkerFallback::UntilDue() const {
  if (!m_refused.load()) return 0;
  const uint64_t now = Platform::MonotonicMilliseconds();
  const uint64_t due = m_due.load();
  return due > now ? static_cast<uint32_t>(std::min<uint64_t>(due - now, m_period.load())) : 0;
}

void CWorkerFallback::RetryWhenDue() {
  const uint64_t now = Platform::MonotonicMilliseconds();
  if (!m_refused.load() || now < m_nextTry.load()) return;
  // Moved on before the call, so a retry that throws also waits out the second.
  m_nextTry.store(now + kRetryMs);
  m_retry();
}

bool CWorkerFallback::OnEvent(const CTickEvent&) {
  // A nested or concurrent frame leaves here before `done` exists, and so cannot clear the working
  // frame's flag.
  if (!m_refused.load() || m_working.exchange(true)) return false;
  struct Done {
    std::atomic<bool>& working;
    ~Done() { working.store(false); }
  } done{m_working};
  RetryWhenDue();
  const uint64_t start = Platform::MonotonicMilliseconds();
  for (bool first = true; m_refused.load(); first = false) {
    const uint64_t now = Platform::MonotonicMilliseconds();
    const uint64_t due = m_due.load();
    const uint32_t period = m_period.load();
    if (now < due) break;
    // With period 20, due 1000 and 15 ms of work, a frame at 1050 works at 1050 and 1065; at 1080,
    // 30 ms have passed, so the next is due at 1100.
    if (!first && now - start >= period) {
      m_due.store(now + period);
      break;
    }
    // Counted from the due time, not from now, so late frames do not shift the rhythm.
    m_due.store(due + period);
    m_work();
  }
  return false;
}
