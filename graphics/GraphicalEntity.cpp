/*
 * Keeps an entity's look (flags, materials, model name) and mirrors it onto an Irrlicht scene
 * node. Many setters record the value and, if a node exists, pass it on at once under the engine's
 * lock; without a node the value waits for UpdateNode, which replays the recorded state. Textures
 * are the exception: they reach the node only during a graphics update, so a texture set at
 * another time queues the entity for the next one. UpdateNode calls the setters with the lock
 * already held, so that lock has to be re-entrant.
 */
#include "graphics/GraphicalEntity.h"

#include <irrlicht.h>

#include "graphics/AnimationEndCallback.h"
#include "graphics/GraphicsEngine.h"
#include "graphics/RenderTarget.h"
#include "host/Q47Error.h"
#include "host/archive/Archive.h"

using namespace irr;

CGraphicalEntity::CGraphicalEntity()
    : CEventListener<CRunEvent>(true, 0), m_animationEnd(new CAnimationEndCallback(this)) {}

// Delegating first gives the copy its own listener base and its own animation callback, and
// operator= needs a constructed object because ForgetNode reads m_sceneNode.
CGraphicalEntity::CGraphicalEntity(const CGraphicalEntity& other) : CGraphicalEntity() { *this = other; }

// Copies the recorded look, not the node: a scene node belongs to one entity, so the target gives
// up its own and is left without node or meshes. Setters then only record until a node is set.
CGraphicalEntity& CGraphicalEntity::operator=(const CGraphicalEntity& other) {
  if (this == &other) return *this;
  m_solid = other.m_solid;
  m_gouraud = other.m_gouraud;
  m_boundingBoxVisible = other.m_boundingBoxVisible;
  m_fogEnabled = other.m_fogEnabled;
  m_lightingEnabled = other.m_lightingEnabled;
  m_visible = other.m_visible;
  m_facing = other.m_facing;
  m_modelName.m_value = other.m_modelName.m_value;
  m_materials = other.m_materials;
  m_engine = other.m_engine;
  m_driver = other.m_driver;
  m_sceneManager = nullptr;
  ForgetNode();
  m_mesh = nullptr;
  m_animatedMesh = nullptr;
  return *this;
}

CGraphicalEntity::~CGraphicalEntity() {
  // Both lists first: a frame on another thread may be about to call us.
  CEventListener<CGraphicsUpdateEvent>::Detach();
  // Both detachments come before the node is released, so that an update does not work on an
  // entity already half torn down.
  CEventListener<CRunEvent>::Detach();
  ForgetNode();
  // The callback is reference counted: this gives up the reference held since the constructor's
  // new, where a delete would ignore other holders.
  m_animationEnd->drop();
}

// Tells the engine, if one still exists, that this entity no longer uses the node, then clears the
// pointer. With no engine the pointer is simply cleared, so an entity may outlive the engine.
void CGraphicalEntity::ForgetNode() {
  if (m_sceneNode != nullptr)
    if (CGraphicsEngine* engine = GetExistingGraphicsEngine()) engine->ForgetPart(m_sceneNode, this);
  m_sceneNode = nullptr;
}

void CGraphicalEntity::LeaveGraphicsUpdate() { CEventPublisher<CGraphicsUpdateEvent>::Remove(this); }

CVector3f CGraphicalEntity::FacingOf(const CVector3f& rotation) {
  CVector3f facing;
  GetGraphicsEngineInstance()->GetOrientation(facing, rotation);
  return facing;
}

// Recomputes the facing from the current rotation when a run starts; the event with running false
// changes nothing.
bool CGraphicalEntity::OnEvent(const CRunEvent& event) {
  if (event.running) m_facing = FacingOf(GetRotation());
  return true;
}

// Serves one queued update and then leaves the list, so the node is not rebuilt on each frame. The
// qualified call runs this class's UpdateNode even if a derived class overrides it.
bool CGraphicalEntity::OnEvent(const CGraphicsUpdateEvent&) {
  CGraphicalEntity::UpdateNode();
  LeaveGraphicsUpdate();
  return true;
}

// --- flags ------------------------------------------------------------------

void CGraphicalEntity::SetSolid(bool solid) { m_solid = solid; }
// Like the solid and bounding box flags, this is only recorded; the node sees it at the next
// UpdateNode.
void CGraphicalEntity::SetGouraud(bool gouraud) { m_gouraud = gouraud; }
void CGraphicalEntity::SetBoundingBoxVisible(bool visible) { m_boundingBoxVisible = visible; }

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
  m_materials[material].m_textureNames[layer].m_value = name;
  // An empty name is recorded, but the node keeps the texture it has.
  if (m_engine == nullptr || m_sceneNode == nullptr || name.empty()) return;
  // During a graphics update the texture is looked up and set right away, with a render target of
  // that name as the fallback; if neither is found, null is passed on. At any other time the
  // entity joins the update list instead: the next update calls OnEvent, then UpdateNode, which
  // comes back here with the recorded name and takes this branch.
  if (CEventPublisher<CGraphicsUpdateEvent>::IsDispatching()) {
    video::ITexture* texture = m_engine->GetTexture(name);
    if (texture == nullptr && m_engine->RenderTargetExists(name))
      texture = m_engine->GetRenderTarget(name).GetTexture();
    m_engine->SetNodeMaterialTexture(m_sceneNode, layer, material, texture);
  } else {
    CEventPublisher<CGraphicsUpdateEvent>::Add(this, 0);
  }
}

void CGraphicalEntity::SetAmbientColor(const CColor& color, int material) {
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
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

// Negative types are ignored, which keeps -1 free as the mark of a material whose type was never
// set; UpdateNode skips such materials.
void CGraphicalEntity::SetMaterialType(int type, int material) {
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

// A new name invalidates the node and both meshes, so they are dropped here, but nothing is loaded
// in their place. Setting the current name again keeps the existing node.
void CGraphicalEntity::SetModelName(const std::string& name) {
  if (name == m_modelName.m_value) return;
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  CScopedLock lock(engine->GetLock());
  m_modelName.m_value = name;
  if (m_sceneNode != nullptr) engine->RemoveEntityNode(m_sceneNode);
  m_sceneNode = nullptr;
  m_mesh = nullptr;
  m_animatedMesh = nullptr;
}

// --- the entity operations ------------------------------------------------------

void CGraphicalEntity::SetId(const std::string& id) {
  // The id is not stored here, only given to the node as its name; UpdateNode fetches it again
  // through GetId. Position and scale work the same way.
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  CScopedLock lock(engine->GetLock());
  if (m_sceneNode != nullptr) m_sceneNode->setName(id.c_str());
}

void CGraphicalEntity::SetPosition(const CVector3f& position) {
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  CScopedLock lock(engine->GetLock());
  if (m_sceneNode != nullptr) engine->SetNodePosition(m_sceneNode, position);
}

void CGraphicalEntity::SetRotation(const CVector3f& rotation) {
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  CScopedLock lock(engine->GetLock());
  if (m_sceneNode != nullptr) engine->SetNodeRotation(m_sceneNode, rotation);
  // Kept up to date even without a node, since the facing depends on the rotation alone.
  m_facing = FacingOf(rotation);
}

void CGraphicalEntity::SetScale(const CVector3f& scale) {
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  CScopedLock lock(engine->GetLock());
  if (m_sceneNode != nullptr) engine->SetNodeScale(m_sceneNode, scale);
}

// Cancels a queued update before clearing the state that update would have applied.
void CGraphicalEntity::Reset() {
  LeaveGraphicsUpdate();
  m_fogEnabled = false;
  m_lightingEnabled = false;
  m_visible = true;
  m_facing = CVector3f(0, 0, 1);
  m_modelName.m_value.clear();
  m_engine = nullptr;
  m_driver = nullptr;
  m_sceneManager = nullptr;
  // ForgetNode looks up the engine itself, so it still works with m_engine already null.
  ForgetNode();
  m_mesh = nullptr;
  m_animatedMesh = nullptr;
}

// Replays the recorded state onto the node; returns false, with nothing changed, when there is
// none.
bool CGraphicalEntity::UpdateNode() {
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  CScopedLock lock(engine->GetLock());
  if (m_sceneNode == nullptr) return false;
  const int nodeMaterials = static_cast<int>(m_sceneNode->getMaterialCount());
  // The list only grows: with 3 node materials, 1 record becomes 3, while 5 records stay 5.
  if (nodeMaterials > m_materials.size()) m_materials.resize(nodeMaterials);
  for (int i = 0; i < nodeMaterials; ++i) {
    video::SMaterial& material = m_sceneNode->getMaterial(static_cast<u32>(i));
    material.Wireframe = !m_solid;
    material.GouraudShading = m_gouraud;
    // Scaling a node stretches its normals too; without renormalizing, a scaled mesh would be lit
    // wrongly.
    material.NormalizeNormals = true;
  }
  m_sceneNode->setDebugDataVisible(m_boundingBoxVisible ? scene::EDS_BBOX : scene::EDS_OFF);
  CGraphicalEntity::SetId(GetId());
  CGraphicalEntity::SetVisible(m_visible);
  CGraphicalEntity::SetPosition(GetPosition());
  CGraphicalEntity::SetRotation(GetRotation());
  CGraphicalEntity::SetScale(GetScale());
  for (int i = 0; i < m_materials.size(); ++i) {
    // A copy, because the setters below write to m_materials[i] while their arguments are being
    // read.
    const CMaterial material = m_materials[i];
    if (material.m_type == -1) continue;
    CGraphicalEntity::SetTexture(material.m_textureNames[0].m_value, 0, i);
    CGraphicalEntity::SetTexture(material.m_textureNames[1].m_value, 1, i);
    CGraphicalEntity::SetAmbientColor(material.m_ambient, i);
    CGraphicalEntity::SetDiffuseColor(material.m_diffuse, i);
    CGraphicalEntity::SetEmissiveColor(material.m_emissive, i);
    CGraphicalEntity::SetSpecularColor(material.m_specular, i);
    CGraphicalEntity::SetShininess(material.m_shininess, i);
    CGraphicalEntity::SetMaterialType(material.m_type, i);
    CGraphicalEntity::SetMaterialTypeParam(material.m_typeParam, i);
  }
  // Fog and lighting are set for the node as a whole, so they stay outside the loop and do not
  // depend on a material's type.
  CGraphicalEntity::SetFogEnabled(m_fogEnabled);
  CGraphicalEntity::SetLightingEnabled(m_lightingEnabled);
  return true;
}

// --- the record ---------------------------------------------------------------

bool CGraphicalEntity::Write(CArchive& archive) {
  // The order of these writes is the record's format: Read expects the same keys in the same
  // order, so change both together.
  archive.WriteKeyedBool("-FogEnabled", m_fogEnabled);
  archive.WriteKeyedBool("-LightingEnabled", m_lightingEnabled);
  archive.WriteKeyedBool("-Visible", m_visible);
  m_materials.Write(archive);
  m_modelName.Write(archive);
  return true;
}

// Fills the fields only and leaves the node alone; UpdateNode has to run afterwards for an
// existing node to show them. Fields outside the record, such as m_solid, keep their values.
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
