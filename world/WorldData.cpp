#include "world/WorldData.h"

#include <algorithm>

#include "graphics/GraphicsEngine.h"
#include "host/archive/Archive.h"
#include "host/Q47Error.h"
#include "physics/PhysicsEngine.h"
#include "sound/SoundEngine.h"
#include "world/WorldLock.h"

namespace {

// Files before this version hold no graphics and no sound record, and their
// physics record follows the sky.
const unsigned int kEngineRecordsVersion = 1010;

}  // namespace

CWorldData::CWorldData()
    : CFolderData(Kind{GetWorldLock(), "world", "[CWorldData::Load] Successfully loaded world script", true}) {
  // The collection searches and visits the maps in this order.
  for (CWorldMapBase* map : std::vector<CWorldMapBase*>{&m_cursors, &m_units, &m_cameras, &m_agents, &m_lights,
                                                         &m_particleSystems, &m_waypoints, &m_triggers,
                                                         &m_billboards, &m_waters, &m_terrains})
    m_collection.AddMap(map);
}

CWorldData::~CWorldData() = default;

std::vector<CWorldMapBase*> CWorldData::GetPassOrder() {
  return {&m_particleSystems, &m_units,  &m_billboards, &m_waters,   &m_terrains, &m_agents,
          &m_waypoints,       &m_lights, &m_triggers,   &m_cameras, &m_cursors};
}

std::vector<CSerializable*> CWorldData::GetFileOrder() {
  return {&m_cursors, &m_cameras, &m_lights,   &m_particleSystems, &m_units, &m_billboards,
          &m_waters,  &m_terrains, &m_waypoints, &m_triggers,       &m_agents};
}

void CWorldData::Clear() {
  CScopedLock lock(GetWorldLock());
  CFolderData::Clear();
  for (CWorldMapBase* map : std::vector<CWorldMapBase*>{&m_cursors, &m_units, &m_agents, &m_lights,
                                                         &m_particleSystems, &m_cameras, &m_waypoints, &m_triggers,
                                                         &m_billboards, &m_waters, &m_terrains})
    map->Clear();
  m_sky.Clear();
}

bool CWorldData::Write(CArchive& archive) {
  CScopedLock lock(GetWorldLock());
  WriteScriptName(archive);
  GetGraphicsEngineInstance()->Write(archive);
  GetPhysicsEngineInstance()->Write(archive);
  GetSoundEngineInstance()->Write(archive);
  m_fog.Write(archive);
  m_sky.Write(archive);
  m_data.Write(archive);
  for (CSerializable* map : GetFileOrder()) map->Write(archive);
  return true;
}

bool CWorldData::Read(CArchive& archive) {
  CScopedLock lock(GetWorldLock());
  archive.Expect("-Script");
  archive.Read(m_scriptName);
  const bool engineRecords = archive.IsVersionAtLeast(kEngineRecordsVersion);
  if (engineRecords) {
    GetGraphicsEngineInstance()->Read(archive);
    GetPhysicsEngineInstance()->Read(archive);
    GetSoundEngineInstance()->Read(archive);
  }
  m_fog.Read(archive);
  m_sky.Read(archive);
  if (!engineRecords) GetPhysicsEngineInstance()->Read(archive);
  if (!m_data.Read(archive))
    throw CQ47Error("Error reading:%s, Unexpected end of file", archive.GetFileName().c_str());
  for (CSerializable* map : GetFileOrder()) map->Read(archive);
  return true;
}

void CWorldData::RemoveInvalidWaypointConnections() {
  CScopedLock lock(GetWorldLock());
  std::vector<CEntity*> waypoints;
  m_waypoints.GetUnits(waypoints);
  for (CEntity* entity : waypoints) {
    auto& connections = dynamic_cast<CWaypoint&>(*entity).GetConnections();
    connections.erase(std::remove_if(connections.begin(), connections.end(),
                                     [this](CWaypointConnection& connection) {
                                       return !m_waypoints.Exists(connection.m_destination);
                                     }),
                      connections.end());
  }
}
