/*
 * Stands in for the world entity around a graphical part, so that tests can use the part alone.
 * Id, position, rotation and scale are stored here and then handed to G, while name, script and
 * edit mode are only stored. The getters answer from this stored state. There is no physical or
 * sonic part, and force, torque and velocity are default vectors.
 */
#pragma once

#include <string>

#include "graphics/entities/GraphicalEntity.h"
#include "core/DataBag.h"

// A world entity that is only its graphical part G: it keeps the entity's
// plain state and passes id, moves and scale on to the part as the entity
// classes do.
template <class G>
class CTestGraphicalEntity : public G {
 public:
  // The G:: is needed because names from a base that depends on the template parameter aren't
  // found unqualified.
  explicit CTestGraphicalEntity(const std::string& id = "entity-id") : m_id(id) { G::JoinFrames(); }

  std::string GetId() const override { return m_id; }
  void SetId(const std::string& id) override {
    m_id = id;
    G::SetId(id);
  }
  void NewId() override {}
  std::string& GetName() override { return m_name; }
  void SetName(const std::string& name) override { m_name = name; }
  CVector3f GetPosition() const override { return m_position; }
  void SetPosition(const CVector3f& position) override {
    // Stored before the part is told, so that a GetPosition call made from within G already gives
    // the new value.
    m_position = position;
    G::SetPosition(position);
  }
  CVector3f GetRotation() const override { return m_rotation; }
  void SetRotation(const CVector3f& rotation) override {
    m_rotation = rotation;
    G::SetRotation(rotation);
  }
  CVector3f GetScale() const override { return m_scale; }
  void SetScale(const CVector3f& scale) override {
    m_scale = scale;
    G::SetScale(scale);
  }
  CVector3f GetForce() override { return CVector3f(); }
  CVector3f GetTorque() override { return CVector3f(); }
  CVector3f GetVelocity() override { return CVector3f(); }
  std::string& GetScript() override { return m_script; }
  void SetScript(const std::string& script) override { m_script = script; }
  void SetEditMode(bool editMode) override { m_editMode = editMode; }
  bool GetEditMode() const override { return m_editMode; }
  CDataBag& GetData() override { return m_data; }
  CPhysicalEntity* GetPhysicalEntity() override { return nullptr; }
  CGraphicalEntity* GetGraphicalEntity() override { return this; }
  CSonicEntity* GetSonicEntity() override { return nullptr; }

 private:
  std::string m_id, m_name, m_script;
  CVector3f m_position, m_rotation, m_scale{1, 1, 1};
  bool m_editMode = false;
  CDataBag m_data;
};
