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

  void Visit(scene::ISceneNode* node) {
    if (!node->isVisible() || node == viewpoint) return;
    if (!IsTransparentToRays(node) && (debugObjects || !node->isDebugObject()) &&
        (filter == 0 || (node->getID() & filter) != 0) && (!named || node->getName()[0] != '\0')) {
      core::matrix4 toNode;
      if (node->getAbsoluteTransformation().getInverse(toNode)) {
        core::vector3df from = start, to = end;
        toNode.transformVect(from);
        toNode.transformVect(to);
        const f32 at = SegmentEntersBox(from, to, node->getBoundingBox());
        if (at >= 0 && at < nearestAt) {
          nearestAt = at;
          nearest = node;
        }
      }
    }
    for (scene::ISceneNode* child : node->getChildren()) Visit(child);
  }
};

}  // namespace

bool CGraphicsEngine::GetTransformedBoundingBox(scene::ISceneNode* node, CVector3f& min, CVector3f& max) {
  CScopedLock lock(m_lock);
  min = max = CVector3f();
  if (node == nullptr) return false;
  // Only the two corners are carried over, then put in order per axis.
  const core::aabbox3df& local = node->getBoundingBox();
  core::vector3df a = local.MinEdge, b = local.MaxEdge;
  node->getAbsoluteTransformation().transformVect(a);
  node->getAbsoluteTransformation().transformVect(b);
  core::aabbox3df box(a, b);
  box.repair();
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

}  // namespace

CPoint2f CGraphicsEngine::GetScreenPosFrom3DPos(const CVector3f& point, CGraphicalEntity* camera) {
  CScopedLock lock(m_lock);
  IrrlichtDevice* device = m_device.load();
  if (device == nullptr) return CPoint2f();
  const core::position2d<s32> pixel =
      device->getSceneManager()->getSceneCollisionManager()->getScreenCoordinatesFrom3DPosition(ToEngine(point),
                                                                                                 CameraNode(camera));
  return CPoint2f(static_cast<float>(pixel.X) / static_cast<float>(GetScreenWidth()),
                  static_cast<float>(pixel.Y) / static_cast<float>(GetScreenHeight()));
}

bool CGraphicsEngine::CreateRay(int32_t x, int32_t y, CGraphicalEntity* camera, CVector3f& start, CVector3f& end) {
  CScopedLock lock(m_lock);
  IrrlichtDevice* device = m_device.load();
  if (device == nullptr) return true;
  const core::line3df ray = device->getSceneManager()->getSceneCollisionManager()->getRayFromScreenCoordinates(
      core::position2d<s32>(x, y), CameraNode(camera));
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
