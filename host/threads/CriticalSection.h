#pragma once

#include "platform/RecursiveMutex.h"

// The system's one locking primitive: every subsystem's lock and every event
// kind's lock is one of these. Re-entrant: the holding thread may enter again
// and must leave as often.
class CCriticalSection {
 public:
  CCriticalSection();
  virtual ~CCriticalSection();
  CCriticalSection(const CCriticalSection&) = delete;
  CCriticalSection& operator=(const CCriticalSection&) = delete;

  void Enter();
  void Leave();
  // Enters only when no other thread holds the section.
  bool TryEnter();

  // So that standard lock helpers and condition variables accept it.
  void lock() { Enter(); }
  void unlock() { Leave(); }
  bool try_lock() { return TryEnter(); }

 private:
  Platform::RecursiveMutex m_section;
};

// Holds a critical section for its own lifetime, and may release and retake
// it in between any number of times; it belongs to the thread that made it.
class CScopedLock {
 public:
  explicit CScopedLock(CCriticalSection& section);
  ~CScopedLock();
  CScopedLock(const CScopedLock&) = delete;
  CScopedLock& operator=(const CScopedLock&) = delete;

  void Lock();
  void Unlock();
  bool IsHeld() const { return m_held; }

 private:
  CCriticalSection* m_section;
  bool m_held;
};
