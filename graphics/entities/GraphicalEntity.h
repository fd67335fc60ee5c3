#pragma once

#include <string>
#include <vector>

#include "core/EventKinds.h"
#include "graphics/drawing/Material.h"
#include "core/archive/Text.h"
#include "core/threads/CriticalSection.h"
#include "core/ValueTypes.h"
#include "core/Entity.h"

class CGraphicsEngine;
class CAnimationEndCallback;
namespace irr {
namespace video {
class IVideoDriver;
}
namespace scene {
class ISceneManager;
class ISceneNode;
class IMesh;
class IMeshBuffer;
class IAnimatedMesh;
}  // namespace scene
}  // namespace irr

// The graphical part of a world entity: what the entity looks like (model,
// materials, flags) independently of the 3D engine, and, once the graphics
// engine has built a scene node for it, that node, onto which every change is
// mirrored. The node belongs to the scene manager and the meshes to its cache;
// the part only points at them.
//
// A texture change made off the drawing step is not applied at once: the part
// queues itself on GraphicsUpdate and the next frame re-applies its whole
// state, so textures load only on the drawing thread.
//
// Operations on the node hold the graphics lock; the flag setters that only
// store, Reset, Write and Read take none.
class CGraphicalEntity : public CEventListener<CRunEvent>,
                         public CEventListener<CGraphicsUpdateEvent>,
                         public virtual CEntity {
 public:
  CGraphicalEntity();
  // A copy has its own callback and no node; neither joins the Run list
  // (see JoinFrames).
  CGraphicalEntity(const CGraphicalEntity& other);
  // Copies the look and the engine and driver pointers; the copy has no node,
  // scene manager or mesh.
  CGraphicalEntity& operator=(const CGraphicalEntity& other);
  // Leaves the node alone: the graphics engine removes it first.
  ~CGraphicalEntity() override;
  // Leaves the Run and GraphicsUpdate lists, waiting for a call running on
  // another thread, and the engine's table of nodes. An entity does this
  // first when it is destroyed, while all of it still stands; the caller
  // holds no lock the handlers take (the graphics lock).
  void DetachFromFrames();
  // Joins the Run list. A frame on another thread may call the entity at once,
  // through its whole interface: the most derived class joins when all of it
  // stands, at the end of its constructor.
  void JoinFrames();

  // Run: refreshes the facing direction when a loop starts.
  bool OnEvent(const CRunEvent& event) override;
  // GraphicsUpdate: re-applies the state, then leaves the list.
  bool OnEvent(const CGraphicsUpdateEvent& event) override;

  // Stored only; the node sees them at the next UpdateNode.
  virtual void SetSolid(bool solid);
  virtual void SetGouraud(bool gouraud);
  virtual void SetBoundingBoxVisible(bool visible);
  virtual void SetFogEnabled(bool enabled);
  virtual void SetLightingEnabled(bool enabled);
  virtual void SetVisible(bool visible);
  // Layer 0 or 1; any other layer is refused with an error.
  virtual void SetTexture(const std::string& name, int layer, int material);
  virtual void SetAmbientColor(const CColor& color, int material);
  virtual void SetDiffuseColor(const CColor& color, int material);
  virtual void SetEmissiveColor(const CColor& color, int material);
  virtual void SetSpecularColor(const CColor& color, int material);
  virtual void SetShininess(float shininess, int material);
  // A negative type does nothing at all.
  virtual void SetMaterialType(int type, int material);
  virtual void SetMaterialTypeParam(float param, int material);

  bool IsSolid() const { return m_solid; }
  bool IsGouraud() const { return m_gouraud; }
  bool IsBoundingBoxVisible() const { return m_boundingBoxVisible; }
  bool IsFogEnabled() const { return m_fogEnabled; }
  bool IsLightingEnabled() const { return m_lightingEnabled; }
  bool IsVisible() const { return m_visible; }
  CMaterials& GetMaterials() { return m_materials; }
  const std::string& GetModelName() const { return m_modelName.m_value; }
  // A new name drops the node; the entity gets one of the new model when it
  // is added again.
  void SetModelName(const std::string& name);
  // The unit vector of the entity's rotation.
  CVector3f GetFacingDirection() const;

  // --- the entity operations the graphical part answers ---
  // Names the node after the id; stores nothing.
  void SetId(const std::string& id) override;
  void SetPosition(const CVector3f& position) override;
  void SetRotation(const CVector3f& rotation) override;
  void SetScale(const CVector3f& scale) override;
  void Clear() override { Reset(); }
  bool Refresh() override { return UpdateNode(); }
  // Back to the unattached state; keeps the materials and the solid, Gouraud
  // and bounding-box flags, and leaves a node in the scene.
  virtual void Reset();
  // Re-applies the whole state to the node; false without a node.
  virtual bool UpdateNode();

  bool Write(CArchive& archive) override;
  bool Read(CArchive& archive) override;
  const char* GetTypeName() override { return "Q47ENTITY"; }

  // --- geometry, animation and joints ---
  int GetMeshFaces(std::vector<CVector3f>& faces, CVector3f& boxSize, CVector3f& boxCentre, float minimumArea,
                   int detailLevel) override;
  int GetMeshVertices(std::vector<CVector3f>& vertices, CVector3f& boxSize, CVector3f& boxCentre) override;
  void GetBoundingBox(CVector3f& minimum, CVector3f& maximum) override;
  // One buffer's share of the queries above; the box grows by every point
  // appended.
  int getMeshVerticesFromBuffer(irr::scene::IMeshBuffer* buffer, std::vector<CVector3f>& vertices,
                                CVector3f& boxMin, CVector3f& boxMax);
  int getMeshFacesFromBuffer(irr::scene::IMeshBuffer* buffer, std::vector<CVector3f>& faces, CVector3f& boxMin,
                             CVector3f& boxMax, float minimumArea);
  void SetAnimation(const std::string& name, bool loop, int speed);
  void AttachToEntity(CGraphicalEntity* child, const std::string& joint);
  void GetJointPosition(const std::string& joint, CVector3f& position);
  void GetJointRotation(const std::string& joint, CVector3f& rotation);
  void GetJointScale(const std::string& joint, CVector3f& scale);
  void GetJointTransformation(const std::string& joint, CVector3f& position, CVector3f& rotation,
                              CVector3f& scale);

  // --- set by the graphics engine when it builds, binds and removes nodes ---
  void SetGraphicsEngine(CGraphicsEngine* engine) { m_engine = engine; }
  void SetVideoDriver(irr::video::IVideoDriver* driver) { m_driver = driver; }
  void SetSceneManager(irr::scene::ISceneManager* sceneManager) { m_sceneManager = sceneManager; }
  void SetNode(irr::scene::ISceneNode* node) { m_sceneNode = node; }
  void SetMesh(irr::scene::IMesh* mesh) { m_mesh = mesh; }
  void SetAnimatedMesh(irr::scene::IAnimatedMesh* mesh) { m_animatedMesh = mesh; }
  CGraphicsEngine* GetGraphicsEngine() const { return m_engine; }
  irr::video::IVideoDriver* GetVideoDriver() const { return m_driver; }
  irr::scene::ISceneManager* GetSceneManager() const { return m_sceneManager; }
  irr::scene::ISceneNode* GetNode() const { return m_sceneNode; }
  irr::scene::ISceneNode* GetSceneNode() const { return m_sceneNode; }
  void SetSceneNode(irr::scene::ISceneNode* node) { m_sceneNode = node; }
  irr::scene::IMesh* GetMesh() const { return m_mesh; }
  irr::scene::IAnimatedMesh* GetAnimatedMesh() const { return m_animatedMesh; }
  // Reports the end of a non-looping animation of this part's node once.
  CAnimationEndCallback* GetAnimationEndCallback() const { return m_animationEnd; }

 protected:
  // The facing direction of a rotation in degrees.
  static CVector3f FacingOf(const CVector3f& rotation);
  // The facing direction becomes that of the rotation.
  void FaceAlong(const CVector3f& rotation);
  // Read or write the facing and the rotation it came from together, under
  // their lock.
  void CopyFacing(CVector3f& facing, CVector3f& facingRotation) const;
  void StoreFacing(const CVector3f& facing, const CVector3f& facingRotation);
  // Leaves GraphicsUpdate without waiting for a dispatch in progress.
  void LeaveGraphicsUpdate();
  // Lets go of the node, which stays in the scene, and tells the engine.
  void ForgetNode();

  CText m_modelName{"-Model"};
  bool m_fogEnabled = false;
  bool m_lightingEnabled = false;
  bool m_visible = true;
  CMaterials m_materials;
  CGraphicsEngine* m_engine = nullptr;
  irr::video::IVideoDriver* m_driver = nullptr;
  irr::scene::ISceneManager* m_sceneManager = nullptr;
  irr::scene::ISceneNode* m_sceneNode = nullptr;
  irr::scene::IMesh* m_mesh = nullptr;
  irr::scene::IAnimatedMesh* m_animatedMesh = nullptr;
  CAnimationEndCallback* m_animationEnd = nullptr;
  bool m_solid = true;
  bool m_gouraud = true;
  bool m_boundingBoxVisible = false;
  // The Run handler refreshes the facing on the frame's thread while script
  // threads store, copy and draw the entity: both fields sit under a leaf
  // lock of their own, held only to compare and copy them.
  mutable CCriticalSection m_facingLock{ELockRank::kEntityTransform};
  CVector3f m_facing{0, 0, 1};
  // The rotation m_facing was worked out from.
  CVector3f m_facingRotation{0, 0, 0};
};
