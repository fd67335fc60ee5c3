/*
 * Turns the times of drawn frames into a rate: the first frame only opens a window, and later ones
 * are counted against the time since it opened.
 */
#include "graphics/drawing/FrameRateCounter.h"

namespace {

int RoundedUpRate(uint64_t frames, uint64_t milliseconds) {
  // Adding milliseconds - 1 rounds up: 2 frames in 33 ms give 2032 / 33 = 61. The divisor must not
  // be 0, so RegisterFrame returns early when no time has passed.
  return static_cast<int>((frames * 1000 + milliseconds - 1) / milliseconds);
}

}  // namespace

void CFrameRateCounter::RegisterFrame(uint64_t now) {
  if (!m_started) {
    m_started = true;
    m_windowStart = now;
    return;
  }
  ++m_windowFrames;
  // Frames closer together than the clock counts are seen at the next tick.
  const uint64_t elapsed = now > m_windowStart ? now - m_windowStart : 0;
  if (elapsed == 0) return;
  if (elapsed >= kWindow) {
    m_rate = RoundedUpRate(m_windowFrames, elapsed);
    m_windowFull = true;
    m_windowStart = now;
    m_windowFrames = 0;
  } else if (!m_windowFull) {
    m_rate = RoundedUpRate(m_windowFrames, elapsed);
  }
}

void CFrameRateCounter::Reset() { *this = CFrameRateCounter(); }
