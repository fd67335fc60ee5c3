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
