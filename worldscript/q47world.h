#pragma once

#include <cstdint>
#include <string>

#include "host/script/ScriptModule.h"
#include "script/LuaState.h"

class CWorldCallLock;

namespace Q47 {

// The script module q47world: world entities by kind, data bags, waypoints with path search, sky and fog.
// Its functions are added to this class and to its table in q47world.cpp.
class q47world : public CScriptModule {
 public:
  using CScriptModule::CScriptModule;
  // Held around each call; the functions bound with ScriptOwnLocking (those
  // that run scripts or publish) take the world lock only around lookups.
  using CallGuard = CWorldCallLock;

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
  // --- generic entity operations: any kind, by id through the collection ---
  bool entityExists(std::string id);
  unsigned int getEntityTypeId(std::string id);
  void selectEntity(std::string id);
  void deselectEntity(std::string id);
  bool isEntitySelected(std::string id);
  void deselectAll();
  // The earliest-selected entity of the first kind with a selection, or nil.
  LuaHandle getSelectedEntity();
  unsigned int getNumberOfSelectedEntities();
  // Kind order, then id order; the selected walk too, whatever the order of
  // selection.
  void forEachEntity(std::string functionName);
  void forEachSelectedEntity(std::string functionName);
  std::string getEntityName(std::string id);
  void setEntityName(std::string id, std::string name);
  std::string getEntityPosition(std::string id);
  void setEntityPosition(std::string id, std::string position);
  std::string getEntityScale(std::string id);
  void setEntityScale(std::string id, std::string scale);
  std::string getEntityRotation(std::string id);
  void setEntityRotation(std::string id, std::string rotation);
  bool getEntityEditMode(std::string id);
  void setEntityEditMode(std::string id, bool editMode);
  void refreshEntity(std::string id);
  std::string getEntityModelName(std::string id);
  void setEntityModelName(std::string id, std::string modelName);
  // The copy is registered with every engine; nil for an id no map holds.
  LuaHandle copyEntity(std::string id);
  // False for an id no map holds; waypoint connections to it stay.
  bool deleteEntity(std::string id);
  // Afterwards exactly the copies are selected.
  unsigned int copySelectedEntities();
  // Also erases the waypoint connections left without a destination.
  unsigned int deleteSelectedEntities();
  // Moves, scales or rotates relative to the active camera's view; every
  // mode needs an active camera. Answers 1.
  int manipulateEntity(std::string id, std::string mode, float x, float y, float z);
  // Answers the number of selected entities afterwards.
  unsigned int manipulateSelectedEntities(std::string mode, float x, float y, float z);
  // False, with no error, whenever the file was not written.
  bool saveEntity(std::string id, std::string fileName, LuaHandle mode);
  void attachToEntity(std::string id, std::string parentId, std::string joint);
  // A table with the number fields px..pz, rx..rz, sx..sz.
  LuaHandle getEntityJointTransformation(std::string id, std::string joint);
  std::string getEntityJointPosition(std::string id, std::string joint);
  std::string getEntityJointRotation(std::string id, std::string joint);
  std::string getEntityJointScale(std::string id, std::string joint);

  // --- entity scripts and entity data bags ---
  std::string getEntityScript(std::string id);
  void setEntityScript(std::string id, std::string script);
  // Calls "<script name>_<suffix>" in the process-wide script state.
  bool callEntityScript(std::string id, std::string suffix);
  bool callEntityScript1(std::string id, std::string suffix, LuaHandle argument);
  bool dataExistsEntity(std::string id, std::string key);
  std::string getEntityData(std::string id, std::string key);
  // Decimal only: "0x10" reads as 0.
  int getEntityDataInt(std::string id, std::string key);
  float getEntityDataFloat(std::string id, std::string key);
  bool getEntityDataBool(std::string id, std::string key);
  void setEntityData(std::string id, std::string key, std::string value);
  void setEntityDataInt(std::string id, std::string key, int value);
  // "%f": always six decimals.
  void setEntityDataFloat(std::string id, std::string key, float value);
  void setEntityDataBool(std::string id, std::string key, bool value);
  void deleteEntityData(std::string id, std::string key);
  void clearEntityData(std::string id);
  int getEntityDataCount(std::string id);
  // Calls with the id, the key and the value, in key order, over a copy of
  // the bag.
  void forEachEntityData(std::string id, std::string functionName);

  // --- sky and fog: the world's one sky and fog, scene untouched ---
  bool isSkyEnabled();
  void setSkyEnabled(bool enabled);
  std::string getSkyTop();
  void setSkyTop(std::string name);
  std::string getSkyBottom();
  void setSkyBottom(std::string name);
  std::string getSkyLeft();
  void setSkyLeft(std::string name);
  std::string getSkyRight();
  void setSkyRight(std::string name);
  std::string getSkyFront();
  void setSkyFront(std::string name);
  std::string getSkyBack();
  void setSkyBack(std::string name);
  float getFogStart();
  void setFogStart(float start);
  float getFogEnd();
  void setFogEnd(float end);
  std::string getFogColor();
  // Channels through the colour channel rule; missing ones are 0.
  void setFogColor(std::string color);

  // --- per-kind entity functions, one set per entity class T (q47worldKinds.cpp)
  template <class T> std::string createKind();
  template <class T> void addKind(std::string id);
  template <class T> void deleteKind(std::string id);
  template <class T> bool kindExists(std::string id);
  // The id of the entity now in the map, "" when nothing was loaded. Over an
  // entity in the engines, that entity leaves them first.
  template <class T> std::string loadKind(std::string fileName, LuaHandle newId);
  // Entities still in the engines leave them first.
  template <class T> void clearKinds();
  template <class T> bool areKindsVisible();
  template <class T> void setKindsVisible(bool visible);
  // nil outside the selection.
  template <class T> LuaHandle getSelectedKind(int index);
  template <class T> unsigned int getNumberOfSelectedKinds();
  // Over the ids there were when the walk began, in id order; entities
  // deleted meanwhile are skipped.
  template <class T> void forEachKind(const char* functionName);
  template <class T> void forEachSelectedKind(const char* functionName);
  template <class T> unsigned int getKindTypeId();
  template <class T> unsigned int getNumberOfKinds();

  // --- particle-system emitter functions (q47worldEmitters.cpp)
  int getParticleSystemEmitterLifetimeMin(std::string id);
  void setParticleSystemEmitterLifetimeMin(std::string id, int milliseconds);
  int getParticleSystemEmitterLifetimeMax(std::string id);
  void setParticleSystemEmitterLifetimeMax(std::string id, int milliseconds);
  float getParticleSystemEmitterAngleVariance(std::string id);
  void setParticleSystemEmitterAngleVariance(std::string id, float degrees);
  std::string getParticleSystemEmitterStartColorMin(std::string id);
  void setParticleSystemEmitterStartColorMin(std::string id, std::string color);
  std::string getParticleSystemEmitterStartColorMax(std::string id);
  void setParticleSystemEmitterStartColorMax(std::string id, std::string color);
  float getParticleSystemEmitterParticlesPerSecondMin(std::string id);
  void setParticleSystemEmitterParticlesPerSecondMin(std::string id, float rate);
  float getParticleSystemEmitterParticlesPerSecondMax(std::string id);
  void setParticleSystemEmitterParticlesPerSecondMax(std::string id, float rate);
  std::string getParticleSystemEmitterDirection(std::string id);
  void setParticleSystemEmitterDirection(std::string id, std::string direction);
  std::string getParticleSystemEmitterGravity(std::string id);
  void setParticleSystemEmitterGravity(std::string id, std::string gravity);
  int getParticleSystemEmitterGravityTime(std::string id);
  void setParticleSystemEmitterGravityTime(std::string id, int milliseconds);
  std::string getParticleSystemEmitterFadeoutColor(std::string id);
  void setParticleSystemEmitterFadeoutColor(std::string id, std::string color);
  int getParticleSystemEmitterFadeoutTime(std::string id);
  void setParticleSystemEmitterFadeoutTime(std::string id, int milliseconds);
  float getParticleSystemEmitterSize(std::string id);
  void setParticleSystemEmitterSize(std::string id, float size);

  // --- terrain, water, unit and light functions (q47worldKindSettings.cpp)
  std::string getTerrainHeightMapName(std::string id);
  void setTerrainHeightMapName(std::string id, std::string name);
  uint32_t getTerrainPatchSize(std::string id);
  void setTerrainPatchSize(std::string id, int size);
  uint32_t getTerrainMaxLOD(std::string id);
  void setTerrainMaxLOD(std::string id, int level);
  uint32_t getTerrainPhysicsLOD(std::string id);
  void setTerrainPhysicsLOD(std::string id, int level);
  void setTerrainTextureScales(std::string id, float scale1, float scale2);
  float getTerrainTextureScale1(std::string id);
  float getTerrainTextureScale2(std::string id);
  float getTerrainHeight(std::string id, float x, float z);
  std::string getTerrainCenter(std::string id);
  void setTerrainLODDistance(std::string id, int level, float distance);
  void setTerrainMovementDelta(std::string id, float delta);
  void setTerrainRotationDelta(std::string id, float delta);
  float getWaterWaveHeight(std::string id);
  void setWaterWaveHeight(std::string id, float height);
  float getWaterWaveLength(std::string id);
  void setWaterWaveLength(std::string id, float length);
  float getWaterWaveSpeed(std::string id);
  void setWaterWaveSpeed(std::string id, float speed);
  void setUnitOctree(std::string id, bool octree);
  bool getUnitOctree(std::string id);
  // The range of a light is its scale; any kind's id is taken.
  float getLightRange(std::string id);
  void setLightRange(std::string id, float range);
  std::string getLightType(std::string id);
  void setLightType(std::string id, std::string type);
  // --- waypoint type and connections (q47worldWaypoints.cpp) ---
  std::string getWaypointType(std::string waypointId);
  void setWaypointType(std::string waypointId, std::string type);
  std::string createWaypointConnection(std::string waypointId);
  void deleteWaypointConnection(std::string waypointId, std::string connectionId);
  int getWaypointConnectionCount(std::string waypointId);
  std::string getWaypointConnectionId(std::string waypointId, int index);
  std::string getWaypointConnectionDestinationId(std::string waypointId, std::string connectionId);
  void setWaypointConnectionDestinationId(std::string waypointId, std::string connectionId, std::string destinationId);
  std::string getWaypointConnectionDestinationName(std::string waypointId, std::string connectionId);
  void setWaypointConnectionDestinationName(std::string waypointId, std::string connectionId, std::string name);
  float getWaypointConnectionCost(std::string waypointId, std::string connectionId);
  void setWaypointConnectionCost(std::string waypointId, std::string connectionId, float cost);

  // --- waypoint navigator (q47worldNavigator.cpp); handle 0 names no
  // navigator and gets fixed answers ---
  int createWaypointNavigator();
  bool destroyWaypointNavigator(int handle);
  void addWaypointNavigatorStart(int handle, std::string waypointId);
  void setWaypointNavigatorGoal(int handle, std::string waypointId);
  void resetWaypointNavigator(int handle);
  bool doWaypointNavigatorSearch(int handle);
  bool doWaypointNavigatorSearchStep(int handle);
  bool isWaypointNavigatorSearchComplete(int handle);
  int getWaypointNavigatorSearchIterations(int handle);
  int getWaypointNavigatorSolutionCount(int handle);
  float getWaypointNavigatorSolutionCost(int handle);
  bool moveWaypointNavigatorSolutionStart(int handle);
  bool moveWaypointNavigatorSolutionEnd(int handle);
  bool moveWaypointNavigatorSolutionNext(int handle);
  bool moveWaypointNavigatorSolutionPrevious(int handle);
  bool isWaypointNavigatorSolutionValid(int handle);
  std::string getWaypointNavigatorSolutionCurrentId(int handle);
};

}  // namespace Q47

// Registers Q47::q47world into the manager's script state (global "q47world").
void RegisterWorldModule(CScriptManager* manager);
