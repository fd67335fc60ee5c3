/*
 * Puts threads to sleep and wakes them through the Linux futex call, with the atomic's own address
 * as the meeting point.
 */
#include "platform/AddressWait.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>

namespace Platform {

void WaitWhileEqual(std::atomic<int> *word, int expected) {
  // The kernel compares and sleeps in one step, so no wake slips between.
  syscall(SYS_futex, reinterpret_cast<int *>(word), FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
}

void WakeOne(std::atomic<int> *word) {
  syscall(SYS_futex, reinterpret_cast<int *>(word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

void WakeAll(std::atomic<int> *word) {
  syscall(SYS_futex, reinterpret_cast<int *>(word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

}  // namespace Platform
