#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/threads/CriticalSection.h"
#include "world/Camera.h"
#include "world/CameraControllers.h"
#include "world/EntityKinds.h"
#include "world/Fog.h"
#include "world/Sky.h"
#include "world/Waypoint.h"
#include "world/WorldMap.h"
#include "world/WorldData.h"
#include "world/WorldMapCollection.h"

class CEntity;
class CInputKeyMap;

// The process-wide world manager: owns the world data, loads, saves and
// unloads worlds, handing every entity to the graphics, physics and sound
// engines and back, and tells the world event listeners. It also keeps the
// audio listener's refresh period and the two action key maps.
//
// Lock order: the world lock, then the graphics, physics and sound locks the
// engines take inside the passes. The world script runs, and every world
// event is published, with no world lock held; the three engine events at
// the end of their passes.
class CWorldManager : public CEventListener<CTickEvent>, public CEventListener<CCameraChangeEvent> {
 public:
  // The world's folders are kept on the search paths under this key.
  static const int32_t kSearchPathKey = static_cast<int32_t>(0x80000000u);

  CWorldManager();
  virtual ~CWorldManager();
  CWorldManager(const CWorldManager&) = delete;
  CWorldManager& operator=(const CWorldManager&) = delete;

  // The world lock, re-entrant, with static storage.
  CCriticalSection& GetLock();

  // Takes a loaded world out of the engines and clears it (publishing no
  // WorldUnload), puts the new world's folder tree on the search paths, runs
  // the world script with no lock held, reads the world and hands it to the
  // initialised engines. False, with nothing published, when the world file
  // does not exist; a malformed file throws CQ47Error. A load that throws
  // (a damaged file, a failing world script, pass or listener) leaves no
  // world: what it had read or handed to the engines goes again, unloaded
  // with WorldUnload once WorldDataLoad has been published, whatever the
  // WorldUnload listeners raise; the caller gets the load's own error. A
  // world cleared meanwhile by another load or unload (another thread's,
  // while the world script ran) is left to that one, and the load throws.
  // The world script of a load may not load or unload a world: that throws.
  bool Load(const std::string& directory, const std::string& name, const std::string& fileName);
  // Tells the WorldSave listeners, then writes the world file. False when
  // it was not written whole.
  bool Save(const std::string& directory, const std::string& name, const std::string& fileName, bool text);
  // Tells the WorldUnload listeners, takes every entity out of the engines,
  // clears the world and drops its search paths. A listener that raises
  // keeps the world as it is.
  void Unload();

  // How often, in milliseconds, the audio listener follows the active camera.
  uint32_t GetListenerPeriod();
  void SetListenerPeriod(uint32_t milliseconds);

  // The entity with this id in any of the world's maps; none when no map has
  // it.
  CEntity* FindEntity(const std::string& id);

  // Hands every body that steps have moved since the last call to its
  // entity's sounds and scene node, under the world lock (so that no entity
  // goes meanwhile), each engine's lock taken for its own part only. Runs on
  // every frame; whoever steps outside the frames (q47physics:update, the
  // physics load pass) calls it after the step.
  void ApplyBodyTransforms();
  // The physics load pass for the world in the maps, when physics starts
  // after the world was loaded or built (q47physics:init); nothing without
  // a physics world or without entities.
  void AttachPhysics();
  // The sound load pass for the world in the maps, and the listener follow
  // of an auto-processed active camera, when sound starts after the world
  // was loaded or the camera set up (q47sound:init); the pass does nothing
  // without an open device or without entities.
  void AttachSound();

  // The actions scripts define, and the camera actions the camera controllers
  // read (filled with the default camera bindings at construction).
  CInputKeyMap& GetActionKeyMap() { return *m_actionKeyMap; }
  CInputKeyMap& GetCameraKeyMap() { return *m_cameraKeyMap; }

  CWorldData& GetData() { return m_data; }
  // The world's maps, fog and sky; callers hold the world lock.
#define Q47_WORLD_MANAGER_MAP_GETTER(Stem, Maps, ...) \
  CWorldMap<C##Stem>& Get##Maps() { return m_data.Get##Maps(); }
  Q47_ENTITY_KINDS(Q47_WORLD_MANAGER_MAP_GETTER)
#undef Q47_WORLD_MANAGER_MAP_GETTER
  CWorldMapCollection& GetCollection() { return m_data.GetCollection(); }
  CFog& GetFog() { return m_data.GetFog(); }
  CSky& GetSky() { return m_data.GetSky(); }

 private:
  // How far a load came.
  struct LoadAttempt {
    // The world as the load's clear left it.
    bool cleared = false;
    uint64_t clearCount = 0;
    // The first world event has gone out.
    bool published = false;
  };
  bool LoadWhole(const std::string& directory, const std::string& name, const std::string& fileName,
                 LoadAttempt& attempt);
  // Takes what a load that threw had made out of the engines and the world,
  // unless another load or unload has replaced that world since.
  void TakeBack(const LoadAttempt& attempt);
  // The unload after WorldUnload: every entity out of the engines, the world
  // and its search paths cleared, no active camera.
  void ClearWorld();
  // Each pass takes the world lock; a pass whose engine is not initialised
  // does nothing and publishes nothing.
  void LoadGraphics(const std::string& name);
  void LoadPhysics(const std::string& name);
  void LoadSound(const std::string& name);
  void UnloadSound();
  void UnloadPhysics();
  void UnloadGraphics();
  std::vector<CEntity*> EntitiesWithBodies();

  uint32_t m_listenerPeriod = 50;
  std::unique_ptr<CInputKeyMap> m_actionKeyMap;
  std::unique_ptr<CInputKeyMap> m_cameraKeyMap;
  CWorldData m_data;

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
  // Subscribes the listener follow when it is due and sound has a device,
  // the listener jumping to the active camera without velocity.
  void StartListenerFollow();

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
  // Moved bodies reach their sounds and scene nodes once per frame, before it
  // is drawn.
  struct CBodyFollower final : CEventListener<CGraphicsUpdateEvent> {
    explicit CBodyFollower(CWorldManager* owner) : manager(owner) {
      CEventPublisher<CGraphicsUpdateEvent>::Add(this, 0);
    }
    ~CBodyFollower() override { Detach(); }
    bool OnEvent(const CGraphicsUpdateEvent&) override;
    CWorldManager* manager;
  } m_bodyFollower{this};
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
