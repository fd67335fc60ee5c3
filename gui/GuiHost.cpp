#include "gui/GuiHost.h"

#include "core/Q47Error.h"
#include "core/threads/CriticalSection.h"

namespace {

// Constant-initialised, so an engine may offer itself from its own static
// initialisation in any order.
IGuiHost* (*g_provider)() = nullptr;
IGuiHost* (*g_finder)() = nullptr;

// The key maps' lock in a program that links no 3D engine.
CCriticalSection& StandaloneLock() {
  static CCriticalSection lock(ELockRank::kGraphics);
  return lock;
}

}  // namespace

IGuiHost* GetGuiHostInstance() {
  if (g_provider == nullptr) throw CQ47Error("[GetGuiHostInstance] No 3D engine hosts the GUI.");
  return g_provider();
}

void SetGuiHostProvider(IGuiHost* (*provider)(), IGuiHost* (*finder)()) {
  g_provider = provider;
  g_finder = finder;
}

CCriticalSection& GetGuiHostLock() {
  if (g_provider != nullptr) return g_provider()->GetLock();
  return StandaloneLock();
}

CCriticalSection* FindGuiHostLock() {
  if (g_provider == nullptr) return &StandaloneLock();
  IGuiHost* host = g_finder();
  return host != nullptr ? &host->GetLock() : nullptr;
}
