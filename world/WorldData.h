#pragma once

#include <string>
#include <vector>

#include "world/Camera.h"
#include "world/EntityKinds.h"
#include "world/FolderData.h"
#include "world/Fog.h"
#include "world/Sky.h"
#include "world/Waypoint.h"
#include "world/WorldMap.h"
#include "world/WorldMapCollection.h"

// The loaded world: its folder, data file, script (the script name "world"
// until another is named) and data bag, its fog, sky and the eleven entity
// maps with the collection over them. Saved as the "Q47WORLDDATA" file.
//
// Every operation holds the world lock. Operations that run the world script
// take the process-wide script manager's lock before it.
class CWorldData : public CFolderData {
 public:
  CWorldData();
  ~CWorldData() override;

  // Empty names, the script name "world", an empty bag, empty maps and a
  // reset sky. The fog keeps its values until the next file is read.
  void Clear() override;

  bool Write(CArchive& archive) override;
  bool Read(CArchive& archive) override;
  unsigned int GetVersion() override { return 1010; }
  unsigned int GetMinimumVersion() override { return 1; }
  const char* GetTypeName() override { return "Q47WORLDDATA"; }

  // Erases every waypoint connection whose destination is gone.
  void RemoveInvalidWaypointConnections();

  // The maps in the order the engines' passes visit them.
  std::vector<CWorldMapBase*> GetPassOrder();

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
  // Callers hold the world lock.
  CDataBag& GetData() { return m_data; }

 private:
  // The maps in the order of the world file.
  std::vector<CSerializable*> GetFileOrder();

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
