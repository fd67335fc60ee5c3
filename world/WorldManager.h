#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/threads/CriticalSection.h"
#include "world/Camera.h"
#include "world/Fog.h"
#include "world/Sky.h"
#include "world/WorldMap.h"
#include "world/WorldMapCollection.h"

class CEntity;
class CInputKeyMap;

// The process-wide world manager. For now it holds only what the engines ask
// of it before worlds exist: the world lock, the audio listener's refresh
// period, the entity lookup by id and the two action key maps.
class CWorldManager {
 public:
  CWorldManager();
  virtual ~CWorldManager();
  CWorldManager(const CWorldManager&) = delete;
  CWorldManager& operator=(const CWorldManager&) = delete;

  // Guards the world manager, the world data and the entity maps. Taken
  // before the graphics, physics and sound locks, never after them.
  CCriticalSection& GetLock() { return m_lock; }

  // How often, in milliseconds, the audio listener follows the active camera.
  uint32_t GetListenerPeriod();
  void SetListenerPeriod(uint32_t milliseconds);

  // The entity with this id in any of the world's maps, or else among the
  // loose entities the engines' tests register; none when neither has it.
  CEntity* FindEntity(const std::string& id);

  // The actions scripts define, and the camera actions the camera controllers
  // read (filled with the default camera bindings at construction).
  CInputKeyMap& GetActionKeyMap() { return *m_actionKeyMap; }
  CInputKeyMap& GetCameraKeyMap() { return *m_cameraKeyMap; }
  // The world's maps, fog and sky; callers hold the world lock.
  CWorldMap<CCamera>& GetCameras() { return m_cameras; }
  CWorldMapCollection& GetCollection() { return m_collection; }
  CFog& GetFog() { return m_fog; }
  CSky& GetSky() { return m_sky; }

 private:
  CCriticalSection m_lock;
  uint32_t m_listenerPeriod = 50;
  std::unique_ptr<CInputKeyMap> m_actionKeyMap;
  std::unique_ptr<CInputKeyMap> m_cameraKeyMap;
  CWorldMap<CCamera> m_cameras{"Cameras"};
  CWorldMapCollection m_collection;
  CFog m_fog;
  CSky m_sky;
};

// The singleton, created empty on first use.
CWorldManager* GetWorldManagerInstance();
