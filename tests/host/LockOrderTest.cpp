// The one lock order: checked builds report a thread that takes a lock ranked
// before one it holds, and let every thread take locks in rank order.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/threads/CriticalSection.h"
#include "core/threads/LockOrder.h"
#include "core/threads/NamedLock.h"

namespace {

std::vector<std::string>* g_reports = nullptr;

void Record(const char* report) { g_reports->push_back(report); }

class LockOrderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_reports = &reports;
    wasChecking = LockOrder::IsChecking();
    LockOrder::SetChecking(true);
    previous = LockOrder::SetViolationHandler(&Record);
  }
  void TearDown() override {
    LockOrder::SetViolationHandler(previous);
    LockOrder::SetChecking(wasChecking);
    g_reports = nullptr;
  }

  std::vector<std::string> reports;
  bool wasChecking = false;
  LockOrder::ViolationHandler previous = nullptr;
};

struct NestingCase {
  ELockRank outer, inner;
  bool reported;
};

TEST_F(LockOrderTest, ALockRankedBeforeAHeldOneIsReportedBeforeTheThreadWaits) {
  const NestingCase cases[] = {
      {ELockRank::kWorld, ELockRank::kGraphics, false},
      {ELockRank::kPhysics, ELockRank::kGraphics, false},
      {ELockRank::kScriptState, ELockRank::kWorld, false},
      {ELockRank::kGraphics, ELockRank::kWorld, true},
      {ELockRank::kGraphics, ELockRank::kPhysics, true},
      {ELockRank::kGraphics, ELockRank::kScriptState, true},
      {ELockRank::kEventRegistry, ELockRank::kApplication, true},
      // Two locks of one rank: only the ranks whose instances nest.
      {ELockRank::kEntityTransform, ELockRank::kEntityTransform, true},
      {ELockRank::kScriptState, ELockRank::kScriptState, false},
  };
  for (const NestingCase& c : cases) {
    reports.clear();
    CCriticalSection outer(c.outer), inner(c.inner);
    {
      CScopedLock first(outer);
      CScopedLock second(inner);
    }
    ASSERT_EQ(c.reported ? 1u : 0u, reports.size())
        << GetLockRankName(c.outer) << " then " << GetLockRankName(c.inner);
    if (c.reported) {
      EXPECT_NE(std::string::npos, reports[0].find(GetLockRankName(c.outer)));
      EXPECT_NE(std::string::npos, reports[0].find(GetLockRankName(c.inner)));
    }
  }
}

TEST_F(LockOrderTest, HeldLocksMayBeEnteredAgainAndReleasedOnesTakenInAnyOrder) {
  CCriticalSection world(ELockRank::kWorld), graphics(ELockRank::kGraphics);
  {
    CScopedLock outer(world);
    CScopedLock inner(graphics);
    CScopedLock again(world);  // held already: never waits
  }
  {
    CScopedLock first(graphics);
  }
  CScopedLock later(world);
  {
    // A script that waits gives its lock up and takes it back afterwards.
    CScopedLock inner(graphics);
    CScopedRelease released(graphics);
    CScopedLock outer(world);
  }
  EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(LockOrderTest, ATryNeverWaitsButWhatFollowsIsCheckedAgainstIt) {
  CCriticalSection world(ELockRank::kWorld), graphics(ELockRank::kGraphics), physics(ELockRank::kPhysics);
  ASSERT_TRUE(graphics.TryEnter());
  ASSERT_TRUE(world.TryEnter());
  EXPECT_TRUE(reports.empty());
  world.Leave();
  // A wait by polling tries is checked before it starts.
  physics.CheckOrder();
  EXPECT_EQ(1u, reports.size());
  graphics.Leave();
}

TEST_F(LockOrderTest, EachThreadIsCheckedAgainstTheLocksItHoldsItself) {
  CCriticalSection world(ELockRank::kWorld), graphics(ELockRank::kGraphics);
  CScopedLock held(graphics);
  std::thread other([&] {
    CScopedLock outer(world);
    CScopedLock inner(graphics);
  });
  // The other thread waits for the graphics lock only after this one has
  // let it go; in order, so nothing is reported.
  std::this_thread::yield();
  held.Unlock();
  other.join();
  EXPECT_TRUE(reports.empty());
}

TEST_F(LockOrderTest, NamedLocksComeBeforeEveryEngineLock) {
  CNamedLock first, second;
  CCriticalSection graphics(ELockRank::kGraphics);
  ASSERT_EQ(CNamedLock::EnterResult::kEntered, first.Enter());
  ASSERT_EQ(CNamedLock::EnterResult::kEntered, second.Enter());  // scripts nest their own locks
  {
    CScopedLock engine(graphics);
    EXPECT_TRUE(reports.empty());
    // A listener run under an engine lock that grabs a named lock could wait
    // for a script that waits for the engine.
    CNamedLock third;
    third.Enter();
    EXPECT_EQ(1u, reports.size());
    third.Leave();
  }
  EXPECT_TRUE(second.Leave());
  EXPECT_TRUE(first.Leave());
}

TEST_F(LockOrderTest, AThreadRuleForbidsWhatTheOrderAllows) {
  CCriticalSection physics(ELockRank::kPhysics), sound(ELockRank::kSound), graphics(ELockRank::kGraphics);
  std::thread stepping([&] {
    LockOrder::ForbidOnThisThread(ELockRank::kPhysics, ELockRank::kGraphics);
    CScopedLock step(physics);
    { CScopedLock sounds(sound); }
    EXPECT_TRUE(reports.empty());
    CScopedLock node(graphics);
  });
  stepping.join();
  EXPECT_EQ(1u, reports.size());
  // The rule is the stepping thread's own.
  CScopedLock step(physics);
  CScopedLock node(graphics);
  EXPECT_EQ(1u, reports.size());
}

}  // namespace
