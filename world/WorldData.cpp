/*
 * Puts the world's entity maps into the orders their users need, and writes and reads them
 * together with the engine records, fog, sky and data bag. Each kind in the entity table gives its
 * map one place per order; SortedBy turns a chosen place into a list, from which the collection,
 * the engine passes, the file and the clearing take theirs. Write and Read must go through the
 * records in the same sequence, so a change to one needs the other.
 */
#include "world/WorldData.h"

#include <algorithm>

#include "graphics/GraphicsEngine.h"
#include "core/archive/Archive.h"
#include "physics/PhysicsEngine.h"
#include "sound/SoundEngine.h"
#include "world/WorldLock.h"

namespace {

// Files before this version hold no graphics and no sound record, and their
// physics record follows the sky.
const unsigned int kEngineRecordsVersion = 1010;

}  // namespace

// The maps are declared ahead of the collection, so they exist before it takes their pointers and
// outlive it on destruction.
CWorldData::CWorldData()
    : CFolderData(Kind{GetWorldLock(), "world", "[CWorldData::Load] Successfully loaded world script", true,
                       "[CWorldData::Load] The world was loaded or unloaded again while its script ran"}) {
  for (const MapPlaces& places : SortedBy(&MapPlaces::search)) m_collection.AddMap(places.map);
}

CWorldData::~CWorldData() = default;

std::vector<CWorldData::MapPlaces> CWorldData::GetMapPlaces() {
// Each row names its map twice, once through each base class, so no caller has to cast between the
// two.
#define Q47_WORLD_MAP_PLACES(Stem, Maps, Bit, Tag, Collidable, LineBreak, Search, Pass, File, Clear, Graphics) \
  MapPlaces{&m_##Maps, &m_##Maps, Search, Pass, File, Clear, Graphics},
  return {Q47_ENTITY_KINDS(Q47_WORLD_MAP_PLACES)};
#undef Q47_WORLD_MAP_PLACES
}

std::vector<CWorldData::MapPlaces> CWorldData::SortedBy(int MapPlaces::*place) {
  std::vector<MapPlaces> maps = GetMapPlaces();
  // Stable, so maps with equal places keep their table order: places 2, 1, 1 for A, B, C give B,
  // C, A.
  std::stable_sort(maps.begin(), maps.end(),
                   [place](const MapPlaces& a, const MapPlaces& b) { return a.*place < b.*place; });
  return maps;
}

std::vector<CWorldMapBase*> CWorldData::GetPassOrder() {
  std::vector<CWorldMapBase*> maps;
  for (const MapPlaces& places : SortedBy(&MapPlaces::pass)) maps.push_back(places.map);
  return maps;
}

std::vector<CWorldMapBase*> CWorldData::GetGraphicsStep(int step) {
  std::vector<CWorldMapBase*> maps;
  for (const MapPlaces& places : SortedBy(&MapPlaces::pass))
    if (places.graphics == step) maps.push_back(places.map);
  return maps;
}

// Both Write and Read rely on this order; moving a file place in the table would hand the records
// of existing files to the wrong maps.
std::vector<CSerializable*> CWorldData::GetFileOrder() {
  std::vector<CSerializable*> records;
  for (const MapPlaces& places : SortedBy(&MapPlaces::file)) records.push_back(places.record);
  return records;
}

void CWorldData::Clear() {
  CScopedLock lock(GetWorldLock());
  CFolderData::Clear();
  for (const MapPlaces& places : SortedBy(&MapPlaces::clear)) places.map->Clear();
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
  // A version 1009 file leaves the graphics and sound engines' settings untouched and goes on with
  // fog, sky, physics, bag and maps.
  const bool engineRecords = archive.IsVersionAtLeast(kEngineRecordsVersion);
  if (engineRecords) {
    GetGraphicsEngineInstance()->Read(archive);
    GetPhysicsEngineInstance()->Read(archive);
    GetSoundEngineInstance()->Read(archive);
  }
  m_fog.Read(archive);
  m_sky.Read(archive);
  if (!engineRecords) GetPhysicsEngineInstance()->Read(archive);
  m_data.ReadWhole(archive);
  for (CSerializable* map : GetFileOrder()) map->Read(archive);
  return true;
}

void CWorldData::RemoveInvalidWaypointConnections() {
  CScopedLock lock(GetWorldLock());
  std::vector<CEntity*> waypoints;
  m_Waypoints.GetUnits(waypoints);
  for (CEntity* entity : waypoints) {
    auto& connections = dynamic_cast<CWaypoint&>(*entity).GetConnections();
    // Connections that stay keep their order: with C gone, B, C, D becomes B, D. No waypoint is
    // removed here, so one pass is enough.
    connections.erase(std::remove_if(connections.begin(), connections.end(),
                                     [this](CWaypointConnection& connection) {
                                       return !m_Waypoints.Exists(connection.m_destination);
                                     }),
                      connections.end());
  }
}
