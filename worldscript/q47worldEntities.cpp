/*
 * Lets scripts work on entities of any kind by id: look them up, select, walk, move, copy, delete,
 * save and attach them, and read their joints. Most functions find the entity through the world's
 * collection and pass one call on to it or its graphical part. The selection is shared state in
 * that collection, and the functions that act on all of it and change it copy the selected ids
 * first. An entity is known both to the maps and to the engines, so copying adds it to both, and
 * deleting takes it out of the engines before the maps.
 */
#include <unordered_set>
#include <vector>

#include "graphics/entities/GraphicalEntity.h"
#include "graphics/entities/GraphicalCamera.h"
#include "core/archive/SerializableFile.h"
#include "worldscript/EntityManipulation.h"

#include "host/script/ScriptClassBinder.h"
#include "host/script/ScriptManager.h"
#include "core/Entity.h"
#include "world/EntityParts.h"
#include "world/WorldLock.h"
#include "world/WorldManager.h"
#include "worldscript/WorldScriptSupport.h"
#include "worldscript/q47world.h"

// Generic entity operations: any kind, found by id through the collection.
// Ids no map holds raise the map's not-found text as a script error, except
// where a function answers for them (exists, selection).

namespace {

CWorldMapCollection& Collection() { return ScriptWorld().GetCollection(); }

// A copy of the entity stored under a fresh id, with its parts registered with
// the engines; null when no map holds the id.
CEntity* CopyIntoEngines(const std::string& id) {
  if (!Collection().Exists(id)) return nullptr;
  // Starts as null so that the test after CopyUnit can tell whether a copy was made; only a real
  // copy is registered with the engines.
  CEntity* copy = nullptr;
  Collection().CopyUnit(id, copy);
  if (copy != nullptr) AddEntityToEngines(*copy);
  return copy;
}

// The id of the camera the world is seen through; with none active every
// manipulation fails its camera lookup.
std::string ActiveCameraIdForScript() { return ScriptWorld().GetActiveCameraId(); }

// The active camera's view direction; an id no camera has raises the cameras
// map's not-found error before anything moves.
CVector3f ActiveViewDirection() {
  return GetKindEntityForScript(ScriptWorld().GetCameras(), ActiveCameraIdForScript()).GetDirection();
}

// The entity's id as a script string, or nil without an entity; built on the
// calling script's stack.
LuaHandle IdOrNil(CScriptManager* manager, CEntity* entity) {
  lua_State* L = manager->GetCallState()->GetCState();
  LuaStackTopGuard top(L);
  if (entity == nullptr) {
    lua_pushnil(L);
  } else {
    const std::string id = entity->GetId();
    // The length is passed along, so an id holding a zero byte isn't cut short, and Lua keeps its
    // own copy of the bytes.
    lua_pushlstring(L, id.data(), id.size());
  }
  // The handle is made from the top slot before the guard's destructor runs, so the pushed value
  // is still in place when it is taken.
  return ScriptGetHandle(L, lua_gettop(L));
}

// Leaves the engines first: the map destroys the entity with its parts.
void DeleteFromWorld(CEntity& entity) {
  // A copy of the id, so that the steps below don't depend on the entity while it is taken apart.
  const std::string id = entity.GetId();
  Collection().Deselect(id);
  RemoveEntityFromEngines(entity);
  Collection().Remove(id);
}

}  // namespace

namespace Q47 {

bool q47world::entityExists(std::string id) { return Collection().Exists(id); }

unsigned int q47world::getEntityTypeId(std::string id) { return GetEntityForScript(id).GetTypeId(); }

void q47world::selectEntity(std::string id) { Collection().Select(id); }

void q47world::deselectEntity(std::string id) { Collection().Deselect(id); }

bool q47world::isEntitySelected(std::string id) { return Collection().IsSelected(id); }

void q47world::deselectAll() { Collection().DeselectAll(); }

LuaHandle q47world::getSelectedEntity() {
  // Index 0 is the first selected entity; when the collection gives null for it, the script gets
  // nil and no error.
  return IdOrNil(m_scriptManager, Collection().GetSelectedUnit(0));
}

unsigned int q47world::getNumberOfSelectedEntities() { return Collection().SelectedCount(); }

void q47world::forEachEntity(std::string functionName) {
  // The ids are collected before the first call, so the walk goes over that list and not over the
  // maps while the function changes them.
  CallForEachEntityId(m_scriptManager, functionName, EntityIdsForWalk(Collection()));
}

void q47world::forEachSelectedEntity(std::string functionName) {
  std::vector<std::string> selected;
  {
    // The lock covers only the filtering, and the inner block ends before the script function is
    // called. The calls follow the order of the walk, not of selection: with a, b, c in the walk
    // and c selected before a, the function gets a, then c.
    CScopedLock lock(GetWorldLock());
    for (std::string& id : EntityIdsForWalk(Collection())) {
      if (Collection().IsSelected(id)) selected.push_back(std::move(id));
    }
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
  // The edit mode is followed by a refresh at once, while the setters for position, scale and
  // rotation leave that to refreshEntity.
  entity.Refresh();
}

void q47world::refreshEntity(std::string id) { GetEntityForScript(id).Refresh(); }

std::string q47world::getEntityModelName(std::string id) {
  return GetEntityForScript(id).GetGraphicalEntity()->GetModelName();
}

void q47world::setEntityModelName(std::string id, std::string modelName) {
  GetEntityForScript(id).GetGraphicalEntity()->SetModelName(modelName);
}

LuaHandle q47world::copyEntity(std::string id) {
  return IdOrNil(m_scriptManager, CopyIntoEngines(id));
}

bool q47world::deleteEntity(std::string id) {
  CEntity* entity = Collection().GetUnit(id);
  // An unknown id gives false here, where the getters and setters raise an error.
  if (entity == nullptr) return false;
  DeleteFromWorld(*entity);
  return true;
}

unsigned int q47world::copySelectedEntities() {
  std::vector<std::string> ids;
  // The ids are copied out because the selection is cleared next and then refilled with the
  // copies, which end up selected in place of the originals.
  Collection().GetSelectedIds(ids);
  if (ids.empty()) return 0;
  Collection().DeselectAll();
  for (const std::string& id : ids) {
    CEntity* copy = CopyIntoEngines(id);
    if (copy != nullptr) Collection().Select(copy->GetId());
  }
  // Counts the ids that were selected, not the copies made: with three ids of which one is no
  // longer in a map, two copies are selected and 3 is returned.
  return static_cast<unsigned int>(ids.size());
}

// The entities leave the engines together, then the maps.
unsigned int q47world::deleteSelectedEntities() {
  std::vector<std::string> ids;
  Collection().GetSelectedIds(ids);
  Collection().DeselectAll();
  // All pointers are gathered before anything is removed. Each may appear once only, since a
  // second pass over the same entity would use it after its removal.
  std::vector<CEntity*> entities;
  std::unordered_set<CEntity*> taken;  // an id selected more than once goes once
  for (const std::string& id : ids)
    if (CEntity* entity = Collection().GetUnit(id))
      if (taken.insert(entity).second) entities.push_back(entity);
  TakeEntitiesOutOfEngines(entities);
  for (CEntity* entity : entities) Collection().Remove(entity->GetId());
  if (!ids.empty()) RemoveDanglingWaypointConnections();
  // Counts ids as they were selected, repeats included: a, a, b removes two entities and returns
  // 3.
  return static_cast<unsigned int>(ids.size());
}

int q47world::manipulateEntity(std::string id, std::string mode, float x, float y, float z) {
  CEntity& entity = GetEntityForScript(id);
  // The view direction is an argument, so a failed camera lookup leaves by an exception before the
  // entity is changed. The function therefore returns 1 whenever it returns at all.
  ApplyManipulation(entity, mode, ManipulationOffset(ActiveViewDirection(), x, y, z));
  return 1;
}

unsigned int q47world::manipulateSelectedEntities(std::string mode, float x, float y, float z) {
  for (unsigned int i = 0; i < Collection().SelectedCount(); ++i) {
    CEntity* entity = Collection().GetSelectedUnit(i);
    if (entity == nullptr) break;
    // The direction is asked for again for each entity, so if an earlier step turned the active
    // camera, later entities use its new direction. With nothing selected the camera isn't looked
    // up at all.
    ApplyManipulation(*entity, mode, ManipulationOffset(ActiveViewDirection(), x, y, z));
  }
  return Collection().SelectedCount();
}

bool q47world::saveEntity(std::string id, std::string fileName, LuaHandle mode) {
  try {
    CEntity* entity = Collection().GetUnit(id);
    if (entity == nullptr) return false;
    // The mode is read inside the try block too, so a standard exception from it, from the lookup
    // or from writing ends as false and doesn't reach the script.
    return SaveSerializableFile(*entity, fileName, IsTextSaveMode(mode));
  } catch (const std::exception&) {
    return false;
  }
}

void q47world::attachToEntity(std::string id, std::string parentId, std::string joint) {
  // The child is looked up in its own statement, so when both ids are unknown the error is about
  // the child. The attaching call is made on the parent's graphical entity, with the child's as
  // argument.
  CEntity& child = GetEntityForScript(id);
  GetEntityForScript(parentId).GetGraphicalEntity()->AttachToEntity(child.GetGraphicalEntity(), joint);
}

LuaHandle q47world::getEntityJointTransformation(std::string id, std::string joint) {
  CVector3f position, rotation, scale;
  GetEntityForScript(id).GetGraphicalEntity()->GetJointTransformation(joint, position, rotation, scale);
  lua_State* L = m_scriptManager->GetCallState()->GetCState();
  LuaStackTopGuard top(L);
  lua_newtable(L);
  const struct {
    const char* name;
    float value;
  } fields[] = {{"px", position.x}, {"py", position.y}, {"pz", position.z},
                {"rx", rotation.x}, {"ry", rotation.y}, {"rz", rotation.z},
                {"sx", scale.x},    {"sy", scale.y},    {"sz", scale.z}};
  for (const auto& field : fields) {
    lua_pushstring(L, field.name);
    lua_pushnumber(L, field.value);
    // With key and value pushed, the table lies third from the top. The call pops both, so the
    // table is on top again for the next field and for the handle below.
    lua_settable(L, -3);
  }
  return ScriptGetHandle(L, lua_gettop(L));
}

std::string q47world::getEntityJointPosition(std::string id, std::string joint) {
  CVector3f position;
  // The graphical entity fills the vector passed in, and the script gets it as text;
  // getEntityJointTransformation gives position, rotation and scale together as a table of
  // numbers.
  GetEntityForScript(id).GetGraphicalEntity()->GetJointPosition(joint, position);
  return VectorToScript(position);
}

std::string q47world::getEntityJointRotation(std::string id, std::string joint) {
  CVector3f rotation;
  GetEntityForScript(id).GetGraphicalEntity()->GetJointRotation(joint, rotation);
  return VectorToScript(rotation);
}

std::string q47world::getEntityJointScale(std::string id, std::string joint) {
  CVector3f scale;
  GetEntityForScript(id).GetGraphicalEntity()->GetJointScale(joint, scale);
  return VectorToScript(scale);
}

}  // namespace Q47
