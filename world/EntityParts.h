#pragma once

#include <vector>

class CEntity;

// What the entity maps ask of the engines, kept out of the map template.

// Shows or hides the entity's graphical part, when it has one.
void ShowEntity(CEntity& entity, bool visible);

// Detaches the sound part, destroys the body and removes the scene node of
// an entity, each only when it is in its engine, in that order. Afterwards
// the entity may be overwritten or destroyed without orphaning anything.
void TakeEntityOutOfEngines(CEntity& entity);

// TakeEntityOutOfEngines for many entities at once, their scene nodes
// removed together: one by one, the 3D engine's search for each node among
// its siblings makes the cost grow with the square of their number.
void TakeEntitiesOutOfEngines(const std::vector<CEntity*>& entities);
