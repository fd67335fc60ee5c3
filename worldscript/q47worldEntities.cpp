#include <vector>

#include "host/script/ScriptClassBinder.h"
#include "host/script/ScriptManager.h"
#include "world/Entity.h"
#include "world/WorldManager.h"
#include "worldscript/WorldScriptSupport.h"
#include "worldscript/q47world.h"

// Generic entity operations: any kind, found by id through the collection.
// Ids no map holds raise the map's not-found text as a script error, except
// where a function answers for them (exists, selection).

namespace {

CWorldMapCollection& Collection() { return ScriptWorld().GetCollection(); }

}  // namespace

namespace Q47 {

bool q47world::entityExists(std::string id) { return Collection().Exists(id); }

unsigned int q47world::getEntityTypeId(std::string id) { return GetEntityForScript(id).GetTypeId(); }

void q47world::selectEntity(std::string id) { Collection().Select(id); }

void q47world::deselectEntity(std::string id) { Collection().Deselect(id); }

bool q47world::isEntitySelected(std::string id) { return Collection().IsSelected(id); }

void q47world::deselectAll() { Collection().DeselectAll(); }

LuaHandle q47world::getSelectedEntity() {
  lua_State* L = m_scriptManager->GetCallState()->GetCState();
  LuaStackTopGuard top(L);
  CEntity* first = Collection().GetSelectedUnit(0);
  if (first == nullptr) {
    lua_pushnil(L);
  } else {
    const std::string id = first->GetId();
    lua_pushlstring(L, id.data(), id.size());
  }
  return ScriptGetHandle(L, lua_gettop(L));
}

unsigned int q47world::getNumberOfSelectedEntities() { return Collection().SelectedCount(); }

void q47world::forEachEntity(std::string functionName) {
  CallForEachEntityId(m_scriptManager, functionName, EntityIdsForWalk(Collection()));
}

void q47world::forEachSelectedEntity(std::string functionName) {
  std::vector<std::string> selected;
  for (std::string& id : EntityIdsForWalk(Collection())) {
    if (Collection().IsSelected(id)) selected.push_back(std::move(id));
  }
  CallForEachEntityId(m_scriptManager, functionName, selected);
}

std::string q47world::getEntityName(std::string id) { return GetEntityForScript(id).GetName(); }

void q47world::setEntityName(std::string id, std::string name) { GetEntityForScript(id).SetName(name); }

std::string q47world::getEntityPosition(std::string id) {
  return VectorToScript(GetEntityForScript(id).GetPosition());
}

void q47world::setEntityPosition(std::string id, std::string position) {
  GetEntityForScript(id).SetPosition(VectorFromScript(position));
}

std::string q47world::getEntityScale(std::string id) { return VectorToScript(GetEntityForScript(id).GetScale()); }

void q47world::setEntityScale(std::string id, std::string scale) {
  GetEntityForScript(id).SetScale(VectorFromScript(scale));
}

std::string q47world::getEntityRotation(std::string id) {
  return VectorToScript(GetEntityForScript(id).GetRotation());
}

void q47world::setEntityRotation(std::string id, std::string rotation) {
  GetEntityForScript(id).SetRotation(VectorFromScript(rotation));
}

bool q47world::getEntityEditMode(std::string id) { return GetEntityForScript(id).GetEditMode(); }

void q47world::setEntityEditMode(std::string id, bool editMode) {
  CEntity& entity = GetEntityForScript(id);
  entity.SetEditMode(editMode);
  entity.Refresh();
}

void q47world::refreshEntity(std::string id) { GetEntityForScript(id).Refresh(); }

}  // namespace Q47
