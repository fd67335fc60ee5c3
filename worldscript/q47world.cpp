#include "worldscript/q47world.h"

#include "host/script/ScriptClassBinder.h"
#include "host/script/ScriptManager.h"

void RegisterWorldModule(CScriptManager* manager) {
  using Q47::q47world;
  static const ScriptFunction<q47world> functions[] = {
      // cameras
      {"getCameraLookAt", &q47world::getCameraLookAt},
      {"setCameraLookAt", &q47world::setCameraLookAt},
      {"getCameraUpVector", &q47world::getCameraUpVector},
      {"setCameraUpVector", &q47world::setCameraUpVector},
      {"getCameraOffset", &q47world::getCameraOffset},
      {"setCameraOffset", &q47world::setCameraOffset},
      {"getCameraNearClip", &q47world::getCameraNearClip},
      {"setCameraNearClip", &q47world::setCameraNearClip},
      {"getCameraFarClip", &q47world::getCameraFarClip},
      {"setCameraFarClip", &q47world::setCameraFarClip},
      {"getCameraFOV", &q47world::getCameraFOV},
      {"setCameraFOV", &q47world::setCameraFOV},
      {"getCameraType", &q47world::getCameraType},
      {"setCameraType", &q47world::setCameraType},
      {"setActiveCameraId", &q47world::setActiveCameraId},
      {"changeActiveCameraId", &q47world::changeActiveCameraId},
      {"getActiveCameraId", &q47world::getActiveCameraId},
      {"getActiveCameraName", &q47world::getActiveCameraName},
      {"isActiveCameraAutoProcessed", &q47world::isActiveCameraAutoProcessed},
      {"setActiveCameraAutoProcessed", &q47world::setActiveCameraAutoProcessed},
      {"setCameraAutoMoveFactor", &q47world::setCameraAutoMoveFactor},
      {"getCameraAutoMoveFactor", &q47world::getCameraAutoMoveFactor},
      {"setCameraAutoRotateFactor", &q47world::setCameraAutoRotateFactor},
      {"getCameraAutoRotateFactor", &q47world::getCameraAutoRotateFactor},
      {"setCameraAutoBorderSize", &q47world::setCameraAutoBorderSize},
      {"getCameraAutoBorderSize", &q47world::getCameraAutoBorderSize},
      {"setCameraAutoZoomFactor", &q47world::setCameraAutoZoomFactor},
      {"getCameraAutoZoomFactor", &q47world::getCameraAutoZoomFactor},
  };
  BindScriptModule(manager->GetLuaState(), manager->GetWorldModule(), "Q47::q47world", "q47world", functions);
}
