// q47graphics: list boxes filled from the world's maps, a waypoint's
// connections and data bags. Items are appended to what the list holds; each
// carries, as its data, the key the script acts on.
//
// The world (or scenario) is read under its lock into plain items first, and
// the list box, which takes the graphics lock, is filled afterwards: the two
// locks are never held together.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "graphics/GraphicsEngine.h"
#include "graphics/q47graphics.h"
#include "gui/GuiListBox.h"
#include "gui/GuiManager.h"
#include "core/threads/CriticalSection.h"
#include "core/DataBag.h"
#include "core/Entity.h"
#include "world/ScenarioManager.h"
#include "world/ScriptLookup.h"
#include "world/Waypoint.h"
#include "world/WorldLock.h"
#include "world/WorldManager.h"

namespace Q47 {

namespace {

// Longer texts are cut to what a list item shows.
const size_t kItemTextLimit = 1023;

struct ListItem {
  std::string text;
  std::string data;
  bool hasData = true;
};

std::string Cut(std::string text) {
  if (text.size() > kItemTextLimit) text.resize(kItemTextLimit);
  return text;
}

// Adds the items; selects the item of `selected` when it is not -1.
void Fill(int id, const std::vector<ListItem>& items, int selected = -1) {
  CGuiListBoxRef listBox = GetGraphicsEngineInstance()->GetGuiManager().GetListBox(id);
  int selectedIndex = -1;
  for (size_t i = 0; i < items.size(); ++i) {
    const int32_t index = listBox.AddItem(Cut(items[i].text), "");
    if (items[i].hasData) listBox.SetItemData(index, items[i].data);
    if (static_cast<int>(i) == selected) selectedIndex = index;
  }
  if (selectedIndex != -1) listBox.SetSelected(selectedIndex);
}

// The entities of one map by name in byte order, their ids as data; the last
// selected one in that order becomes the list's selection.
int FillFromWorldMap(int id, CWorldMapBase& map) {
  std::vector<ListItem> items;
  int selected = -1;
  unsigned int count;
  {
    CScopedLock lock(GetWorldLock());
    std::vector<CEntity*> units;
    map.GetUnits(units);
    std::stable_sort(units.begin(), units.end(),
                     [](CEntity* a, CEntity* b) { return a->GetName() < b->GetName(); });
    for (CEntity* unit : units) {
      if (map.IsSelected(unit->GetId())) selected = static_cast<int>(items.size());
      items.push_back({unit->GetName(), unit->GetId()});
    }
    count = map.Count();
  }
  Fill(id, items, selected);
  return static_cast<int>(count);
}

// "key [value]" with the key as data, in key order.
std::vector<ListItem> ItemsOf(const CDataBag& bag) {
  std::vector<ListItem> items;
  for (const auto& entry : bag.GetEntries()) items.push_back({entry.first + " [" + entry.second + "]", entry.first});
  return items;
}

CWorldManager& World() { return *GetWorldManagerInstance(); }

}  // namespace

int q47graphics::loadListboxCameras(int id) { return FillFromWorldMap(id, World().GetCameras()); }
int q47graphics::loadListboxAgents(int id) { return FillFromWorldMap(id, World().GetAgents()); }
int q47graphics::loadListboxUnits(int id) { return FillFromWorldMap(id, World().GetUnits()); }
int q47graphics::loadListboxBillboards(int id) { return FillFromWorldMap(id, World().GetBillboards()); }
int q47graphics::loadListboxWaters(int id) { return FillFromWorldMap(id, World().GetWaters()); }
int q47graphics::loadListboxTerrains(int id) { return FillFromWorldMap(id, World().GetTerrains()); }
int q47graphics::loadListboxParticleSystems(int id) { return FillFromWorldMap(id, World().GetParticleSystems()); }
int q47graphics::loadListboxLights(int id) { return FillFromWorldMap(id, World().GetLights()); }
int q47graphics::loadListboxTriggers(int id) { return FillFromWorldMap(id, World().GetTriggers()); }
int q47graphics::loadListboxWaypoints(int id) { return FillFromWorldMap(id, World().GetWaypoints()); }

int q47graphics::loadListboxWaypointConnections(int id, std::string waypointId) {
  // The list box is checked before anything is read or added.
  GetGraphicsEngineInstance()->GetGuiManager().GetListBox(id);
  std::vector<ListItem> items;
  {
    CScopedLock lock(GetWorldLock());
    CWorldMap<CWaypoint>& waypoints = World().GetWaypoints();
    CWaypoint& waypoint = dynamic_cast<CWaypoint&>(GetUnitForScript(waypoints, waypointId));
    for (const CWaypointConnection& connection : waypoint.GetConnections()) {
      CEntity* target = waypoints.Exists(connection.m_destination) ? waypoints.GetUnit(connection.m_destination)
                                                                     : nullptr;
      if (target == nullptr) {
        items.push_back({connection.m_destination + "*** Invalid ***", "", false});
        continue;
      }
      char cost[64];
      std::snprintf(cost, sizeof cost, " [Cost:%f]", connection.m_cost);
      items.push_back({target->GetName() + cost, connection.m_id.GetText()});
    }
  }
  Fill(id, items);
  return static_cast<int>(items.size());
}

int q47graphics::loadListboxEntityData(int id, std::string entityId) {
  GetGraphicsEngineInstance()->GetGuiManager().GetListBox(id);
  std::vector<ListItem> items;
  {
    CScopedLock lock(GetWorldLock());
    CEntity* entity = World().GetCollection().GetUnit(entityId);
    if (entity == nullptr) return -1;
    items = ItemsOf(entity->GetData());
  }
  Fill(id, items);
  return static_cast<int>(items.size());
}

int q47graphics::loadListboxWorldData(int id) {
  GetGraphicsEngineInstance()->GetGuiManager().GetListBox(id);
  std::vector<ListItem> items;
  {
    CScopedLock lock(GetWorldLock());
    items = ItemsOf(World().GetData().GetData());
  }
  Fill(id, items);
  return static_cast<int>(items.size());
}

int q47graphics::loadListboxScenarioData(int id) {
  GetGraphicsEngineInstance()->GetGuiManager().GetListBox(id);
  const std::vector<ListItem> items =
      GetScenarioManagerInstance()->GetData().WithData([](CDataBag& bag) { return ItemsOf(bag); });
  Fill(id, items);
  return static_cast<int>(items.size());
}

}  // namespace Q47
