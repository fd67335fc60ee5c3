#pragma once

#include <string>

class CPhysicalEntity;

// The physics part of the world entity of an id, from the collection of
// every kind; null for an id no map holds.
CPhysicalEntity* FindPhysicalEntity(const std::string& id);
