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
// Every operation holds the world lock, except while the world script runs
// (CFolderData).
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
  // The maps the graphics pass adds at that step, in pass order.
  std::vector<CWorldMapBase*> GetGraphicsStep(int step);

#define Q47_WORLD_MAP_GETTER(Stem, Maps, ...) \
  CWorldMap<C##Stem>& Get##Maps() { return m_##Maps; }
  Q47_ENTITY_KINDS(Q47_WORLD_MAP_GETTER)
#undef Q47_WORLD_MAP_GETTER
  CWorldMapCollection& GetCollection() { return m_collection; }
  CFog& GetFog() { return m_fog; }
  CSky& GetSky() { return m_sky; }
  // Callers hold the world lock.
  CDataBag& GetData() { return m_data; }

 private:
  // Each map with its places in the world's orders, from the kind table.
  struct MapPlaces {
    CWorldMapBase* map;
    CSerializable* record;
    int search, pass, file, clear, graphics;
  };
  std::vector<MapPlaces> GetMapPlaces();
  // The maps sorted by one of their places.
  std::vector<MapPlaces> SortedBy(int MapPlaces::*place);
  // The maps in the order of the world file.
  std::vector<CSerializable*> GetFileOrder();

#define Q47_WORLD_MAP_MEMBER(Stem, Maps, ...) CWorldMap<C##Stem> m_##Maps{#Maps};
  Q47_ENTITY_KINDS(Q47_WORLD_MAP_MEMBER)
#undef Q47_WORLD_MAP_MEMBER
  CWorldMapCollection m_collection;
  CFog m_fog;
  CSky m_sky;
};
