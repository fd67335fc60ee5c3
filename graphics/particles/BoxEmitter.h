#pragma once

#include <IParticleBoxEmitter.h>
#include <irrArray.h>

// The particle emitter of particle system entities: particles appear at
// random points of a box, at a rate drawn anew between the two rates on every
// call, with a direction turned by up to the max angle in each axis plane.
// Rates are floats, so slow emitters (below one particle a second) work.
//
// Hostile values stay harmless: one emission never makes more than
// kMaxEmission particles, a rate of 0 or less (or not a number) emits nothing,
// and the angle draw never overflows.
class CBoxEmitter : public irr::scene::IParticleBoxEmitter {
 public:
  static constexpr irr::s32 kMaxEmission = 10000;

  CBoxEmitter(const irr::core::aabbox3df& box, const irr::core::vector3df& direction, float minParticlesPerSecond,
              float maxParticlesPerSecond, irr::video::SColor minStartColor, irr::video::SColor maxStartColor,
              irr::s32 minLifeTime, irr::s32 maxLifeTime, irr::s32 maxAngleDegrees);

  irr::s32 emitt(irr::u32 now, irr::u32 timeSinceLastCall, irr::scene::SParticle*& outArray) override;

  void setDirection(const irr::core::vector3df& direction) override { m_direction = direction; }
  void setMinParticlesPerSecond(irr::u32 rate) override { m_minParticlesPerSecond = static_cast<float>(rate); }
  void setMaxParticlesPerSecond(irr::u32 rate) override { m_maxParticlesPerSecond = static_cast<float>(rate); }
  void setMinStartColor(const irr::video::SColor& color) override { m_minStartColor = color; }
  void setMaxStartColor(const irr::video::SColor& color) override { m_maxStartColor = color; }
  void setMaxStartSize(const irr::core::dimension2df& size) override { m_maxStartSize = size; }
  void setMinStartSize(const irr::core::dimension2df& size) override { m_minStartSize = size; }
  void setMinLifeTime(irr::u32 lifeTime) override { m_minLifeTime = static_cast<irr::s32>(lifeTime); }
  void setMaxLifeTime(irr::u32 lifeTime) override { m_maxLifeTime = static_cast<irr::s32>(lifeTime); }
  void setMaxAngleDegrees(irr::s32 degrees) override { m_maxAngleDegrees = degrees; }
  void setBox(const irr::core::aabbox3df& box) override { m_box = box; }

  const irr::core::vector3df& getDirection() const override { return m_direction; }
  irr::u32 getMinParticlesPerSecond() const override { return ToRate(m_minParticlesPerSecond); }
  irr::u32 getMaxParticlesPerSecond() const override { return ToRate(m_maxParticlesPerSecond); }
  const irr::video::SColor& getMinStartColor() const override { return m_minStartColor; }
  const irr::video::SColor& getMaxStartColor() const override { return m_maxStartColor; }
  const irr::core::dimension2df& getMaxStartSize() const override { return m_maxStartSize; }
  const irr::core::dimension2df& getMinStartSize() const override { return m_minStartSize; }
  irr::u32 getMinLifeTime() const override { return static_cast<irr::u32>(m_minLifeTime); }
  irr::u32 getMaxLifeTime() const override { return static_cast<irr::u32>(m_maxLifeTime); }
  irr::s32 getMaxAngleDegrees() const override { return m_maxAngleDegrees; }
  const irr::core::aabbox3df& getBox() const override { return m_box; }

  // "Box" is half the box's extent, centred on the origin when read back.
  void serializeAttributes(irr::io::IAttributes* out,
                           irr::io::SAttributeReadWriteOptions* options = nullptr) const override;
  // Read values are brought into range: a box of positive size, a direction
  // that is not zero, 1 <= min rate <= max rate <= 200, 0 <= min lifetime <=
  // max lifetime.
  void deserializeAttributes(irr::io::IAttributes* in,
                             irr::io::SAttributeReadWriteOptions* options = nullptr) override;

 private:
  static irr::u32 ToRate(float rate);

  irr::core::array<irr::scene::SParticle> m_particles;
  irr::core::aabbox3df m_box;
  irr::core::vector3df m_direction;
  float m_minParticlesPerSecond;
  float m_maxParticlesPerSecond;
  irr::video::SColor m_minStartColor;
  irr::video::SColor m_maxStartColor;
  irr::s32 m_minLifeTime;
  irr::s32 m_maxLifeTime;
  irr::u32 m_time = 0;
  irr::s32 m_maxAngleDegrees;
  irr::core::dimension2df m_minStartSize{1.0f, 1.0f};
  irr::core::dimension2df m_maxStartSize{1.0f, 1.0f};
};

// An angle variance in degrees as the emitter's max angle: truncated toward
// zero and held within -360 to 360 (not a number gives 0).
irr::s32 ToMaxAngleDegrees(float degrees);
