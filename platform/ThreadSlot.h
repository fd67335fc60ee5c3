#pragma once

namespace Platform {

// A pointer of each thread, handed to the slot's release function as the
// thread ends. Unlike a thread_local object with a destructor, whose first
// use on a thread registers that destructor and aborts the process when no
// memory is left for the registration, a slot that cannot take a thread's
// value says so, and the caller goes on without keeping it. The slot lives
// as long as the process: make it once, as a static.
class ThreadSlot {
 public:
  explicit ThreadSlot(void (*release)(void* value));
  ThreadSlot(const ThreadSlot&) = delete;
  ThreadSlot& operator=(const ThreadSlot&) = delete;

  // False when the value cannot be kept for release (no memory, or no slot
  // could be made): the caller still owns it.
  bool Set(void* value);

 private:
  unsigned m_key = 0;
  bool m_made = false;
};

}  // namespace Platform
