#include "core/Display.h"

#include <atomic>

namespace {
// Constant-initialised, so that the graphics layer may install its source
// from a static initialiser in any order.
std::atomic<DisplaySource> g_source{nullptr};
}  // namespace

void SetDisplaySource(DisplaySource source) { g_source.store(source); }

CDisplay* GetDisplay() {
  const DisplaySource source = g_source.load();
  return source != nullptr ? source() : nullptr;
}
