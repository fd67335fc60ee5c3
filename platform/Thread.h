#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace Platform {

// A native thread that may be waited for with a time limit, like a Win32
// thread handle. Dropping the object without a successful wait lets the
// thread run on by itself.
class Thread {
 public:
  // Runs `entry` on a new thread; null when no thread could be started (no
  // memory, no room for its stack, too many threads).
  static std::unique_ptr<Thread> Start(std::function<void()> entry);
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Waits at most `timeoutMs` (kWaitForever: no limit) for the thread to
  // end; true when it has ended. Never waits when called on the thread itself.
  bool Wait(uint64_t timeoutMs);
  bool HasEnded() const;
  bool IsCurrent() const;
  // A process-unique number, never 0.
  uint64_t GetId() const;
  // Best effort: the Win32 levels -2 (lowest) to 2 (highest) become nice
  // values around the process's own; a refused change is ignored.
  void SetPriority(int level);

  static constexpr uint64_t kWaitForever = UINT64_MAX;

 private:
  struct Shared;
  explicit Thread(std::shared_ptr<Shared> shared);

  std::shared_ptr<Shared> m_shared;
};

}  // namespace Platform
