#pragma once

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "physics/library/Newton.h"

// Bullet called directly with the settings the engine's library gives its
// own world, so that both columns of the benchmark do the same work.

// The solver and collision settings of the library's world.
inline void UseLibrarySettings(btDiscreteDynamicsWorld& world) {
  world.getDispatchInfo().m_enableSatConvex = true;
  world.getSolverInfo().m_numIterations = 10;
  world.getSolverInfo().m_splitImpulsePenetrationThreshold = 0;
}

inline btDefaultCollisionConfiguration& UseMultipointContacts(btDefaultCollisionConfiguration& configuration) {
  configuration.setConvexConvexMultipointIterations(kMultipointIterations, kMultipointThreshold);
  configuration.setPlaneConvexMultipointIterations(kMultipointIterations, kMultipointThreshold);
  return configuration;
}

// `innerRadius`: the largest sphere about the centre of mass inside the shape.
inline void UseContinuousCollision(btRigidBody& body, float innerRadius) {
  body.setCcdMotionThreshold(innerRadius * kContinuousMotionShare);
  body.setCcdSweptSphereRadius(innerRadius * kContinuousSphereShare);
}

// One update of `seconds` (at most kMaxUpdateTime of them) in equal substeps
// of at most kMaxSubstepTime.
inline void StepLikeTheLibrary(btDiscreteDynamicsWorld& world, float seconds) {
  const float simulated = std::min(seconds, kMaxUpdateTime);
  const int substeps =
      std::max(1, std::min(kMaxSubsteps, static_cast<int>(std::ceil(simulated / kMaxSubstepTime - 1e-4f))));
  const float step = simulated / static_cast<float>(substeps);
  for (int s = 0; s < substeps; ++s) world.stepSimulation(step, 0, step);
}
