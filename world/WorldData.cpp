#include "world/WorldData.h"

#include <algorithm>

#include "graphics/GraphicsEngine.h"
#include "core/archive/Archive.h"
#include "core/archive/AutoArchive.h"
#include "core/archive/SerializableFile.h"
#include "core/LogManager.h"
#include "core/Q47Error.h"
#include "host/script/ScriptManager.h"
#include "core/Utilities.h"
#include "physics/PhysicsEngine.h"
#include "sound/SoundEngine.h"
#include "world/DataFolder.h"
#include "world/WorldLock.h"

namespace {

const char kDefaultScriptName[] = "world";
// Files before this version hold no graphics and no sound record, and their
// physics record follows the sky.
const unsigned int kEngineRecordsVersion = 1010;

}  // namespace

CWorldData::CWorldData() : m_scriptName(kDefaultScriptName) {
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
  m_name.clear();
  m_directory.clear();
  m_fileName.clear();
  m_scriptName = kDefaultScriptName;
  m_data.Clear();
  for (CWorldMapBase* map : std::vector<CWorldMapBase*>{&m_cursors, &m_units, &m_agents, &m_lights,
                                                         &m_particleSystems, &m_cameras, &m_waypoints, &m_triggers,
                                                         &m_billboards, &m_waters, &m_terrains})
    map->Clear();
  m_sky.Clear();
}

std::string CWorldData::MakePath(const std::string& directory, const std::string& name) {
  return JoinDataPath(directory, name);
}

std::string CWorldData::GetPath() {
  CScopedLock lock(GetWorldLock());
  return MakePath(m_directory, m_name);
}

void CWorldData::RunScript(const std::string& scriptName) {
  if (GetScriptManagerInstance()->LoadFile(GetPath() + "/" + scriptName))
    GetLogManagerInstance()->Write("[CWorldData::Load] Successfully loaded world script");
}

void CWorldData::SetScriptName(const std::string& scriptName) {
  CScopedLock scripts(GetScriptManagerInstance()->GetLock());
  CScopedLock lock(GetWorldLock());
  m_scriptName = scriptName;
  if (!scriptName.empty()) RunScript(scriptName);
}

bool CWorldData::Load(const std::string& directory, const std::string& name, const std::string& fileName) {
  CScopedLock scripts(GetScriptManagerInstance()->GetLock());
  CScopedLock lock(GetWorldLock());
  m_name = name;
  m_directory = directory;
  m_fileName = fileName;
  const std::string path = JoinDataPath(JoinDataPath(directory, name), fileName);
  if (!FileExists(path)) return false;
  // The header is checked before the script runs: a file of another kind
  // runs nothing.
  CAutoArchive archive(path, false, GetTypeName(), GetMinimumVersion(), nullptr);
  // The script named before the read runs; the file's own script name only
  // replaces it.
  RunScript(m_scriptName);
  return Read(archive);
}

bool CWorldData::Save(const std::string& directory, const std::string& name, const std::string& fileName,
                      bool text) {
  CScopedLock lock(GetWorldLock());
  const bool hadFolder = !m_name.empty() || !m_directory.empty();
  const std::string previousFolder = GetPath();
  m_name = name;
  m_directory = directory;
  m_fileName = fileName;
  const std::string folder = JoinDataPath(directory, name);
  CarryDataFolder(hadFolder, previousFolder, folder);
  return SaveSerializableFile(*this, JoinDataPath(folder, fileName), text);
}

bool CWorldData::Write(CArchive& archive) {
  CScopedLock lock(GetWorldLock());
  if (archive.Write("-Script") && archive.WriteSpaces(1) && archive.Write(m_scriptName)) archive.NewLine(0);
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

std::string CWorldData::GetName() {
  CScopedLock lock(GetWorldLock());
  return m_name;
}

std::string CWorldData::GetDirectory() {
  CScopedLock lock(GetWorldLock());
  return m_directory;
}

std::string CWorldData::GetFileName() {
  CScopedLock lock(GetWorldLock());
  return m_fileName;
}

std::string CWorldData::GetScriptName() {
  CScopedLock lock(GetWorldLock());
  return m_scriptName;
}
