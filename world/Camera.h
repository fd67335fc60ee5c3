#pragma once

#include <string>
#include <vector>

#include "graphics/GraphicalEntity.h"
#include "host/values/DataBag.h"

// A camera entity as far as the graphics engine needs one: an id, the
// entity's plain state and the graphical part with its scene node. Its scene
// node, when it has one, is named after the id.
class CCamera : public CGraphicalEntity {
 public:
  // A fresh id.
  CCamera();
  explicit CCamera(const std::string& id);

  uint32_t GetTypeId() const override { return CEntityType::Camera; }
  bool Write(CArchive& archive) override { return false; }
  bool Read(CArchive& archive) override { return false; }
  const char* GetTypeName() override { return "Q47CAMERA"; }

  std::string GetId() const override { return m_id; }
  void SetId(const std::string& id) override { m_id = id; }
  void NewId() override;
  std::string& GetName() override { return m_name; }
  void SetName(const std::string& name) override { m_name = name; }
  CVector3f GetPosition() const override { return m_position; }
  void SetPosition(const CVector3f& position) override { m_position = position; }
  CVector3f GetRotation() const override { return m_rotation; }
  void SetRotation(const CVector3f& rotation) override { m_rotation = rotation; }
  CVector3f GetScale() const override { return m_scale; }
  void SetScale(const CVector3f& scale) override { m_scale = scale; }
  CVector3f GetForce() override { return CVector3f(); }
  CVector3f GetTorque() override { return CVector3f(); }
  CVector3f GetVelocity() override { return CVector3f(); }
  std::string& GetScript() override { return m_script; }
  void SetScript(const std::string& script) override { m_script = script; }
  void SetEditMode(bool editMode) override { m_editMode = editMode; }
  bool GetEditMode() const override { return m_editMode; }
  CDataBag& GetData() override { return m_data; }
  void Clear() override;
  bool Refresh() override { return true; }
  CPhysicalEntity* GetPhysicalEntity() override { return nullptr; }
  CGraphicalEntity* GetGraphicalEntity() override { return this; }
  CSonicEntity* GetSonicEntity() override { return nullptr; }
  int GetMeshFaces(std::vector<CVector3f>&, CVector3f&, CVector3f&, float, int) override { return 0; }
  int GetMeshVertices(std::vector<CVector3f>&, CVector3f&, CVector3f&) override { return 0; }
  void GetBoundingBox(CVector3f&, CVector3f&) override {}

 private:
  std::string m_id;
  std::string m_name;
  CVector3f m_position;
  CVector3f m_rotation;
  CVector3f m_scale{1, 1, 1};
  std::string m_script;
  bool m_editMode = false;
  CDataBag m_data;
};
