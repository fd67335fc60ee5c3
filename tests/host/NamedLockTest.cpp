/*
 * Exercises a reentrant lock as its holder, other threads and a worker being stopped see it. Each
 * test takes the lock on its own thread before a second thread asks for it, so that thread's Enter
 * has to wait until a release, Destroy or Stop ends the wait. Outcomes cross between threads in
 * atomics, and the final ones are read after the second thread was joined or stopped.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/threads/NamedLock.h"
#include "core/threads/TimerThread.h"

namespace {

using Result = CNamedLock::EnterResult;

TEST(NamedLock, ReentrantForItsHolderAndRefusedToOthers) {
  CNamedLock lock;
  EXPECT_FALSE(lock.Leave());  // nobody holds it
  ASSERT_EQ(lock.Enter(), Result::kEntered);
  ASSERT_EQ(lock.Enter(), Result::kEntered);
  std::atomic<bool> otherLeft{true}, otherSeesHeld{false};
  std::thread([&] {
    otherSeesHeld = lock.IsHeldByOtherThread();
    otherLeft = lock.Leave();
  }).join();
  EXPECT_TRUE(otherSeesHeld);
  EXPECT_FALSE(otherLeft);  // a release by a thread that does not hold it
  EXPECT_FALSE(lock.IsHeldByOtherThread());
  EXPECT_TRUE(lock.Leave());
  std::atomic<bool> entered{false};
  std::thread waiter([&] {
    entered = lock.Enter() == Result::kEntered;
    lock.Leave();
  });
  // Gives the waiter time to reach Enter. If it starts late, entered is still false, so a slow
  // machine cannot fail the check below.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(entered);  // still held once
  EXPECT_TRUE(lock.Leave());
  waiter.join();
  EXPECT_TRUE(entered);
  EXPECT_FALSE(lock.Leave());
}

TEST(NamedLock, DestroyWakesWaitersWithoutGivingThemTheLock) {
  CNamedLock lock;
  ASSERT_EQ(lock.Enter(), Result::kEntered);
  // -1 stands for an Enter that has not returned yet.
  std::atomic<int> result{-1};
  std::thread waiter([&] { result = static_cast<int>(lock.Enter()); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  lock.Destroy();
  waiter.join();
  EXPECT_EQ(result, static_cast<int>(Result::kDestroyed));
  EXPECT_FALSE(lock.Leave());
}

// A worker that waits for a lock its owner holds, until the owner stops it.
class LockWaiter : public CTimerThread {
 public:
  explicit LockWaiter(CNamedLock& lock) : m_lock(lock) {}
  std::atomic<int> result{-1};

 protected:
  bool OnTick() override {
    result = static_cast<int>(m_lock.Enter());
    return false;
  }

 private:
  CNamedLock& m_lock;
};

TEST(NamedLock, AWorkerBeingStoppedGivesUpWaiting) {
  CNamedLock lock;
  ASSERT_EQ(lock.Enter(), Result::kEntered);
  // Declared after the lock, so it is destroyed before the lock it refers to.
  LockWaiter waiter(lock);
  ASSERT_TRUE(waiter.Start(0, 0, 0, nullptr));
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  waiter.Stop(CTimerThread::kWaitForever);  // completes although the lock stays held
  EXPECT_EQ(waiter.result, static_cast<int>(Result::kInterrupted));
  EXPECT_TRUE(lock.Leave());
}

}  // namespace
