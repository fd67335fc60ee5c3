#include "gui/GuiHost.h"

#include "core/Q47Error.h"
#include "core/threads/CriticalSection.h"

namespace {

// Constant-initialised, so an engine may offer itself from its own static
// initialisation in any order.
IGuiHost* (*g_provider)() = nullptr;

}  // namespace

IGuiHost* GetGuiHostInstance() {
  if (g_provider == nullptr) throw CQ47Error("[GetGuiHostInstance] No 3D engine hosts the GUI.");
  return g_provider();
}

void SetGuiHostProvider(IGuiHost* (*provider)()) { g_provider = provider; }

CCriticalSection& GetGuiHostLock() {
  if (g_provider != nullptr) return g_provider()->GetLock();
  static CCriticalSection lock(ELockRank::kGraphics);
  return lock;
}
