#pragma once

#include <string>
#include <vector>

#include "core/ValueTypes.h"
#include "core/Entity.h"

class CArchive;
class CSoundEngine;

// The sound part of every world entity: the names of the engine's sounds
// attached to it, which it keeps at the entity's position, facing its
// direction and moving with its velocity while it is attached to the engine.
// Its record is "Sounds{" inside the entity record. Guarded by the sound lock.
class CSonicEntity : public virtual CEntityType, public virtual CSerializable, public virtual CEntity {
 public:
  CSonicEntity() = default;
  // A copy takes the names but is not attached: whoever adds the copy to the
  // world attaches it.
  CSonicEntity(const CSonicEntity& other);
  CSonicEntity& operator=(const CSonicEntity& other);
  ~CSonicEntity() override;

  // Called by the engine's attach and detach.
  void SetEngine(CSoundEngine* engine);
  CSoundEngine* GetEngine();

  // Only a sound the engine has; the same name may be listed more than once.
  bool AttachSound(const std::string& name);
  // Removes the first entry of that name.
  bool DetachSound(const std::string& name);
  bool DetachAllSounds();
  int GetSoundCount();
  // A copy, so that a walk may attach and detach.
  std::vector<std::string> GetSoundNames() const;

  // The entity operations the sound part answers.
  void SetPosition(const CVector3f& position) override;
  // Degrees; the sounds point along the rotation's direction.
  void SetRotation(const CVector3f& rotation) override;
  void Clear() override;
  // Drops the names the engine no longer has, then updates the sounds.
  bool Refresh() override;
  // Pushes the entity's position, direction and velocity to its sounds.
  bool UpdateSounds();

  bool Write(CArchive& archive) override;
  bool Read(CArchive& archive) override;
  const char* GetTypeName() override { return "Q47SONICENTITY"; }

 private:
  // The sounds of the list that the engine has, under the sound lock.
  template <class Operation>
  void ForEachSound(Operation operation);
  // The older record carried the sound definitions themselves.
  void ReadOlderRecord(CArchive& archive);

  CSoundEngine* m_engine = nullptr;
  std::vector<std::string> m_names;
};
