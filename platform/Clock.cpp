/*
 * Steady-clock ticks, thread suspension and wall-clock text over the standard library; the tick
 * count is the 64-bit millisecond count cut to its low 32 bits.
 */
#include "platform/Clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace Platform {

uint64_t MonotonicMilliseconds() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

uint32_t TickCount() { return static_cast<uint32_t>(MonotonicMilliseconds()); }

void Sleep(uint32_t milliseconds) {
  if (milliseconds == 0)
    std::this_thread::yield();
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::string LocalTimeText() {
  std::time_t now = std::time(nullptr);
  struct tm local;
  char text[64];
  // strftime gives 0 when the text does not fit; that or a failed conversion leaves a bare line
  // break.
  if (localtime_r(&now, &local) == nullptr ||
      std::strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y\n", &local) == 0)
    return "\n";
  return text;
}

}  // namespace Platform
