#include <string>

#include "core/Q47Error.h"
#include "core/threads/CriticalSection.h"
#include "world/ScriptLookup.h"
#include "world/UnitNotFoundError.h"
#include "world/WorldManager.h"
#include "worldscript/q47world.h"

namespace {

CWorldManager* World() { return GetWorldManagerInstance(); }

// Callers hold the world lock while they use the camera.
CCamera& CameraForScript(const std::string& id) {
  CWorldMap<CCamera>& cameras = World()->GetCameras();
  GetUnitForScript(cameras, id);
  CCamera* camera = nullptr;
  return *cameras.GetUnit(id, camera);
}

// The manager's lookups throw the map's plain text, which no script catch site
// sees: it goes on as the script error with the same text.
template <class F>
void CarryUnitNotFound(F action) {
  try {
    action();
  } catch (const CUnitNotFoundError& error) {
    throw CQ47Error(error.what());
  }
}

}  // namespace

namespace Q47 {

std::string q47world::getCameraLookAt(const std::string& id) {
  CScopedLock lock(World()->GetLock());
  return CameraForScript(id).GetLookAt().ToString();
}

void q47world::setCameraLookAt(const std::string& id, const std::string& point) {
  CScopedLock lock(World()->GetLock());
  CameraForScript(id).SetLookAt(CVector3f(point));
}

std::string q47world::getCameraUpVector(const std::string& id) {
  CScopedLock lock(World()->GetLock());
  return CameraForScript(id).GetUpVector().ToString();
}

void q47world::setCameraUpVector(const std::string& id, const std::string& up) {
  CScopedLock lock(World()->GetLock());
  CameraForScript(id).SetUpVector(CVector3f(up));
}

std::string q47world::getCameraOffset(const std::string& id) {
  CScopedLock lock(World()->GetLock());
  return CameraForScript(id).GetOffset().ToString();
}

void q47world::setCameraOffset(const std::string& id, const std::string& offset) {
  CScopedLock lock(World()->GetLock());
  CameraForScript(id).SetOffset(CVector3f(offset));
}

float q47world::getCameraNearClip(const std::string& id) {
  CScopedLock lock(World()->GetLock());
  return CameraForScript(id).GetNearClip();
}

void q47world::setCameraNearClip(const std::string& id, float distance) {
  CScopedLock lock(World()->GetLock());
  CameraForScript(id).SetNearClip(distance);
}

float q47world::getCameraFarClip(const std::string& id) {
  CScopedLock lock(World()->GetLock());
  return CameraForScript(id).GetFarClip();
}

void q47world::setCameraFarClip(const std::string& id, float distance) {
  CScopedLock lock(World()->GetLock());
  CameraForScript(id).SetFarClip(distance);
}

float q47world::getCameraFOV(const std::string& id) {
  CScopedLock lock(World()->GetLock());
  return CameraForScript(id).GetFOV();
}

void q47world::setCameraFOV(const std::string& id, float divisor) {
  CScopedLock lock(World()->GetLock());
  CameraForScript(id).SetFOV(divisor);
}

std::string q47world::getCameraType(const std::string& id) {
  CScopedLock lock(World()->GetLock());
  return CameraForScript(id).GetCameraType();
}

// The active camera is activated again, so that its new type's controller
// takes over.
void q47world::setCameraType(const std::string& id, const std::string& type) {
  CScopedLock lock(World()->GetLock());
  CameraForScript(id).SetCameraType(type);
  if (id == World()->GetActiveCameraId()) CarryUnitNotFound([&] { World()->SetActiveCameraId(id); });
}

void q47world::setActiveCameraId(const std::string& id) {
  CarryUnitNotFound([&] { World()->SetActiveCameraId(id); });
}

void q47world::changeActiveCameraId(bool next) {
  CarryUnitNotFound([&] { World()->ChangeActiveCameraId(next); });
}

std::string q47world::getActiveCameraId() { return World()->GetActiveCameraId(); }

std::string q47world::getActiveCameraName() {
  CScopedLock lock(World()->GetLock());
  return CameraForScript(World()->GetActiveCameraId()).GetName();
}

bool q47world::isActiveCameraAutoProcessed() { return World()->IsActiveCameraAutoProcessed(); }

void q47world::setActiveCameraAutoProcessed(bool on) {
  CarryUnitNotFound([&] { World()->SetActiveCameraAutoProcessed(on); });
}

void q47world::setCameraAutoMoveFactor(float factor) {
  World()->GetFpsCamera().SetMoveFactor(factor);
  World()->GetSatelliteCamera().SetMoveFactor(factor);
}

float q47world::getCameraAutoMoveFactor() { return World()->GetFpsCamera().GetMoveFactor(); }

void q47world::setCameraAutoRotateFactor(float factor) {
  World()->GetFpsCamera().SetRotateFactor(factor);
  World()->GetPivotCamera().SetRotateFactor(factor);
}

float q47world::getCameraAutoRotateFactor() { return World()->GetFpsCamera().GetRotateFactor(); }

void q47world::setCameraAutoBorderSize(float fraction) {
  World()->GetFpsCamera().SetBorderSize(fraction);
  World()->GetPivotCamera().SetBorderSize(fraction);
}

float q47world::getCameraAutoBorderSize() { return World()->GetFpsCamera().GetBorderSize(); }

void q47world::setCameraAutoZoomFactor(float factor) { World()->GetSatelliteCamera().SetZoomFactor(factor); }

float q47world::getCameraAutoZoomFactor() { return World()->GetSatelliteCamera().GetZoomFactor(); }

}  // namespace Q47
