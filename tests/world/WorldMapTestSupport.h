/*
 * Gives the map tests an entity whose id, name and record they control, and turns a failed lookup
 * into text that can be compared. A default-constructed thing takes a fresh UUID, while the
 * two-argument constructor keeps the given id as it stands. Write and Read follow one token
 * sequence, so a change to one needs the same change in the other. The position is shared between
 * callers and the physics transform callback, and both sides reach it under the physics lock.
 */
#pragma once

#include <string>
#include <vector>

#include "graphics/entities/GraphicalEntity.h"
#include "core/archive/Archive.h"
#include "core/DataBag.h"
#include "core/Uuid.h"
#include "physics/PhysicalEntity.h"
#include "physics/PhysicsEngine.h"
#include "sound/SonicEntity.h"
#include "world/UnitNotFoundError.h"

// The text of the maps' own exception, "" when `action` throws none. A
// CQ47Error is not caught: lookups must not throw one.
template <typename Action>
std::string LookupErrorOf(Action action) {
  try {
    action();
  } catch (const CUnitNotFoundError& error) {
    return error.what();
  }
  return "";
}

// A small entity kind for the map tests: a graphical, physical and sonic
// part like the real kinds, a fresh id per default entity, a name, and the
// record "Thing{" -Id -Name "}". Ids are plain texts here, so that tests
// can choose their order.
class CTestThing : public CGraphicalEntity, public CPhysicalEntity, public CSonicEntity {
 public:
  CTestThing() : m_id(CUuid().GetText()) {}
  CTestThing(const std::string& id, const std::string& name) : m_id(id), m_name(name) {}

  uint32_t GetTypeId() const override { return CEntityType::Unit; }
  const char* GetTypeName() override { return "Q47THING"; }

  std::string GetId() const override { return m_id; }
  void SetId(const std::string& id) override { m_id = id; }
  void NewId() override { m_id = CUuid().GetText(); }
  std::string& GetName() override { return m_name; }
  void SetName(const std::string& name) override { m_name = name; }
  CVector3f GetPosition() const override {
    CScopedLock lock(GetPhysicsLock());
    return m_position;
  }
  void SetPosition(const CVector3f& position) override {
    {
      // The inner block ends the lock before the sonic part is told, so this lock is not held
      // during the call into sound.
      CScopedLock lock(GetPhysicsLock());
      m_position = position;
    }
    CSonicEntity::SetPosition(position);
  }
  CVector3f GetRotation() const override { return CVector3f(); }
  void SetRotation(const CVector3f& rotation) override { CSonicEntity::SetRotation(rotation); }
  CVector3f GetScale() const override { return CVector3f(1, 1, 1); }
  void SetScale(const CVector3f&) override {}
  CVector3f GetForce() override { return CPhysicalEntity::GetForce(); }
  CVector3f GetTorque() override { return CPhysicalEntity::GetTorque(); }
  CVector3f GetVelocity() override { return CPhysicalEntity::GetVelocity(); }
  std::string& GetScript() override { return m_script; }
  void SetScript(const std::string& script) override { m_script = script; }
  void SetEditMode(bool editMode) override { m_editMode = editMode; }
  bool GetEditMode() const override { return m_editMode; }
  CDataBag& GetData() override { return m_data; }
  // This body leaves the id, script and data bag alone; the id in particular still names the
  // entity after clearing.
  void Clear() override {
    m_name.clear();
    CPhysicalEntity::Clear();
    CSonicEntity::Clear();
  }
  bool Refresh() override { return true; }
  CPhysicalEntity* GetPhysicalEntity() override { return this; }
  CGraphicalEntity* GetGraphicalEntity() override { return this; }
  CSonicEntity* GetSonicEntity() override { return this; }
  // What a world entity does before its map destroys it.
  void Withdraw() {
    CPhysicalEntity::DetachFromSteps();
    CGraphicalEntity::DetachFromFrames();
  }
  int GetMeshFaces(std::vector<CVector3f>&, CVector3f&, CVector3f&, float, int) override { return 0; }
  int GetMeshVertices(std::vector<CVector3f>& vertices, CVector3f& size, CVector3f& centre) override {
    // The bits of i pick the signs: 4 for x, 2 for y, 1 for z, so i = 5 gives (0.5, -0.5, 0.5).
    // The corners are appended to whatever the vector already holds.
    for (int i = 0; i < 8; ++i) vertices.emplace_back(i & 4 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 1 ? 0.5f : -0.5f);
    size = CVector3f(1, 1, 1);
    centre = CVector3f();
    return 8;
  }
  void GetBoundingBox(CVector3f&, CVector3f&) override {}
  void OnBodyTransform(const NewtonBody*, const CBodyTransform& transform) override {
    CScopedLock lock(GetPhysicsLock());
    m_position = transform.GetPosition();
  }

  bool Write(CArchive& archive) override {
    archive.Write("Thing{");
    archive.NewLine(1);
    // The && chain drops the rest of the line once a write reports failure, but the method still
    // goes on and returns true.
    archive.Write("-Id") && archive.WriteSpaces(1) && archive.Write(m_id) && archive.NewLine(0);
    archive.Write("-Name") && archive.WriteSpaces(1) && archive.Write(m_name) && archive.NewLine(0);
    // The previous NewLine(0) has already broken the line and indented, so this one leaves a line
    // of tabs alone above the brace. The exact texts in the list round-trip test include that
    // line.
    archive.NewLine(-1);
    archive.Write("}");
    archive.NewLine(0);
    return true;
  }
  bool Read(CArchive& archive) override {
    // A different token here means "no record", not an error: it stays unread for the list reader,
    // which then expects its closing brace. After the opener, a wrong key is an error, and fields
    // read before it have already been stored.
    if (!archive.TryExpect("Thing{")) return false;
    archive.Expect("-Id");
    archive.Read(m_id);
    archive.Expect("-Name");
    archive.Read(m_name);
    archive.Expect("}");
    return true;
  }

 private:
  std::string m_id;
  std::string m_name;
  std::string m_script;
  CVector3f m_position;
  bool m_editMode = false;
  CDataBag m_data;
};
