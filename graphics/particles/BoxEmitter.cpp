/*
 * Makes particles inside a box from elapsed time, and converts the emitter's settings to and from
 * named attributes. Each call of emitt adds its time to a running total and draws a rate; once the
 * total exceeds one particle's period, it becomes a batch held in the emitter's own array. Reading
 * attributes corrects values, whereas the constructor and setters store them without range checks.
 */
#include "graphics/particles/BoxEmitter.h"

#include <IAttributes.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace irr;

namespace {

// One draw of the rotation angle in radians: (rand() mod 2·max) − max
// degrees, the divisor taken wide so that no max angle overflows it.
double DrawAngle(s32 maxAngleDegrees) {
  // A max of 30 gives a span of 60 and so whole degrees from -30 to 29. Zero would make the
  // remainder undefined, so emitt skips the draws for it.
  const int64_t span = 2 * static_cast<int64_t>(maxAngleDegrees);
  const int64_t degrees = static_cast<int64_t>(std::rand()) % span - maxAngleDegrees;
  return static_cast<double>(degrees) * 3.14159265358979323846 / 180.0;
}

// (a, b) turned by the angle in their plane.
void Turn(f32& a, f32& b, double angle) {
  // Both results are computed before either is stored, as the second still needs the old a.
  const double c = std::cos(angle), s = std::sin(angle);
  const double na = a * c - b * s;
  const double nb = a * s + b * c;
  a = static_cast<f32>(na);
  b = static_cast<f32>(nb);
}

// max·(1 − t) + min·t, written so that equal ends give that value exactly.
// fmod(draw, extent) for a non-negative draw, in double precision: the
// library's float remainder loops over the quotient's bits and would take half
// of the emitter's time. Extents that are not positive and finite keep
// fmod's answer (not a number, or the draw itself).
f32 Offset(int draw, f32 extent) {
  if (!(extent > 0.0f) || extent > 3.0e38f) return std::fmod(static_cast<f32>(draw), extent);
  const double x = static_cast<double>(static_cast<f32>(draw));
  // A draw of 1000 with extent 300 takes off 3 whole extents and leaves 100. Rounding in the
  // quotient can push the result just outside the range, which the next two lines turn into 0.
  double r = x - std::floor(x / extent) * extent;
  if (r < 0.0) r = 0.0;
  if (r >= extent) r = 0.0;
  return static_cast<f32>(r);
}

// t = 0 gives the max channel; 200 and 100 with t = 0.25 give 175.
u8 Blend(u32 maxChannel, u32 minChannel, f32 t) {
  return static_cast<u8>(static_cast<f32>(maxChannel) +
                         (static_cast<f32>(minChannel) - static_cast<f32>(maxChannel)) * t);
}

}  // namespace

// The range tests come before the cast, since converting a float that does not fit the integer is
// undefined.
s32 ToMaxAngleDegrees(float degrees) {
  if (!(degrees == degrees)) return 0;
  if (degrees >= 360.0f) return 360;
  if (degrees <= -360.0f) return -360;
  return static_cast<s32>(degrees);
}

CBoxEmitter::CBoxEmitter(const core::aabbox3df& box, const core::vector3df& direction, float minParticlesPerSecond,
                         float maxParticlesPerSecond, video::SColor minStartColor, video::SColor maxStartColor,
                         s32 minLifeTime, s32 maxLifeTime, s32 maxAngleDegrees)
    : m_box(box),
      m_direction(direction),
      m_minParticlesPerSecond(minParticlesPerSecond),
      m_maxParticlesPerSecond(maxParticlesPerSecond),
      m_minStartColor(minStartColor),
      m_maxStartColor(maxStartColor),
      m_minLifeTime(minLifeTime),
      m_maxLifeTime(maxLifeTime),
      m_maxAngleDegrees(maxAngleDegrees) {}

u32 CBoxEmitter::ToRate(float rate) {
  if (!(rate > 0.0f)) return 0;
  if (rate >= 4294967040.0f) return 0xFFFFFFFFu;
  return static_cast<u32>(rate);
}

s32 CBoxEmitter::emitt(u32 now, u32 timeSinceLastCall, scene::SParticle*& outArray) {
  m_time += timeSinceLastCall;

  float rate = m_minParticlesPerSecond;
  if (m_maxParticlesPerSecond > m_minParticlesPerSecond)
    rate = m_minParticlesPerSecond +
           static_cast<float>(std::rand() % 100) * 0.01f * (m_maxParticlesPerSecond - m_minParticlesPerSecond);
  if (!(rate > 0.0f)) return 0;
  // The period is in milliseconds: a rate of 50 gives 20, so a total of 45 makes 2 particles and
  // the remaining 5 are dropped by the reset below. A total of exactly 20 still waits, and the
  // early returns keep the total for the next call.
  const double period = 1000.0 / rate;
  if (!(m_time > period)) return 0;

  m_particles.set_used(0);
  const double wanted = std::floor(m_time / period);
  // The limit is compared as a double, because an infinite rate makes the count infinite and
  // casting that would be undefined.
  const s32 amount = wanted >= kMaxEmission ? kMaxEmission : static_cast<s32>(wanted);
  m_time = 0;

  const core::vector3df extent = m_box.MaxEdge - m_box.MinEdge;
  scene::SParticle particle;
  for (s32 i = 0; i < amount; ++i) {
    particle.pos.X = m_box.MinEdge.X + Offset(std::rand(), extent.X);
    particle.pos.Y = m_box.MinEdge.Y + Offset(std::rand(), extent.Y);
    particle.pos.Z = m_box.MinEdge.Z + Offset(std::rand(), extent.Z);
    particle.startTime = now;
    particle.vector = m_direction;

    if (m_maxAngleDegrees != 0) {
      const double a = DrawAngle(m_maxAngleDegrees);
      const double b = DrawAngle(m_maxAngleDegrees);
      const double c = DrawAngle(m_maxAngleDegrees);
      // Each turn works on the result of the one before, so their order matters.
      Turn(particle.vector.X, particle.vector.Y, a);
      Turn(particle.vector.Y, particle.vector.Z, b);
      Turn(particle.vector.X, particle.vector.Z, c);
    }

    // Unsigned arithmetic: lifetimes come unchecked from saved records.
    particle.endTime = now + static_cast<u32>(m_minLifeTime);
    // Equal lifetimes must skip this, as a remainder by 0 is undefined. Lifetimes of 1000 and 4000
    // add 0 to 2999.
    if (m_maxLifeTime != m_minLifeTime) {
      const s32 spread = static_cast<s32>(static_cast<u32>(m_maxLifeTime) - static_cast<u32>(m_minLifeTime));
      particle.endTime += static_cast<u32>(std::rand() % spread);
    }

    // One draw serves all four channels and the size, so colour and size vary together; t stops at
    // 0.99, just short of the min values.
    const f32 t = static_cast<f32>(std::rand() % 100) * 0.01f;
    particle.color.set(Blend(m_maxStartColor.getAlpha(), m_minStartColor.getAlpha(), t),
                       Blend(m_maxStartColor.getRed(), m_minStartColor.getRed(), t),
                       Blend(m_maxStartColor.getGreen(), m_minStartColor.getGreen(), t),
                       Blend(m_maxStartColor.getBlue(), m_minStartColor.getBlue(), t));
    particle.startColor = particle.color;
    particle.startVector = particle.vector;
    particle.startSize = m_maxStartSize * (1.0f - t) + m_minStartSize * t;
    particle.size = particle.startSize;
    m_particles.push_back(particle);
  }

  // The caller gets a pointer into the emitter's array, which the next emission overwrites.
  outArray = m_particles.pointer();
  return static_cast<s32>(m_particles.size());
}

void CBoxEmitter::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const {
  out->addVector3d("Box", (m_box.MaxEdge - m_box.MinEdge) * 0.5f);
  out->addVector3d("Direction", m_direction);
  out->addFloat("MinParticlesPerSecond", m_minParticlesPerSecond);
  out->addFloat("MaxParticlesPerSecond", m_maxParticlesPerSecond);
  out->addColor("MinStartColor", m_minStartColor);
  out->addColor("MaxStartColor", m_maxStartColor);
  out->addInt("MinLifeTime", m_minLifeTime);
  out->addInt("MaxLifeTime", m_maxLifeTime);
  out->addInt("MaxAngleDegrees", m_maxAngleDegrees);
}

void CBoxEmitter::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions*) {
  core::vector3df b = in->getAttributeAsVector3d("Box");
  // The negated tests also catch not-a-number, which fails every ordered comparison.
  if (!(b.X > 0)) b.X = 1;
  if (!(b.Y > 0)) b.Y = 1;
  if (!(b.Z > 0)) b.Z = 1;
  m_box = core::aabbox3df(-b, b);

  m_direction = in->getAttributeAsVector3d("Direction");
  if (m_direction.getLength() == 0) m_direction.set(0, 0.01f, 0);

  float minRate = in->getAttributeAsFloat("MinParticlesPerSecond");
  float maxRate = in->getAttributeAsFloat("MaxParticlesPerSecond");
  if (!(minRate > 1)) minRate = 1;
  if (!(maxRate >= 1)) maxRate = 1;
  if (maxRate >= 200) maxRate = 200;
  // Runs after the max is limited, so min 300 and max 500 both end as 200.
  if (minRate >= maxRate) minRate = maxRate;
  m_minParticlesPerSecond = minRate;
  m_maxParticlesPerSecond = maxRate;

  m_minStartColor = in->getAttributeAsColor("MinStartColor");
  m_maxStartColor = in->getAttributeAsColor("MaxStartColor");
  m_minLifeTime = in->getAttributeAsInt("MinLifeTime");
  m_maxLifeTime = in->getAttributeAsInt("MaxLifeTime");
  m_maxAngleDegrees = in->getAttributeAsInt("MaxAngleDegrees");
  if (m_minLifeTime <= 0) m_minLifeTime = 0;
  if (m_maxLifeTime < m_minLifeTime) m_maxLifeTime = m_minLifeTime;
}
