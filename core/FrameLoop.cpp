/*
 * Keeps one process-wide atomic flag, so threads can set and read it without a lock.
 */
#include "core/FrameLoop.h"

#include <atomic>

namespace {
std::atomic<bool> s_frameLoopRunning{false};
}  // namespace

void SetFrameLoopRunning(bool running) { s_frameLoopRunning.store(running); }

bool IsFrameLoopRunning() { return s_frameLoopRunning.load(); }
