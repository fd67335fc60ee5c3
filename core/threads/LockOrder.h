#pragma once

#include <atomic>

#include "core/threads/LockRank.h"

// Checks that every thread takes the system's locks in the order of their
// ranks (LockRank.h). Each thread keeps the list of the locks it holds; a
// lock taken while one of a later rank is held, or a second lock of a rank
// whose instances never nest, is reported before the thread waits for it.
// Debug and sanitizer builds check from the start; other builds only when
// asked to.
namespace LockOrder {

extern std::atomic<bool> g_checking;

inline bool IsChecking() { return g_checking.load(std::memory_order_relaxed); }
// Only while the calling thread holds no ranked lock: the lists are kept
// only while checking.
void SetChecking(bool on);

// Gets one line naming the thread's held lock and the one it takes. The
// default prints it on standard error and aborts.
using ViolationHandler = void (*)(const char* report);
ViolationHandler SetViolationHandler(ViolationHandler handler);

// A rule of the calling thread on top of the order: while it holds a lock of
// rank `held` it never waits for one of rank `forbidden`, although the order
// would allow it. A thread that holds `held` for long (the physics thread
// holds the physics lock for a whole step) so never waits behind `forbidden`.
// One rule per thread; the thread keeps it until it ends.
void ForbidOnThisThread(ELockRank held, ELockRank forbidden);

// Before the calling thread waits for `lock`, which it does not hold.
void CheckAcquire(const void* lock, ELockRank rank);
// After it has taken `lock` for the first time, or released it for the last.
void Acquired(const void* lock, ELockRank rank);
void Released(const void* lock);

}  // namespace LockOrder
