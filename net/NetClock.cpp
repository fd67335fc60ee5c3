/*
 * Starts and stops the socket library and derives message stream ids from the monotonic clock,
 * with one atomic holding the last id so that threads can draw ids without a lock.
 */
#include "net/NetClock.h"

#include <atomic>

#include "core/Q47Error.h"
#include "platform/Clock.h"
#include "platform/Sockets.h"

bool Net_Init() {
  if (Platform::SocketsStartup(0x0202) != 0)
    throw CQ47Error("[Net_Init] Could not initialise socket library Version:%i.%i", 2, 2);
  return true;
}

void Net_Shutdown() { Platform::SocketsCleanup(); }

uint64_t Net_GetTimeMs() { return Platform::MonotonicMilliseconds(); }

uint32_t Net_NextStreamId() {
  static std::atomic<uint32_t> last{0};
  uint32_t previous = last.load();
  uint32_t next;
  // A failed exchange reloads previous, so the id is worked out afresh.
  do {
    uint32_t now = static_cast<uint32_t>(Net_GetTimeMs());
    // The difference, not the values, decides: the clock's low bits wrap.
    next = previous == 0 || static_cast<int32_t>(now - previous) > 0 ? now : previous + 1;
    if (next == 0) next = 1;  // 0 marks "none handed out yet"
  } while (!last.compare_exchange_weak(previous, next));
  return next;
}
