/*
 * Checks the thread wrapper by holding each started thread at an atomic flag until the test has
 * done its part. That makes the order of events certain: the timed wait meets a running thread,
 * the priority is set before it is read, and the thread pointer is assigned before the body uses
 * it.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

#include "platform/Thread.h"
#include "support/Wait.h"

namespace {

TEST(PlatformThread, WaitsWithTimeLimitAndReportsTheEnd) {
  std::atomic<bool> release{false};
  auto thread = Platform::Thread::Start([&] {
    EXPECT_TRUE(TestSupport::WaitUntil([&] { return release.load(); }));
  });
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(thread->GetId(), 0u);
  EXPECT_FALSE(thread->IsCurrent());
  // The body cannot finish before release is set, so this wait has to run into its limit.
  EXPECT_FALSE(thread->Wait(20));
  EXPECT_FALSE(thread->HasEnded());
  release = true;
  EXPECT_TRUE(thread->Wait(Platform::Thread::kWaitForever));
  EXPECT_TRUE(thread->HasEnded());
}

TEST(PlatformThread, LowestPriorityRaisesTheThreadsNiceValue) {
  std::atomic<bool> go{false};
  std::atomic<int> nice{0};
  int base = getpriority(PRIO_PROCESS, 0);
  auto thread = Platform::Thread::Start([&] {
    EXPECT_TRUE(TestSupport::WaitUntil([&] { return go.load(); }));
    // Linux keeps a nice value per thread, so the thread asks by its own kernel id.
    nice = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
  });
  ASSERT_NE(thread, nullptr);
  thread->SetPriority(-2);
  go = true;
  thread->Wait(Platform::Thread::kWaitForever);
  // A base of 0 gives 10, while a base of 15 is capped at 19, the highest nice value.
  EXPECT_EQ(nice, std::min(base + 10, 19));
}

TEST(PlatformThread, WaitOnItselfDoesNotBlock) {
  // Declared ahead of the body, which captures it by reference and must not read it until ready is
  // set.
  std::unique_ptr<Platform::Thread> thread;
  std::atomic<bool> ready{false}, waited{false};
  thread = Platform::Thread::Start([&] {
    EXPECT_TRUE(TestSupport::WaitUntil([&] { return ready.load(); }));
    // A wait on the running thread itself returns false at once; blocking here would never end.
    waited = !thread->Wait(Platform::Thread::kWaitForever) && thread->IsCurrent();
  });
  ready = true;
  ASSERT_TRUE(thread->Wait(Platform::Thread::kWaitForever));
  EXPECT_TRUE(waited);
}

}  // namespace
