#pragma once

#include <cstdint>

#include "core/EntityKindTable.h"

// Names an entity's kind by one bit, so that a set of kinds is a mask. The
// only one of the entity interfaces with a virtual destructor: an entity can
// be destroyed through it.
class CEntityType {
 public:
  virtual ~CEntityType() = default;
  virtual uint32_t GetTypeId() const = 0;

  // The kind bits; no other value occurs. The sky is no kind of the world's
  // maps.
#define Q47_ENTITY_KIND_BIT(Stem, Maps, Bit, ...) static constexpr uint32_t Stem = Bit;
  Q47_ENTITY_KINDS(Q47_ENTITY_KIND_BIT)
#undef Q47_ENTITY_KIND_BIT
  static constexpr uint32_t Sky = 2048;
};
