#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/threads/CriticalSection.h"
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
