/*
 * Holds emitter settings with their defaults and carries them through an archive as keys and
 * values. The small templates write a key, a space, a value and a line end, or expect the key and
 * read the value back; vectors and colours use their own methods for the value. Write and Read go
 * through the same settings in the same order, so a new one has to go at the same place in both.
 */
#include "graphics/particles/ParticleEmitterParams.h"

#include "core/archive/Archive.h"

namespace {

void WriteKey(CArchive& archive, const char* key) {
  archive.Write(key);
  archive.WriteSpaces(1);
}

template <class T>
void WriteKeyed(CArchive& archive, const char* key, const T& value) {
  WriteKey(archive, key);
  archive.Write(value);
  archive.NewLine(0);
}

void WriteKeyedVector(CArchive& archive, const CVectorValue& vector) {
  WriteKey(archive, vector.m_key.c_str());
  vector.WriteValue(archive);
  archive.NewLine(0);
}

template <class T>
void ReadKeyed(CArchive& archive, const char* key, T& value) {
  archive.Expect(key);
  archive.Read(value);
}

// Rates were whole numbers in records older than version 1001.
void ReadRate(CArchive& archive, const char* key, float& rate) {
  // The key is the same for both forms and only the value's type differs, so an old record's 25
  // becomes 25.0. Write has just the float form.
  archive.Expect(key);
  if (archive.IsVersionAtLeast(1001)) {
    archive.Read(rate);
  } else {
    unsigned int whole = 0;
    archive.Read(whole);
    rate = static_cast<float>(whole);
  }
}

}  // namespace

CParticleEmitterParams::CParticleEmitterParams()
    : m_fadeoutColor(0, 0, 0, 0, "-FadeoutColor"),
      m_colorMin(0, 0, 0, 0, "-ColorMin"),
      m_colorMax(0, 0, 0, 0, "-ColorMax") {
  Reset();
}

void CParticleEmitterParams::Reset() {
  // The vectors are rebuilt with their keys, which Write takes from the vector itself while Read
  // expects the literal text, so the two spellings must agree.
  m_direction = CVectorValue("-Direction");
  m_gravity = CVectorValue("-Gravity");
  m_gravityTime = 1000;
  m_fadeoutColor = CColor(0, 0, 0, 0);
  m_fadeoutTime = 0;
  m_colorMin = CColor(0, 0, 0, 0);
  m_colorMax = CColor(0, 0, 0, 0);
  m_particleSize = 1.0f;
  m_particlesPerSecondMin = 0.0f;
  m_particlesPerSecondMax = 100.0f;
  m_lifetimeMin = 5000;
  m_lifetimeMax = 5000;
  m_angleVariance = 0.0f;
}

void CParticleEmitterParams::SetDirection(const CVector3f& direction) {
  // Only the components are copied, so the key given in Reset stays.
  m_direction.x = direction.x;
  m_direction.y = direction.y;
  m_direction.z = direction.z;
}

void CParticleEmitterParams::SetGravity(const CVector3f& gravity) {
  m_gravity.x = gravity.x;
  m_gravity.y = gravity.y;
  m_gravity.z = gravity.z;
}

bool CParticleEmitterParams::Write(CArchive& archive) {
  WriteKeyedVector(archive, m_direction);
  WriteKeyedVector(archive, m_gravity);
  // The cast fixes the written type as unsigned int, the type Read uses for the same value.
  WriteKeyed(archive, "-GravityTime", static_cast<unsigned int>(m_gravityTime));
  m_colorMin.Write(archive);
  m_colorMax.Write(archive);
  m_fadeoutColor.Write(archive);
  WriteKeyed(archive, "-FadeoutTime", static_cast<unsigned int>(m_fadeoutTime));
  WriteKeyed(archive, "-ParticleSize", m_particleSize);
  WriteKeyed(archive, "-ParticlesPerSecondMin", m_particlesPerSecondMin);
  WriteKeyed(archive, "-ParticlesPerSecondMax", m_particlesPerSecondMax);
  WriteKeyed(archive, "-LifetimeMin", static_cast<unsigned int>(m_lifetimeMin));
  WriteKeyed(archive, "-LifetimeMax", static_cast<unsigned int>(m_lifetimeMax));
  WriteKeyed(archive, "-AngleVariance", m_angleVariance);
  return true;
}

bool CParticleEmitterParams::Read(CArchive& archive) {
  archive.Expect("-Direction");
  m_direction.ReadValue(archive);
  archive.Expect("-Gravity");
  m_gravity.ReadValue(archive);
  // One temporary of the type the archive holds serves the four whole-number settings, so each is
  // copied out before the next read.
  unsigned int value = 0;
  ReadKeyed(archive, "-GravityTime", value);
  m_gravityTime = value;
  m_colorMin.Read(archive);
  m_colorMax.Read(archive);
  m_fadeoutColor.Read(archive);
  ReadKeyed(archive, "-FadeoutTime", value);
  m_fadeoutTime = value;
  ReadKeyed(archive, "-ParticleSize", m_particleSize);
  ReadRate(archive, "-ParticlesPerSecondMin", m_particlesPerSecondMin);
  ReadRate(archive, "-ParticlesPerSecondMax", m_particlesPerSecondMax);
  ReadKeyed(archive, "-LifetimeMin", value);
  m_lifetimeMin = value;
  ReadKeyed(archive, "-LifetimeMax", value);
  m_lifetimeMax = value;
  ReadKeyed(archive, "-AngleVariance", m_angleVariance);
  return true;
}
