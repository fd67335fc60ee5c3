#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "host/threads/CriticalSection.h"
#include "world/Camera.h"
#include "world/CameraControllers.h"
#include "world/EntityKinds.h"
#include "world/Fog.h"
#include "world/Sky.h"
#include "world/Waypoint.h"
#include "world/WorldMap.h"
#include "world/WorldMapCollection.h"

class CEntity;
class CInputKeyMap;

// The process-wide world manager. For now it holds what the engines and the
// script modules ask of it before worlds load and save: the world lock, the
// audio listener's refresh period, the eleven entity maps with their
// collection, fog and sky, the entity lookup by id and the two action key
// maps.
class CWorldManager : public CEventListener<CTickEvent>, public CEventListener<CCameraChangeEvent> {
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
  CWorldMap<CCursor>& GetCursors() { return m_cursors; }
  CWorldMap<CCamera>& GetCameras() { return m_cameras; }
  CWorldMap<CLight>& GetLights() { return m_lights; }
  CWorldMap<CParticleSystem>& GetParticleSystems() { return m_particleSystems; }
  CWorldMap<CWaypoint>& GetWaypoints() { return m_waypoints; }
  CWorldMap<CTrigger>& GetTriggers() { return m_triggers; }
  CWorldMap<CBillboard>& GetBillboards() { return m_billboards; }
  CWorldMap<CWater>& GetWaters() { return m_waters; }
  CWorldMap<CTerrain>& GetTerrains() { return m_terrains; }
  CWorldMap<CUnit>& GetUnits() { return m_units; }
  CWorldMap<CAgent>& GetAgents() { return m_agents; }
  CWorldMapCollection& GetCollection() { return m_collection; }
  CFog& GetFog() { return m_fog; }
  CSky& GetSky() { return m_sky; }

 private:
  CCriticalSection m_lock;
  uint32_t m_listenerPeriod = 50;
  std::unique_ptr<CInputKeyMap> m_actionKeyMap;
  std::unique_ptr<CInputKeyMap> m_cameraKeyMap;
  CWorldMap<CCursor> m_cursors{"Cursors"};
  CWorldMap<CCamera> m_cameras{"Cameras"};
  CWorldMap<CLight> m_lights{"Lights"};
  CWorldMap<CParticleSystem> m_particleSystems{"ParticleSystems"};
  CWorldMap<CWaypoint> m_waypoints{"Waypoints"};
  CWorldMap<CTrigger> m_triggers{"Triggers"};
  CWorldMap<CBillboard> m_billboards{"Billboards"};
  CWorldMap<CWater> m_waters{"Waters"};
  CWorldMap<CTerrain> m_terrains{"Terrains"};
  CWorldMap<CUnit> m_units{"Units"};
  CWorldMap<CAgent> m_agents{"Agents"};
  CWorldMapCollection m_collection;
  CFog m_fog;
  CSky m_sky;

 public:
  // --- the active camera: which camera the scene shows, the controller that
  // drives it and the audio listener that follows it ---
  // Activates the camera; its id becomes the active one when the
  // CameraChange this publishes comes back. An id the Cameras map lacks throws
  // the map's CUnitNotFoundError and changes nothing.
  void SetActiveCameraId(const std::string& id);
  // The next or previous camera in ascending id order, wrapping around; with
  // no active camera, next starts from the first camera and previous from
  // behind the last. Nothing happens without cameras.
  void ChangeActiveCameraId(bool next);
  // Subscribes, while a camera is active, the controller its type names and
  // (with sound) the listener follow; false unsubscribes all. At most one
  // controller is subscribed. Throws like SetActiveCameraId when the active
  // camera is gone, after unsubscribing.
  void SetActiveCameraAutoProcessed(bool on);
  // What a world unload does to the active camera: auto-processing off,
  // every controller and the listener follow unsubscribed, no active id.
  void ResetActiveCamera();
  // Off until a script turns it on.
  bool IsActiveCameraAutoProcessed() const { return m_autoProcessed; }
  std::string GetActiveCameraId();
  // The camera the active id names, or null; callers hold the world lock.
  CCamera* FindActiveCamera();
  // Moves the audio listener to the active camera. The velocity is the move
  // since the last update over the nominal period (zero for a period of 0),
  // not over the time that really passed.
  void UpdateAudioListener();
  CPivotCamera& GetPivotCamera() { return m_pivotCamera; }
  CFpsCamera& GetFpsCamera() { return m_fpsCamera; }
  CSatelliteCamera& GetSatelliteCamera() { return m_satelliteCamera; }
  CPosCamera& GetPosCamera() { return m_posCamera; }
  CEyesCamera& GetEyesCamera() { return m_eyesCamera; }

  // The listener follow; due once per listener period.
  bool OnEvent(const CTickEvent& event) override;
  // Stores the new camera's id and hands it its controller. Never throws: a
  // camera outside the Cameras map gets no controller.
  bool OnEvent(const CCameraChangeEvent& event) override;

 private:
  // Subscribes and unsubscribes the controllers and the listener follow; with
  // mustFind, a missing active camera throws after unsubscribing.
  void ApplyAutoProcessing(bool mustFind);

  std::string m_activeCameraId;
  // Read by scripts without the lock.
  std::atomic<bool> m_autoProcessed{false};
  uint32_t m_nextListenerUpdate = 0;
  CVector3f m_lastListenerPosition;
  CPivotCamera m_pivotCamera{m_cameraKeyMap.get()};
  CFpsCamera m_fpsCamera{m_cameraKeyMap.get()};
  CSatelliteCamera m_satelliteCamera{m_cameraKeyMap.get()};
  CPosCamera m_posCamera{m_cameraKeyMap.get()};
  CEyesCamera m_eyesCamera{m_cameraKeyMap.get()};
  // Declared last: joins CameraChange once the camera state exists and leaves
  // both registries before any of it goes.
  struct CCameraSubscription {
    explicit CCameraSubscription(CWorldManager* manager);
    ~CCameraSubscription();
    CWorldManager* manager;
  } m_cameraSubscription{this};
};

// The singleton, created empty on first use.
CWorldManager* GetWorldManagerInstance();
