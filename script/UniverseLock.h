// UniverseLock: the lock a multithreaded LuaState installs as its universe's
// lock pair. The runtime releases it around every C function and takes it
// again in every API call, so a script that calls library functions takes
// and releases it millions of times a second, nearly always with no other
// thread waiting: taking a free lock is one compare-and-swap and letting it
// go one exchange, and the kernel is asked only when a thread has to wait.
// The thread that holds it may take it again (it is released as often as it
// was taken), as the critical section the scripts were written for allows.
#ifndef UniverseLock_h
#define UniverseLock_h

#include <atomic>

class UniverseLock {
public:
  UniverseLock() = default;
  UniverseLock(const UniverseLock &) = delete;
  UniverseLock &operator=(const UniverseLock &) = delete;

  void lock() {
    const void *self = ThreadTag();
    if (m_owner.load(std::memory_order_relaxed) == self) {
      ++m_depth;
      return;
    }
    int expected = kFree;
    if (!m_word.compare_exchange_strong(expected, kHeld, std::memory_order_acquire, std::memory_order_relaxed))
      Wait(expected);
    m_owner.store(self, std::memory_order_relaxed);
    m_depth = 1;
  }

  void unlock() {
    if (--m_depth != 0) return;
    m_owner.store(nullptr, std::memory_order_relaxed);
    if (m_word.exchange(kFree, std::memory_order_release) == kContended) Wake();
  }

private:
  enum : int { kFree = 0, kHeld = 1, kContended = 2 };

  // An address that is this thread's own for as long as it runs.
  static const void *ThreadTag() {
    static thread_local char tag;
    return &tag;
  }
  void Wait(int seen);
  void Wake();

  std::atomic<int> m_word{kFree};
  // Read by other threads only to learn that they are not the holder.
  std::atomic<const void *> m_owner{nullptr};
  int m_depth = 0;  // changed only by the holder
};

#endif
