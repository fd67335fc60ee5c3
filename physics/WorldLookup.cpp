/*
 * Forwards lookups by id to an installed function held in one atomic pointer.
 */
#include "physics/WorldLookup.h"

#include <atomic>

namespace {
std::atomic<PhysicalEntityFinder> g_finder{nullptr};
}  // namespace

void SetPhysicalEntityFinder(PhysicalEntityFinder finder) { g_finder.store(finder); }

CPhysicalEntity* FindPhysicalEntity(const std::string& id) {
  // Loaded once, so the pointer tested is the one called.
  const PhysicalEntityFinder finder = g_finder.load();
  return finder ? finder(id) : nullptr;
}
