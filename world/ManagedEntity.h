#pragma once

#include <string>

#include "core/archive/Archive.h"
#include "core/archive/Text.h"
#include "core/threads/CriticalSection.h"
#include "core/DataBag.h"
#include "core/Uuid.h"
#include "core/ValueTypes.h"
#include "physics/BodyTransform.h"
#include "physics/PhysicalEntity.h"
#include "sound/SonicEntity.h"
#include "core/Entity.h"
#include "world/WorldLock.h"

class CGraphicalEntity;

// The layer every entity class is built on: the kind's graphical part G, the
// physical and the sonic part as bases, and the state every entity has. It
// answers the entity interface and passes each change on to the parts in a
// fixed order: sound, then graphics (while visible), then physics (while
// attached). Copying carries the state and the parts' settings, never a body,
// a scene node or an engine registration.
//
// Position, rotation and scale are written by the physics thread while
// scripts read them: they sit under a leaf lock of their own, held only to
// copy a vector in or out and never while another lock is taken.
template <class G>
class CManagedEntity : public G, public CPhysicalEntity, public CSonicEntity {
 public:
  // Neither constructor joins the frames: a frame on another thread would
  // call the entity while the classes built on this layer are still being
  // made. The most derived class joins at the end of its own.
  CManagedEntity() { CManagedEntity::Clear(); }

  CManagedEntity(const CManagedEntity& other)
      : G(other),
        CPhysicalEntity(other),
        CSonicEntity(other),
        m_id(other.m_id),
        m_name(other.m_name),
        m_script(other.m_script),
        m_data(other.m_data),
        m_editMode(other.m_editMode) {
    CVector3f position, rotation, scale;
    other.CopyTransform(position, rotation, scale);
    StoreTransform(&position, &rotation, &scale);
  }

  CManagedEntity& operator=(const CManagedEntity& other) {
    if (this == &other) return *this;
    G::operator=(other);
    CPhysicalEntity::operator=(other);
    CSonicEntity::operator=(other);
    m_id = other.m_id;
    m_name.m_value = other.m_name.m_value;
    CVector3f position, rotation, scale;
    other.CopyTransform(position, rotation, scale);
    StoreTransform(&position, &rotation, &scale);
    m_script.m_value = other.m_script.m_value;
    m_data.Clear();
    for (const auto& entry : other.m_data.GetEntries()) m_data.Set(entry.first, entry.second);
    m_editMode = other.m_editMode;
    return *this;
  }

  // Again for an entity dropped without Withdraw (already done, it is quick).
  ~CManagedEntity() override { CManagedEntity::Withdraw(); }

  // Leaves every publisher (the physics steps, the frames) and releases the
  // body, waiting for handlers running on other threads: they reach the
  // entity through these and call its whole interface. Whoever destroys an
  // entity that may be registered calls this first, before any destructor
  // of it runs, holding no lock the handlers take (physics, graphics).
  virtual void Withdraw() {
    CPhysicalEntity::DetachFromSteps();
    G::DetachFromFrames();
  }

  // --- the entity interface ---
  std::string GetId() const override { return m_id.GetText(); }
  void SetId(const std::string& id) override {
    m_id.SetText(id.c_str());
    G::SetId(id);
  }
  void NewId() override { m_id.Regenerate(); }

  std::string& GetName() override { return m_name.m_value; }
  void SetName(const std::string& name) override { m_name.m_value = name; }

  CVector3f GetPosition() const override { return Load(m_position); }
  CVector3f GetRotation() const override {
    CScopedLock lock(m_transformLock);
    ResolveRotation();
    return CVector3f(m_rotation.x, m_rotation.y, m_rotation.z);
  }
  CVector3f GetScale() const override { return Load(m_scale); }

  void SetPosition(const CVector3f& position) override {
    StoreTransform(&position, nullptr, nullptr);
    if (CSonicEntity::GetEngine()) CSonicEntity::SetPosition(position);
    if (G::IsVisible()) G::SetPosition(position);
    if (CPhysicalEntity::GetEngine()) CPhysicalEntity::Refresh();
  }

  void SetRotation(const CVector3f& rotation) override {
    StoreTransform(nullptr, &rotation, nullptr);
    if (CSonicEntity::GetEngine()) CSonicEntity::SetRotation(rotation);
    if (G::IsVisible()) G::SetRotation(rotation);
    if (CPhysicalEntity::GetEngine()) CPhysicalEntity::Refresh();
  }

  // The sounds do not scale; the body's shape does.
  void SetScale(const CVector3f& scale) override {
    StoreTransform(nullptr, nullptr, &scale);
    if (G::IsVisible()) G::SetScale(scale);
    if (CPhysicalEntity::GetEngine()) CPhysicalEntity::RecreateBody();
  }

  CVector3f GetForce() override { return CPhysicalEntity::GetForce(); }
  CVector3f GetTorque() override { return CPhysicalEntity::GetTorque(); }
  CVector3f GetVelocity() override { return CPhysicalEntity::GetVelocity(); }

  std::string& GetScript() override { return m_script.m_value; }
  void SetScript(const std::string& script) override { m_script.m_value = script; }

  void SetEditMode(bool editMode) override { m_editMode = editMode; }
  bool GetEditMode() const override { return m_editMode; }

  CDataBag& GetData() override { return m_data; }

  // Keeps the id and the edit-mode flag. Throws while the entity still has
  // a body in the physics engine.
  void Clear() override {
    m_name.m_value.clear();
    const CVector3f zero, one(1, 1, 1);
    StoreTransform(&zero, &zero, &one);
    m_script.m_value.clear();
    m_data.Clear();
    G::Reset();
    CPhysicalEntity::Clear();
    CSonicEntity::Clear();
  }

  bool Refresh() override {
    if (CSonicEntity::GetEngine()) CSonicEntity::Refresh();
    if (G::GetGraphicsEngine()) G::UpdateNode();
    if (CPhysicalEntity::GetEngine()) CPhysicalEntity::Refresh();
    return true;
  }

  CPhysicalEntity* GetPhysicalEntity() override { return this; }
  CGraphicalEntity* GetGraphicalEntity() override { return this; }
  CSonicEntity* GetSonicEntity() override { return this; }

  // A step moved the body: the entity keeps its place at once, the rotation
  // as the body's matrix until somebody reads the angles. Its sounds and
  // scene node follow in ApplyBodyTransform, after the step.
  void OnBodyTransform(const NewtonBody*, const CBodyTransform& transform) override {
    CScopedLock lock(m_transformLock);
    Assign(m_position, transform.GetPosition());
    m_bodyTransform = transform;
    m_rotationFromBody = true;
  }

  // Whatever the entity's visibility. Nothing goes back to physics.
  void ApplyBodyTransform() override {
    CVector3f position, rotation, scale;
    CopyTransform(position, rotation, scale);
    CSonicEntity::SetPosition(position);
    CSonicEntity::SetRotation(rotation);
    // The camera's part places its node at the position plus its offset.
    G::SetPosition(position);
    G::SetRotation(rotation);
  }

  // --- the record body: rows "-Id" to "Sounds{", without the block ---
  bool Write(CArchive& archive) override {
    m_id.Write(archive);
    m_name.Write(archive);
    CVector3f position, rotation, scale;
    CopyTransform(position, rotation, scale);
    WriteVector(archive, "-Position", position);
    WriteVector(archive, "-Rotation", rotation);
    WriteVector(archive, "-Scale", scale);
    m_script.Write(archive);
    m_data.Write(archive);
    G::Write(archive);
    CPhysicalEntity::Write(archive);
    CSonicEntity::Write(archive);
    return true;
  }

  bool Read(CArchive& archive) override {
    m_id.Read(archive);
    m_name.Read(archive);
    const CVector3f position = ReadVector(archive, "-Position");
    const CVector3f rotation = ReadVector(archive, "-Rotation");
    const CVector3f scale = ReadVector(archive, "-Scale");
    StoreTransform(&position, &rotation, &scale);
    m_script.Read(archive);
    m_data.Read(archive);
    G::Read(archive);
    CPhysicalEntity::Read(archive);
    CSonicEntity::Read(archive);
    return true;
  }

  const char* GetTypeName() override { return "Q47MANAGEDENTITY"; }

 protected:
  // The whole record of a kind under the world lock: the block name (on a
  // line of its own unless the kind opens where the archive stands), the
  // body, the kind's own records and the closing brace.
  bool WriteRecord(CArchive& archive, const char* blockName, bool leadingLineBreak) {
    CScopedLock lock(GetWorldLock());
    if (leadingLineBreak) archive.NewLine(0);
    archive.Write(blockName);
    archive.NewLine(1);
    CManagedEntity::Write(archive);
    WriteKindRecords(archive);
    archive.NewLine(-1);
    archive.Write("}");
    archive.NewLine(0);
    return true;
  }

  // False, with nothing read, when the next record is not of this kind:
  // that is how a list of entities sees its end.
  bool ReadRecord(CArchive& archive, const char* blockName) {
    CScopedLock lock(GetWorldLock());
    if (!archive.TryExpect(blockName)) return false;
    CManagedEntity::Read(archive);
    ReadKindRecords(archive);
    archive.Expect("}");
    return true;
  }

  // What a kind adds between the body and the closing brace.
  virtual void WriteKindRecords(CArchive&) {}
  virtual void ReadKindRecords(CArchive&) {}

 private:
  CVector3f Load(const CVectorValue& field) const {
    CScopedLock lock(m_transformLock);
    return CVector3f(field.x, field.y, field.z);
  }

  void CopyTransform(CVector3f& position, CVector3f& rotation, CVector3f& scale) const {
    CScopedLock lock(m_transformLock);
    ResolveRotation();
    position = CVector3f(m_position.x, m_position.y, m_position.z);
    rotation = CVector3f(m_rotation.x, m_rotation.y, m_rotation.z);
    scale = CVector3f(m_scale.x, m_scale.y, m_scale.z);
  }

  void StoreTransform(const CVector3f* position, const CVector3f* rotation, const CVector3f* scale) {
    CScopedLock lock(m_transformLock);
    if (position) Assign(m_position, *position);
    if (rotation) {
      Assign(m_rotation, *rotation);
      m_rotationFromBody = false;
    }
    if (scale) Assign(m_scale, *scale);
  }

  // The transform lock is held.
  void ResolveRotation() const {
    if (!m_rotationFromBody) return;
    Assign(m_rotation, m_bodyTransform.GetRotation());
    m_rotationFromBody = false;
  }

  static void Assign(CVectorValue& field, const CVector3f& value) {
    field.x = value.x;
    field.y = value.y;
    field.z = value.z;
  }

  static void WriteVector(CArchive& archive, const char* key, const CVector3f& value) {
    archive.Write(key);
    archive.WriteSpaces(1);
    CVectorValue(key, value.x, value.y, value.z).WriteValue(archive);
    archive.NewLine(0);
  }

  static CVector3f ReadVector(CArchive& archive, const char* key) {
    archive.Expect(key);
    CVectorValue value(key);
    value.ReadValue(archive);
    return CVector3f(value.x, value.y, value.z);
  }

  CUuid m_id;
  CText m_name{"-Name"};
  CVectorValue m_position{"-Position"};
  mutable CVectorValue m_rotation{"-Rotation"};
  CVectorValue m_scale{"-Scale", 1, 1, 1};
  CText m_script{"-Script"};
  CDataBag m_data;
  bool m_editMode = false;
  mutable CCriticalSection m_transformLock{ELockRank::kEntityTransform};
  // The last body matrix a step gave, while m_rotation does not hold its
  // angles yet.
  CBodyTransform m_bodyTransform;
  mutable bool m_rotationFromBody = false;
};
