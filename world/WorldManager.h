#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/threads/CriticalSection.h"
#include "world/Camera.h"
#include "world/EntityKinds.h"
#include "world/Fog.h"
#include "world/Sky.h"
#include "world/Waypoint.h"
#include "world/WorldMap.h"
#include "world/WorldData.h"
#include "world/WorldMapCollection.h"

class CEntity;
class CInputKeyMap;

// The process-wide world manager: owns the world data, loads, saves and
// unloads worlds, handing every entity to the graphics, physics and sound
// engines and back, and tells the world event listeners. It also keeps the
// audio listener's refresh period and the two action key maps.
//
// Lock order: the process-wide script manager's lock (when a world script
// runs), the world lock, then the graphics, physics and sound locks the
// engines take inside the passes. WorldDataLoad, WorldLoad, WorldSave and
// WorldUnload are published with no world lock held; the three engine events
// from inside their passes, with it held.
class CWorldManager {
 public:
  // The world's folders are kept on the search paths under this key.
  static const int32_t kSearchPathKey = static_cast<int32_t>(0x80000000u);

  CWorldManager();
  virtual ~CWorldManager();
  CWorldManager(const CWorldManager&) = delete;
  CWorldManager& operator=(const CWorldManager&) = delete;

  // The world lock, re-entrant, with static storage.
  CCriticalSection& GetLock();

  // Takes a loaded world out of the engines, clears it, puts the new world's
  // folder tree on the search paths, reads the world and hands it to the
  // initialised engines. False, with nothing published, when the world file
  // does not exist; a malformed file throws CQ47Error.
  bool Load(const std::string& directory, const std::string& name, const std::string& fileName);
  // Tells the WorldSave listeners, then writes the world file. False when
  // it was not written whole.
  bool Save(const std::string& directory, const std::string& name, const std::string& fileName, bool text);
  // Tells the WorldUnload listeners, takes every entity out of the engines,
  // clears the world and drops its search paths.
  void Unload();

  // How often, in milliseconds, the audio listener follows the active camera.
  uint32_t GetListenerPeriod();
  void SetListenerPeriod(uint32_t milliseconds);

  // The entity with this id in any of the world's maps, or else among the
  // loose entities the engines' tests register; none when neither has it.
  CEntity* FindEntity(const std::string& id);

  // The actions scripts define, and the camera actions the camera controllers
  // read (filled with the default camera bindings at construction).
  CInputKeyMap& GetActionKeyMap() { return *m_actionKeyMap; }
  CInputKeyMap& GetCameraKeyMap() { return *m_cameraKeyMap; }

  CWorldData& GetData() { return m_data; }
  // The world's maps, fog and sky; callers hold the world lock.
  CWorldMap<CCursor>& GetCursors() { return m_data.GetCursors(); }
  CWorldMap<CCamera>& GetCameras() { return m_data.GetCameras(); }
  CWorldMap<CLight>& GetLights() { return m_data.GetLights(); }
  CWorldMap<CParticleSystem>& GetParticleSystems() { return m_data.GetParticleSystems(); }
  CWorldMap<CWaypoint>& GetWaypoints() { return m_data.GetWaypoints(); }
  CWorldMap<CTrigger>& GetTriggers() { return m_data.GetTriggers(); }
  CWorldMap<CBillboard>& GetBillboards() { return m_data.GetBillboards(); }
  CWorldMap<CWater>& GetWaters() { return m_data.GetWaters(); }
  CWorldMap<CTerrain>& GetTerrains() { return m_data.GetTerrains(); }
  CWorldMap<CUnit>& GetUnits() { return m_data.GetUnits(); }
  CWorldMap<CAgent>& GetAgents() { return m_data.GetAgents(); }
  CWorldMapCollection& GetCollection() { return m_data.GetCollection(); }
  CFog& GetFog() { return m_data.GetFog(); }
  CSky& GetSky() { return m_data.GetSky(); }

 private:
  // Each pass takes the world lock; a pass whose engine is not initialised
  // does nothing and publishes nothing.
  void LoadGraphics(const std::string& name);
  void LoadPhysics(const std::string& name);
  void LoadSound(const std::string& name);
  void UnloadSound();
  void UnloadPhysics();
  void UnloadGraphics();
  std::vector<CEntity*> EntitiesWithBodies();

  uint32_t m_listenerPeriod = 50;
  std::unique_ptr<CInputKeyMap> m_actionKeyMap;
  std::unique_ptr<CInputKeyMap> m_cameraKeyMap;
  CWorldData m_data;
};

// The singleton, created empty on first use.
CWorldManager* GetWorldManagerInstance();
