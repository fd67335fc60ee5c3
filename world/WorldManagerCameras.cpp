/*
 * Keeps the id of the active camera and decides who hears tick events for it: the controller
 * matching the camera's type, and the manager itself, which moves the sound listener along.
 * Setting a camera active does not store its id; the CameraChange event that reaches OnEvent does,
 * and then rebuilds the tick subscriptions. Methods call each other with the world lock held, so
 * that lock has to be re-entrant.
 */
#include <vector>

#include "core/Singleton.h"
#include "sound/SoundEngine.h"
#include "world/UnitNotFoundError.h"
#include "world/WorldManager.h"

namespace {

// A sound engine never made is not initialised: asking does not make one
// (making it enumerates the sound devices).
bool SoundIsInitialised() {
  CSoundEngine* engine = SingletonInstance<CSoundEngine>::pointer;
  return engine != nullptr && engine->IsInitialised();
}

}  // namespace

CWorldManager::CCameraSubscription::CCameraSubscription(CWorldManager* owner) : manager(owner) {
  CEventPublisher<CCameraChangeEvent>::Add(static_cast<CEventListener<CCameraChangeEvent>*>(manager), 0);
}

CWorldManager::CCameraSubscription::~CCameraSubscription() {
  // The tick subscription is made later, by ApplyAutoProcessing or StartListenerFollow, but has to
  // end with this object too.
  manager->CEventListener<CCameraChangeEvent>::Detach();
  manager->CEventListener<CTickEvent>::Detach();
}

std::string CWorldManager::GetActiveCameraId() {
  CScopedLock lock(GetLock());
  return m_activeCameraId;
}

CCamera* CWorldManager::FindActiveCamera() {
  CScopedLock lock(GetLock());
  if (m_activeCameraId.empty() || !GetCameras().Exists(m_activeCameraId)) return nullptr;
  CCamera* camera = nullptr;
  return GetCameras().GetUnit(m_activeCameraId, camera);
}

// The world lock stays held through the activation, so the camera is not
// destroyed under it; script listeners get the CameraChange once it is let go.
void CWorldManager::SetActiveCameraId(const std::string& id) {
  CScopedLock lock(GetLock());
  CCamera* camera = nullptr;
  // An unknown id throws before anything is activated. m_activeCameraId changes only when the
  // event arrives.
  GetCameras().GetUnit(id, camera)->CGraphicalCamera::Activate();
}

void CWorldManager::ChangeActiveCameraId(bool next) {
  CScopedLock lock(GetLock());
  std::vector<CEntity*> cameras;
  GetCameras().GetUnits(cameras);
  if (cameras.empty()) return;
  const size_t end = cameras.size();
  size_t position = 0;
  if (!m_activeCameraId.empty()) {
    // An id no longer among the cameras leaves the position at the end, so next goes to the first
    // camera and previous to the last.
    position = end;
    for (size_t i = 0; i < end; ++i)
      if (cameras[i]->GetId() == m_activeCameraId) position = i;
  }
  if (next) {
    if (position < end) ++position;
    if (position == end) position = 0;
  } else {
    // Raised to end before the decrement, since size_t would wrap below zero: of three cameras, 0
    // becomes 3, then 2.
    if (position == 0) position = end;
    --position;
  }
  SetActiveCameraId(cameras[position]->GetId());
}

void CWorldManager::SetActiveCameraAutoProcessed(bool on) {
  CScopedLock lock(GetLock());
  m_autoProcessed = on;
  ApplyAutoProcessing(true);
}

void CWorldManager::ResetActiveCamera() {
  CScopedLock lock(GetLock());
  m_autoProcessed = false;
  ApplyAutoProcessing(false);
  m_activeCameraId.clear();
}

void CWorldManager::ApplyAutoProcessing(bool mustFind) {
  CScopedLock lock(GetLock());
  CEventListener<CTickEvent>* const controllers[] = {&m_pivotCamera, &m_fpsCamera, &m_satelliteCamera, &m_posCamera,
                                                      &m_eyesCamera};
  // All go before one is added, so the former camera's controller stops. This method adds at most
  // one, so Remove has to accept listeners not subscribed.
  for (CEventListener<CTickEvent>* controller : controllers) CEventPublisher<CTickEvent>::Remove(controller);
  CEventPublisher<CTickEvent>::Remove(this);
  m_nextListenerUpdate = 0;
  if (!m_autoProcessed || m_activeCameraId.empty()) return;

  if (SoundIsInitialised()) CEventPublisher<CTickEvent>::Add(this, 0);
  CCamera* camera = FindActiveCamera();
  if (camera == nullptr) {
    // SetActiveCameraAutoProcessed reports a missing camera to its caller; a camera change passes
    // it over.
    if (mustFind) throw CUnitNotFoundError(CUnitNotFoundError::kGetUnit);
    return;
  }
  // Same order as controllers, since the index found here picks from there: "fps" is 1 and adds
  // m_fpsCamera. Other types get no controller.
  const char* const types[] = {"pivot", "fps", "satellite", "pos", "eyes"};
  for (size_t i = 0; i < sizeof types / sizeof types[0]; ++i)
    if (camera->GetCameraType() == types[i]) {
      CEventPublisher<CTickEvent>::Add(controllers[i], 0);
      break;
    }
  // From inside a CameraChange delivery the camera has just been activated.
  if (!CEventPublisher<CCameraChangeEvent>::IsDispatching()) camera->CGraphicalCamera::Activate();
}

void CWorldManager::StartListenerFollow() {
  CScopedLock lock(GetLock());
  if (!m_autoProcessed || m_activeCameraId.empty() || !SoundIsInitialised()) return;
  CEventPublisher<CTickEvent>::Add(this, 0);
  m_nextListenerUpdate = 0;
  if (CCamera* active = FindActiveCamera()) {
    m_lastListenerPosition = active->GetPosition();
    UpdateAudioListener();
  }
}

bool CWorldManager::OnEvent(const CCameraChangeEvent& event) {
  CScopedLock lock(GetLock());
  CEntity* camera = event.newCamera;
  // Stored first, because ApplyAutoProcessing looks the camera up by this id.
  m_activeCameraId = camera != nullptr ? camera->GetId() : std::string();
  ApplyAutoProcessing(false);
  if (m_autoProcessed && SoundIsInitialised())
    if (CCamera* active = FindActiveCamera()) {
      // The listener jumps to the new camera without velocity.
      m_lastListenerPosition = active->GetPosition();
      UpdateAudioListener();
    }
  return false;
}

bool CWorldManager::OnEvent(const CTickEvent& event) {
  CScopedLock lock(GetLock());
  if (event.time >= m_nextListenerUpdate) {
    // Counted from this tick, not from the time it was due: with a period of 50, a tick at 1060
    // makes 1110 the next.
    m_nextListenerUpdate = event.time + m_listenerPeriod;
    UpdateAudioListener();
  }
  return false;
}

void CWorldManager::UpdateAudioListener() {
  CScopedLock lock(GetLock());
  CCamera* camera = FindActiveCamera();
  if (camera == nullptr) return;
  const CVector3f p = camera->GetPosition(), lookAt = camera->GetLookAt();
  const float seconds = m_listenerPeriod * 0.001f;
  CVector3f velocity;
  // A zero period would divide by zero. With 50 milliseconds, seconds is 0.05 and a move of 2
  // along x gives a velocity of 40.
  if (seconds > 0.0f)
    velocity = CVector3f((p.x - m_lastListenerPosition.x) / seconds, (p.y - m_lastListenerPosition.y) / seconds,
                         (p.z - m_lastListenerPosition.z) / seconds);
  GetSoundEngineInstance()->SetListener(p, CVector3f(lookAt.x - p.x, lookAt.y - p.y, lookAt.z - p.z),
                                        camera->GetUpVector(), velocity);
  m_lastListenerPosition = p;
}
