#include "UniverseLock.h"

#include "platform/AddressWait.h"

// The lock word says kContended while a thread may sleep on it, so that the
// holder's release wakes one of them; a woken thread sets it to kContended
// again as it takes the lock, since others may still sleep.
void UniverseLock::Wait(int seen) {
  if (seen != kContended) seen = m_word.exchange(kContended, std::memory_order_acquire);
  while (seen != kFree) {
    Platform::WaitWhileEqual(&m_word, kContended);
    seen = m_word.exchange(kContended, std::memory_order_acquire);
  }
}

void UniverseLock::Wake() { Platform::WakeOne(&m_word); }
