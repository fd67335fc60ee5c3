#include "world/WorldManager.h"

#include "host/Singleton.h"

CWorldManager::CWorldManager() { m_collection.AddMap(&m_cameras); }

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
  return m_collection.GetUnit(id);
}

CWorldManager* GetWorldManagerInstance() { return GetSingleton<CWorldManager>(); }
