/*
 * Each thread records the locks it holds, with their ranks, in a thread-local array, so keeping
 * and searching the list needs no lock of its own. CheckAcquire compares a wanted lock with that
 * list before the thread waits, while Acquired and Released keep the list in step with what is
 * really held. The first conflict found goes as one line of text to a handler that all threads
 * share.
 */
#include "core/threads/LockOrder.h"

#include <cstdio>
#include <cstdlib>

namespace {

void AbortOnViolation(const char* report) {
  std::fprintf(stderr, "%s\n", report);
  std::fflush(stderr);
  std::abort();
}

// Atomic because one thread may report while another swaps the handler.
std::atomic<LockOrder::ViolationHandler> g_handler{&AbortOnViolation};

struct HeldLock {
  const void* lock;
  ELockRank rank;
};

// Plain data without destructors: locks are still taken while threads and
// the process end.
const int kMaxHeld = 64;
// Entries 0 to t_count - 1 are valid, the oldest first.
thread_local HeldLock t_held[kMaxHeld];
thread_local int t_count = 0;
struct ThreadRule {
  bool set;
  ELockRank held;
  ELockRank forbidden;
};
// The two ranks mean nothing until `set` is true.
thread_local ThreadRule t_rule{false, ELockRank::kLog, ELockRank::kLog};

void Report(const HeldLock& held, const void* lock, ELockRank rank, const char* relation) {
  // A longer report is cut off at its end. The text lives on this stack frame, so a handler that
  // keeps it must copy it.
  char report[256];
  std::snprintf(report, sizeof report, "[LockOrder] a thread holding the %s lock %p takes the %s lock %p, %s",
                GetLockRankName(held.rank), held.lock, GetLockRankName(rank), lock, relation);
  g_handler.load()(report);
}

#if defined(Q47_LOCK_ORDER_CHECKS)
const bool kCheckedBuild = true;
#else
const bool kCheckedBuild = false;
#endif

}  // namespace

const char* GetLockRankName(ELockRank rank) {
  switch (rank) {
    case ELockRank::kNamedLock: return "named lock";
    case ELockRank::kScriptState: return "script state";
    case ELockRank::kThreadRegistry: return "thread registry";
    case ELockRank::kModule: return "module";
    case ELockRank::kScenario: return "scenario";
    case ELockRank::kScenarioData: return "scenario data";
    case ELockRank::kWorld: return "world";
    case ELockRank::kNavigators: return "navigators";
    case ELockRank::kNetwork: return "network";
    case ELockRank::kNetMessage: return "network message";
    case ELockRank::kNetPacketManager: return "packet manager";
    case ELockRank::kNetPacketiser: return "packetiser";
    case ELockRank::kNetSend: return "socket send";
    case ELockRank::kNetSocket: return "socket";
    case ELockRank::kNetBanned: return "banned addresses";
    case ELockRank::kPhysicsWorker: return "physics worker";
    case ELockRank::kPhysics: return "physics";
    case ELockRank::kVideo: return "video";
    case ELockRank::kGraphics: return "graphics";
    case ELockRank::kSound: return "sound";
    case ELockRank::kInputQueue: return "input queue";
    case ELockRank::kHandleTable: return "handle table";
    case ELockRank::kEntityTransform: return "entity transform";
    case ELockRank::kMovedBodies: return "moved bodies";
    case ELockRank::kLooseEntities: return "loose entities";
    case ELockRank::kPhysicsCreation: return "physics creation";
    case ELockRank::kStateQueue: return "state queue";
    case ELockRank::kApplication: return "application";
    case ELockRank::kTranslation: return "translation";
    case ELockRank::kEventRegistry: return "event registry";
    case ELockRank::kLog: return "log";
  }
  return "unknown";
}

bool IsLockRankNestable(ELockRank rank) { return rank == ELockRank::kNamedLock || rank == ELockRank::kScriptState; }

namespace LockOrder {

std::atomic<bool> g_checking{kCheckedBuild};

void SetChecking(bool on) {
  t_count = 0;
  g_checking.store(on);
}

ViolationHandler SetViolationHandler(ViolationHandler handler) {
  // Null brings back the aborting default, so Report can call the handler untested.
  return g_handler.exchange(handler != nullptr ? handler : &AbortOnViolation);
}

void ForbidOnThisThread(ELockRank held, ELockRank forbidden) { t_rule = ThreadRule{true, held, forbidden}; }

void CheckAcquire(const void* lock, ELockRank rank) {
  // A lock the thread already has cannot make it wait, so it passes whatever else is held: with
  // world and then physics held, world again is fine.
  for (int i = 0; i < t_count; ++i)
    if (t_held[i].lock == lock) return;
  for (int i = 0; i < t_count; ++i) {
    const HeldLock& held = t_held[i];
    if (held.rank > rank) return Report(held, lock, rank, "which ranks before it");
    if (held.rank == rank && !IsLockRankNestable(rank)) return Report(held, lock, rank, "of the same rank");
    // Reached only by pairs the order allows, such as physics held and graphics wanted.
    if (t_rule.set && held.rank == t_rule.held && rank == t_rule.forbidden)
      return Report(held, lock, rank, "which this thread never waits for while it holds the first");
  }
}

void Acquired(const void* lock, ELockRank rank) {
  // With the array full the lock goes unrecorded: later checks do not see it, and its Released
  // finds no entry.
  if (t_count < kMaxHeld) t_held[t_count++] = HeldLock{lock, rank};
}

void Released(const void* lock) {
  for (int i = t_count - 1; i >= 0; --i)
    if (t_held[i].lock == lock) {
      // Locks may be released in any order; closing the gap keeps the rest in sequence: A, B, C
      // without B becomes A, C.
      for (int j = i + 1; j < t_count; ++j) t_held[j - 1] = t_held[j];
      --t_count;
      return;
    }
}

}  // namespace LockOrder
