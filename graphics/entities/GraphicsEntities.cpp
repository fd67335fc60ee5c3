// Scene entities by kind: the graphics engine builds, refreshes and removes
// the scene node of each entity's graphical part.
#include <irrlicht.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "graphics/entities/GraphicalCamera.h"
#include "graphics/entities/GraphicalEntity.h"
#include "graphics/entities/GraphicalLight.h"
#include "graphics/entities/GraphicalSky.h"
#include "graphics/entities/GraphicalTerrain.h"
#include "graphics/entities/GraphicalUnit.h"
#include "graphics/entities/GraphicalWater.h"
#include "graphics/GraphicsEngine.h"
#include "graphics/levels/LevelMeshes.h"
#include "graphics/scene/NodeMeshBuffers.h"
#include "core/Q47Error.h"
#include "host/app/Application.h"
#include "host/app/MissingFileWarning.h"

using namespace irr;

namespace {

core::vector3df ToVector(const CVector3f& v) { return core::vector3df(v.x, v.y, v.z); }

// The first material type of the 3D engine that needs tangents in its mesh.
const int kFirstTangentMaterial = 17;

// One of the twelve kind bits.
bool IsEntityKind(uint32_t kind) {
  // A single bit has nothing in common with itself minus one: 8 & 7 is 0, while 12 & 11 is 8 and
  // is refused. Zero would pass that test, so the lower bound keeps it out.
  return kind >= CEntityType::Agent && kind <= CEntityType::Cursor && (kind & (kind - 1)) == 0;
}

}  // namespace

// --- dispatch by kind bit -------------------------------------------------------

void CGraphicsEngine::Add(CGraphicalEntity* part) {
  // Stays null unless AddCamera creates a new camera node; it carries that part out of the locked
  // block.
  CGraphicalEntity* activate = nullptr;
  {
    CScopedLock lock(m_lock);
    // Without a device the call does nothing, even for a null or unknown part. With one, a null
    // part counts as kind 0 and throws below. Add may be called again for a part that has a node:
    // the light's setters do so to have its data applied anew.
    if (m_device.load() == nullptr) return;
    switch (part ? part->GetTypeId() : 0) {
      case CEntityType::Agent:
        AddAgent(part);
        break;
      case CEntityType::Unit:
        AddUnit(part);
        break;
      case CEntityType::ParticleSystem:
        AddParticleSystem(part);
        break;
      case CEntityType::Light:
        AddLight(part);
        break;
      case CEntityType::Waypoint:
        AddWaypoint(part);
        break;
      case CEntityType::Trigger:
        AddTrigger(part);
        break;
      case CEntityType::Billboard:
        AddBillboard(part);
        break;
      case CEntityType::Sky:
        AddSky(part);
        break;
      case CEntityType::Terrain:
        AddTerrain(part);
        break;
      case CEntityType::Water:
        AddWater(part);
        break;
      case CEntityType::Camera:
        AddCamera(part, activate);
        break;
      case CEntityType::Cursor:
        AddCursor(part);
        break;
      default:
        throw CQ47Error("[CGraphicsEngine::Add] Typeid not recognised");
    }
  }
  // CameraChange listeners take the world lock: never publish it under ours.
  if (activate != nullptr) SetActiveCamera(activate);
}

// Refreshes an existing part without building a node. Particle systems and terrains have their own
// refresh here; the other kinds use the part's virtual UpdateNode.
void CGraphicsEngine::Update(CGraphicalEntity* part) {
  CScopedLock lock(m_lock);
  if (m_device.load() == nullptr) return;
  const uint32_t kind = part ? part->GetTypeId() : 0;
  if (!IsEntityKind(kind)) throw CQ47Error("[CGraphicsEngine::Update] Typeid not recognised");
  if (kind == CEntityType::ParticleSystem) {
    UpdateParticleSystem(part);
  } else if (kind == CEntityType::Terrain) {
    // Must not call the part's UpdateNode: a terrain's UpdateNode calls Update, and the two would
    // call each other without end.
    UpdateTerrain(part);
  } else {
    part->UpdateNode();
  }
}

// Takes the part's node out of the scene; a part without a node is left as it is. A null part
// throws once there is a device.
void CGraphicsEngine::Remove(CGraphicalEntity* part) {
  CScopedLock lock(m_lock);
  if (m_device.load() == nullptr) return;
  const uint32_t kind = part ? part->GetTypeId() : 0;
  if (!IsEntityKind(kind)) throw CQ47Error("[CGraphicsEngine::Remove] Typeid not recognised");
  if (kind == CEntityType::ParticleSystem)
    RemoveParticleSystem(part);
  else
    RemoveNode(part);
}

// Removes the parts in the order their nodes have below the root. Irrlicht searches a parent's
// child list from the front, so each node is then found early, however the caller ordered the
// parts. With root children A, B, C and parts C, X, A, where X is attached below A, the places are
// 2, 3 and 0, and the removal order is A, C, X.
void CGraphicsEngine::Remove(const std::vector<CGraphicalEntity*>& parts) {
  CScopedLock lock(m_lock);
  IrrlichtDevice* device = m_device.load();
  if (device == nullptr) return;
  std::unordered_map<const scene::ISceneNode*, size_t> place;
  for (scene::ISceneNode* child : device->getSceneManager()->getRootSceneNode()->getChildren())
    place.emplace(child, place.size());
  // Nodes below other nodes come last: their parents' removal may have put
  // them at the root's end.
  std::vector<std::pair<size_t, CGraphicalEntity*>> ordered;
  ordered.reserve(parts.size());
  for (CGraphicalEntity* part : parts) {
    auto found = part != nullptr && part->GetNode() != nullptr ? place.find(part->GetNode()) : place.end();
    // A part that is null, has no node or is not directly below the root gets the number of root
    // children, one more than the last real place.
    ordered.emplace_back(found != place.end() ? found->second : place.size(), part);
  }
  // Stable, so parts that share the last place keep the caller's order.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // The single Remove takes the same lock again. A part listed twice has no node the second time,
  // and nothing more happens.
  for (const auto& entry : ordered) Remove(entry.second);
}

// --- binding and removing nodes ---------------------------------------------------

void CGraphicsEngine::AttachNode(CGraphicalEntity* part, scene::ISceneNode* node) {
  // Binds node and part to each other, both for new nodes and for existing ones that an adder
  // refreshes.
  CScopedLock lock(m_lock);
  IrrlichtDevice* device = m_device.load();
  if (node == nullptr || part == nullptr || device == nullptr) return;
  node->setName(part->GetId().c_str());
  part->SetVideoDriver(device->getVideoDriver());
  part->SetSceneManager(device->getSceneManager());
  part->SetNode(node);
  // Set before the refresh below, because a terrain's UpdateNode reaches its texture scales
  // through the engine pointer.
  part->SetGraphicsEngine(this);
  // Registers the node as an entity's own: RemoveMarkers then spares it, and RescueAttached moves
  // it to the root instead of losing it with its parent.
  m_entityNodes[node] = part;
  // The graphical part only: the entity's body and sounds already follow its
  // every change, and their locks rank before this one.
  part->UpdateNode();
}

void CGraphicsEngine::RemoveNode(CGraphicalEntity* part) {
  scene::ISceneNode* node = part->GetNode();
  if (node == nullptr) return;
  // The part lets go of the node in any case, but the node leaves the scene only when it belongs
  // to this part.
  part->SetNode(nullptr);
  if (OwnsNode(node, part)) RemoveEntityNode(node);
}

namespace {

// The node's world transformation as of now, not as of the last frame.
core::matrix4 CurrentWorldTransform(scene::ISceneNode* node) {
  // Multiplies the relative transformations from the top ancestor down, parent on the left.
  // Irrlicht's stored absolute transformation is refreshed only when the scene is updated, so it
  // may be behind a change made since. With a parent at (10, 0, 0) and the node at (0, 5, 0),
  // neither rotated nor scaled, the result lies at (10, 5, 0).
  scene::ISceneNode* parent = node->getParent();
  return parent ? CurrentWorldTransform(parent) * node->getRelativeTransformation()
                : node->getRelativeTransformation();
}

// Entity nodes below `node` (not through another entity node, which carries
// its own along) move to the root, keeping where they are in the world.
void RescueAttached(scene::ISceneNode* node, scene::ISceneNode* root,
                    const std::map<scene::ISceneNode*, CGraphicalEntity*>& entityNodes) {
  // A copy, because setParent takes the child out of the very list being walked.
  const core::list<scene::ISceneNode*> children = node->getChildren();
  for (scene::ISceneNode* child : children) {
    if (entityNodes.count(child) != 0) {
      // Read before setParent, since afterwards the old ancestors can no longer be reached from
      // the child.
      const core::matrix4 world = CurrentWorldTransform(child);
      child->setParent(root);
      child->setPosition(world.getTranslation());
      child->setRotation(world.getRotationDegrees());
      child->setScale(world.getScale());
    } else {
      // A plain node, such as a joint, goes away with its parent, but entities may hang further
      // down.
      RescueAttached(child, root, entityNodes);
    }
  }
}

}  // namespace

// Removes the direct children that are not registered as entity nodes, so entities attached to
// this one stay. Needs a device, which the adders have through Add's check.
void CGraphicsEngine::RemoveMarkers(scene::ISceneNode* node) {
  // Copied, because remove changes the node's own list.
  const core::list<scene::ISceneNode*> children = node->getChildren();
  CNodeMeshBuffers buffers(m_device.load()->getVideoDriver());
  for (scene::ISceneNode* child : children)
    if (m_entityNodes.count(child) == 0) {
      // Collected first, as the child may be deleted once it is removed.
      buffers.Collect(child);
      child->remove();
    }
  buffers.Release();
}

// Takes one entity node out of the scene for good, while entities attached below it live on under
// the root. The caller has already cleared the part's pointer; the node must not be used after
// this call.
void CGraphicsEngine::RemoveEntityNode(scene::ISceneNode* node) {
  CScopedLock lock(m_lock);
  IrrlichtDevice* device = m_device.load();
  if (node == nullptr || device == nullptr) return;
  // First, while nothing has changed: collecting may run out of memory. The
  // buffers of entities attached below stay in the driver, as their nodes
  // still hold them.
  CNodeMeshBuffers buffers(device->getVideoDriver());
  buffers.Collect(node);
  m_entityNodes.erase(node);
  // Has to come before the node is removed, or the attached entities would leave the scene
  // together with it.
  RescueAttached(node, device->getSceneManager()->getRootSceneNode(), m_entityNodes);
  ForgetNode(node);
  node->remove();
  // Last, when the removed nodes no longer hold their buffers.
  buffers.Release();
}

// --- helpers of the adders ---------------------------------------------------------

scene::IAnimatedMesh* CGraphicsEngine::LoadModelMesh(const std::string& modelName) {
  IrrlichtDevice* device = m_device.load();
  // A name the model file cache does not find gives a null mesh, which AddAgent and AddUnit check
  // before they build a node.
  const CModelFileCache::Model* model = m_modelFiles.Find(modelName);
  if (model == nullptr) return nullptr;
  // The mesh loaders look for textures in folders given as scene manager parameters. These persist
  // between loads, so they are written only when this model's folder differs from the last one
  // used.
  if (model->folder != m_meshTextureFolder) {
    io::IAttributes* parameters = device->getSceneManager()->getParameters();
    parameters->setAttribute("DMF_MaterialsDir", false);
    for (const char* name : {"DMF_TexturePath", "CSM_TexturePath", "LMTS_TexturePath", "MY3D_TexturePath"})
      parameters->setAttribute(name, model->folder.c_str());
    m_meshTextureFolder = model->folder;
  }
  return LoadSceneMesh(device, model->path.c_str());
}

// Widens the engine's world box by the node's box and does not shrink it again. The first corner
// ever seen sets both ends, and the next one pulls the minimum down: for x from -1 to 2, both
// start at 2, then the minimum becomes -1.
void CGraphicsEngine::GrowWorldBox(scene::ISceneNode* node) {
  const core::aabbox3df& box = node->getBoundingBox();
  const CVector3f corners[2] = {CVector3f(box.MaxEdge.X, box.MaxEdge.Y, box.MaxEdge.Z),
                                CVector3f(box.MinEdge.X, box.MinEdge.Y, box.MinEdge.Z)};
  for (const CVector3f& corner : corners) {
    if (!m_hasWorldBox) {
      m_hasWorldBox = true;
      m_worldMin = m_worldMax = corner;
      continue;
    }
    m_worldMin = CVector3f(std::min(m_worldMin.x, corner.x), std::min(m_worldMin.y, corner.y),
                           std::min(m_worldMin.z, corner.z));
    m_worldMax = CVector3f(std::max(m_worldMax.x, corner.x), std::max(m_worldMax.y, corner.y),
                           std::max(m_worldMax.z, corner.z));
  }
}

// Gives each material of the node the marker look: an unlit, unfogged wireframe with the first
// texture of the part's material 0. Where a marker is itself the entity's node, the adders call
// this again after AttachNode, so that this look is applied after the part's own refresh.
void CGraphicsEngine::ApplyMarkerMaterials(CGraphicalEntity* part, scene::ISceneNode* node) {
  video::ITexture* texture = GetTexture(part->GetMaterials()[0].m_textureNames[0].m_value);
  for (u32 i = 0; i < node->getMaterialCount(); ++i) {
    video::SMaterial& material = node->getMaterial(i);
    material.Wireframe = true;
    material.Lighting = false;
    material.FogEnable = false;
    material.setTexture(0, texture);
  }
}

// Creates a cube of side 1, so its scale is its size; below a parent, position, rotation and scale
// are relative to that parent. The cube is not registered in m_entityNodes here. As a child of a
// light or camera it stays unregistered, which is how RemoveMarkers recognises it; for waypoints,
// triggers and cursors AttachNode registers it.
scene::ISceneNode* CGraphicsEngine::AddMarker(CGraphicalEntity* part, scene::ISceneNode* parent,
                                              const CVector3f& position, const CVector3f& rotation,
                                              const CVector3f& scale) {
  scene::ISceneNode* marker = m_device.load()->getSceneManager()->addCubeSceneNode(
      1.0f, parent, static_cast<s32>(part->GetTypeId()), ToVector(position), ToVector(rotation), ToVector(scale));
  if (marker != nullptr) ApplyMarkerMaterials(part, marker);
  return marker;
}

// --- the adders ---------------------------------------------------------------------

void CGraphicsEngine::AddAgent(CGraphicalEntity* part) {
  scene::IAnimatedMesh* mesh = LoadModelMesh(part->GetModelName());
  scene::ISceneNode* existing = part->GetNode();
  scene::IAnimatedMeshSceneNode* node = nullptr;
  if (existing != nullptr) {
    // An agent's node has to be an animated mesh node for the cast below; another type is left
    // untouched.
    if (existing->getType() != scene::ESNT_ANIMATED_MESH) return;
    node = static_cast<scene::IAnimatedMeshSceneNode*>(existing);
  } else {
    if (mesh == nullptr) return;
    node = AddAgentNode(mesh, part);
    if (node == nullptr) return;
  }
  // No separate shadow mesh is given, so the volume is made from the mesh being drawn; false
  // selects the z-pass method, and the volume reaches 10000 units.
  node->addShadowVolumeSceneNode(nullptr, -1, false, 10000.0f);
  // A node's scale also stretches its normals, which would falsify the lighting unless they are
  // normalised again.
  for (u32 i = 0; i < node->getMaterialCount(); ++i) node->getMaterial(i).NormalizeNormals = true;
  part->SetAnimatedMesh(mesh);
  GrowWorldBox(node);
  AttachNode(part, node);
}

void CGraphicsEngine::AddUnit(CGraphicalEntity* part) {
  scene::ISceneManager* scene = m_device.load()->getSceneManager();
  scene::IAnimatedMesh* animated = LoadModelMesh(part->GetModelName());
  // A unit is static, so frame 0 at full detail stands for the whole model.
  scene::IMesh* mesh = animated ? animated->getMesh(0, 255, -1, -1) : nullptr;
  scene::IMesh* tangents = nullptr;
  // Material type 16 keeps the loaded mesh, while 17 and above get a copy with tangents.
  if (mesh != nullptr && part->GetMaterials()[0].m_type >= kFirstTangentMaterial) {
    tangents = scene->getMeshManipulator()->createMeshWithTangents(mesh);
    mesh = tangents;
    // An existing node does not use the new copy, so it is removed and built again below.
    RemoveNode(part);
  }
  scene::ISceneNode* node = part->GetNode();
  if (node == nullptr && mesh != nullptr) {
    const CGraphicalUnit* unit = dynamic_cast<CGraphicalUnit*>(part);
    if (unit != nullptr && unit->GetOctree()) {
      // The octree call has no arguments for the transformation, hence the three setters below.
      // 128 is the smallest number of polygons for which an octree node is split off, and false
      // makes a null mesh give no node.
      node = scene->addOctreeSceneNode(mesh, nullptr, CEntityType::Unit, 128, false);
      if (node != nullptr) {
        node->setPosition(ToVector(part->GetPosition()));
        node->setRotation(ToVector(part->GetRotation()));
        node->setScale(ToVector(part->GetScale()));
      }
    } else {
      node = scene->addMeshSceneNode(mesh, nullptr, CEntityType::Unit, ToVector(part->GetPosition()),
                                     ToVector(part->GetRotation()), ToVector(part->GetScale()), false);
    }
  }
  if (node != nullptr) {
    part->SetMesh(mesh);
    GrowWorldBox(node);
    AttachNode(part, node);
  }
  // Gives up the reference from createMeshWithTangents; a node built from the copy holds its own.
  if (tangents != nullptr) tangents->drop();
}

void CGraphicsEngine::AddParticleSystem(CGraphicalEntity* part) {
  if (part->GetNode() == nullptr) {
    scene::ISceneNode* node = AddParticleSystemNode(part);
    if (node == nullptr) return;
    AttachNode(part, node);
  }
  // Runs for new and existing nodes, and only after AttachNode, because it finds the node through
  // the part.
  UpdateParticleSystem(part);
}

void CGraphicsEngine::AddLight(CGraphicalEntity* part) {
  CGraphicalLight* light = dynamic_cast<CGraphicalLight*>(part);
  if (light == nullptr) throw CQ47Error("[CGraphicsEngine::Add] Invalid light pointer");
  const CVector3f scale = part->GetScale();
  // The longest side of the scale whatever its sign: (2, -5, 3) gives a radius of 5.
  const float radius = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
  scene::ILightSceneNode* node = static_cast<scene::ILightSceneNode*>(part->GetNode());
  if (node == nullptr) {
    const CColor diffuse = part->GetMaterials()[0].m_diffuse;
    node = m_device.load()->getSceneManager()->addLightSceneNode(
        nullptr, ToVector(part->GetPosition()),
        video::SColorf(diffuse.GetR(), diffuse.GetG(), diffuse.GetB(), diffuse.GetA()), radius,
        CEntityType::Light);
    if (node == nullptr) return;
  }
  // The refresh AttachNode runs gives the light its colours.
  AttachNode(part, node);
  video::SLight& data = node->getLightData();
  // Any type other than directional becomes a point light.
  data.Type = light->GetLightType().GetType() == CLightType::Directional ? video::ELT_DIRECTIONAL : video::ELT_POINT;
  data.CastShadows = true;
  // Repeated for a node that already existed, which is how SetScale reaches the light.
  node->setRadius(radius);
  if (part->GetEditMode()) {
    // A child at the light's own origin, so the marker moves along with the light.
    scene::ISceneNode* marker = AddMarker(part, node, CVector3f(0, 0, 0), CVector3f(0, 0, 0), CVector3f(1, 1, 1));
    if (marker != nullptr) marker->setName(part->GetId().c_str());
  } else {
    RemoveMarkers(node);
  }
}

void CGraphicsEngine::AddWaypoint(CGraphicalEntity* part) {
  // Outside edit mode no marker is built.
  if (!part->GetEditMode()) return;
  scene::ISceneNode* node = part->GetNode();
  if (node == nullptr) {
    node = AddMarker(part, nullptr, part->GetPosition(), part->GetRotation(), part->GetScale());
    if (node == nullptr) return;
  } else {
    RemoveMarkers(node);
  }
  // The cube is the waypoint's own node, not a child of one, so it is registered like any other
  // entity node.
  AttachNode(part, node);
  ApplyMarkerMaterials(part, node);
}

void CGraphicsEngine::AddTrigger(CGraphicalEntity* part) {
  if (part == nullptr) throw CQ47Error("[CGraphicsEngine::Add] Invalid trigger pointer");
  if (!part->GetEditMode()) {
    // The marker is the trigger's only node, so outside edit mode the part has none.
    RemoveNode(part);
    return;
  }
  scene::ISceneNode* node = part->GetNode();
  if (node == nullptr) {
    node = AddMarker(part, nullptr, part->GetPosition(), part->GetRotation(), part->GetScale());
    if (node == nullptr) return;
  }
  AttachNode(part, node);
  ApplyMarkerMaterials(part, node);
}

void CGraphicsEngine::AddBillboard(CGraphicalEntity* part) {
  const CVector3f scale = part->GetScale();
  // Width comes from the scale's x and height from its z; y is not used. A scale of (4, 9, 2)
  // gives a billboard 4 wide and 2 high.
  const core::dimension2df size(scale.x, scale.z);
  scene::IBillboardSceneNode* node = static_cast<scene::IBillboardSceneNode*>(part->GetNode());
  if (node == nullptr) {
    node = m_device.load()->getSceneManager()->addBillboardSceneNode(nullptr, size, ToVector(part->GetPosition()),
                                                                     CEntityType::Billboard);
    if (node == nullptr) return;
  }
  AttachNode(part, node);
  // Also brings a changed scale to a billboard that already existed.
  node->setSize(size);
}

void CGraphicsEngine::AddSky(CGraphicalEntity* part) {
  CGraphicalSky* sky = dynamic_cast<CGraphicalSky*>(part);
  scene::ISceneNode* node = part->GetNode();
  if (node == nullptr) {
    // Called only while the node is built. The argument order below is the 3D engine's, not the
    // record's, so each face is named by its enum value.
    auto face = [&](int index) { return sky ? GetTexture(sky->GetFaceName(index)) : nullptr; };
    node = m_device.load()->getSceneManager()->addSkyBoxSceneNode(
        face(CGraphicalSky::Top), face(CGraphicalSky::Bottom), face(CGraphicalSky::Left),
        face(CGraphicalSky::Right), face(CGraphicalSky::Front), face(CGraphicalSky::Back), nullptr, 0);
    if (node == nullptr) return;
  }
  // Switched off on the part before AttachNode, whose refresh comes after, because a backdrop
  // should be neither shaded nor fogged.
  part->SetLightingEnabled(false);
  part->SetFogEnabled(false);
  AttachNode(part, node);
}

void CGraphicsEngine::AddTerrain(CGraphicalEntity* part) {
  CGraphicalTerrain* terrain = dynamic_cast<CGraphicalTerrain*>(part);
  scene::ITerrainSceneNode* node = static_cast<scene::ITerrainSceneNode*>(part->GetNode());
  if (node == nullptr) {
    if (terrain == nullptr) return;
    const std::string file = GetApplicationInstance()->FindFile(terrain->GetHeightMapName());
    if (file.empty()) {
      WarnFileNotFound("Height map", terrain->GetHeightMapName());
      return;
    }
    // Stored values reach the 3D engine only as a patch size it has and a
    // level count that patch allows: patch size 1 would divide by zero.
    const s32 patchSize = CGraphicalTerrain::EnginePatchSize(terrain->GetPatchSize());
    // A stored patch size of 20 with 9 levels becomes 33 with 6.
    const s32 maxLOD = CGraphicalTerrain::EngineMaxLOD(terrain->GetMaxLOD(), patchSize);
    node = m_device.load()->getSceneManager()->addTerrainSceneNode(
        file.c_str(), nullptr, CEntityType::Terrain, ToVector(part->GetPosition()), ToVector(part->GetRotation()),
        ToVector(part->GetScale()), video::SColor(255, 255, 255, 255), maxLOD,
        static_cast<scene::E_TERRAIN_PATCH_SIZE>(patchSize));
    if (node == nullptr) return;
    node->setCameraRotationDelta(30.0f);
    const core::vector3df extent = node->getBoundingBox().getExtent();
    // The terrain works out its levels of detail anew once the camera has moved this far, so the
    // distance grows with the terrain: sides of 256, 40 and 512 give 51.2.
    node->setCameraMovementDelta(0.1f * std::max({extent.X, extent.Y, extent.Z}));
  }
  part->SetMesh(node->getMesh());
  GrowWorldBox(node);
  // The refresh in AttachNode also applies the stored texture scales, to new and existing nodes
  // alike.
  AttachNode(part, node);
}

void CGraphicsEngine::AddWater(CGraphicalEntity* part) {
  CGraphicalWater* water = dynamic_cast<CGraphicalWater*>(part);
  scene::IAnimatedMesh* animated = GetMesh(part->GetModelName());
  scene::IMesh* mesh = animated ? animated->getMesh(0, 255, -1, -1) : nullptr;
  scene::ISceneNode* node = part->GetNode();
  if (node == nullptr) {
    if (water == nullptr) return;
    // The 3D engine divides by the wave length and speed: a new water's 0
    // would make every vertex no number and draw nothing. Without a length
    // there are no waves; without a speed they stand still.
    f32 height = water->GetWaveHeight(), speed = water->GetWaveSpeed(), length = water->GetWaveLength();
    // The defaults 0, 0, 0 take both branches: height 0, length 1 and the largest float as speed.
    // As the engine divides time by the speed, a huge value leaves the phase at almost 0.
    if (!std::isfinite(height) || !std::isfinite(length) || length == 0) {
      height = 0;
      length = 1;
    }
    if (!std::isfinite(speed) || speed == 0) speed = std::numeric_limits<f32>::max();
    node = m_device.load()->getSceneManager()->addWaterSurfaceSceneNode(
        mesh, height, speed, length, nullptr, CEntityType::Water, ToVector(part->GetPosition()),
        ToVector(part->GetRotation()), ToVector(part->GetScale()));
    if (node == nullptr) return;
  }
  part->SetMesh(mesh);
  GrowWorldBox(node);
  AttachNode(part, node);
}

void CGraphicsEngine::AddCamera(CGraphicalEntity* part, CGraphicalEntity*& activate) {
  CGraphicalCamera* camera = dynamic_cast<CGraphicalCamera*>(part);
  scene::ICameraSceneNode* node = static_cast<scene::ICameraSceneNode*>(part->GetNode());
  bool created = false;
  if (node == nullptr) {
    const CVector3f target = camera ? camera->GetLookAt() : CVector3f(0, 0, 0);
    // The last argument keeps Irrlicht from making the camera active by itself; Add does that
    // through SetActiveCamera after releasing the lock.
    node = m_device.load()->getSceneManager()->addCameraSceneNode(nullptr, ToVector(part->GetPosition()),
                                                                   ToVector(target), -1, false);
    if (node == nullptr) return;
    created = true;
  }
  if (part->GetEditMode()) {
    // A child of the camera node, so it moves with it; leaving edit mode takes it away in the
    // other branch.
    scene::ISceneNode* marker = AddMarker(part, node, CVector3f(0, 0, 0), CVector3f(0, 0, 0), CVector3f(1, 1, 1));
    if (marker != nullptr) marker->setName(part->GetId().c_str());
  } else {
    RemoveMarkers(node);
  }
  if (camera != nullptr) {
    node->setNearValue(camera->GetNearClip());
    node->setFarValue(camera->GetFarClip());
    const float fov = CGraphicalCamera::FieldOfView(camera->GetFOV());
    // A value of 0 or less leaves the node's own field of view in place.
    if (fov > 0.0f) node->setFOV(fov);
    const CVector3f up = camera->GetUpVector();
    node->setUpVector(ToVector(up));
  }
  AttachNode(part, node);
  // Only a new camera is activated, so refreshing an existing one does not take over the view.
  if (created) activate = part;
}

void CGraphicsEngine::AddCursor(CGraphicalEntity* part) {
  if (!part->GetEditMode()) return;
  scene::ISceneNode* node = part->GetNode();
  if (node == nullptr) {
    // Created unrotated and at scale 1; only the position is taken from the part here.
    node = AddMarker(part, nullptr, part->GetPosition(), CVector3f(0, 0, 0), CVector3f(1, 1, 1));
    if (node == nullptr) return;
  } else {
    RemoveMarkers(node);
  }
  AttachNode(part, node);
  ApplyMarkerMaterials(part, node);
  // After AttachNode, which names the node by the part's id.
  node->setName("cursor");
}

// Sends the stored scales through the setter again, which passes them to the terrain node if there
// is one. A part of another class is ignored.
void CGraphicsEngine::UpdateTerrain(CGraphicalEntity* part) {
  CScopedLock lock(m_lock);
  if (CGraphicalTerrain* terrain = dynamic_cast<CGraphicalTerrain*>(part))
    terrain->SetTextureScales(terrain->GetTextureScale1(), terrain->GetTextureScale2());
}
