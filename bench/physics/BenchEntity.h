/*
 * Provides a minimal physical entity for benches, with no graphics or sound behind it. The size
 * and triangles given at construction are what it reports as its mesh, and moved bodies hand their
 * place back through OnBodyTransform, from which GetPosition then answers. Setters that a bench
 * has no use for do nothing. The entity is tied to its engine: it destroys its body there when it
 * goes, so the engine must outlive it.
 */
#pragma once

#include <string>
#include <vector>

#include "core/DataBag.h"
#include "physics/BodyTransform.h"
#include "physics/PhysicalEntity.h"
#include "physics/PhysicsEngine.h"

// An entity whose mesh box has the given size about its origin; its faces,
// which a static body is built from, are the triangles it is given (three
// corners each).
class CBenchEntity : public CPhysicalEntity {
 public:
  explicit CBenchEntity(const CVector3f& size, std::vector<CVector3f> triangles = {})
      : m_size(size), m_triangles(std::move(triangles)) {}
  // Without an engine there is no body to destroy, so an entity that was never added to one can
  // simply be deleted.
  ~CBenchEntity() override {
    if (GetEngine()) GetEngine()->DestroyBody(this);
  }
  uint32_t GetTypeId() const override { return CEntityType::Unit; }
  std::string GetId() const override { return m_id; }
  void SetId(const std::string& id) override { m_id = id; }
  void NewId() override {}
  // Shares one string with GetScript, so text written through either reference shows in both.
  std::string& GetName() override { return m_text; }
  void SetName(const std::string&) override {}
  CVector3f GetPosition() const override { return m_position; }
  void SetPosition(const CVector3f& p) override { m_position = p; }
  CVector3f GetRotation() const override { return m_rotation; }
  void SetRotation(const CVector3f& r) override { m_rotation = r; }
  CVector3f GetScale() const override { return CVector3f(1, 1, 1); }
  void SetScale(const CVector3f&) override {}
  std::string& GetScript() override { return m_text; }
  void SetScript(const std::string&) override {}
  void SetEditMode(bool) override {}
  bool GetEditMode() const override { return false; }
  CDataBag& GetData() override { return m_data; }
  void Clear() override {}
  // Counts as done when there is no engine yet; the base class is asked only once there is one.
  bool Refresh() override { return GetEngine() ? CPhysicalEntity::Refresh() : true; }
  CPhysicalEntity* GetPhysicalEntity() override { return this; }
  CGraphicalEntity* GetGraphicalEntity() override { return nullptr; }
  CSonicEntity* GetSonicEntity() override { return nullptr; }
  // Returns the number of triangles, not corners: 36 corners make 12. An entity given no triangles
  // returns 0 but still reports its size.
  int GetMeshFaces(std::vector<CVector3f>& faces, CVector3f& size, CVector3f& centre, float, int) override {
    faces = m_triangles;
    size = m_size;
    centre = CVector3f();
    return static_cast<int>(m_triangles.size() / 3);
  }
  // Offers no vertices, only the box.
  int GetMeshVertices(std::vector<CVector3f>&, CVector3f& size, CVector3f& centre) override {
    size = m_size;
    centre = CVector3f();
    return 0;
  }
  void GetBoundingBox(CVector3f&, CVector3f&) override {}
  // As a world entity keeps a moved body's place: the rotation's angles only
  // when read.
  void OnBodyTransform(const NewtonBody*, const CBodyTransform& transform) override {
    m_position = transform.GetPosition();
    m_transform = transform;
  }

 private:
  std::string m_id = "bench";
  CVector3f m_size, m_position, m_rotation;
  std::vector<CVector3f> m_triangles;
  CBodyTransform m_transform;
  std::string m_text;
  CDataBag m_data;
};
