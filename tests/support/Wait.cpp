#include "support/Wait.h"

#include <chrono>
#include <thread>

namespace TestSupport {

namespace {
// Healthy waits take milliseconds, and sanitizer builds on a busy
// two-processor machine seconds; this still ends before ctest's own time
// limit for a test would.
constexpr std::chrono::seconds kGiveUpAfter(60);
}  // namespace

bool WaitUntil(const std::function<bool()>& condition) {
  const auto giveUp = std::chrono::steady_clock::now() + kGiveUpAfter;
  // The first polls only yield, for waits on another thread's next step.
  for (int spins = 0; !condition(); ++spins) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    if (spins < 1000)
      std::this_thread::yield();
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace TestSupport
