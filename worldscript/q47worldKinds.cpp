#include <string>
#include <type_traits>
#include <vector>

#include "graphics/GraphicsEngine.h"
#include "core/Q47Error.h"
#include "host/app/Application.h"
#include "core/archive/AutoArchive.h"
#include "host/script/ScriptClassBinder.h"
#include "host/script/ScriptManager.h"
#include "physics/PhysicsEngine.h"
#include "platform/Uuid.h"
#include "world/EntityParts.h"
#include "worldscript/WorldKinds.h"
#include "worldscript/q47world.h"
#include "worldscript/q47worldKindTable.h"

namespace Q47 {

template <class T>
std::string q47world::createKind() {
  CScopedLock lock(GetWorldLock());
  CEntity* unit = nullptr;
  WorldMapOf<T>().Create(unit);
  return unit->GetId();
}

template <class T>
void q47world::addKind(std::string id) {
  CScopedLock lock(GetWorldLock());
  T& entity = GetKindForScript<T>(id);
  CGraphicsEngine* graphics = GetGraphicsEngineInstance();
  CPhysicsEngine* physics = GetPhysicsEngineInstance();
  AddEntityToEngines(entity);
  const CVector3f minimum = graphics->GetWorldMin();
  const CVector3f maximum = graphics->GetWorldMax();
  physics->ExpandBounds(minimum, maximum);
}

template <class T>
void q47world::deleteKind(std::string id) {
  CScopedLock lock(GetWorldLock());
  TakeEntityOutOfEngines(GetKindForScript<T>(id));
  WorldMapOf<T>().Remove(id);
  if constexpr (std::is_same_v<T, CWaypoint>) RemoveDanglingWaypointConnections();
}

template <class T>
bool q47world::kindExists(std::string id) {
  CScopedLock lock(GetWorldLock());
  return WorldMapOf<T>().Exists(id);
}

namespace {

// Reads a whole record of whichever entity kind opens at the archive's
// position: false, reading nothing, when none does; a record cut short or
// damaged is the archive's error.
bool ReadAnyKindsRecord(CArchive& archive) {
#define Q47_READ_KIND_RECORD(Stem, ...)       \
  {                                           \
    C##Stem other;                            \
    if (other.Read(archive)) return true;     \
  }
  Q47_ENTITY_KINDS(Q47_READ_KIND_RECORD)
#undef Q47_READ_KIND_RECORD
  return false;
}

}  // namespace

template <class T>
std::string q47world::loadKind(std::string fileName, LuaHandle newId) {
  // A new id is checked before anything is read: a text that is no UUID
  // would otherwise leave the loaded entity with the file's id, or a stale one.
  const bool renamed = newId.IsString();
  const std::string id = renamed ? newId.GetString() : std::string();
  Platform::Uuid parsed;
  if (renamed && !Platform::ParseUuid(id.c_str(), parsed))
    throw CQ47Error("[q47world::load] Not a UUID:%s", id.c_str());

  const std::string path = GetApplicationInstance()->FindFile(fileName);
  if (path.empty()) return "";
  CScopedLock lock(GetWorldLock());
  T loaded;
  CAutoArchive archive(path, false, loaded.GetTypeName(), 1, nullptr);
  if (!loaded.Read(archive)) {
    // A file that ends where its record begins was cut short there, and
    // fails as one cut anywhere else. A record of another kind is read
    // whole by that kind, so a file cut within it fails too: only a whole
    // one answers "", as a file that could not be opened does. Anything
    // else where the record begins is the archive's error.
    if (archive.IsAtEnd()) throw CQ47Error("Error reading:%s, Unexpected end of file", path.c_str());
    if (!archive.IsOpen() || ReadAnyKindsRecord(archive)) return "";
    archive.Expect(T::RecordName());
    return "";
  }
  if (renamed) loaded.SetId(id);
  // The map takes an entity it already holds under that id out of the
  // engines before overwriting it; the script adds it again.
  CEntity* stored = nullptr;
  WorldMapOf<T>().Insert(loaded, stored);
  return stored->GetId();
}

template <class T>
void q47world::clearKinds() {
  CScopedLock lock(GetWorldLock());
  CWorldMap<T>& map = WorldMapOf<T>();
  std::vector<CEntity*> units;
  map.GetUnits(units);
  TakeEntitiesOutOfEngines(units);
  map.Clear();
  if constexpr (std::is_same_v<T, CWaypoint>) RemoveDanglingWaypointConnections();
}

template <class T>
bool q47world::areKindsVisible() {
  CScopedLock lock(GetWorldLock());
  return WorldMapOf<T>().IsVisible();
}

template <class T>
void q47world::setKindsVisible(bool visible) {
  CScopedLock lock(GetWorldLock());
  WorldMapOf<T>().SetVisible(visible);
}

template <class T>
LuaHandle q47world::getSelectedKind(int index) {
  std::string id;
  {
    CScopedLock lock(GetWorldLock());
    CEntity* unit = index >= 0 ? WorldMapOf<T>().GetSelectedUnit(static_cast<unsigned int>(index)) : nullptr;
    if (unit != nullptr) id = unit->GetId();
  }
  lua_State* L = m_scriptManager->GetCallState()->GetCState();
  LuaStackTopGuard top(L);
  if (id.empty())
    lua_pushnil(L);
  else
    lua_pushlstring(L, id.data(), id.size());
  return ScriptGetHandle(L, lua_gettop(L));
}

template <class T>
unsigned int q47world::getNumberOfSelectedKinds() {
  CScopedLock lock(GetWorldLock());
  return WorldMapOf<T>().SelectedCount();
}

template <class T>
void q47world::forEachKind(const char* functionName) {
  std::vector<std::string> ids;
  {
    CScopedLock lock(GetWorldLock());
    ids = EntityIdsForWalk(WorldMapOf<T>());
  }
  CallForEachEntityId(m_scriptManager, functionName, ids);
}

// In id order, not selection order; whether an entity is selected counts at
// the moment the walk reaches it. No world lock is held while a script runs.
template <class T>
void q47world::forEachSelectedKind(const char* functionName) {
  std::vector<std::string> ids;
  {
    CScopedLock lock(GetWorldLock());
    ids = EntityIdsForWalk(WorldMapOf<T>());
  }
  const std::string name = functionName;
  for (const std::string& id : ids) {
    {
      CScopedLock lock(GetWorldLock());
      if (!WorldMapOf<T>().IsSelected(id)) continue;
    }
    const CScriptManager::CEntry inside(*m_scriptManager);
    m_scriptManager->CallFunction(name, id);
  }
}

template <class T>
unsigned int q47world::getKindTypeId() {
  return WorldKind<T>::kTypeId;
}

template <class T>
unsigned int q47world::getNumberOfKinds() {
  CScopedLock lock(GetWorldLock());
  return WorldMapOf<T>().Count();
}

#define Q47_INSTANTIATE_KIND_FUNCTIONS(T)                                  \
  template std::string q47world::createKind<T>();                          \
  template void q47world::addKind<T>(std::string);                         \
  template void q47world::deleteKind<T>(std::string);                      \
  template bool q47world::kindExists<T>(std::string);                      \
  template std::string q47world::loadKind<T>(std::string, LuaHandle);      \
  template void q47world::clearKinds<T>();                                 \
  template bool q47world::areKindsVisible<T>();                            \
  template void q47world::setKindsVisible<T>(bool);                        \
  template LuaHandle q47world::getSelectedKind<T>(int);                    \
  template unsigned int q47world::getNumberOfSelectedKinds<T>();           \
  template void q47world::forEachKind<T>(const char*);                     \
  template void q47world::forEachSelectedKind<T>(const char*);             \
  template unsigned int q47world::getKindTypeId<T>();                      \
  template unsigned int q47world::getNumberOfKinds<T>();
#define Q47_INSTANTIATE_KIND(Stem, ...) Q47_INSTANTIATE_KIND_FUNCTIONS(C##Stem)
Q47_ENTITY_KINDS(Q47_INSTANTIATE_KIND)

}  // namespace Q47
