#pragma once

#include <cstdint>

// Frames per second of the frames drawn: over windows of at least 1.5
// seconds, as the 3D engine counts them, and before the first window is
// full over the frames drawn so far, so that a rate is there from the
// second frame on. Times are milliseconds of a clock that never goes back.
class CFrameRateCounter {
 public:
  // Counts a frame drawn at `now`.
  void RegisterFrame(uint64_t now);
  // Frames per second rounded up; 0 before two frames have been drawn.
  int GetRate() const { return m_rate; }
  // Forgets every frame, as for a new device.
  void Reset();

 private:
  static constexpr uint64_t kWindow = 1500;

  uint64_t m_windowStart = 0;
  // Frames drawn after the window's start.
  uint64_t m_windowFrames = 0;
  bool m_started = false;
  bool m_windowFull = false;
  int m_rate = 0;
};
