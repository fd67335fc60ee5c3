#include "world/WorldManager.h"

#include <exception>
#include <initializer_list>
#include <optional>
#include <vector>

#include "core/EventKinds.h"
#include "core/Q47Error.h"
#include "graphics/entities/GraphicalEntity.h"
#include "graphics/GraphicsEngine.h"
#include "gui/input/InputKeyMap.h"
#include "host/app/Application.h"
#include "host/script/ScriptManager.h"
#include "core/Singleton.h"
#include "physics/PhysicalEntity.h"
#include "physics/PhysicsEngine.h"
#include "physics/WorldLookup.h"
#include "sound/SonicEntity.h"
#include "sound/SoundEngine.h"
#include "core/Entity.h"
#include "world/WorldLock.h"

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

std::vector<CEntity*> EntitiesOf(const std::vector<CWorldMapBase*>& maps) {
  std::vector<CEntity*> entities;
  for (CWorldMapBase* map : maps) map->GetUnits(entities);
  return entities;
}

// The physics engine finds the entities its joints name through this.
CPhysicalEntity* FindWorldPhysicalEntity(const std::string& id) {
  CEntity* entity = GetWorldManagerInstance()->GetCollection().GetUnit(id);
  return entity ? entity->GetPhysicalEntity() : nullptr;
}

// Other threads' steps wait while it stands, also when a body or joint
// finds no memory.
class WorldMakingHold {
 public:
  explicit WorldMakingHold(CPhysicsEngine* engine) : m_engine(engine) { m_engine->BeginMakingWorld(); }
  ~WorldMakingHold() { m_engine->EndMakingWorld(); }
  WorldMakingHold(const WorldMakingHold&) = delete;
  WorldMakingHold& operator=(const WorldMakingHold&) = delete;

 private:
  CPhysicsEngine* m_engine;
};

}  // namespace

CWorldManager::CWorldManager()
    : m_actionKeyMap(std::make_unique<CInputKeyMap>()), m_cameraKeyMap(std::make_unique<CInputKeyMap>()) {
  CScopedLock lock(GetLock());
  for (const auto& action : kDefaultCameraActions)
    m_cameraKeyMap->AddActionKeyCode(action.name, action.description, action.code, false, false);
  SetPhysicalEntityFinder(&FindWorldPhysicalEntity);
  CPhysicsEngine::SetStepGate(&GetLock());
}

CWorldManager::~CWorldManager() {
  CPhysicsEngine::SetStepGate(nullptr);
  SetPhysicalEntityFinder(nullptr);
}

CCriticalSection& CWorldManager::GetLock() { return GetWorldLock(); }

bool CWorldManager::Load(const std::string& directory, const std::string& name, const std::string& fileName) {
  if (m_data.IsLoadScriptRunningHere())
    throw CQ47Error("[CWorldManager::Load] A world script cannot load a world while its own world loads");
  LoadAttempt attempt;
  try {
    return LoadWhole(directory, name, fileName, attempt);
  } catch (...) {
    const std::exception_ptr failure = std::current_exception();
    TakeBack(attempt);
    // The caller learns why the load failed, not what went wrong on the way back.
    std::rethrow_exception(failure);
  }
}

bool CWorldManager::LoadWhole(const std::string& directory, const std::string& name, const std::string& fileName,
                              LoadAttempt& attempt) {
  {
    std::optional<CFolderData::CLoadUnderway> underway;
    {
      CScopedLock lock(GetLock());
      // A world still in the engines leaves them before its entities are
      // destroyed: bodies, nodes and sounds must not outlive them. No
      // WorldUnload is published: a load only clears the world before it.
      UnloadSound();
      UnloadPhysics();
      UnloadGraphics();
      underway.emplace(m_data);
      attempt.clearCount = underway->GetClearCount();
      attempt.cleared = true;
      GetApplicationInstance()->AddSearchPath(CWorldData::MakePath(directory, name), true, kSearchPathKey);
    }
    // The world script runs with no world lock held.
    if (!m_data.Load(directory, name, fileName, attempt.clearCount)) return false;
  }
  attempt.published = true;
  CEventPublisher<CWorldDataLoadEvent>::Publish(CWorldDataLoadEvent(name), false);
  LoadGraphics(name);
  LoadPhysics(name);
  LoadSound(name);
  CEventPublisher<CWorldLoadEvent>::Publish(CWorldLoadEvent(name), false);
  return true;
}

// Never throws: the load's own error is the one its caller gets.
void CWorldManager::TakeBack(const LoadAttempt& attempt) {
  if (!attempt.cleared) return;
  if (attempt.published) {
    // Listeners that have heard of the world hear it go; one that raises
    // does not keep the world.
    try {
      SetActiveCameraAutoProcessed(false);
      CEventPublisher<CWorldUnloadEvent>::Publish(CWorldUnloadEvent(m_data.GetName()), false);
    } catch (...) {
    }
  }
  try {
    CScopedLock lock(GetLock());
    // Another load or unload has replaced the world since (a listener's, or
    // another thread's while the world script ran): it is not this load's.
    if (m_data.GetClearCount() != attempt.clearCount) return;
    if (attempt.published) {
      ClearWorld();
      return;
    }
    // No listener has heard of the world: it is left as a load that finds no
    // file leaves it, empty under the names it was asked for.
    UnloadSound();
    UnloadPhysics();
    UnloadGraphics();
    const std::string directory = m_data.GetDirectory(), name = m_data.GetName(), fileName = m_data.GetFileName();
    m_data.Clear();
    m_data.SetPlace(directory, name, fileName);
  } catch (...) {
  }
}

bool CWorldManager::Save(const std::string& directory, const std::string& name, const std::string& fileName,
                         bool text) {
  // Listeners may still change the world before it is written.
  CEventPublisher<CWorldSaveEvent>::Publish(CWorldSaveEvent(name), false);
  return m_data.Save(directory, name, fileName, text);
}

void CWorldManager::Unload() {
  if (m_data.IsLoadScriptRunningHere())
    throw CQ47Error("[CWorldManager::Unload] A world script cannot unload the world while it loads");
  SetActiveCameraAutoProcessed(false);
  // Listeners still see the whole world.
  CEventPublisher<CWorldUnloadEvent>::Publish(CWorldUnloadEvent(m_data.GetName()), false);
  ClearWorld();
}

void CWorldManager::ClearWorld() {
  CScopedLock lock(GetLock());
  UnloadSound();
  UnloadPhysics();
  UnloadGraphics();
  m_data.Clear();
  GetApplicationInstance()->ClearSearchPaths(kSearchPathKey);
  ResetActiveCamera();
}

// Every map of the pass order but the cursors, which get no body.
std::vector<CEntity*> CWorldManager::EntitiesWithBodies() {
  std::vector<CWorldMapBase*> maps;
  for (CWorldMapBase* map : m_data.GetPassOrder())
    if (map != &GetCursors()) maps.push_back(map);
  return EntitiesOf(maps);
}

void CWorldManager::LoadGraphics(const std::string& name) {
  CScopedLock lock(GetLock());
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  if (!engine->HasDevice()) return;
  const auto add = [engine](const std::vector<CEntity*>& entities) {
    for (CEntity* entity : entities) engine->Add(entity->GetGraphicalEntity());
  };
  // The viewpoint first (cameras), before anything is placed.
  add(EntitiesOf(m_data.GetGraphicsStep(0)));
  CSky& sky = GetSky();
  if (sky.enabled) engine->Add(sky.GetGraphicalEntity());
  CFog& fog = GetFog();
  if (fog.end > fog.start) engine->SetFog(fog.color, fog.start, fog.end);
  add(EntitiesOf(m_data.GetGraphicsStep(1)));
  engine->SetAmbientColor(fog.color);
  add(EntitiesOf(m_data.GetGraphicsStep(2)));
  engine->SetBackColor(fog.color);
  // Script listeners may take any lock.
  lock.Unlock();
  CEventPublisher<CWorldGraphicsLoadEvent>::Publish(CWorldGraphicsLoadEvent(name), false);
}

void CWorldManager::LoadPhysics(const std::string& name) {
  CScopedLock lock(GetLock());
  CPhysicsEngine* engine = GetPhysicsEngineInstance();
  if (engine->GetWorld() == nullptr) return;
  // No step of another thread comes between the first body made and the
  // last joint: a step there (the physics thread's, or a frame's in its
  // place, each taking the physics lock between two bodies) moved the
  // bodies made so far without the joints that hold them (a parked truck's
  // knuckles fell from its chassis while the crates beside it were made),
  // and the joints were then made where those bodies had gone. The steps
  // wait for the world lock held here; the physics lock is not held
  // throughout, as a body asks the graphics for its mesh without it.
  {
    const WorldMakingHold making(engine);
    // Cursors have no body.
    for (CEntity* entity : EntitiesWithBodies())
      engine->CreateBody(entity->GetPhysicalEntity());
    // The joints read from the file join the new bodies.
    engine->RecreateAllJoints();
  }
  engine->Step(1);
  ApplyBodyTransforms();
  // Script listeners may take any lock.
  lock.Unlock();
  CEventPublisher<CWorldPhysicsLoadEvent>::Publish(CWorldPhysicsLoadEvent(name), false);
}

void CWorldManager::AttachPhysics() {
  std::string name;
  {
    CScopedLock lock(GetLock());
    if (GetCollection().Count() == 0) return;
    name = m_data.GetName();
  }
  // The load pass publishes with the world lock let go, so it is not held here.
  LoadPhysics(name);
}

void CWorldManager::ApplyBodyTransforms() {
  // Frames do not make a physics engine that nothing asked for.
  CPhysicsEngine* engine = FindPhysicsEngineInstance();
  if (engine == nullptr) return;
  CScopedLock lock(GetLock());
  for (CPhysicalEntity* entity : engine->TakeMovedEntities()) entity->ApplyBodyTransform();
}

bool CWorldManager::CBodyFollower::OnEvent(const CGraphicsUpdateEvent&) {
  manager->ApplyBodyTransforms();
  return false;
}

void CWorldManager::LoadSound(const std::string& name) {
  CScopedLock lock(GetLock());
  CSoundEngine* engine = GetSoundEngineInstance();
  if (!engine->IsInitialised()) return;
  for (CEntity* entity : EntitiesOf(m_data.GetPassOrder())) engine->AttachSonicEntity(entity->GetSonicEntity());
  // Script listeners may take any lock.
  lock.Unlock();
  CEventPublisher<CWorldSoundLoadEvent>::Publish(CWorldSoundLoadEvent(name), false);
}

void CWorldManager::AttachSound() {
  CScopedLock lock(GetLock());
  if (GetCollection().Count() != 0) LoadSound(m_data.GetName());
  StartListenerFollow();
}

void CWorldManager::UnloadSound() {
  CScopedLock lock(GetLock());
  CSoundEngine* engine = GetSoundEngineInstance();
  if (!engine->IsInitialised()) return;
  for (CEntity* entity : EntitiesOf(m_data.GetPassOrder())) engine->DetachSonicEntity(entity->GetSonicEntity());
}

void CWorldManager::UnloadPhysics() {
  CScopedLock lock(GetLock());
  CPhysicsEngine* engine = GetPhysicsEngineInstance();
  // The joints go with their world, also the records that wait for physics
  // to start: no other world may get them.
  engine->DestroyAllJoints();
  if (engine->GetWorld() == nullptr) return;
  engine->DeleteAllTypes(true);
  for (CEntity* entity : EntitiesWithBodies())
    engine->DestroyBody(entity->GetPhysicalEntity());
}

void CWorldManager::UnloadGraphics() {
  CScopedLock lock(GetLock());
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  if (!engine->HasDevice()) return;
  engine->Remove(GetSky().GetGraphicalEntity());
  std::vector<CGraphicalEntity*> parts;
  for (CEntity* entity : EntitiesOf(m_data.GetPassOrder())) parts.push_back(entity->GetGraphicalEntity());
  engine->Remove(parts);
  engine->ClearScene();
}

uint32_t CWorldManager::GetListenerPeriod() {
  CScopedLock lock(GetLock());
  return m_listenerPeriod;
}

void CWorldManager::SetListenerPeriod(uint32_t milliseconds) {
  CScopedLock lock(GetLock());
  m_listenerPeriod = milliseconds;
}

CEntity* CWorldManager::FindEntity(const std::string& id) {
  CScopedLock lock(GetLock());
  return GetCollection().GetUnit(id);
}

CWorldManager* GetWorldManagerInstance() {
  if (CWorldManager* world = FindSingleton<CWorldManager>()) return world;
  // Its constructor takes the world lock, which q47world's calls hold when
  // they first ask: taken before the making, so that a thread making the
  // manager never waits for one that holds the world lock and waits for it.
  CScopedLock lock(GetWorldLock());
  return GetSingleton<CWorldManager>();
}
