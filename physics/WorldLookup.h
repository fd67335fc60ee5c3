#pragma once

#include <string>

class CPhysicalEntity;

// How the physics engine finds the entity a joint names: the world, which
// holds the entities, installs the finder, so that the engine needs nothing
// of the world.
typedef CPhysicalEntity* (*PhysicalEntityFinder)(const std::string& id);
void SetPhysicalEntityFinder(PhysicalEntityFinder finder);

// The physics part of the world entity of an id, from the collection of
// every kind; null for an id no map holds, or while no world is there. Takes
// no lock: the caller holds the world lock for as long as it uses the part,
// so that no other thread deletes the entity meanwhile.
CPhysicalEntity* FindPhysicalEntity(const std::string& id);
