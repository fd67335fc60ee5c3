#pragma once

#include <cstdint>
#include <string>

namespace Platform {

// Milliseconds of a clock that never goes backwards, counted from an
// unspecified start; only differences are meaningful.
uint64_t MonotonicMilliseconds();

// The same clock as the target's 32-bit tick count: it wraps around after
// about 49.7 days.
uint32_t TickCount();

// Suspends the calling thread for at least the given time; 0 only yields.
void Sleep(uint32_t milliseconds);

// The current local time in the C library's ctime form, line break included:
// "Mon Dec  7 06:33:21 2026\n".
std::string LocalTimeText();

}  // namespace Platform
