#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/threads/AfterEngineLocks.h"
#include "core/threads/CriticalSection.h"
#include "core/threads/StateLocks.h"
#include "host/app/DirectoryGuard.h"
#include "platform/FileSystem.h"
#include "support/Wait.h"

namespace {

// Whether another thread can take the section right now.
bool FreeForOthers(CCriticalSection& section) {
  std::atomic<bool> taken{false};
  std::thread other([&] {
    std::unique_lock<CCriticalSection> attempt(section, std::try_to_lock);
    taken = attempt.owns_lock();
  });
  other.join();
  return taken;
}

TEST(CriticalSection, IsReentrantAndScopedLocksRelease) {
  CCriticalSection section(ELockRank::kWorld);
  {
    CScopedLock outer(section);
    CScopedLock inner(section);  // the same thread enters again
    EXPECT_TRUE(inner.IsHeld());
    EXPECT_FALSE(FreeForOthers(section));
  }
  EXPECT_TRUE(FreeForOthers(section));
}

TEST(CriticalSection, ScopedReleaseFreesEveryEntryOfThisThreadOnly) {
  CCriticalSection section(ELockRank::kWorld);
  {
    CScopedLock outer(section);
    CScopedLock inner(section);
    {
      CScopedRelease released(section);
      EXPECT_TRUE(FreeForOthers(section));
    }
    EXPECT_FALSE(FreeForOthers(section));
  }
  EXPECT_TRUE(FreeForOthers(section));

  // A section held by another thread is left alone.
  std::atomic<bool> held{false}, done{false};
  std::thread holder([&] {
    CScopedLock lock(section);
    held = true;
    EXPECT_TRUE(TestSupport::WaitUntil([&] { return done.load(); }));
  });
  EXPECT_TRUE(TestSupport::WaitUntil([&] { return held.load(); }));
  {
    CScopedRelease released(section);
    EXPECT_FALSE(section.TryEnter());
  }
  done = true;
  holder.join();
  EXPECT_TRUE(FreeForOthers(section));
}

TEST(CriticalSection, ScopedLockUnlockedByHandLeavesNothingToRelease) {
  CCriticalSection section(ELockRank::kWorld);
  {
    CScopedLock lock(section);
    lock.Unlock();
    lock.Unlock();  // a second unlock does nothing
    EXPECT_FALSE(lock.IsHeld());
    EXPECT_TRUE(FreeForOthers(section));
    lock.Lock();
    lock.Lock();  // held already: enters only once
    EXPECT_FALSE(FreeForOthers(section));
    lock.Unlock();
    EXPECT_TRUE(FreeForOthers(section));
  }
  EXPECT_TRUE(FreeForOthers(section));
}

// A thread that takes the section again as soon as it let it go, in a loop,
// lets every thread that waited for it have it first.
TEST(CriticalSection, ScopedLockBehindWaitersComesAfterEveryWaitingThread) {
  CCriticalSection section(ELockRank::kPhysics);
  std::atomic<int> had{0};
  section.Enter();  // the loop's pass under way
  std::vector<std::thread> waiters;
  for (int i = 0; i < 2; ++i)
    waiters.emplace_back([&] {
      CScopedLock lock(section);
      ++had;
    });
  const bool waiting = TestSupport::WaitUntil([&] { return section.CountWaiters() == 2; });
  section.Leave();
  {
    CScopedLock next(section, CScopedLock::kBehindWaiters);
    EXPECT_EQ(had, 2);
    EXPECT_EQ(section.CountWaiters(), 0);
  }
  for (std::thread& waiter : waiters) waiter.join();
  ASSERT_TRUE(waiting);
  // Nobody waiting: taken at once, and again by the thread that holds it.
  CScopedLock alone(section, CScopedLock::kBehindWaiters);
  CScopedLock again(section, CScopedLock::kBehindWaiters);
  EXPECT_FALSE(FreeForOthers(section));
}

// Two threads, each inside its own script state (entered twice), enter each
// other's: each lets its own go while it waits, and has it back as often.
TEST(StateLocks, ThreadsEnteringEachOthersStateNeverWaitForEachOther) {
  CCriticalSection first(ELockRank::kScriptState), second(ELockRank::kScriptState);
  std::atomic<int> inside{0};
  auto enterOther = [&inside](CCriticalSection& own, CCriticalSection& other) {
    CScopedLock outer(own);
    CScopedLock inner(own);
    ++inside;
    EXPECT_TRUE(TestSupport::WaitUntil([&] { return inside.load() == 2; }));
    EXPECT_TRUE(StateLocks::Enter(other));
    EXPECT_TRUE(own.IsHeldByCurrentThread());
    other.Leave();
    EXPECT_EQ(own.LeaveAll(), 2);
    own.EnterAgain(2);
  };
  std::thread one(enterOther, std::ref(first), std::ref(second));
  std::thread two(enterOther, std::ref(second), std::ref(first));
  one.join();
  two.join();
  EXPECT_TRUE(FreeForOthers(first));
  EXPECT_TRUE(FreeForOthers(second));
}

// A thread inside more states than its first room for a wait's list (32)
// lets go of them all while it waits, others enter them meanwhile, and it
// has every one back; the larger room goes with the thread.
TEST(StateLocks, AThreadInsideFortyStatesLetsGoOfAllWhileItWaits) {
  const int kStates = 40;
  std::vector<std::unique_ptr<CCriticalSection>> states;
  for (int i = 0; i < kStates; ++i) states.push_back(std::make_unique<CCriticalSection>(ELockRank::kScriptState));
  CCriticalSection busy(ELockRank::kScriptState);
  std::atomic<bool> waiting{false}, entered{false};
  busy.Enter();
  std::thread deep([&] {
    for (auto& state : states) EXPECT_TRUE(StateLocks::Enter(*state));
    waiting = true;
    EXPECT_TRUE(StateLocks::Enter(busy));
    for (auto& state : states) EXPECT_TRUE(state->IsHeldByCurrentThread());
    busy.Leave();
    for (auto& state : states) state->Leave();
    entered = true;
  });
  EXPECT_TRUE(TestSupport::WaitUntil([&] { return waiting.load() && busy.GetWaiters().count.load() == 1; }));
  for (auto& state : states) {
    CScopedLock inside(*state);
  }
  busy.Leave();
  deep.join();
  EXPECT_TRUE(entered);
  for (auto& state : states) EXPECT_TRUE(FreeForOthers(*state));
}

// A wait that gives up has entered nothing new, and has its own state back,
// which another thread took meanwhile.
TEST(StateLocks, AWaitThatGivesUpHasOnlyItsOwnStateBack) {
  CCriticalSection own(ELockRank::kScriptState), busy(ELockRank::kScriptState);
  std::atomic<bool> holding{false}, tookOwn{false}, returned{false};
  std::thread holder([&] {
    CScopedLock lock(busy);
    holding = true;
    EXPECT_TRUE(TestSupport::WaitUntil([&] { return busy.GetWaiters().count.load() == 1; }));
    {
      CScopedLock taken(own);
      tookOwn = true;
    }
    StateLocks::WakeWaiters();
    EXPECT_TRUE(TestSupport::WaitUntil([&] { return returned.load(); }));
  });
  {
    CScopedLock lock(own);
    EXPECT_TRUE(TestSupport::WaitUntil([&] { return holding.load(); }));
    EXPECT_FALSE(StateLocks::Enter(busy, [&] { return tookOwn.load(); }));
    EXPECT_TRUE(own.IsHeldByCurrentThread());
    EXPECT_FALSE(busy.IsHeldByCurrentThread());
    returned = true;
  }
  holder.join();
  EXPECT_TRUE(FreeForOthers(own));
  EXPECT_TRUE(FreeForOthers(busy));
}

// A thread that enters states plainly holds them while it waits, and the
// threads queued for those states, which let go of theirs, may wait for one
// it holds: it never queues behind them. Here it enters a state the waiter
// let go of (free, but wanted by the waiter), then one a third thread holds
// and the waiter wants too.
TEST(StateLocks, APlainEnterNeverQueuesBehindThreadsThatMayWaitForIt) {
  CCriticalSection own(ELockRank::kScriptState), busy(ELockRank::kScriptState);
  std::atomic<bool> busyHeld{false}, release{false};
  std::thread third([&] {
    CScopedStateLock lock(busy);
    busyHeld = true;
    EXPECT_TRUE(TestSupport::WaitUntil([&] { return release.load(); }));
  });
  ASSERT_TRUE(TestSupport::WaitUntil([&] { return busyHeld.load(); }));
  std::thread waiter([&] {
    CScopedStateLock lock(own);
    EXPECT_TRUE(StateLocks::Enter(busy));
    EXPECT_TRUE(own.IsHeldByCurrentThread());
    busy.Leave();
  });
  ASSERT_TRUE(TestSupport::WaitUntil([&] { return own.GetWaiters().count.load() == 1; }));
  std::atomic<bool> entered{false};
  std::thread plain([&] {
    CScopedLock first(own);
    CScopedLock second(busy);
    entered = true;
  });
  ASSERT_TRUE(TestSupport::WaitUntil([&] { return busy.GetWaiters().count.load() == 2; }))
      << "the plain enter never came to wait for the busy state";
  release = true;
  third.join();
  plain.join();
  waiter.join();
  EXPECT_TRUE(entered.load());
  EXPECT_TRUE(FreeForOthers(own));
  EXPECT_TRUE(FreeForOthers(busy));
}

// A waiting thread sleeps until a lock it waits for is let go: another
// state's lock let go a thousand times wakes it not once (its giveUp is asked
// only as it starts to wait), the lock it waits for does.
TEST(StateLocks, AWaiterWakesOnlyWhenALockItWaitsForIsLetGo) {
  CCriticalSection busy(ELockRank::kScriptState), other(ELockRank::kScriptState);
  std::atomic<bool> held{false}, release{false};
  std::thread holder([&] {
    CScopedStateLock lock(busy);
    held = true;
    EXPECT_TRUE(TestSupport::WaitUntil([&] { return release.load(); }));
  });
  ASSERT_TRUE(TestSupport::WaitUntil([&] { return held.load(); }));
  std::atomic<int> asked{0};
  std::thread waiter([&] {
    EXPECT_TRUE(StateLocks::Enter(busy, [&] {
      ++asked;
      return false;
    }));
    busy.Leave();
  });
  ASSERT_TRUE(TestSupport::WaitUntil([&] { return asked.load() == 1; })) << "the waiter never started to wait";
  std::thread churn([&] {
    for (int i = 0; i < 1000; ++i) {
      StateLocks::Enter(other);
      other.Leave();
    }
  });
  churn.join();
  EXPECT_EQ(asked.load(), 1);
  release = true;
  holder.join();
  waiter.join();
  EXPECT_EQ(asked.load(), 1);  // woken as the lock was let go, it took it
  EXPECT_TRUE(FreeForOthers(busy));
}

// Waiters get a busy state in the order they came. A thread that keeps
// coming back for it (as a loop of publications does) may take it again
// ahead of them, but only so often in a row: nobody starves.
TEST(StateLocks, WaitersEnterInTheOrderTheyCameAndAReturningHolderOvertakesThemOnlySoOften) {
  const int kWaiters = 6, kReturns = 10 * StateLocks::kMostOvertaken;
  CCriticalSection busy(ELockRank::kScriptState);
  std::vector<int> order;  // written under busy
  std::atomic<bool> held{false}, allQueued{false};
  std::thread holder([&] {
    StateLocks::Enter(busy);
    held = true;
    EXPECT_TRUE(TestSupport::WaitUntil([&] { return allQueued.load(); }));
    busy.Leave();
    for (int i = 0; i < kReturns; ++i) {
      StateLocks::Enter(busy);
      order.push_back(-1);
      busy.Leave();
    }
  });
  ASSERT_TRUE(TestSupport::WaitUntil([&] { return held.load(); }));
  std::vector<std::thread> waiters;
  for (int i = 0; i < kWaiters; ++i) {
    waiters.emplace_back([&busy, &order, i] {
      StateLocks::Enter(busy);
      order.push_back(i);
      busy.Leave();
    });
    // Queued before the next one comes.
    EXPECT_TRUE(TestSupport::WaitUntil([&] { return busy.GetWaiters().count.load() == i + 1; }));
  }
  allQueued = true;
  holder.join();
  for (std::thread& waiter : waiters) waiter.join();
  std::vector<int> waitersOrder;
  int returnsInARow = 0, mostInARow = 0;
  for (int entered : order) {
    if (entered >= 0) {
      waitersOrder.push_back(entered);
      returnsInARow = 0;
    } else if (waitersOrder.size() < kWaiters) {
      mostInARow = std::max(mostInARow, ++returnsInARow);
    }
  }
  EXPECT_EQ(waitersOrder, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_LE(mostInARow, StateLocks::kMostOvertaken);
  EXPECT_EQ(order.size(), static_cast<size_t>(kWaiters + kReturns));
  EXPECT_TRUE(FreeForOthers(busy));
}

// A thread waiting for two states, each of which another thread enters and
// leaves in a tight loop: each loop takes its state ahead of the waiter only
// so often, though the waiter's other state is busy whenever its turn comes
// on one, and the waiter is woken whichever state goes last.
TEST(StateLocks, AWaiterForTwoStatesLoopedOverByTwoThreadsIsOvertakenOnlySoOftenOnEach) {
  const int kMostRounds = 100000;
  CCriticalSection own(ELockRank::kScriptState), busy(ELockRank::kScriptState);
  std::atomic<bool> waiterIn{false}, busyHeld{false};
  // How often each loop entered its state while the waiter was queued for it.
  int ownOvertakes = 0, busyOvertakes = 0;  // each written under its state
  auto loop = [&](CCriticalSection& state, int& overtakes) {
    for (int i = 0; i < kMostRounds && !waiterIn.load(); ++i) {
      // Queued before this thread came, and still when it got in.
      const bool queued = state.GetWaiters().count.load() != 0;
      StateLocks::Enter(state);
      if (queued && state.GetWaiters().count.load() != 0) ++overtakes;
      busyHeld = true;
      state.Leave();
    }
  };
  std::thread onBusy([&] { loop(busy, busyOvertakes); });
  ASSERT_TRUE(TestSupport::WaitUntil([&] { return busyHeld.load(); }));
  std::thread waiter([&] {
    CScopedStateLock lock(own);
    EXPECT_TRUE(StateLocks::Enter(busy));
    waiterIn = true;
    busy.Leave();
  });
  ASSERT_TRUE(TestSupport::WaitUntil([&] { return busy.GetWaiters().count.load() != 0 || waiterIn.load(); }));
  std::thread onOwn([&] { loop(own, ownOvertakes); });
  onOwn.join();
  onBusy.join();
  waiter.join();
  EXPECT_LE(ownOvertakes, StateLocks::kMostOvertaken);
  // One more on the state the waiter queued for while the loop went on: an
  // entry that came as it was still queueing is counted here (the waiters'
  // count went up first), not by the lock.
  EXPECT_LE(busyOvertakes, StateLocks::kMostOvertaken + 1);
  EXPECT_TRUE(FreeForOthers(own));
  EXPECT_TRUE(FreeForOthers(busy));
}

// A thread inside a state of its own that enters another one plainly, and
// leaves it, in a tight loop goes before that state's waiter only so often
// too, though it never queues behind it.
TEST(StateLocks, APlainEnterInALoopGoesBeforeAWaiterOnlySoOften) {
  const int kMostRounds = 100000;
  CCriticalSection own(ELockRank::kScriptState), busy(ELockRank::kScriptState);
  std::atomic<bool> waiterIn{false}, busyHeld{false};
  int overtakes = 0;  // written under busy
  std::thread plain([&] {
    CScopedStateLock inside(own);
    for (int i = 0; i < kMostRounds && !waiterIn.load(); ++i) {
      const bool queued = busy.GetWaiters().count.load() != 0;
      busy.Enter();
      if (queued && busy.GetWaiters().count.load() != 0) ++overtakes;
      busyHeld = true;
      busy.Leave();
    }
  });
  ASSERT_TRUE(TestSupport::WaitUntil([&] { return busyHeld.load(); }));
  std::thread waiter([&] {
    EXPECT_TRUE(StateLocks::Enter(busy));
    waiterIn = true;
    busy.Leave();
  });
  plain.join();
  waiter.join();
  // One more, as above, where an entry came as the waiter was queueing.
  EXPECT_LE(overtakes, StateLocks::kMostOvertaken + 1);
  EXPECT_TRUE(FreeForOthers(own));
  EXPECT_TRUE(FreeForOthers(busy));
}

// A waiter told both to ask whether to give up and that its state was let go
// asks first: asked to give up, it does, though the state is free.
TEST(StateLocks, AWaiterAskedToGiveUpAsItsStateIsLetGoGivesUp) {
  CCriticalSection busy(ELockRank::kScriptState);
  std::atomic<bool> asking{false}, told{false}, stop{false};
  busy.Enter();
  std::atomic<int> asked{0};
  std::thread waiter([&] {
    EXPECT_FALSE(StateLocks::Enter(busy, [&] {
      if (asked++ != 0) return stop.load();
      // As the wait starts: told both before it looks again.
      asking = true;
      EXPECT_TRUE(TestSupport::WaitUntil([&] { return told.load(); }));
      return false;
    }));
    EXPECT_FALSE(busy.IsHeldByCurrentThread());
  });
  ASSERT_TRUE(TestSupport::WaitUntil([&] { return asking.load(); }));
  stop = true;
  StateLocks::WakeWaiters();
  busy.Leave();
  told = true;
  waiter.join();
  EXPECT_EQ(asked.load(), 2);
  EXPECT_TRUE(FreeForOthers(busy));
}

// A thread that takes its states back after a wait (here with nobody queued,
// so it may take them at once) and threads that try or enter them plainly at
// the same moment: one of them has the state, never two.
TEST(StateLocks, TakingStatesBackRacingATryOrAPlainEnterLetsOneThreadIn) {
  const int kReturns = 20000, kOthers = 3;
  CCriticalSection contested(ELockRank::kScriptState);
  std::atomic<int> owner{-1};
  std::atomic<bool> clash{false}, done{false};
  // Marks the state as the thread's own while it holds it: one that finds
  // another's mark, or loses its own, shares the state.
  auto inside = [&](int self) {
    if (owner.exchange(self) != -1) clash = true;
    std::this_thread::yield();
    int mine = self;
    if (!owner.compare_exchange_strong(mine, -1)) clash = true;
  };
  std::thread returner([&] {
    StateLocks::Enter(contested);
    for (int i = 0; i < kReturns && !clash.load(); ++i) {
      { CStateLocksReleased released; }
      inside(0);
    }
    done = true;
    contested.Leave();
  });
  std::vector<std::thread> others;
  for (int t = 1; t <= kOthers; ++t) {
    others.emplace_back([&, t] {
      while (!done.load() && !clash.load()) {
        const bool plain = t == kOthers;
        if (plain) {
          contested.Enter();
        } else if (!contested.TryEnter()) {
          // Lets the others run on a busy machine rather than spinning.
          std::this_thread::yield();
          continue;
        }
        inside(t);
        contested.Leave();
      }
    });
  }
  returner.join();
  for (std::thread& other : others) other.join();
  EXPECT_FALSE(clash.load()) << "two threads held the state at once";
  if (!clash.load()) {
    EXPECT_TRUE(FreeForOthers(contested));
  }
}

// Work deferred while engine locks are held runs, in order, as the last one
// goes; what a thread deferred goes with the thread (the leak checker of the
// sanitizer build sees a list left behind).
TEST(AfterEngineLocks, DeferredWorkRunsInOrderAsTheLastEngineLockGoes) {
  CCriticalSection outer(ELockRank::kModule), inner(ELockRank::kPhysics);
  std::string ran;
  std::thread([&] {
    AfterEngineLocks::Run([&] { ran += "now "; });
    {
      CScopedLock first(outer);
      AfterEngineLocks::Run([&] { ran += "a "; });
      {
        CScopedLock second(inner);
        AfterEngineLocks::Run([&] { ran += "b "; });
      }
      ran += "inner-left ";
    }
    ran += "outer-left";
  }).join();
  EXPECT_EQ(ran, "now inner-left a b outer-left");
}

TEST(DirectoryGuard, RestoresOnlyWhenAsked) {
  std::string start = Platform::GetCurrentDirectory();
  {
    CDirectoryGuard guard(true);
    EXPECT_TRUE(guard.ChangeDirectory("/"));
    EXPECT_STREQ(guard.GetCurrentDirectory(), "/");
    EXPECT_FALSE(guard.ChangeDirectory("/no/such/directory/here"));
    EXPECT_STREQ(guard.GetCurrentDirectory(), "/");
  }
  EXPECT_EQ(Platform::GetCurrentDirectory(), start);
  {
    CDirectoryGuard guard("/");
    EXPECT_STREQ(guard.GetSavedDirectory(), "/");
  }
  EXPECT_EQ(Platform::GetCurrentDirectory(), "/");
  ASSERT_TRUE(Platform::SetCurrentDirectory(start));
}

}  // namespace
