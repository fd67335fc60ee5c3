// q47graphics: list boxes filled from the world's maps, a waypoint's
// connections and data bags. Items are appended to what the list holds; each
// carries, as its data, the key the script acts on.
//
// The world (or scenario) is read under its lock into plain items first, and
// the list box, which takes the graphics lock, is filled afterwards: the two
// locks are never held together.
#include "worldscript/q47graphicsWorldLists.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "graphics/script/q47graphics.h"
#include "gui/GuiHost.h"
#include "gui/controls/GuiListBox.h"
#include "gui/GuiManager.h"
#include "host/script/ScriptClassBinder.h"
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

// One row to be added, held as copied strings, so that Fill can run after the world lock is
// released without touching an entity.
struct ListItem {
  std::string text;
  std::string data;
  // Braces with two values leave this true. Only a row without a usable key passes false, and Fill
  // then sets no data for it.
  bool hasData = true;
};

// Takes its text by value, so the caller's item keeps the full string. The limit counts bytes: a
// text of 1030 bytes keeps its first 1023.
std::string Cut(std::string text) {
  if (text.size() > kItemTextLimit) text.resize(kItemTextLimit);
  return text;
}

// Adds the items; selects the item of `selected` when it is not -1.
void Fill(int id, const std::vector<ListItem>& items, int selected = -1) {
  // Looked up once before the loop, so an id that names no list box raises its error before any
  // item is added.
  CGuiListBoxRef listBox = GetGuiHostInstance()->GetGuiManager().GetListBox(id);
  // An index in the list box, whereas `selected` is a position in `items`; the loop translates one
  // into the other.
  int selectedIndex = -1;
  for (size_t i = 0; i < items.size(); ++i) {
    // The returned index must be used for the new item, not i, because the list may already have
    // held items before this call.
    const int32_t index = listBox.AddItem(Cut(items[i].text), "");
    // Only the text is cut. The data goes in whole, so a long key still matches its entry.
    if (items[i].hasData) listBox.SetItemData(index, items[i].data);
    if (static_cast<int>(i) == selected) selectedIndex = index;
  }
  // Done once, after the last item is in. Without a selected item this call is left out and the
  // list's selection is not set here.
  if (selectedIndex != -1) listBox.SetSelected(selectedIndex);
}

// The entities of one map by name in byte order, their ids as data; the last
// selected one in that order becomes the list's selection.
int FillFromWorldMap(int id, CWorldMapBase& map) {
  // Items, selection and count are declared outside the locked block because they are used after
  // the lock is gone.
  std::vector<ListItem> items;
  int selected = -1;
  unsigned int count;
  {
    // Held from the listing until the last name and id are copied, because the pointers in `units`
    // are good only while no other thread can delete an entity. The block closes before Fill,
    // which takes the graphics lock.
    CScopedLock lock(GetWorldLock());
    std::vector<CEntity*> units;
    map.GetUnits(units);
    // Byte order puts "Zoo" before "apple", since capital letters have lower codes. The stable
    // sort leaves entities of equal name in the order the map listed them, so the list looks the
    // same at each filling.
    std::stable_sort(units.begin(), units.end(),
                     [](CEntity* a, CEntity* b) { return a->GetName() < b->GetName(); });
    for (CEntity* unit : units) {
      // The current size is the position the next push_back fills. With A, B and C in the list and
      // B and C selected, this is set to 1 and then to 2, so C wins.
      if (map.IsSelected(unit->GetId())) selected = static_cast<int>(items.size());
      items.push_back({unit->GetName(), unit->GetId()});
    }
    // Counted under the same lock as the listing, so the number returned belongs to the items just
    // collected even if entities come or go before Fill runs.
    count = map.Count();
  }
  Fill(id, items, selected);
  return static_cast<int>(count);
}

// "key [value]" with the key as data, in key order.
std::vector<ListItem> ItemsOf(const CDataBag& bag) {
  std::vector<ListItem> items;
  // An entry "hp" with value "10" becomes the text "hp [10]" with "hp" as data. The strings are
  // copies, so the result can be used after the bag's lock is released.
  for (const auto& entry : bag.GetEntries()) items.push_back({entry.first + " [" + entry.second + "]", entry.first});
  return items;
}

// Takes no lock itself; callers that read entities or data through it hold the world lock while
// they do.
CWorldManager& World() { return *GetWorldManagerInstance(); }

}  // namespace

// This and the nine functions after it differ only in the map they pass. The map reference is
// fetched before the world lock is taken; the entities in it are read inside FillFromWorldMap,
// under the lock.
int q47graphicsWorldLists::loadListboxCameras(int id) { return FillFromWorldMap(id, World().GetCameras()); }
int q47graphicsWorldLists::loadListboxAgents(int id) { return FillFromWorldMap(id, World().GetAgents()); }
// The manager's GetUnits returns the map of a single kind. The GetUnits called in FillFromWorldMap
// is another method, which lists the entities of whichever map it is given.
int q47graphicsWorldLists::loadListboxUnits(int id) { return FillFromWorldMap(id, World().GetUnits()); }
int q47graphicsWorldLists::loadListboxBillboards(int id) { return FillFromWorldMap(id, World().GetBillboards()); }
int q47graphicsWorldLists::loadListboxWaters(int id) { return FillFromWorldMap(id, World().GetWaters()); }
int q47graphicsWorldLists::loadListboxTerrains(int id) { return FillFromWorldMap(id, World().GetTerrains()); }
int q47graphicsWorldLists::loadListboxParticleSystems(int id) { return FillFromWorldMap(id, World().GetParticleSystems()); }
int q47graphicsWorldLists::loadListboxLights(int id) { return FillFromWorldMap(id, World().GetLights()); }
int q47graphicsWorldLists::loadListboxTriggers(int id) { return FillFromWorldMap(id, World().GetTriggers()); }
int q47graphicsWorldLists::loadListboxWaypoints(int id) { return FillFromWorldMap(id, World().GetWaypoints()); }

// Lists the connections in the order the waypoint holds them, unsorted, and returns how many rows
// were added, including those whose target is missing.
int q47graphicsWorldLists::loadListboxWaypointConnections(int id, std::string waypointId) {
  // The list box is checked before anything is read or added.
  GetGuiHostInstance()->GetGuiManager().GetListBox(id);
  std::vector<ListItem> items;
  {
    CScopedLock lock(GetWorldLock());
    CWorldMap<CWaypoint>& waypoints = World().GetWaypoints();
    // An unknown waypoint id raises the script error here. Leaving the block by exception releases
    // the world lock, and the list box has not been changed yet.
    CWaypoint& waypoint = dynamic_cast<CWaypoint&>(GetUnitForScript(waypoints, waypointId));
    for (const CWaypointConnection& connection : waypoint.GetConnections()) {
      // Exists is asked first because a single map's GetUnit throws for an id it does not hold,
      // and one connection to a deleted waypoint would then stop the whole list.
      CEntity* target = waypoints.Exists(connection.m_destination) ? waypoints.GetUnit(connection.m_destination)
                                                                     : nullptr;
      if (target == nullptr) {
        // The row shows the missing waypoint's id, as there is no name left to show. It carries no
        // data, so the script gets no key from it.
        items.push_back({connection.m_destination + "*** Invalid ***", "", false});
        continue;
      }
      char cost[64];
      // A cost of 2.5 gives " [Cost:2.500000]". snprintf never writes past the buffer; a longer
      // text would be cut.
      std::snprintf(cost, sizeof cost, " [Cost:%f]", connection.m_cost);
      // The data is the id of the connection, not of the waypoint it leads to, so the script can
      // act on the connection itself.
      items.push_back({target->GetName() + cost, connection.m_id.GetText()});
    }
  }
  // No selection is passed, so the list's selected item is not set here.
  Fill(id, items);
  return static_cast<int>(items.size());
}

int q47graphicsWorldLists::loadListboxEntityData(int id, std::string entityId) {
  // Called only for the error it raises on a wrong control id; the result is dropped and Fill
  // looks the box up again. A bad list box is therefore reported even when the entity id is
  // unknown too.
  GetGuiHostInstance()->GetGuiManager().GetListBox(id);
  std::vector<ListItem> items;
  {
    CScopedLock lock(GetWorldLock());
    // The collection spans every kind and answers an unknown id with null, where a single kind's
    // map would throw. That is why a plain test follows instead of a script error.
    CEntity* entity = World().GetCollection().GetUnit(entityId);
    // The early return releases the world lock and leaves the list as it was. -1 keeps this case
    // apart from 0, which means an entity whose data bag is empty.
    if (entity == nullptr) return -1;
    // Copied into plain items while the lock keeps the entity alive; the entity is not used after
    // this block.
    items = ItemsOf(entity->GetData());
  }
  Fill(id, items);
  return static_cast<int>(items.size());
}

int q47graphicsWorldLists::loadListboxWorldData(int id) {
  // As in loadListboxEntityData, this raises the error for a wrong control id before the world
  // lock is taken.
  GetGuiHostInstance()->GetGuiManager().GetListBox(id);
  std::vector<ListItem> items;
  {
    CScopedLock lock(GetWorldLock());
    // The first GetData gives the world's data object, the second the bag of keys and values
    // inside it.
    items = ItemsOf(World().GetData().GetData());
  }
  Fill(id, items);
  return static_cast<int>(items.size());
}

int q47graphicsWorldLists::loadListboxScenarioData(int id) {
  GetGuiHostInstance()->GetGuiManager().GetListBox(id);
  // The scenario is read through WithData, not under the world lock. The function passed in
  // returns finished copies, so no reference to the bag is kept once WithData returns and Fill can
  // run on its own.
  const std::vector<ListItem> items =
      GetScenarioManagerInstance()->GetData().WithData([](CDataBag& bag) { return ItemsOf(bag); });
  Fill(id, items);
  return static_cast<int>(items.size());
}

}  // namespace Q47

// Makes the list functions known to a script state's binder by passing it each row of the table
// with the one shared object.
void BindGraphicsWorldListRows(ScriptClassBinder& binder) {
  using Q47::q47graphicsWorldLists;
  // Holds nothing, so one serves every script state.
  static q47graphicsWorldLists lists;
  // Each row holds the script name, the method and a help text, whose parts are divided by "|":
  // arguments, result, effect, then requirements and errors. A new list function needs a row here
  // as well as its method, because only the rows are registered. The help repeats the 1023 limit
  // and the error texts, so a change to those must be made here too.
  static const ScriptFunction<q47graphicsWorldLists> functions[] = {
      {"loadListboxCameras", &q47graphicsWorldLists::loadListboxCameras,
       "id: a list box's id | the number of cameras in the world | Appends an item per camera, ordered by name in "
       "byte order, with the name as its text and the camera's id as its data, and selects the item of the world's "
       "selected camera, when there is one, as setListboxSelection does. | needs an initialised device; an id that "
       "names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetListBox] List box not found:N\""},
      {"loadListboxAgents", &q47graphicsWorldLists::loadListboxAgents,
       "id: a list box's id | the number of agents in the world | Appends an item per agent, ordered by name in byte "
       "order, with the name as its text and the agent's id as its data, and selects the item of the world's "
       "selected agent, when there is one, as setListboxSelection does. | needs an initialised device; an id that "
       "names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetListBox] List box not found:N\""},
      {"loadListboxUnits", &q47graphicsWorldLists::loadListboxUnits,
       "id: a list box's id | the number of units in the world | Appends an item per unit, ordered by name in byte "
       "order, with the name as its text and the unit's id as its data, and selects the item of the world's selected "
       "unit, when there is one, as setListboxSelection does. | needs an initialised device; an id that names no "
       "control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetListBox] List box not found:N\""},
      {"loadListboxBillboards", &q47graphicsWorldLists::loadListboxBillboards,
       "id: a list box's id | the number of billboards in the world | Appends an item per billboard, ordered by name "
       "in byte order, with the name as its text and the billboard's id as its data, and selects the item of the "
       "world's selected billboard, when there is one, as setListboxSelection does. | needs an initialised device; "
       "an id that names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of "
       "another kind: \"[CGuiManager::GetListBox] List box not found:N\""},
      {"loadListboxWaters", &q47graphicsWorldLists::loadListboxWaters,
       "id: a list box's id | the number of waters in the world | Appends an item per water, ordered by name in byte "
       "order, with the name as its text and the water's id as its data, and selects the item of the world's "
       "selected water, when there is one, as setListboxSelection does. | needs an initialised device; an id that "
       "names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetListBox] List box not found:N\""},
      {"loadListboxTerrains", &q47graphicsWorldLists::loadListboxTerrains,
       "id: a list box's id | the number of terrains in the world | Appends an item per terrain, ordered by name in "
       "byte order, with the name as its text and the terrain's id as its data, and selects the item of the world's "
       "selected terrain, when there is one, as setListboxSelection does. | needs an initialised device; an id that "
       "names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetListBox] List box not found:N\""},
      {"loadListboxParticleSystems", &q47graphicsWorldLists::loadListboxParticleSystems,
       "id: a list box's id | the number of particle systems in the world | Appends an item per particle system, "
       "ordered by name in byte order, with the name as its text and the particle system's id as its data, and "
       "selects the item of the world's selected particle system, when there is one, as setListboxSelection does. | "
       "needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected "
       "element:N\"; a control of another kind: \"[CGuiManager::GetListBox] List box not found:N\""},
      {"loadListboxLights", &q47graphicsWorldLists::loadListboxLights,
       "id: a list box's id | the number of lights in the world | Appends an item per light, ordered by name in byte "
       "order, with the name as its text and the light's id as its data, and selects the item of the world's "
       "selected light, when there is one, as setListboxSelection does. | needs an initialised device; an id that "
       "names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetListBox] List box not found:N\""},
      {"loadListboxTriggers", &q47graphicsWorldLists::loadListboxTriggers,
       "id: a list box's id | the number of triggers in the world | Appends an item per trigger, ordered by name in "
       "byte order, with the name as its text and the trigger's id as its data, and selects the item of the world's "
       "selected trigger, when there is one, as setListboxSelection does. | needs an initialised device; an id that "
       "names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetListBox] List box not found:N\""},
      {"loadListboxWaypoints", &q47graphicsWorldLists::loadListboxWaypoints,
       "id: a list box's id | the number of waypoints in the world | Appends an item per waypoint, ordered by name in "
       "byte order, with the name as its text and the waypoint's id as its data, and selects the item of the world's "
       "selected waypoint, when there is one, as setListboxSelection does. | needs an initialised device; an id that "
       "names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetListBox] List box not found:N\""},
      {"loadListboxWaypointConnections", &q47graphicsWorldLists::loadListboxWaypointConnections,
       "id: a list box's id; waypointId: the waypoint's id | the number of the waypoint's connections | Appends an "
       "item per connection in stored order: \"NAME [Cost:C]\" with the target's name, the cost with six decimals "
       "and the connection's id as data, or, for a target that no longer exists, its id followed by \"*** Invalid "
       "***\" without data. | needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] "
       "Cannot find selected element:N\"; a control of another kind: \"[CGuiManager::GetListBox] List box not "
       "found:N\"; an unknown waypoint: \"[CWorldMap::GetUnit] Unit not found.\""},
      {"loadListboxEntityData", &q47graphicsWorldLists::loadListboxEntityData,
       "id: a list box's id; entityId: the id of an entity of any kind | the number of entries; -1, adding nothing, "
       "when no entity has the id | Appends an item \"key [value]\" per entry of the entity's data bag, in key "
       "order, with the key as the item's data (texts cut at 1023 characters). | needs an initialised device; an id "
       "that names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another "
       "kind: \"[CGuiManager::GetListBox] List box not found:N\""},
      {"loadListboxWorldData", &q47graphicsWorldLists::loadListboxWorldData,
       "id: a list box's id | the number of entries | Appends an item \"key [value]\" per entry of the world's data "
       "bag, in key order, with the key as the item's data (texts cut at 1023 characters). | needs an initialised "
       "device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control "
       "of another kind: \"[CGuiManager::GetListBox] List box not found:N\""},
      {"loadListboxScenarioData", &q47graphicsWorldLists::loadListboxScenarioData,
       "id: a list box's id | the number of entries | Appends an item \"key [value]\" per entry of the scenario's "
       "data bag, in key order, with the key as the item's data (texts cut at 1023 characters). | needs an "
       "initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected "
       "element:N\"; a control of another kind: \"[CGuiManager::GetListBox] List box not found:N\""},
  };
  // The loop runs over the whole array, so a row added to the table needs no change here.
  for (const ScriptFunction<q47graphicsWorldLists>& function : functions) binder.RegisterFunction(function, &lists);
}

// Registers the graphics module with BindGraphicsWorldListRows as an extra argument; the world
// lists reach the module through that function pointer. Use it where the scripts of this manager
// need the loadListbox functions of this table.
void RegisterGraphicsModuleWithWorldLists(CScriptManager* manager) {
  RegisterGraphicsModule(manager, &BindGraphicsWorldListRows);
}
