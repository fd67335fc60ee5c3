// What frames do for a worker the system refused to start: its work at its
// period, one frame at a time, the start tried again once a second, and the
// refusal said once until a start succeeds.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "core/threads/WorkerFallback.h"
#include "support/CountOf.h"
#include "support/Wait.h"

namespace {

using TestSupport::CountOf;

void Frame() { CEventPublisher<CTickEvent>::Publish(CTickEvent(), false); }

}  // namespace

TEST(WorkerFallback, FramesDoTheWorkOfARefusedWorkerAndTryItAgain) {
  std::atomic<int> retries{0}, works{0};
  std::atomic<bool> startsNow{false};
  CWorkerFallback* self = nullptr;
  CWorkerFallback fallback(
      "[WARNING] the test's worker was refused",
      [&] {
        ++retries;
        if (startsNow)
          self->Started();
        else
          self->Refused(1);
      },
      [&] {
        ++works;
        Frame();  // a frame loop the work runs: it does no work of its own
      });
  self = &fallback;
  testing::internal::CaptureStderr();
  Frame();
  EXPECT_EQ(works, 0) << "nothing refused yet";
  fallback.Refused(1);
  EXPECT_TRUE(fallback.IsRefused());
  ASSERT_TRUE(TestSupport::WaitUntil([&] {
    Frame();
    return works >= 5 && retries >= 1;
  }));
  startsNow = true;
  ASSERT_TRUE(TestSupport::WaitUntil([&] {
    Frame();
    return !fallback.IsRefused();
  })) << "the start was never tried again";
  const int done = works;
  Frame();
  EXPECT_EQ(works, done) << "a worker that runs does its own work";
  // Refused again after a start: said again.
  fallback.Refused(1);
  fallback.Stopped();
  Frame();
  EXPECT_EQ(works, done);
  EXPECT_EQ(CountOf(testing::internal::GetCapturedStderr(), "[WARNING] the test's worker was refused\n"), 2);
}

// Frame loops on two threads: one frame at a time works.
TEST(WorkerFallback, FramesOfTwoThreadsWorkOneAtATime) {
  std::atomic<int> inside{0}, most{0}, works{0};
  CWorkerFallback fallback(
      "[WARNING] the test's worker was refused", [] {},
      [&] {
        const int now = ++inside;
        if (now > most) most = now;
        std::this_thread::yield();
        --inside;
        ++works;
      });
  testing::internal::CaptureStderr();
  fallback.Refused(1);
  std::atomic<bool> done{false};
  std::thread other([&] {
    while (!done) Frame();
  });
  EXPECT_TRUE(TestSupport::WaitUntil([&] {
    Frame();
    return works >= 50;
  }));
  done = true;
  other.join();
  fallback.Stopped();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(most, 1);
}

// Frames on another thread publish Tick while fallbacks are made and go: a
// frame calls only a whole one (the thread sanitizer run watches this; a
// fallback that registered before it was whole was called through a part
// still being made).
TEST(WorkerFallback, FramesOfAnotherThreadCallOnlyWholeFallbacks) {
  std::atomic<bool> done{false};
  std::thread frames([&] {
    while (!done) Frame();
  });
  std::atomic<int> works{0};
  for (int i = 0; i < 200; ++i) {
    CWorkerFallback fallback("[WARNING] the test's worker was refused", [] {}, [&] { ++works; });
  }
  done = true;
  frames.join();
  EXPECT_EQ(works.load(), 0);
}
