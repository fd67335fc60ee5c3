#include "worldscript/q47world.h"

#include "host/script/ScriptClassBinder.h"
#include "host/script/ScriptManager.h"

void RegisterWorldModule(CScriptManager* manager) {
  using Q47::q47world;
  static const ScriptFunction<q47world> functions[] = {
      // the world as a whole and its data bag
      {"load", &q47world::load},
      {"save", &q47world::save},
      {"unload", &q47world::unload},
      {"exists", &q47world::exists},
      {"getName", &q47world::getName},
      {"getNameLong", &q47world::getNameLong},
      {"getPath", &q47world::getPath},
      {"getDataFilename", &q47world::getDataFilename},
      {"getScriptName", &q47world::getScriptName},
      {"setScriptName", &q47world::setScriptName},
      {"dataExists", &q47world::dataExists},
      {"getData", &q47world::getData},
      {"getDataInt", &q47world::getDataInt},
      {"getDataFloat", &q47world::getDataFloat},
      {"getDataBool", &q47world::getDataBool},
      {"setData", &q47world::setData},
      {"setDataInt", &q47world::setDataInt},
      {"setDataFloat", &q47world::setDataFloat},
      {"setDataBool", &q47world::setDataBool},
      {"deleteData", &q47world::deleteData},
      {"clearData", &q47world::clearData},
      {"getDataCount", &q47world::getDataCount},
      {"forEachData", &q47world::forEachData},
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
