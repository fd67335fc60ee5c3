/*
 * Wraps a recursive mutex and records its owner and depth of entry, so that a thread can drop all
 * its entries at once and later take the same number again.
 */
#include "host/threads/CriticalSection.h"

CCriticalSection::CCriticalSection() = default;
CCriticalSection::~CCriticalSection() = default;

void CCriticalSection::Enter() {
  m_section.lock();
  if (m_depth++ == 0) m_owner.store(std::this_thread::get_id());
}

void CCriticalSection::Leave() {
  // The record is cleared before unlocking, since afterwards another thread may already be writing
  // its own.
  if (--m_depth == 0) m_owner.store(std::thread::id());
  m_section.unlock();
}

bool CCriticalSection::TryEnter() {
  if (!m_section.try_lock()) return false;
  if (m_depth++ == 0) m_owner.store(std::this_thread::get_id());
  return true;
}

int CCriticalSection::LeaveAll() {
  // A thread that is not the owner gets 0, which makes a later EnterAgain do nothing.
  if (m_owner.load() != std::this_thread::get_id()) return 0;
  // Copied first because each Leave lowers m_depth: at depth 3 the loop must still run 3 times.
  const int times = m_depth;
  for (int i = 0; i < times; ++i) Leave();
  return times;
}

void CCriticalSection::EnterAgain(int times) {
  for (int i = 0; i < times; ++i) Enter();
}

CScopedLock::CScopedLock(CCriticalSection& section) : m_section(&section), m_held(false) {
  Lock();
}

CScopedLock::~CScopedLock() { Unlock(); }

void CScopedLock::Lock() {
  // A repeated Lock adds no entry, so a single Leave always balances this object.
  if (m_held) return;
  m_section->Enter();
  m_held = true;
}

void CScopedLock::Unlock() {
  if (!m_held) return;
  m_section->Leave();
  m_held = false;
}
