/*
 * Stores the look of an entity and mirrors it onto an Irrlicht scene node while one is attached.
 * The node setters store first and then pass the value on, and UpdateNode replays the stored state
 * onto a node that came later. A texture set outside a GraphicsUpdate dispatch takes a longer
 * path: it queues the part, whose handler runs UpdateNode, which calls SetTexture again, now able
 * to bind. The graphics lock guards the node, and the facing lock is taken inside it, never the
 * other way round. JoinFrames comes after construction and DetachFromFrames before destruction.
 */
#include "graphics/entities/GraphicalEntity.h"

#include <irrlicht.h>

#include "graphics/scene/AnimationEndCallback.h"
#include "core/Geometry.h"
#include "graphics/GraphicsEngine.h"
#include "graphics/textures/RenderTarget.h"
#include "core/Q47Error.h"
#include "core/archive/Archive.h"

using namespace irr;

// The callback is reference counted; the reference made here belongs to this part until the
// destructor drops it.
CGraphicalEntity::CGraphicalEntity()
    : CEventListener<CRunEvent>(false, 0), m_animationEnd(new CAnimationEndCallback(this)) {}

// Delegating first gives the copy its own callback and a null node pointer, which the assignment's
// ForgetNode relies on.
CGraphicalEntity::CGraphicalEntity(const CGraphicalEntity& other) : CGraphicalEntity() { *this = other; }

CGraphicalEntity& CGraphicalEntity::operator=(const CGraphicalEntity& other) {
  if (this == &other) return *this;
  m_solid = other.m_solid;
  m_gouraud = other.m_gouraud;
  m_boundingBoxVisible = other.m_boundingBoxVisible;
  m_fogEnabled = other.m_fogEnabled;
  m_lightingEnabled = other.m_lightingEnabled;
  m_visible = other.m_visible;
  // Copied through locals so that the two facing locks are never held together; two threads
  // assigning in opposite directions would otherwise deadlock.
  CVector3f facing, facingRotation;
  other.CopyFacing(facing, facingRotation);
  StoreFacing(facing, facingRotation);
  m_modelName.m_value = other.m_modelName.m_value;
  m_materials = other.m_materials;
  m_engine = other.m_engine;
  m_driver = other.m_driver;
  m_sceneManager = nullptr;
  // Goes through ForgetNode, not a plain null, so the engine also learns that this part has left
  // its old node.
  ForgetNode();
  m_mesh = nullptr;
  m_animatedMesh = nullptr;
  return *this;
}

CGraphicalEntity::~CGraphicalEntity() {
  DetachFromFrames();
  // Dropped, not deleted: whoever else has grabbed the callback keeps it alive.
  m_animationEnd->drop();
}

void CGraphicalEntity::DetachFromFrames() {
  // Both lists first: a frame on another thread may be about to call us.
  CEventListener<CGraphicsUpdateEvent>::Detach();
  CEventListener<CRunEvent>::Detach();
  // Last, because a handler still running until the lists are left may be using the node.
  ForgetNode();
}

void CGraphicalEntity::JoinFrames() { CEventPublisher<CRunEvent>::Add(this, 0); }

void CGraphicalEntity::ForgetNode() {
  if (m_sceneNode != nullptr)
    if (CGraphicsEngine* engine = GetExistingGraphicsEngine()) engine->ForgetPart(m_sceneNode, this);
  m_sceneNode = nullptr;
}

void CGraphicalEntity::LeaveGraphicsUpdate() { CEventPublisher<CGraphicsUpdateEvent>::Remove(this); }

CVector3f CGraphicalEntity::FacingOf(const CVector3f& rotation) { return GetOrientation(rotation); }

void CGraphicalEntity::FaceAlong(const CVector3f& rotation) {
  CScopedLock lock(m_facingLock);
  // Refreshes repeat the rotation far more often than they change it.
  if (rotation.x == m_facingRotation.x && rotation.y == m_facingRotation.y && rotation.z == m_facingRotation.z)
    return;
  // The direction and its rotation change under one lock hold, so a reader never gets a mismatched
  // pair. The starting pair must match too: a first rotation of (0, 0, 0) returns above without
  // working anything out.
  m_facing = FacingOf(rotation);
  m_facingRotation = rotation;
}

CVector3f CGraphicalEntity::GetFacingDirection() const {
  CScopedLock lock(m_facingLock);
  return m_facing;
}

void CGraphicalEntity::CopyFacing(CVector3f& facing, CVector3f& facingRotation) const {
  CScopedLock lock(m_facingLock);
  facing = m_facing;
  facingRotation = m_facingRotation;
}

void CGraphicalEntity::StoreFacing(const CVector3f& facing, const CVector3f& facingRotation) {
  CScopedLock lock(m_facingLock);
  m_facing = facing;
  m_facingRotation = facingRotation;
}

bool CGraphicalEntity::OnEvent(const CRunEvent& event) {
  // The rotation is read before FaceAlong takes the facing lock, so no entity call runs under that
  // lock.
  if (event.running) FaceAlong(GetRotation());
  return true;
}

bool CGraphicalEntity::OnEvent(const CGraphicsUpdateEvent&) {
  // Runs inside the dispatch, so the SetTexture calls it makes bind their textures instead of
  // queueing the part again. Leaving the list afterwards gives one pass for each request.
  CGraphicalEntity::UpdateNode();
  LeaveGraphicsUpdate();
  return true;
}

// --- flags ------------------------------------------------------------------

void CGraphicalEntity::SetSolid(bool solid) { m_solid = solid; }
void CGraphicalEntity::SetGouraud(bool gouraud) { m_gouraud = gouraud; }
void CGraphicalEntity::SetBoundingBoxVisible(bool visible) { m_boundingBoxVisible = visible; }

// Unlike the three setters above, this one changes the node at once. Storing and applying under
// one lock hold keeps UpdateNode from putting an older value back in between.
void CGraphicalEntity::SetFogEnabled(bool enabled) {
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  CScopedLock lock(engine->GetLock());
  m_fogEnabled = enabled;
  if (m_sceneNode != nullptr) engine->SetNodeFogEnabled(m_sceneNode, enabled);
}

void CGraphicalEntity::SetLightingEnabled(bool enabled) {
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  CScopedLock lock(engine->GetLock());
  m_lightingEnabled = enabled;
  if (m_sceneNode != nullptr) engine->SetNodeLightingEnabled(m_sceneNode, enabled);
}

void CGraphicalEntity::SetVisible(bool visible) {
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  CScopedLock lock(engine->GetLock());
  m_visible = visible;
  if (m_sceneNode != nullptr) engine->SetNodeVisible(m_sceneNode, visible);
}

// --- materials ----------------------------------------------------------------

void CGraphicalEntity::SetTexture(const std::string& name, int layer, int material) {
  // A material holds two texture names; any other layer would write past them.
  if (layer < 0 || layer > 1)
    throw CQ47Error("[CGraphicalEntity::SetTexture] Invalid texture layer:" + std::to_string(layer));
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  CScopedLock lock(engine->GetLock());
  // Stored before the early return, so a name given without a node is there for a later
  // UpdateNode.
  m_materials[material].m_textureNames[layer].m_value = name;
  // An empty name stops here too, leaving the node's current texture bound.
  if (m_engine == nullptr || m_sceneNode == nullptr || name.empty()) return;
  if (CEventPublisher<CGraphicsUpdateEvent>::IsDispatching()) {
    video::ITexture* texture = m_engine->GetTexture(name);
    // The engine's textures are asked first and render targets second, so a texture wins when both
    // have the name. If neither has it, null is passed on.
    if (texture == nullptr && m_engine->RenderTargetExists(name))
      texture = m_engine->GetRenderTarget(name).GetTexture();
    m_engine->SetNodeMaterialTexture(m_sceneNode, layer, material, texture);
  } else {
    // Only the part is queued, not the name: the handler finds the name in m_materials.
    CEventPublisher<CGraphicsUpdateEvent>::Add(this, 0);
  }
}

void CGraphicalEntity::SetAmbientColor(const CColor& color, int material) {
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  // The lock comes before the material list is touched, since UpdateNode may resize that list on
  // another thread. The other material setters follow the same order.
  CScopedLock lock(engine->GetLock());
  m_materials[material].m_ambient = color;
  if (m_sceneNode != nullptr) engine->SetNodeAmbientColor(m_sceneNode, material, color);
}

void CGraphicalEntity::SetDiffuseColor(const CColor& color, int material) {
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  CScopedLock lock(engine->GetLock());
  m_materials[material].m_diffuse = color;
  if (m_sceneNode != nullptr) engine->SetNodeDiffuseColor(m_sceneNode, material, color);
}

void CGraphicalEntity::SetEmissiveColor(const CColor& color, int material) {
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  CScopedLock lock(engine->GetLock());
  m_materials[material].m_emissive = color;
  if (m_sceneNode != nullptr) engine->SetNodeEmissiveColor(m_sceneNode, material, color);
}

void CGraphicalEntity::SetSpecularColor(const CColor& color, int material) {
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  CScopedLock lock(engine->GetLock());
  m_materials[material].m_specular = color;
  if (m_sceneNode != nullptr) engine->SetNodeSpecularColor(m_sceneNode, material, color);
}

void CGraphicalEntity::SetShininess(float shininess, int material) {
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  CScopedLock lock(engine->GetLock());
  m_materials[material].m_shininess = shininess;
  if (m_sceneNode != nullptr) engine->SetNodeShininess(m_sceneNode, material, shininess);
}

void CGraphicalEntity::SetMaterialType(int type, int material) {
  // UpdateNode reads -1 as a material to leave alone, so this setter can take an entry out of that
  // state but not put it back.
  if (type < 0) return;
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  CScopedLock lock(engine->GetLock());
  m_materials[material].m_type = type;
  if (m_sceneNode != nullptr) engine->SetNodeMaterialType(m_sceneNode, material, type);
}

void CGraphicalEntity::SetMaterialTypeParam(float param, int material) {
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  CScopedLock lock(engine->GetLock());
  m_materials[material].m_typeParam = param;
  if (m_sceneNode != nullptr) engine->SetNodeMaterialTypeParam(m_sceneNode, material, param);
}

void CGraphicalEntity::SetModelName(const std::string& name) {
  // The same name returns early, which spares the node from being removed and built again.
  if (name == m_modelName.m_value) return;
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  CScopedLock lock(engine->GetLock());
  m_modelName.m_value = name;
  // The engine is asked to remove the node, not just to forget the part, because the node shows
  // the old model. The mesh pointers below belong to that model as well.
  if (m_sceneNode != nullptr) engine->RemoveEntityNode(m_sceneNode);
  m_sceneNode = nullptr;
  m_mesh = nullptr;
  m_animatedMesh = nullptr;
}

// --- the entity operations ------------------------------------------------------

void CGraphicalEntity::SetId(const std::string& id) {
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  CScopedLock lock(engine->GetLock());
  if (m_sceneNode != nullptr) m_sceneNode->setName(id.c_str());
}

void CGraphicalEntity::SetPosition(const CVector3f& position) {
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  CScopedLock lock(engine->GetLock());
  // The position is not stored here; UpdateNode asks the entity for it, so a node attached later
  // still lands in the right place.
  if (m_sceneNode != nullptr) engine->SetNodePosition(m_sceneNode, position);
}

void CGraphicalEntity::SetRotation(const CVector3f& rotation) {
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  CScopedLock lock(engine->GetLock());
  if (m_sceneNode != nullptr) engine->SetNodeRotation(m_sceneNode, rotation);
  // Outside the node test, so the facing follows the rotation even without a node.
  FaceAlong(rotation);
}

void CGraphicalEntity::SetScale(const CVector3f& scale) {
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  CScopedLock lock(engine->GetLock());
  if (m_sceneNode != nullptr) engine->SetNodeScale(m_sceneNode, scale);
}

void CGraphicalEntity::Reset() {
  // Leaves the queue first, so a texture change still waiting does not re-apply state that is
  // being cleared.
  LeaveGraphicsUpdate();
  m_fogEnabled = false;
  m_lightingEnabled = false;
  m_visible = true;
  StoreFacing(CVector3f(0, 0, 1), CVector3f(0, 0, 0));
  m_modelName.m_value.clear();
  m_engine = nullptr;
  m_driver = nullptr;
  m_sceneManager = nullptr;
  // Works although m_engine is already null, because ForgetNode looks the engine up itself.
  ForgetNode();
  m_mesh = nullptr;
  m_animatedMesh = nullptr;
}

// One hold of the graphics lock for the whole state: the node is changed
// directly, not through the setters, each of which would take it again.
bool CGraphicalEntity::UpdateNode() {
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  CScopedLock lock(engine->GetLock());
  if (m_sceneNode == nullptr) return false;
  const int nodeMaterials = static_cast<int>(m_sceneNode->getMaterialCount());
  // The list grows to the node's count but never shrinks: with 1 entry and a node of 3 materials
  // it becomes 3, while 5 entries stay 5.
  if (nodeMaterials > m_materials.size()) m_materials.resize(nodeMaterials);
  // Fog and lighting go with the other flags: no step between sets them.
  for (int i = 0; i < nodeMaterials; ++i) {
    video::SMaterial& material = m_sceneNode->getMaterial(static_cast<u32>(i));
    material.Wireframe = !m_solid;
    material.GouraudShading = m_gouraud;
    // The node's scale also stretches its normals; without this a scaled mesh would be lit too
    // bright or too dark.
    material.NormalizeNormals = true;
    material.FogEnable = m_fogEnabled;
    material.Lighting = m_lightingEnabled;
  }
  m_sceneNode->setDebugDataVisible(m_boundingBoxVisible ? scene::EDS_BBOX : scene::EDS_OFF);
  m_sceneNode->setName(GetId().c_str());
  m_sceneNode->setVisible(m_visible);
  // Read from the entity, so moves made before the node existed take effect here.
  const CVector3f position = GetPosition(), rotation = GetRotation(), scale = GetScale();
  m_sceneNode->setPosition(core::vector3df(position.x, position.y, position.z));
  m_sceneNode->setRotation(core::vector3df(rotation.x, rotation.y, rotation.z));
  m_sceneNode->setScale(core::vector3df(scale.x, scale.y, scale.z));
  FaceAlong(rotation);
  // SetTexture takes the graphics lock again, so the lock must allow re-entry. Outside a dispatch
  // it only queues the part, so a refresh made there applies the rest now and the textures at the
  // next dispatch.
  for (int i = 0; i < m_materials.size(); ++i) {
    const CMaterial& material = m_materials[i];
    // Such a material keeps the node's own colours and textures; only the flags from the first
    // loop reach it.
    if (material.m_type == -1) continue;
    // An empty name is stored already and queues nothing.
    for (int layer = 0; layer < 2; ++layer)
      if (!material.m_textureNames[layer].m_value.empty())
        CGraphicalEntity::SetTexture(material.m_textureNames[layer].m_value, layer, i);
    engine->SetNodeMaterial(m_sceneNode, i, material);
  }
  return true;
}

// --- the record ---------------------------------------------------------------

bool CGraphicalEntity::Write(CArchive& archive) {
  // The keys and their order must match Read. The solid, Gouraud and bounding-box flags are not
  // recorded.
  archive.WriteKeyedBool("-FogEnabled", m_fogEnabled);
  archive.WriteKeyedBool("-LightingEnabled", m_lightingEnabled);
  archive.WriteKeyedBool("-Visible", m_visible);
  m_materials.Write(archive);
  m_modelName.Write(archive);
  return true;
}

// Fills the fields without touching a node; the flags reach one at the next UpdateNode.
bool CGraphicalEntity::Read(CArchive& archive) {
  archive.Expect("-FogEnabled");
  archive.Read(m_fogEnabled);
  archive.Expect("-LightingEnabled");
  archive.Read(m_lightingEnabled);
  archive.Expect("-Visible");
  archive.Read(m_visible);
  m_materials.Read(archive);
  m_modelName.Read(archive);
  return true;
}
