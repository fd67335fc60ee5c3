#pragma once

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "physics/library/Newton.h"
#include "physics/library/NewtonSettings.h"

// Bullet called directly, in two ways: with the settings the engine's
// library gives its own world, so that both columns of the benchmark do the
// same work, and as Bullet comes, at its own defaults, which shows what the
// library's settings cost or gain.
enum class EBulletSettings { kLibrary, kDefault };

inline const char* NameOf(EBulletSettings settings) {
  return settings == EBulletSettings::kLibrary ? "bullet, library's" : "bullet, defaults";
}

// Called before any body is added.
inline void UseSettings(EBulletSettings settings, btDefaultCollisionConfiguration& configuration,
                        btCollisionDispatcher& dispatcher, btDiscreteDynamicsWorld& world) {
  if (settings == EBulletSettings::kDefault) return;
  NewtonConfigureCollision(configuration);
  NewtonConfigureWorld(world, dispatcher);
}

// `innerRadius`: the largest sphere about the centre of mass inside the shape.
// Bullet's own continuous collision is off by default.
inline void UseContinuousCollision(EBulletSettings settings, btRigidBody& body, float innerRadius) {
  if (settings == EBulletSettings::kDefault) return;
  body.setCcdMotionThreshold(innerRadius * kContinuousMotionShare);
  body.setCcdSweptSphereRadius(innerRadius * kContinuousSphereShare);
}

// One update of `seconds` (at most kMaxUpdateTime of them) in equal substeps
// of at most kMaxSubstepTime, for both.
inline void StepLikeTheLibrary(btDiscreteDynamicsWorld& world, float seconds) {
  const float simulated = std::min(seconds, kMaxUpdateTime);
  const int substeps =
      std::max(1, std::min(kMaxSubsteps, static_cast<int>(std::ceil(simulated / kMaxSubstepTime - 1e-4f))));
  const float step = simulated / static_cast<float>(substeps);
  for (int s = 0; s < substeps; ++s) world.stepSimulation(step, 0, step);
}
