#include "host/threads/CriticalSection.h"

CCriticalSection::CCriticalSection() = default;
CCriticalSection::~CCriticalSection() = default;

void CCriticalSection::Enter() { m_section.lock(); }
void CCriticalSection::Leave() { m_section.unlock(); }
bool CCriticalSection::TryEnter() { return m_section.try_lock(); }

CScopedLock::CScopedLock(CCriticalSection& section) : m_section(&section), m_held(false) {
  Lock();
}

CScopedLock::~CScopedLock() { Unlock(); }

void CScopedLock::Lock() {
  if (m_held) return;
  m_section->Enter();
  m_held = true;
}

void CScopedLock::Unlock() {
  if (!m_held) return;
  m_section->Leave();
  m_held = false;
}
