/*
 * Provides a minimal concrete entity for the sound tests, holding its own identity and placement
 * while the sound behaviour stays in CSonicEntity. Setters store a value and then call the base,
 * which carries it to the attached sounds; Refresh is counted on its way to the base. The physical
 * and graphical parts answer null, and the mesh queries report nothing.
 */
#pragma once

#include <string>

#include "core/DataBag.h"
#include "sound/SonicEntity.h"

// A world entity that is only its sound part: it keeps its position,
// rotation and velocity and passes moves on as the entity classes do.
class CTestSonicEntity : public CSonicEntity {
 public:
  explicit CTestSonicEntity(const std::string& id) : m_id(id) {}

  uint32_t GetTypeId() const override { return CEntityType::Unit; }
  std::string GetId() const override { return m_id; }
  void SetId(const std::string& id) override { m_id = id; }
  void NewId() override {}
  std::string& GetName() override { return m_name; }
  void SetName(const std::string& name) override { m_name = name; }
  CVector3f GetPosition() const override { return m_position; }
  void SetPosition(const CVector3f& position) override {
    // Stored before the base is called, so GetPosition already answers the new place during that
    // call; SetRotation keeps the same order.
    m_position = position;
    CSonicEntity::SetPosition(position);
  }
  CVector3f GetRotation() const override { return m_rotation; }
  void SetRotation(const CVector3f& rotation) override {
    m_rotation = rotation;
    CSonicEntity::SetRotation(rotation);
  }
  CVector3f GetScale() const override { return CVector3f(1, 1, 1); }
  void SetScale(const CVector3f&) override {}
  CVector3f GetForce() override { return CVector3f(); }
  CVector3f GetTorque() override { return CVector3f(); }
  CVector3f GetVelocity() override { return m_velocity; }
  std::string& GetScript() override { return m_script; }
  void SetScript(const std::string& script) override { m_script = script; }
  void SetEditMode(bool) override {}
  bool GetEditMode() const override { return false; }
  CDataBag& GetData() override { return m_data; }
  // Clears the sound part alone; position, rotation and velocity keep their values.
  void Clear() override { CSonicEntity::Clear(); }
  bool Refresh() override {
    ++m_refreshes;
    return CSonicEntity::Refresh();
  }
  CPhysicalEntity* GetPhysicalEntity() override { return nullptr; }
  CGraphicalEntity* GetGraphicalEntity() override { return nullptr; }
  CSonicEntity* GetSonicEntity() override { return this; }
  int GetMeshFaces(std::vector<CVector3f>&, CVector3f&, CVector3f&, float, int) override { return 0; }
  int GetMeshVertices(std::vector<CVector3f>&, CVector3f&, CVector3f&) override { return 0; }
  void GetBoundingBox(CVector3f&, CVector3f&) override {}

  // Tests assign this directly. No setter passes it on, so the base can learn of a change only by
  // asking GetVelocity.
  CVector3f m_velocity;
  // Counts calls whether or not they succeed, including those the base class makes through the
  // virtual method.
  int m_refreshes = 0;

 private:
  std::string m_id, m_name, m_script;
  CVector3f m_position, m_rotation;
  CDataBag m_data;
};
