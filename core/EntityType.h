#pragma once

#include <cstdint>

// Names an entity's kind by one bit, so that a set of kinds is a mask. The
// only one of the entity interfaces with a virtual destructor: an entity can
// be destroyed through it.
class CEntityType {
 public:
  virtual ~CEntityType() = default;
  virtual uint32_t GetTypeId() const = 0;

  // The kind bits; no other value occurs.
  static constexpr uint32_t Agent = 16;
  static constexpr uint32_t Unit = 32;
  static constexpr uint32_t ParticleSystem = 64;
  static constexpr uint32_t Light = 128;
  static constexpr uint32_t Waypoint = 256;
  static constexpr uint32_t Trigger = 512;
  static constexpr uint32_t Billboard = 1024;
  static constexpr uint32_t Sky = 2048;
  static constexpr uint32_t Terrain = 4096;
  static constexpr uint32_t Water = 8192;
  static constexpr uint32_t Camera = 16384;
  static constexpr uint32_t Cursor = 32768;
};
