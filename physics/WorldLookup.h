#pragma once

#include <string>

class CPhysicalEntity;

// The physics part of the world entity of an id, from the collection of
// every kind; null for an id no map holds. Takes no lock: the caller holds
// the world lock for as long as it uses the part, so that no other thread
// deletes the entity meanwhile.
CPhysicalEntity* FindPhysicalEntity(const std::string& id);
