#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "core/threads/TimerThread.h"
#include "platform/Clock.h"
#include "support/Wait.h"

namespace {

using Platform::MonotonicMilliseconds;

TEST(WaitableTimer, FiresOnceAfterTheDelayAndResetsOnWait) {
  CWaitableTimer timer;
  EXPECT_FALSE(timer.Wait(5));  // never armed: no timer at all
  uint64_t start = MonotonicMilliseconds();
  ASSERT_TRUE(timer.Arm(40, 0));
  EXPECT_TRUE(timer.Wait(5000));
  EXPECT_GE(MonotonicMilliseconds() - start, 39u);
  EXPECT_FALSE(timer.Wait(30));  // period 0: one signal only
}

TEST(WaitableTimer, TenMinuteDelayIsNotDueEarly) {
  CWaitableTimer timer;
  ASSERT_TRUE(timer.Arm(10 * 60 * 1000, 0));
  EXPECT_FALSE(timer.Wait(20));
}

TEST(WaitableTimer, PeriodicSignalsAndMissedPeriodsCollapse) {
  CWaitableTimer timer;
  uint64_t start = MonotonicMilliseconds();
  ASSERT_TRUE(timer.Arm(0, 20));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(timer.Wait(5000));
  EXPECT_GE(MonotonicMilliseconds() - start, 39u);
  // Several periods pass without a wait: one signal is pending, not several.
  // The clock is read before that signal is taken, as the next is due after
  // the taking, however long this thread is kept from running in between.
  std::this_thread::sleep_for(std::chrono::milliseconds(70));
  uint64_t before = MonotonicMilliseconds();
  EXPECT_TRUE(timer.Wait(5000));
  EXPECT_TRUE(timer.Wait(5000));
  EXPECT_GE(MonotonicMilliseconds() - before, 1u);
}

TEST(WaitableTimer, WaitZeroWaitsWithoutLimitUntilFiredOrClosed) {
  for (bool close : {false, true}) {
    CWaitableTimer timer;
    ASSERT_TRUE(timer.Arm(10 * 60 * 1000, 0));
    // The waiter holds the timer before the close, wherever its thread has
    // got to by then: the close's wake-up then reaches it either way.
    CWaitableTimer held(timer);
    std::atomic<bool> woke{false};
    std::thread waiter([&] { woke = held.Wait(0); });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(woke);
    if (close)
      EXPECT_TRUE(timer.Close());
    else
      timer.Fire();
    waiter.join();
    EXPECT_TRUE(woke);
  }
  CWaitableTimer never;
  EXPECT_FALSE(never.Close());
}

TEST(WaitableTimer, CopiesShareTheTimer) {
  CWaitableTimer timer;
  ASSERT_TRUE(timer.Arm(10 * 60 * 1000, 7));
  CWaitableTimer copy(timer);
  EXPECT_EQ(copy.GetDelay(), 10 * 60 * 1000);
  EXPECT_EQ(copy.GetPeriod(), 7);
  copy.Fire();
  EXPECT_TRUE(timer.Wait(1000));
  EXPECT_TRUE(timer.Close());
  EXPECT_FALSE(timer.Wait(10));
  EXPECT_TRUE(copy.Wait(10));  // the close's wake-up reaches the copy too
}

// A timer thread whose steps are test functions; counts what happened.
class ProbeThread : public CTimerThread {
 public:
  std::function<bool(int)> tick = [](int) { return true; };
  std::function<bool(int)> proceed = [](int) { return false; };
  std::atomic<int> starts{0}, ticks{0}, continues{0};
  ~ProbeThread() override { Stop(kWaitForever); }

 protected:
  void OnStart() override { ++starts; }
  bool OnTick() override { return tick(++ticks); }
  bool Continue() override { return proceed(++continues); }
};

// Records the end notifications and lets a test wait for one.
class EndListener : public CTimerThreadListener {
 public:
  void OnThreadEnd(CTimerThread* thread) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ended = thread;
    ++m_count;
    m_signal.notify_all();
  }
  bool WaitForEnd() {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_signal.wait_for(lock, std::chrono::seconds(10), [this] { return m_count > 0; });
  }
  int Count() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_count;
  }
  CTimerThread* Ended() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ended;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_signal;
  CTimerThread* m_ended = nullptr;
  int m_count = 0;
};

// Waits until the worker has left its loop (it keeps its handle until Stop).
void AwaitWorkerEnd(const CTimerThread& thread) {
  ASSERT_TRUE(TestSupport::WaitUntil([&] { return thread.HasWorkerEnded(); }));
}

TEST(TimerThread, PeriodZeroTicksOnceAndTellsTheListener) {
  ProbeThread thread;
  EndListener listener;
  uint64_t start = MonotonicMilliseconds();
  ASSERT_TRUE(thread.Start(30, 0, 0, &listener));
  EXPECT_NE(thread.GetThreadId(), 0u);
  ASSERT_TRUE(listener.WaitForEnd());
  EXPECT_GE(MonotonicMilliseconds() - start, 29u);
  AwaitWorkerEnd(thread);
  EXPECT_EQ(thread.starts, 1);
  EXPECT_EQ(thread.ticks, 1);
  EXPECT_EQ(thread.continues, 1);
  EXPECT_EQ(listener.Ended(), &thread);
  EXPECT_FALSE(thread.IsTicking());
  EXPECT_FALSE(thread.Stop(CTimerThread::kWaitForever));  // the worker closed the timer
  EXPECT_EQ(thread.GetThreadId(), 0u);
}

TEST(TimerThread, PeriodicTicksUntilTheStepSaysNoThenContinueRestarts) {
  ProbeThread thread;
  EndListener listener;
  thread.tick = [](int n) { return n != 2 && n != 4; };  // two passes of two ticks
  thread.proceed = [](int n) { return n == 1; };
  ASSERT_TRUE(thread.Start(0, 5, -1, &listener));
  ASSERT_TRUE(listener.WaitForEnd());
  AwaitWorkerEnd(thread);
  EXPECT_EQ(thread.ticks, 4);
  EXPECT_EQ(thread.continues, 2);
  EXPECT_EQ(thread.starts, 1);
}

TEST(TimerThread, StopWakesAWaitingWorkerWhichTicksOnceMore) {
  ProbeThread thread;
  EndListener listener;
  ASSERT_TRUE(thread.Start(10 * 60 * 1000, 0, 0, &listener));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(thread.IsTicking());
  EXPECT_EQ(thread.ticks, 0);
  // The worker closed the timer on its way out, so Stop has none to close.
  EXPECT_FALSE(thread.Stop(CTimerThread::kWaitForever));
  EXPECT_EQ(thread.ticks, 1);
  EXPECT_EQ(thread.continues, 0);  // a stopped worker asks for no further pass
  EXPECT_EQ(listener.Count(), 0);
  EXPECT_FALSE(thread.IsTicking());
}

TEST(TimerThread, StopEndsATickingPeriodicWorker) {
  ProbeThread thread;
  ASSERT_TRUE(thread.Start(0, 1, 2, nullptr));
  ASSERT_TRUE(TestSupport::WaitUntil([&] { return thread.ticks >= 3; }));
  thread.Stop(CTimerThread::kWaitForever);
  int ticks = thread.ticks;
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(thread.ticks, ticks);
}

TEST(TimerThread, EndedWorkerIsNotRestartedUntilStopped) {
  ProbeThread thread;
  EndListener listener;
  ASSERT_TRUE(thread.Start(0, 0, 0, &listener));
  ASSERT_TRUE(listener.WaitForEnd());
  AwaitWorkerEnd(thread);
  EXPECT_TRUE(thread.Start(0, 0, 0, &listener));  // re-armed, but no worker runs it
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(thread.ticks, 1);
  thread.Stop(CTimerThread::kWaitForever);
  ASSERT_TRUE(thread.Start(0, 0, 0, nullptr));  // idle again: a new worker
  AwaitWorkerEnd(thread);
  EXPECT_EQ(thread.ticks, 2);
  EXPECT_EQ(thread.starts, 2);
}

TEST(TimerThread, GetCurrentNamesTheWorkersOwnObject) {
  ProbeThread thread;
  std::atomic<bool> sawItself{false};
  thread.tick = [&](int) {
    sawItself = CTimerThread::GetCurrent() == &thread && thread.IsWorkerThread();
    return false;
  };
  ASSERT_TRUE(thread.Start(0, 0, 0, nullptr));
  AwaitWorkerEnd(thread);
  EXPECT_TRUE(sawItself);
  EXPECT_EQ(CTimerThread::GetCurrent(), nullptr);
  EXPECT_FALSE(thread.IsWorkerThread());
}

}  // namespace
