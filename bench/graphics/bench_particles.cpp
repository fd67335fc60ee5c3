// The box emitter of particle system entities against the 3D engine's own box
// emitter, both emitting bursts of 1,000 particles from the same box with
// the same rates, colours and lifetimes. Prints ours / direct; the goal is at
// most 2.5: ours draws eight numbers a particle from the C runtime's
// generator, which takes a lock on every draw, where the engine uses its own
// inline one.
#include <irrlicht.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "graphics/particles/BoxEmitter.h"

using namespace irr;

namespace {

const int kBursts = 2000;
const int kRounds = 5;

double Seconds(scene::IParticleEmitter* emitter) {
  scene::SParticle* out = nullptr;
  u32 now = 0;
  s32 total = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kBursts; ++i) {
    now += 1001;
    total += emitter->emitt(now, 1001, out);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (total == 0) std::printf("no particles emitted\n");
  return seconds;
}

}  // namespace

int main() {
  IrrlichtDevice* device = createDevice(video::EDT_NULL);
  if (device == nullptr) return 1;
  scene::IParticleSystemSceneNode* node = device->getSceneManager()->addParticleSystemSceneNode(false);
  const core::aabbox3df box(-1, -1, -1, 1, 1, 1);
  const video::SColor low(255, 0, 0, 0), high(255, 255, 255, 255);
  scene::IParticleEmitter* direct =
      node->createBoxEmitter(box, core::vector3df(0, 0.1f, 0), 1000, 1000, low, high, 2000, 4000, 10);
  CBoxEmitter* ours = new CBoxEmitter(box, core::vector3df(0, 0.1f, 0), 1000, 1000, low, high, 2000, 4000, 10);

  double best[2] = {1e9, 1e9};
  for (int round = 0; round < kRounds; ++round) {
    best[0] = std::min(best[0], Seconds(ours));
    best[1] = std::min(best[1], Seconds(direct));
  }
  std::printf("box emitter, %d bursts of 1000: ours %.4f s, direct %.4f s, ratio %.2f (goal <= 2.5)\n", kBursts,
              best[0], best[1], best[0] / best[1]);
  ours->drop();
  direct->drop();
  device->drop();
  return 0;
}
