#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/threads/CriticalSection.h"
#include "world/Camera.h"
#include "world/EntityKinds.h"
#include "world/Fog.h"
#include "world/Sky.h"
#include "world/Waypoint.h"
#include "world/WorldMap.h"
#include "world/WorldMapCollection.h"

class CEntity;
class CInputKeyMap;

// The process-wide world manager. For now it holds what the engines and the
// script modules ask of it before worlds load and save: the world lock, the
// audio listener's refresh period, the eleven entity maps with their
// collection, fog and sky, the entity lookup by id and the two action key
// maps.
class CWorldManager {
 public:
  CWorldManager();
  virtual ~CWorldManager();
  CWorldManager(const CWorldManager&) = delete;
  CWorldManager& operator=(const CWorldManager&) = delete;

  // Guards the world manager, the world data and the entity maps. Taken
  // before the graphics, physics and sound locks, never after them.
  CCriticalSection& GetLock() { return m_lock; }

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
  // The world's maps, fog and sky; callers hold the world lock.
  CWorldMap<CCursor>& GetCursors() { return m_cursors; }
  CWorldMap<CCamera>& GetCameras() { return m_cameras; }
  CWorldMap<CLight>& GetLights() { return m_lights; }
  CWorldMap<CParticleSystem>& GetParticleSystems() { return m_particleSystems; }
  CWorldMap<CWaypoint>& GetWaypoints() { return m_waypoints; }
  CWorldMap<CTrigger>& GetTriggers() { return m_triggers; }
  CWorldMap<CBillboard>& GetBillboards() { return m_billboards; }
  CWorldMap<CWater>& GetWaters() { return m_waters; }
  CWorldMap<CTerrain>& GetTerrains() { return m_terrains; }
  CWorldMap<CUnit>& GetUnits() { return m_units; }
  CWorldMap<CAgent>& GetAgents() { return m_agents; }
  CWorldMapCollection& GetCollection() { return m_collection; }
  CFog& GetFog() { return m_fog; }
  CSky& GetSky() { return m_sky; }

 private:
  CCriticalSection m_lock;
  uint32_t m_listenerPeriod = 50;
  std::unique_ptr<CInputKeyMap> m_actionKeyMap;
  std::unique_ptr<CInputKeyMap> m_cameraKeyMap;
  CWorldMap<CCursor> m_cursors{"Cursors"};
  CWorldMap<CCamera> m_cameras{"Cameras"};
  CWorldMap<CLight> m_lights{"Lights"};
  CWorldMap<CParticleSystem> m_particleSystems{"ParticleSystems"};
  CWorldMap<CWaypoint> m_waypoints{"Waypoints"};
  CWorldMap<CTrigger> m_triggers{"Triggers"};
  CWorldMap<CBillboard> m_billboards{"Billboards"};
  CWorldMap<CWater> m_waters{"Waters"};
  CWorldMap<CTerrain> m_terrains{"Terrains"};
  CWorldMap<CUnit> m_units{"Units"};
  CWorldMap<CAgent> m_agents{"Agents"};
  CWorldMapCollection m_collection;
  CFog m_fog;
  CSky m_sky;
};

// The singleton, created empty on first use.
CWorldManager* GetWorldManagerInstance();
