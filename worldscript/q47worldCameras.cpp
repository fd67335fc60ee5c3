/*
 * Lets scripts read and change the world's cameras, choose the active one and tune the factors
 * kept on the manager's own Fps, pivot and satellite cameras. A function that reads or changes one
 * camera's settings takes the world lock first, finds the camera through a shared helper and keeps
 * the lock until its result is built. Changes of the active camera go to the world manager inside
 * a wrapper that turns a not-found error into a script error. The automatic factors need no camera
 * id, and one script value may be stored on two cameras.
 */
#include <string>

#include "core/Q47Error.h"
#include "core/threads/CriticalSection.h"
#include "world/ScriptLookup.h"
#include "world/UnitNotFoundError.h"
#include "world/WorldManager.h"
#include "worldscript/q47world.h"

namespace {

CWorldManager* WorldManager() { return GetWorldManagerInstance(); }

// Callers hold the world lock while they use the camera.
CCamera& CameraForScript(const std::string& id) {
  CWorldMap<CCamera>& cameras = WorldManager()->GetCameras();
  // Called for its check of the id alone, since the result is dropped. The return below
  // dereferences the camera without a null test and rests on this check.
  GetUnitForScript(cameras, id);
  CCamera* camera = nullptr;
  return *cameras.GetUnit(id, camera);
}

// The manager's lookups throw the map's plain text, which no script catch site
// sees: it goes on as the script error with the same text.
template <class F>
void CarryUnitNotFound(F action) {
  // The action runs before this function returns, so callers may pass lambdas that capture by
  // reference. Exceptions of other types pass through unchanged.
  try {
    action();
  } catch (const CUnitNotFoundError& error) {
    throw CQ47Error(error.what());
  }
}

}  // namespace

namespace Q47 {

std::string q47world::getCameraLookAt(const std::string& id) {
  // The returned string is built before the lock's destructor runs, so the camera is read under
  // the lock to the end.
  CScopedLock lock(WorldManager()->GetLock());
  return CameraForScript(id).GetLookAt().ToString();
}

void q47world::setCameraLookAt(const std::string& id, const std::string& point) {
  CScopedLock lock(WorldManager()->GetLock());
  CameraForScript(id).SetLookAt(CVector3f(point));
}

std::string q47world::getCameraUpVector(const std::string& id) {
  CScopedLock lock(WorldManager()->GetLock());
  return CameraForScript(id).GetUpVector().ToString();
}

void q47world::setCameraUpVector(const std::string& id, const std::string& up) {
  CScopedLock lock(WorldManager()->GetLock());
  CameraForScript(id).SetUpVector(CVector3f(up));
}

std::string q47world::getCameraOffset(const std::string& id) {
  CScopedLock lock(WorldManager()->GetLock());
  return CameraForScript(id).GetOffset().ToString();
}

void q47world::setCameraOffset(const std::string& id, const std::string& offset) {
  CScopedLock lock(WorldManager()->GetLock());
  CameraForScript(id).SetOffset(CVector3f(offset));
}

float q47world::getCameraNearClip(const std::string& id) {
  CScopedLock lock(WorldManager()->GetLock());
  return CameraForScript(id).GetNearClip();
}

void q47world::setCameraNearClip(const std::string& id, float distance) {
  // Near and far are set by two calls, with the lock let go in between. A script going from 1 and
  // 100 to 200 and 500 that sets near first has asked for 200 and 100 until its second call.
  CScopedLock lock(WorldManager()->GetLock());
  CameraForScript(id).SetNearClip(distance);
}

float q47world::getCameraFarClip(const std::string& id) {
  CScopedLock lock(WorldManager()->GetLock());
  return CameraForScript(id).GetFarClip();
}

void q47world::setCameraFarClip(const std::string& id, float distance) {
  CScopedLock lock(WorldManager()->GetLock());
  CameraForScript(id).SetFarClip(distance);
}

float q47world::getCameraFOV(const std::string& id) {
  CScopedLock lock(WorldManager()->GetLock());
  return CameraForScript(id).GetFOV();
}

void q47world::setCameraFOV(const std::string& id, float divisor) {
  CScopedLock lock(WorldManager()->GetLock());
  CameraForScript(id).SetFOV(divisor);
}

std::string q47world::getCameraType(const std::string& id) {
  CScopedLock lock(WorldManager()->GetLock());
  return CameraForScript(id).GetCameraType();
}

// The active camera is activated again, so that its new type's controller
// takes over.
void q47world::setCameraType(const std::string& id, const std::string& type) {
  CScopedLock lock(WorldManager()->GetLock());
  // The type has to be set before the activation below, which would otherwise still meet the old
  // one. A camera that isn't active gets its type and nothing more.
  CameraForScript(id).SetCameraType(type);
  if (id == WorldManager()->GetActiveCameraId()) CarryUnitNotFound([&] { WorldManager()->SetActiveCameraId(id); });
}

void q47world::setActiveCameraId(const std::string& id) {
  CarryUnitNotFound([&] { WorldManager()->SetActiveCameraId(id); });
}

void q47world::changeActiveCameraId(bool next) {
  CarryUnitNotFound([&] { WorldManager()->ChangeActiveCameraId(next); });
}

std::string q47world::getActiveCameraId() { return WorldManager()->GetActiveCameraId(); }

std::string q47world::getActiveCameraName() {
  // One lock spans both reading the active id and finding its camera, so a change made under the
  // same lock can't fall between the two.
  CScopedLock lock(WorldManager()->GetLock());
  return CameraForScript(WorldManager()->GetActiveCameraId()).GetName();
}

bool q47world::isActiveCameraAutoProcessed() { return WorldManager()->IsActiveCameraAutoProcessed(); }

void q47world::setActiveCameraAutoProcessed(bool on) {
  CarryUnitNotFound([&] { WorldManager()->SetActiveCameraAutoProcessed(on); });
}

void q47world::setCameraAutoMoveFactor(float factor) {
  // Both cameras get the same factor, because the getter reads the Fps camera alone and answers
  // for the pair.
  WorldManager()->GetFpsCamera().SetMoveFactor(factor);
  WorldManager()->GetSatelliteCamera().SetMoveFactor(factor);
}

float q47world::getCameraAutoMoveFactor() { return WorldManager()->GetFpsCamera().GetMoveFactor(); }

void q47world::setCameraAutoRotateFactor(float factor) {
  WorldManager()->GetFpsCamera().SetRotateFactor(factor);
  // Rotation is shared with the pivot camera, where the move factor goes to the satellite camera
  // instead.
  WorldManager()->GetPivotCamera().SetRotateFactor(factor);
}

float q47world::getCameraAutoRotateFactor() { return WorldManager()->GetFpsCamera().GetRotateFactor(); }

void q47world::setCameraAutoBorderSize(float fraction) {
  WorldManager()->GetFpsCamera().SetBorderSize(fraction);
  WorldManager()->GetPivotCamera().SetBorderSize(fraction);
}

float q47world::getCameraAutoBorderSize() { return WorldManager()->GetFpsCamera().GetBorderSize(); }

void q47world::setCameraAutoZoomFactor(float factor) { WorldManager()->GetSatelliteCamera().SetZoomFactor(factor); }

float q47world::getCameraAutoZoomFactor() { return WorldManager()->GetSatelliteCamera().GetZoomFactor(); }

}  // namespace Q47
