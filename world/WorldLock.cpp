#include "world/WorldLock.h"

#include "core/threads/CriticalSection.h"

// Static storage: records read and written outside a world manager (and the
// manager's own construction) need the lock before the manager exists.
CCriticalSection& GetWorldLock() {
  static CCriticalSection lock(ELockRank::kWorld);
  return lock;
}
