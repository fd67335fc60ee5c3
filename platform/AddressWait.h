#pragma once

#include <atomic>

namespace Platform {

// Sleeps while *word holds `expected` (returns at once if it does not, and
// may return early: callers test again).
void WaitWhileEqual(std::atomic<int> *word, int expected);

// Wakes one thread sleeping in WaitWhileEqual on word.
void WakeOne(std::atomic<int> *word);
// Wakes every thread sleeping in WaitWhileEqual on word.
void WakeAll(std::atomic<int> *word);

}  // namespace Platform
