#pragma once

// What the library sets on Bullet beside Bullet's own defaults, in one place:
// its world is made with these, and the physics benchmark gives Bullet called
// directly the same, to compare like with like.

#include <btBulletDynamicsCommon.h>

void NewtonConfigureCollision(btDefaultCollisionConfiguration& configuration);
void NewtonConfigureWorld(btDiscreteDynamicsWorld& world, btCollisionDispatcher& dispatcher);
