#pragma once

#include <string>

#include "host/script/ScriptModule.h"
#include "script/LuaState.h"

namespace Q47 {

// The script module q47world: world entities by kind, data bags, waypoints with path search, sky and fog.
// Its functions are added to this class and to its table in q47world.cpp.
class q47world : public CScriptModule {
 public:
  using CScriptModule::CScriptModule;

  // --- the world as a whole and its data bag (q47worldWorld.cpp)
  bool load(const char* directory, const char* name, const char* fileName);
  // Text records only for the mode "TEXT"; false when the file was not written.
  bool save(const char* directory, const char* name, const char* fileName, LuaHandle mode);
  // Unloads the world and makes the physics types the default one alone.
  void unload();
  // directory and name joined as they are, with no separator added.
  bool exists(const char* directory, const char* name);
  std::string getName();
  std::string getNameLong();
  std::string getPath();
  std::string getDataFilename();
  std::string getScriptName();
  void setScriptName(const char* name);
  bool dataExists(std::string key);
  std::string getData(std::string key);
  int getDataInt(std::string key);
  double getDataFloat(std::string key);
  bool getDataBool(std::string key);
  void setData(std::string key, std::string value);
  void setDataInt(std::string key, int value);
  void setDataFloat(std::string key, float value);
  void setDataBool(std::string key, bool value);
  void deleteData(std::string key);
  void clearData();
  int getDataCount();
  // Calls the global function once per entry, in key order, with the key and
  // the value.
  void forEachData(const char* functionName);
  // --- cameras: one camera's view and the world's active camera
  // (q47worldCameras.cpp) ---
  std::string getCameraLookAt(const std::string& id);
  void setCameraLookAt(const std::string& id, const std::string& point);
  std::string getCameraUpVector(const std::string& id);
  void setCameraUpVector(const std::string& id, const std::string& up);
  std::string getCameraOffset(const std::string& id);
  void setCameraOffset(const std::string& id, const std::string& offset);
  float getCameraNearClip(const std::string& id);
  void setCameraNearClip(const std::string& id, float distance);
  float getCameraFarClip(const std::string& id);
  void setCameraFarClip(const std::string& id, float distance);
  float getCameraFOV(const std::string& id);
  void setCameraFOV(const std::string& id, float divisor);
  std::string getCameraType(const std::string& id);
  void setCameraType(const std::string& id, const std::string& type);
  void setActiveCameraId(const std::string& id);
  void changeActiveCameraId(bool next);
  std::string getActiveCameraId();
  std::string getActiveCameraName();
  bool isActiveCameraAutoProcessed();
  void setActiveCameraAutoProcessed(bool on);
  void setCameraAutoMoveFactor(float factor);
  float getCameraAutoMoveFactor();
  void setCameraAutoRotateFactor(float factor);
  float getCameraAutoRotateFactor();
  void setCameraAutoBorderSize(float fraction);
  float getCameraAutoBorderSize();
  void setCameraAutoZoomFactor(float factor);
  float getCameraAutoZoomFactor();
};

}  // namespace Q47

// Registers Q47::q47world into the manager's script state (global "q47world").
void RegisterWorldModule(CScriptManager* manager);
