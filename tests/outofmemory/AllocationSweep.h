// Rounds of a test in which the C library's allocations fail at every
// position in turn (FailingAllocation).
#ifndef Q47_TESTS_OUTOFMEMORY_ALLOCATIONSWEEP_H
#define Q47_TESTS_OUTOFMEMORY_ALLOCATIONSWEEP_H

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <new>

#include "FailingAllocation.h"

// The process's open file descriptors: what a round must not keep.
inline long OpenDescriptors() {
  long count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

struct FailedAttempt {
  bool failed;  // an allocation failed
  bool threw;   // the work failed with std::bad_alloc
};

// Runs `work` with the allocations after the first `succeeding` failing: only
// the next one, or every one from it on.
inline FailedAttempt RunFailingAfter(long succeeding, bool onlyTheNext, const std::function<void()>& work) {
  if (onlyTheNext)
    FailingAllocation::FailOneAfter(succeeding);
  else
    FailingAllocation::FailAfter(succeeding);
  bool threw = false;
  try {
    work();
  } catch (const std::bad_alloc&) {
    threw = true;
  }
  return FailedAttempt{FailingAllocation::Stop(), threw};
}

// Runs `round` with nothing failing (what this first round makes for good
// stays), then with 0, 1, 2... allocations succeeding, until a round meets no
// failure; each round gives back all it allocated. `round` answers whether
// an allocation failed. Answers how many rounds met a failure.
inline long SweepFailingAllocations(const std::function<bool(long)>& round) {
  round(1L << 40);
  const long live = FailingAllocation::LiveBlocks();
  long succeeding = 0;
  while (round(succeeding)) {
    EXPECT_EQ(FailingAllocation::LiveBlocks(), live) << "after " << succeeding << " allocations";
    if (FailingAllocation::LiveBlocks() != live) return succeeding;
    ++succeeding;
  }
  EXPECT_EQ(FailingAllocation::LiveBlocks(), live);
  return succeeding;
}

#endif
