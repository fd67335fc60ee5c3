// Scene nodes in world space, joints, picking, sight lines, screen positions
// and the active camera.
#include <irrlicht.h>

#include <cmath>
#include <limits>

#include "core/EventKinds.h"
#include "graphics/entities/GraphicalEntity.h"
#include "graphics/GraphicsEngine.h"

using namespace irr;

namespace {

CVector3f FromEngine(const core::vector3df& v) { return CVector3f(v.X, v.Y, v.Z); }
core::vector3df ToEngine(const CVector3f& v) { return core::vector3df(v.x, v.y, v.z); }

// Degrees of the rotation part of a matrix. Unlike the 3D engine's own, the
// elements are not divided by the matrix's scale.
core::vector3df RotationDegrees(const core::matrix4& m) {
  const f64 toDegrees = core::RADTODEG64;
  f64 y = -std::asin(core::clamp(static_cast<f64>(m[2]), -1.0, 1.0));
  const f64 c = std::cos(y);
  f64 x, z;
  if (std::fabs(c) > 0.0005) {
    x = std::atan2(m[6] / c, m[10] / c);
    z = std::atan2(m[1] / c, m[0] / c);
  } else {
    x = 0;
    z = std::atan2(-static_cast<f64>(m[4]), static_cast<f64>(m[5]));
  }
  core::vector3df degrees(static_cast<f32>(x * toDegrees), static_cast<f32>(y * toDegrees),
                          static_cast<f32>(z * toDegrees));
  if (degrees.X < 0) degrees.X += 360;
  if (degrees.Y < 0) degrees.Y += 360;
  if (degrees.Z < 0) degrees.Z += 360;
  return degrees;
}

// The animated node's transformation combined with its joint's, or false
// without node or joint.
bool JointMatrix(scene::IAnimatedMeshSceneNode* node, const std::string& joint, core::matrix4& out) {
  if (node == nullptr) return false;
  scene::IBoneSceneNode* bone = node->getJointNode(joint.c_str());
  if (bone == nullptr) return false;
  out = node->getRelativeTransformation() * bone->getRelativeTransformation();
  return true;
}

bool IsCamera(const scene::ISceneNode* node) {
  const scene::ESCENE_NODE_TYPE type = node->getType();
  return type == scene::ESNT_CAMERA || type == scene::ESNT_CAMERA_MAYA || type == scene::ESNT_CAMERA_FPS;
}

// Nodes that stand for no solid thing: a camera's frustum or a light's reach
// would otherwise block every sight line and win every pick.
bool IsTransparentToRays(const scene::ISceneNode* node) {
  const scene::ESCENE_NODE_TYPE type = node->getType();
  return IsCamera(node) || type == scene::ESNT_LIGHT || type == scene::ESNT_SKY_BOX ||
         type == scene::ESNT_SKY_DOME;
}

// Drawing brings a node's world transformation up to date; a query between
// a change and the next frame does so itself, parents first, so that it
// answers for the node as last set.
void UpdateWorldTransform(scene::ISceneNode* node) {
  if (node == nullptr) return;
  UpdateWorldTransform(node->getParent());
  node->updateAbsolutePosition();
}

// A camera rebuilds its view (matrix, frustum and the frustum's box) only as
// it is drawn. The frustum it hands out is the one it keeps: this rebuilds it
// in place as drawing does, without the driver calls drawing makes (a query
// may come from a thread that does not draw).
void UpdateCameraView(scene::ICameraSceneNode* camera) {
  if (camera == nullptr) return;
  UpdateWorldTransform(camera);
  const core::vector3df position = camera->getAbsolutePosition();
  core::vector3df towards = camera->getTarget() - position;
  towards.normalize();
  core::vector3df up = camera->getUpVector();
  up.normalize();
  // The 3D engine's own way out of an up vector along the line of sight.
  if (core::equals(std::fabs(towards.dotProduct(up)), 1.0f)) up.X += 0.5f;
  scene::SViewFrustum& view = const_cast<scene::SViewFrustum&>(*camera->getViewFrustum());
  core::matrix4& viewMatrix = view.getTransform(video::ETS_VIEW);
  viewMatrix.buildCameraLookAtMatrixLH(position, camera->getTarget(), up);
  viewMatrix *= camera->getViewMatrixAffector();
  view.cameraPosition = position;
  view.setFrom(view.getTransform(video::ETS_PROJECTION) * viewMatrix);
}

// The world box of the kinds whose node's own box is no box around what is
// drawn, in the node's coordinates: a terrain carries its position, rotation
// and scale in its vertices, and a camera's box is of what it sees (both in
// world units already); a billboard turns to face the camera at its size,
// whatever its scale, where the 3D engine's box (a third of its width plus
// height across) leaves its corners out; a light's is the reach it lights
// (the 3D engine's is half its radius squared each way). False for the
// other kinds. The node's world transformation is up to date.
bool OwnWorldBox(scene::ISceneNode* node, core::aabbox3df& box) {
  switch (node->getType()) {
    case scene::ESNT_TERRAIN:
      box = node->getBoundingBox();
      return true;
    case scene::ESNT_BILLBOARD: {
      const core::dimension2df size = static_cast<scene::IBillboardSceneNode*>(node)->getSize();
      const f32 reach = 0.5f * std::sqrt(size.Width * size.Width + size.Height * size.Height);
      box = core::aabbox3df(node->getAbsolutePosition());
      box.MinEdge -= core::vector3df(reach);
      box.MaxEdge += core::vector3df(reach);
      return true;
    }
    case scene::ESNT_LIGHT: {
      const video::SLight& light = static_cast<scene::ILightSceneNode*>(node)->getLightData();
      const f32 reach = light.Type == video::ELT_DIRECTIONAL ? 0.0f : std::fabs(light.Radius);
      box = core::aabbox3df(node->getAbsolutePosition());
      box.MinEdge -= core::vector3df(reach);
      box.MaxEdge += core::vector3df(reach);
      return true;
    }
    default:
      if (!IsCamera(node)) return false;
      UpdateCameraView(static_cast<scene::ICameraSceneNode*>(node));
      box = node->getBoundingBox();
      return true;
  }
}

// Where along the segment (0 at its start, 1 at its end) it first enters
// the box, or a negative value when it misses.
f32 SegmentEntersBox(const core::vector3df& start, const core::vector3df& end, const core::aabbox3df& box) {
  f32 enter = 0, leave = 1;
  const f32 s[3] = {start.X, start.Y, start.Z};
  const f32 d[3] = {end.X - start.X, end.Y - start.Y, end.Z - start.Z};
  const f32 lo[3] = {box.MinEdge.X, box.MinEdge.Y, box.MinEdge.Z};
  const f32 hi[3] = {box.MaxEdge.X, box.MaxEdge.Y, box.MaxEdge.Z};
  for (int axis = 0; axis < 3; ++axis) {
    if (lo[axis] > hi[axis]) return -1;
    if (d[axis] == 0) {
      if (s[axis] < lo[axis] || s[axis] > hi[axis]) return -1;
      continue;
    }
    f32 a = (lo[axis] - s[axis]) / d[axis], b = (hi[axis] - s[axis]) / d[axis];
    if (a > b) std::swap(a, b);
    if (a > enter) enter = a;
    if (b < leave) leave = b;
    if (!(enter <= leave)) return -1;
  }
  return enter;
}

struct SegmentSearch {
  core::vector3df start, end;
  s32 filter;  // 0: every node
  bool named;
  bool debugObjects;
  // The camera a pick looks through: the markers it carries in edit mode
  // hold the ray's start and would be the answer at every point.
  const scene::ISceneNode* viewpoint = nullptr;
  scene::ISceneNode* nearest = nullptr;
  f32 nearestAt = std::numeric_limits<f32>::max();

  // Parents come before their children, so each node's world
  // transformation is brought up to date from its parent's.
  void Visit(scene::ISceneNode* node) {
    if (!node->isVisible() || node == viewpoint) return;
    node->updateAbsolutePosition();
    if (!IsTransparentToRays(node) && (debugObjects || !node->isDebugObject()) &&
        (filter == 0 || (node->getID() & filter) != 0) && (!named || node->getName()[0] != '\0')) {
      core::aabbox3df box;
      core::matrix4 toNode;
      if (OwnWorldBox(node, box)) {
        Consider(node, start, end, box);
      } else if (node->getAbsoluteTransformation().getInverse(toNode)) {
        core::vector3df from = start, to = end;
        toNode.transformVect(from);
        toNode.transformVect(to);
        Consider(node, from, to, node->getBoundingBox());
      }
    }
    for (scene::ISceneNode* child : node->getChildren()) Visit(child);
  }

  // The segment in the box's coordinates.
  void Consider(scene::ISceneNode* node, const core::vector3df& from, const core::vector3df& to,
                const core::aabbox3df& box) {
    const f32 at = SegmentEntersBox(from, to, box);
    if (at >= 0 && at < nearestAt) {
      nearestAt = at;
      nearest = node;
    }
  }
};

}  // namespace

bool CGraphicsEngine::GetTransformedBoundingBox(scene::ISceneNode* node, CVector3f& min, CVector3f& max) {
  CScopedLock lock(m_lock);
  min = max = CVector3f();
  if (node == nullptr) return false;
  UpdateWorldTransform(node);
  core::aabbox3df world;
  if (OwnWorldBox(node, world)) {
    min = FromEngine(world.MinEdge);
    max = FromEngine(world.MaxEdge);
    return true;
  }
  // The box around all eight corners carried over: a turned node's two
  // corners alone may span no box at all (a cube turned 45 degrees about y
  // would be flat in z).
  core::aabbox3df box = node->getBoundingBox();
  box.repair();
  node->getAbsoluteTransformation().transformBoxEx(box);
  min = FromEngine(box.MinEdge);
  max = FromEngine(box.MaxEdge);
  return true;
}

bool CGraphicsEngine::IsPointInsideNode(scene::ISceneNode* node, const CVector3f& point) {
  CScopedLock lock(m_lock);
  CVector3f min, max;
  if (!GetTransformedBoundingBox(node, min, max)) return false;
  return min.x <= point.x && point.x <= max.x && min.y <= point.y && point.y <= max.y && min.z <= point.z &&
         point.z <= max.z;
}

bool CGraphicsEngine::GetJointTransformation(scene::IAnimatedMeshSceneNode* node, const std::string& joint,
                                             CVector3f& position, CVector3f& rotation, CVector3f& scale) {
  CScopedLock lock(m_lock);
  position = rotation = scale = CVector3f();
  core::matrix4 m;
  if (!JointMatrix(node, joint, m)) return false;
  position = CVector3f(m[12], m[13], m[14]);
  rotation = FromEngine(RotationDegrees(m));
  // The diagonal, not the lengths of the axes.
  scale = CVector3f(m[0], m[5], m[10]);
  return true;
}

bool CGraphicsEngine::GetJointPosition(scene::IAnimatedMeshSceneNode* node, const std::string& joint,
                                       CVector3f& out) {
  CVector3f rotation, scale;
  return GetJointTransformation(node, joint, out, rotation, scale);
}

bool CGraphicsEngine::GetJointRotation(scene::IAnimatedMeshSceneNode* node, const std::string& joint,
                                       CVector3f& out) {
  CVector3f position, scale;
  return GetJointTransformation(node, joint, position, out, scale);
}

bool CGraphicsEngine::GetJointScale(scene::IAnimatedMeshSceneNode* node, const std::string& joint,
                                    CVector3f& out) {
  CVector3f position, rotation;
  return GetJointTransformation(node, joint, position, rotation, out);
}

scene::ISceneNode* CGraphicsEngine::FindNodeOnSegment(const CVector3f& from, const CVector3f& to, int32_t filter,
                                                      bool named, bool debugObjects,
                                                      const scene::ISceneNode* viewpoint) {
  IrrlichtDevice* device = m_device.load();
  if (device == nullptr) return nullptr;
  SegmentSearch search{ToEngine(from), ToEngine(to), filter, named, debugObjects, viewpoint};
  for (scene::ISceneNode* child : device->getSceneManager()->getRootSceneNode()->getChildren()) search.Visit(child);
  return search.nearest;
}

bool CGraphicsEngine::IsInLineOfSight(const CVector3f& from, const CVector3f& to) {
  CScopedLock lock(m_lock);
  return FindNodeOnSegment(from, to, 0, false, false) == nullptr;
}

bool CGraphicsEngine::PickNodeAtScreen(int32_t x, int32_t y, int32_t filter, std::string& name) {
  CScopedLock lock(m_lock);
  IrrlichtDevice* device = m_device.load();
  if (device == nullptr || filter == 0) return false;
  scene::ISceneManager* scene = device->getSceneManager();
  if (scene->getActiveCamera() == nullptr) return false;
  UpdateCameraView(scene->getActiveCamera());
  const core::line3df ray =
      scene->getSceneCollisionManager()->getRayFromScreenCoordinates(core::position2d<s32>(x, y));
  scene::ISceneNode* node =
      FindNodeOnSegment(FromEngine(ray.start), FromEngine(ray.end), filter, true, true, scene->getActiveCamera());
  if (node == nullptr) return false;
  name = node->getName();
  return true;
}

namespace {

scene::ICameraSceneNode* CameraNode(CGraphicalEntity* camera) {
  scene::ISceneNode* node = camera ? camera->GetSceneNode() : nullptr;
  return node != nullptr && IsCamera(node) ? static_cast<scene::ICameraSceneNode*>(node) : nullptr;
}

// The camera node a screen query looks through: the entity's, or without
// one the scene's active camera, as the 3D engine takes it; its view as
// last set.
scene::ICameraSceneNode* ViewingCamera(scene::ISceneManager* scene, CGraphicalEntity* camera) {
  scene::ICameraSceneNode* node = CameraNode(camera);
  UpdateCameraView(node != nullptr ? node : scene->getActiveCamera());
  return node;
}

}  // namespace

CPoint2f CGraphicsEngine::GetScreenPosFrom3DPos(const CVector3f& point, CGraphicalEntity* camera) {
  CScopedLock lock(m_lock);
  IrrlichtDevice* device = m_device.load();
  if (device == nullptr) return CPoint2f();
  scene::ISceneManager* scene = device->getSceneManager();
  const core::position2d<s32> pixel = scene->getSceneCollisionManager()->getScreenCoordinatesFrom3DPosition(
      ToEngine(point), ViewingCamera(scene, camera));
  return CPoint2f(static_cast<float>(pixel.X) / static_cast<float>(GetScreenWidth()),
                  static_cast<float>(pixel.Y) / static_cast<float>(GetScreenHeight()));
}

bool CGraphicsEngine::CreateRay(int32_t x, int32_t y, CGraphicalEntity* camera, CVector3f& start, CVector3f& end) {
  CScopedLock lock(m_lock);
  IrrlichtDevice* device = m_device.load();
  if (device == nullptr) return true;
  scene::ISceneManager* scene = device->getSceneManager();
  const core::line3df ray = scene->getSceneCollisionManager()->getRayFromScreenCoordinates(
      core::position2d<s32>(x, y), ViewingCamera(scene, camera));
  start = FromEngine(ray.start);
  end = FromEngine(ray.end);
  return true;
}

bool CGraphicsEngine::CreateRayFromMouse(CGraphicalEntity* camera, CVector3f& start, CVector3f& end) {
  int32_t x, y;
  GetMousePositionPixels(x, y);
  return CreateRay(x, y, camera, start, end);
}

void CGraphicsEngine::SetActiveCamera(CGraphicalEntity* camera) {
  CCameraChangeEvent event;
  {
    CScopedLock lock(m_lock);
    scene::ICameraSceneNode* node = CameraNode(camera);
    if (IrrlichtDevice* device = m_device.load()) device->getSceneManager()->setActiveCamera(node);
    event.previousCamera = m_activeCamera;
    event.newCamera = camera;
    event.previousCameraId = m_activeCameraId;
    if (camera != nullptr) event.newCameraId = camera->GetId();
    m_activeCamera = camera;
    m_activeCameraId = event.newCameraId;
    m_activeCameraNode = camera ? camera->GetSceneNode() : nullptr;
  }
  CEventPublisher<CCameraChangeEvent>::Publish(event, false);
}

CGraphicalEntity* CGraphicsEngine::GetActiveCamera() {
  CScopedLock lock(m_lock);
  return m_activeCamera;
}

void CGraphicsEngine::ForgetNode(scene::ISceneNode* node) {
  CScopedLock lock(m_lock);
  if (node != nullptr && node == m_activeCameraNode) {
    m_activeCamera = nullptr;
    m_activeCameraNode = nullptr;
    m_activeCameraId.clear();
  }
}
