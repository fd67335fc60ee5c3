#pragma once

#include <cstdint>

#include "core/EntityKindTable.h"
#include "world/ManagedEntity.h"

// What tells one entity kind from another in files and in the physics world.
struct CEntityKindInfo {
  uint32_t bit;
  const char* typeTag;
  const char* blockName;
  // Bodies pass through entities of kinds that are not collidable.
  bool collidable;
  // Whether the record opens on a line of its own; triggers and waypoints
  // open where the archive stands.
  bool leadingLineBreak;
};

#define Q47_ENTITY_KIND_INFO(Stem, Maps, Bit, Tag, Collidable, LineBreak, ...) \
  inline constexpr CEntityKindInfo k##Stem##Kind{CEntityType::Stem, Tag, #Stem "{", Collidable, LineBreak};
Q47_ENTITY_KINDS(Q47_ENTITY_KIND_INFO)
#undef Q47_ENTITY_KIND_INFO

// An entity class of one kind: the managed layer over the kind's graphical
// part, wrapped in the kind's block. The kind bit comes from the graphical
// part.
template <class G, const CEntityKindInfo& Kind>
class CEntityKind : public CManagedEntity<G> {
 public:
  CEntityKind() {
    if (!Kind.collidable) CPhysicalEntity::SetCollidable(false);
  }

  bool Write(CArchive& archive) override {
    return this->WriteRecord(archive, Kind.blockName, Kind.leadingLineBreak);
  }
  bool Read(CArchive& archive) override { return this->ReadRecord(archive, Kind.blockName); }
  // The name that opens the kind's record ("Light{").
  static const char* RecordName() { return Kind.blockName; }
  const char* GetTypeName() override { return Kind.typeTag; }
};
