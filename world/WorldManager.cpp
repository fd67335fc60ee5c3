#include "world/WorldManager.h"

#include <initializer_list>

#include "gui/InputKeyMap.h"
#include "host/Singleton.h"
#include "world/LooseEntityList.h"

namespace {

struct DefaultCameraAction {
  const char* name;
  const char* description;
  int32_t code;
};

// Up and down share W and S with forward and backward: no controller reads
// both pairs.
const DefaultCameraAction kDefaultCameraActions[] = {
    {"cameraMoveForward", "Move camera forward", 87}, {"cameraMoveBackward", "Move camera backward", 83},
    {"cameraStrafeLeft", "Move camera left", 65},     {"cameraStrafeRight", "Move camera right", 68},
    {"cameraStrafeUp", "Move camera up", 87},         {"cameraStrafeDown", "Move camera down", 83},
    {"cameraZoomIn", "Zoom camera in", 107},          {"cameraZoomOut", "Zoom camera out", 109},
};

}  // namespace

CWorldManager::CWorldManager()
    : m_actionKeyMap(std::make_unique<CInputKeyMap>()), m_cameraKeyMap(std::make_unique<CInputKeyMap>()) {
  for (CWorldMapBase* map : std::initializer_list<CWorldMapBase*>{
           &m_cursors, &m_units, &m_cameras, &m_agents, &m_lights, &m_particleSystems, &m_waypoints, &m_triggers,
           &m_billboards, &m_waters, &m_terrains})
    m_collection.AddMap(map);
  for (const auto& action : kDefaultCameraActions)
    m_cameraKeyMap->AddActionKeyCode(action.name, action.description, action.code, false, false);
}

CWorldManager::~CWorldManager() = default;

uint32_t CWorldManager::GetListenerPeriod() {
  CScopedLock lock(m_lock);
  return m_listenerPeriod;
}

void CWorldManager::SetListenerPeriod(uint32_t milliseconds) {
  CScopedLock lock(m_lock);
  m_listenerPeriod = milliseconds;
}

CEntity* CWorldManager::FindEntity(const std::string& id) {
  CScopedLock lock(m_lock);
  if (CEntity* entity = m_collection.GetUnit(id)) return entity;
  return GetLooseEntityList()->GetUnit(id);
}

CWorldManager* GetWorldManagerInstance() { return GetSingleton<CWorldManager>(); }
