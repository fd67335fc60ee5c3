// The engine's life: the world, its thread and step, the queued step events,
// debug drawing, the world box and the "PhysicsTypes{" record.

#include "physics/PhysicsEngine.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "core/FrameLoop.h"
#include "core/archive/Archive.h"
#include "core/ListenerError.h"
#include "core/LogManager.h"
#include "core/Q47Error.h"
#include "core/Singleton.h"
#include "core/threads/LockOrder.h"
#include "physics/PhysicalEntity.h"
#include "physics/PhysicsJoint.h"
#include "physics/library/Newton.h"

namespace {

const char kInitFailed[] = "[CPhysicsEngine::Init] Failed to create the physics device.";
const char kStepOutOfMemory[] = "[CPhysicsEngine::Step] Not enough memory for the physics step.";

}  // namespace

// Never destroyed, so that whatever is torn down last may still take it, and
// made in place, so that its first use allocates nothing: an entity's
// destructor may be the first to take it (a sky whose making failed with the
// world manager's).
CCriticalSection& GetPhysicsLock() {
  alignas(CCriticalSection) static unsigned char storage[sizeof(CCriticalSection)];
  static CCriticalSection* lock = new (storage) CCriticalSection(ELockRank::kPhysics);
  return *lock;
}

std::map<std::string, CPhysicsType> CPhysicsEngine::s_types;
CVector3f CPhysicsEngine::s_gravity(0.0f, -9.8f, 0.0f);
uint64_t CPhysicsEngine::s_updates = 0;
std::atomic<CCriticalSection*> CPhysicsEngine::s_stepGate{nullptr};

// Joins the Run events last, once all of the engine stands: a run loop on
// another thread may start at once. A loop that runs already published its
// start before the engine joined: the engine takes the loop's word for it,
// unless a Run event came meanwhile, which says it more recently. (Taken
// under the creation lock, which ranks after the engine's own locks: the
// store alone decides.)
CPhysicsEngine::CPhysicsEngine() {
  CEventPublisher<CRunEvent>::Add(this, 0);
  int unknown = kRunUnknown;
  m_running.compare_exchange_strong(unknown, IsFrameLoopRunning() ? kRunning : kNotRunning);
}

namespace {
std::atomic<CPhysicsEngine*> s_engine{nullptr};
}  // namespace

// The world goes with the engine: entities that outlive it (the world's,
// destroyed after it at the end of the run) must not keep bodies and an
// engine pointer into it.
CPhysicsEngine::~CPhysicsEngine() {
  CEventListener<CRunEvent>::Detach();
  m_frameSteps.Detach();
  CEventListener<CDrawPostSceneEvent>::Detach();
  {
    CScopedLock starting(m_workerLock);
    StopWorker();
  }
  DestroyAllJoints();
  Destroy();
  // Last: the joints reach the engine through its accessor as they go.
  CPhysicsEngine* self = this;
  s_engine.compare_exchange_strong(self, nullptr);
}

// Script threads may ask for the engine first at the same time.
CPhysicsEngine* GetPhysicsEngineInstance() {
  static CCriticalSection creation(ELockRank::kPhysicsCreation);
  CScopedLock lock(creation);
  CPhysicsEngine* engine = GetSingleton<CPhysicsEngine>();
  s_engine.store(engine);
  return engine;
}

CPhysicsEngine* FindPhysicsEngineInstance() { return s_engine.load(); }

CVector3f CPhysicsEngine::GetGravity() {
  CScopedLock lock(GetPhysicsLock());
  return s_gravity;
}

namespace {
void WakeBody(const NewtonBody* body) {
  NewtonWorldUnfreezeBody(NewtonBodyGetWorld(body), const_cast<NewtonBody*>(body));
}
}  // namespace

void CPhysicsEngine::SetGravity(const CVector3f& gravity) {
  if (!IsFinite(gravity)) return;
  CScopedLock lock(GetPhysicsLock());
  if (gravity.x == s_gravity.x && gravity.y == s_gravity.y && gravity.z == s_gravity.z) return;
  s_gravity = gravity;
  CPhysicsEngine* engine = FindPhysicsEngineInstance();
  if (engine && engine->m_world) NewtonWorldForEachBodyDo(engine->m_world, &WakeBody);
}

bool CPhysicsEngine::Init(int solverModel, int frictionModel, float staticFriction, float dynamicFriction,
                          float elasticity, float minimumMass, float maximumMass, bool optimise,
                          unsigned int updateRate, int threadPriority, bool throwOnFailure) {
  // The old world goes before the lock is taken: its thread may be waiting
  // for the lock to finish a step. Without one there is nothing to destroy,
  // and the world box set before stays for the new world.
  if (GetWorld() != nullptr) Destroy();
  CScopedLock lock(GetPhysicsLock());
  const bool valid = updateRate > 0 && updateRate <= 1000 && std::isfinite(staticFriction) &&
                     std::isfinite(dynamicFriction) && std::isfinite(elasticity) && !std::isnan(minimumMass) &&
                     !std::isnan(maximumMass);
  if (valid) {
    m_stepPeriod = static_cast<unsigned int>(1000.0f / static_cast<float>(updateRate));
    m_threadPriority = threadPriority;
    m_world = NewtonCreate(nullptr, nullptr);
    m_worldSizeTold = false;
  }
  if (m_world) {
    NewtonSetSolverModel(m_world, solverModel);
    NewtonSetFrictionModel(m_world, frictionModel);
    NewtonSetMinimumFrameRate(m_world, static_cast<float>(updateRate) * 0.5f);
    NewtonSetBodyLeaveWorldEvent(m_world, &CPhysicsEngine::OnBodyLeaveWorld);
    m_defaultStaticFriction = staticFriction;
    m_defaultDynamicFriction = dynamicFriction < staticFriction ? dynamicFriction : staticFriction;
    m_defaultElasticity = elasticity;
    m_minimumMass = minimumMass < 0 ? 0.0f : minimumMass;
    m_maximumMass = maximumMass > minimumMass ? maximumMass : minimumMass;
    m_optimise = optimise;
    try {
      DeleteAllTypes(true);
    } catch (...) {
      // No memory for the "default" type: the world is not kept without it.
      s_types.clear();
      NewtonDestroy(m_world);
      m_world = nullptr;
      throw;
    }
  } else if (throwOnFailure) {
    throw CQ47Error(kInitFailed, true);
  }
  return m_world != nullptr;
}

void CPhysicsEngine::Destroy() {
  CScopedLock lock(GetPhysicsLock());
  // Only asked: the thread's step may be waiting for a lock the caller holds.
  if (HasWorker()) RequestStop();
  m_boundsMin = m_boundsMax = CVector3f();
  DeleteAllTypes(false);
  if (m_world) {
    DetachAllEntities();
    NewtonDestroy(m_world);
    m_world = nullptr;
  }
  for (const QueuedEvent& event : m_queue)
    if (event.entity != nullptr) --event.entity->m_queuedEvents;
  m_queue.clear();
  m_movedInStep.Clear();
  CScopedLock moved(m_movedLock);
  m_toFollow.Clear();
}

namespace {
// The engine whose entities the walk detaches, under the physics lock.
CPhysicsEngine* s_detaching = nullptr;
void DetachEntity(const NewtonBody* body) {
  if (void* data = NewtonBodyGetUserData(body)) s_detaching->DestroyBody(static_cast<CPhysicalEntity*>(data));
}
}  // namespace

// Each body goes as the walk comes to it: nothing is listed first, since the
// engine's destructor comes here, which must not need memory.
void CPhysicsEngine::DetachAllEntities() {
  s_detaching = this;
  NewtonWorldForEachBodyDo(m_world, &DetachEntity);
  s_detaching = nullptr;
}

void CPhysicsEngine::Step(unsigned int milliseconds) {
  // No time: nothing moves, and no contact ends.
  if (milliseconds == 0) return;
  try {
    // The handlers queue the CollisionEnter and CollisionExit events of the
    // monitored entities; each publication's events follow it.
    CEventPublisher<CPrePhysicsUpdateEvent>::Publish(CPrePhysicsUpdateEvent(), false);
    PublishQueuedEvents();
    CCriticalSection* gate = s_stepGate.load();
    if (gate) gate->WaitBehindWaiters();
    {
      // Steps follow one another at once while physics is behind: a thread
      // that waits for the lock has it before the next.
      CScopedLock lock(GetPhysicsLock(), CScopedLock::kBehindWaiters);
      // Another thread making a world holds the gate until its bodies and
      // joints are all made: the step waits for it holding nothing.
      while (gate && m_makingWorld != std::thread::id() && m_makingWorld != std::this_thread::get_id()) {
        lock.Unlock();
        { CScopedLock behind(*gate); }
        lock.Lock();
      }
      ++s_updates;
      if (m_world) NewtonUpdate(m_world, static_cast<float>(milliseconds) * 0.001f);
      HandOverMoved();
    }
    PublishQueuedEvents();
    CEventPublisher<CPostPhysicsUpdateEvent>::Publish(CPostPhysicsUpdateEvent(), false);
    PublishQueuedEvents();
  } catch (const CQ47Error& error) {
    EndProgramWithError(error.what());
  } catch (const std::bad_alloc&) {
    EndProgramWithError(kStepOutOfMemory);
  } catch (...) {
    EndProgramWithError("Unknown error generated from the physics processing thread");
  }
}

void CPhysicsEngine::BeginMakingWorld() {
  CScopedLock lock(GetPhysicsLock());
  m_makingWorld = std::this_thread::get_id();
}

void CPhysicsEngine::EndMakingWorld() {
  CScopedLock lock(GetPhysicsLock());
  m_makingWorld = std::thread::id();
}

void CPhysicsEngine::OnStart() {
  // Steps leave moved bodies for the frame to apply to their scene nodes; the
  // stepping thread waiting for the graphics lock would stall every frame.
  LockOrder::ForbidOnThisThread(ELockRank::kPhysics, ELockRank::kGraphics);
}

bool CPhysicsEngine::OnTick() {
  Step(GetStepPeriod());
  return true;
}

// --- queued step events ------------------------------------------------------

void CPhysicsEngine::Queue(const QueuedEvent& event) {
  m_queue.push_back(event);
  if (event.entity != nullptr) ++event.entity->m_queuedEvents;
}

void CPhysicsEngine::QueueCollision(CPhysicalEntity* entity, bool enter, const std::string& entityId,
                                    const std::string& otherId) {
  CScopedLock lock(GetPhysicsLock());
  Queue(QueuedEvent{enter ? QueuedEvent::kCollisionEnter : QueuedEvent::kCollisionExit, entity, false, entityId,
                    otherId});
}

void CPhysicsEngine::DropQueuedEvents(CPhysicalEntity* entity) {
  CScopedLock lock(GetPhysicsLock());
  if (entity->m_queuedEvents == 0) return;
  for (auto it = m_queue.begin(); it != m_queue.end();)
    it = it->entity == entity ? m_queue.erase(it) : it + 1;
  entity->m_queuedEvents = 0;
}

void CPhysicsEngine::PublishQueuedEvents() {
  for (;;) {
    QueuedEvent event;
    {
      CScopedLock lock(GetPhysicsLock());
      if (m_queue.empty()) return;
      event = m_queue.front();
      m_queue.pop_front();
      if (event.entity != nullptr) --event.entity->m_queuedEvents;
    }
    switch (event.kind) {
      case QueuedEvent::kActivated: {
        CActivatedEvent record;
        record.entity = event.entity;
        record.active = event.active;
        record.entityId = event.entityId;
        CEventPublisher<CActivatedEvent>::Publish(record, false);
        break;
      }
      case QueuedEvent::kLeaveWorld: {
        CLeaveWorldEvent record;
        record.entity = event.entity;
        record.entityId = event.entityId;
        CEventPublisher<CLeaveWorldEvent>::Publish(record, false);
        break;
      }
      case QueuedEvent::kCollisionEnter:
        CEventPublisher<CCollisionEnterEvent>::Publish(CCollisionEnterEvent(event.entityId, event.otherId), false);
        break;
      case QueuedEvent::kCollisionExit:
        CEventPublisher<CCollisionExitEvent>::Publish(CCollisionExitEvent(event.entityId, event.otherId), false);
        break;
    }
  }
}

// --- run and debug listeners -------------------------------------------------

// The worker field, the step period and the priority are the physics lock's,
// as Destroy and Init on other threads reach them. Run events of other
// threads wait for the one under way: a new worker never starts while the
// old one still runs. The worker's own steps may publish Run (a listener
// running frames): the worker goes on as it is.
bool CPhysicsEngine::OnEvent(const CRunEvent& event) {
  if (IsWorkerThread()) return true;
  CScopedLock starting(m_workerLock);
  {
    CScopedLock lock(GetPhysicsLock());
    m_running.store(event.running ? kRunning : kNotRunning);
    if (!event.running) m_frameSteps.Stopped();
    if (!m_world) return false;
  }
  // A worker asked to stop earlier ends after its current step.
  StopWorker();
  CScopedLock lock(GetPhysicsLock());
  if (event.running && m_world) StartWorker();
  return true;
}

// On the worker itself (a step's listener made the world), the stop that
// Destroy asked for is taken back before the step ends: Start finds the
// worker there and arms it again. A worker that another thread has taken
// away already is being waited for, to start the next: it ends. Where the
// frames step, the start is tried again.
void CPhysicsEngine::ResumeSteps() {
  if (IsWorkerThread()) {
    CScopedLock lock(GetPhysicsLock());
    if (IsRunning() && m_world && HasWorker()) Start(0, static_cast<int>(m_stepPeriod), m_threadPriority, nullptr);
    return;
  }
  CScopedLock starting(m_workerLock);
  {
    CScopedLock lock(GetPhysicsLock());
    if (!IsRunning() || !m_world || (HasWorker() && !IsStopping())) return;
  }
  StopWorker();
  CScopedLock lock(GetPhysicsLock());
  if (IsRunning() && m_world) StartWorker();
}

// Waits for the worker with the physics lock let go: its step may be
// waiting for it.
void CPhysicsEngine::StopWorker() {
  std::unique_ptr<Platform::Thread> ending;
  {
    CScopedLock lock(GetPhysicsLock());
    if (!HasWorker()) return;
    RequestStop();
    ending = ReleaseWorker();
  }
  ending->Wait(Platform::Thread::kWaitForever);
}

// A worker that takes over from the frames steps first where their next
// step is due: one that stepped at once would step a period twice.
void CPhysicsEngine::StartWorker() {
  m_frameSteps.Start(
      [this] {
        return Start(static_cast<int>(m_frameSteps.UntilDue()), static_cast<int>(m_stepPeriod), m_threadPriority,
                     nullptr);
      },
      m_stepPeriod);
}

void CPhysicsEngine::RetryWorker() {
  CScopedLock starting(m_workerLock);
  CScopedLock lock(GetPhysicsLock());
  if (IsRunning() && m_world && !HasWorker()) StartWorker();
}

void CPhysicsEngine::StepOnFrame() {
  unsigned int period;
  {
    CScopedLock lock(GetPhysicsLock());
    if (!IsRunning() || !m_world) return;
    period = m_stepPeriod;
  }
  Step(period);
}

void CPhysicsEngine::SetDebug(bool on) {
  CScopedLock lock(GetPhysicsLock());
  m_debug = on;
  if (on)
    CEventPublisher<CDrawPostSceneEvent>::Add(this, 0);
  else
    CEventPublisher<CDrawPostSceneEvent>::Remove(this);
}

bool CPhysicsEngine::GetDebug() {
  CScopedLock lock(GetPhysicsLock());
  return m_debug;
}

namespace {

CPhysicsEngine::DebugLineSink& DebugLines() {
  static CPhysicsEngine::DebugLineSink sink;
  return sink;
}

struct DebugLine {
  CVector3f start, end;
};

// Filled under the physics lock, drawn after it is let go: drawing takes the
// graphics lock.
std::vector<DebugLine>* s_debugLines = nullptr;

void CollectPolygon(const NewtonBody*, int vertexCount, const float* faceArray, int) {
  if (vertexCount <= 0) return;
  const float* last = faceArray + 3 * (vertexCount - 1);
  CVector3f previous(last[0], last[1], last[2]);
  for (int i = 0; i < vertexCount; ++i) {
    const CVector3f vertex(faceArray[3 * i], faceArray[3 * i + 1], faceArray[3 * i + 2]);
    s_debugLines->push_back(DebugLine{previous, vertex});
    previous = vertex;
  }
}

void CollectBody(const NewtonBody* body) { NewtonBodyForEachPolygonDo(body, &CollectPolygon); }

}  // namespace

void CPhysicsEngine::SetDebugLineSink(DebugLineSink sink) {
  CScopedLock lock(GetPhysicsLock());
  DebugLines() = std::move(sink);
}

bool CPhysicsEngine::OnEvent(const CDrawPostSceneEvent&) {
  std::vector<DebugLine> lines;
  DebugLineSink sink;
  {
    CScopedLock lock(GetPhysicsLock());
    if (m_world) {
      s_debugLines = &lines;
      NewtonWorldForEachBodyDo(m_world, &CollectBody);
      s_debugLines = nullptr;
    }
    sink = DebugLines();
  }
  const CColor colour(0, 1, 1, 1);
  if (sink)
    for (const DebugLine& line : lines) sink(line.start, line.end, colour);
  return true;
}

// --- world box and accessors -------------------------------------------------

void CPhysicsEngine::SetBounds(const CVector3f& minimum, const CVector3f& maximum) {
  if (!IsFinite(minimum) || !IsFinite(maximum)) return;
  CScopedLock lock(GetPhysicsLock());
  m_boundsMin = minimum;
  m_boundsMax = maximum;
  SetWorldSize();
}

void CPhysicsEngine::SetWorldSize() {
  if (!m_world) return;
  m_worldSizeTold = true;
  const float lo[3] = {m_boundsMin.x, m_boundsMin.y, m_boundsMin.z};
  const float hi[3] = {m_boundsMax.x, m_boundsMax.y, m_boundsMax.z};
  NewtonSetWorldSize(m_world, lo, hi);
}

void CPhysicsEngine::ExpandBounds(const CVector3f& minimum, const CVector3f& maximum) {
  CScopedLock lock(GetPhysicsLock());
  float* storedMin[3] = {&m_boundsMin.x, &m_boundsMin.y, &m_boundsMin.z};
  float* storedMax[3] = {&m_boundsMax.x, &m_boundsMax.y, &m_boundsMax.z};
  const float givenMin[3] = {minimum.x, minimum.y, minimum.z};
  const float givenMax[3] = {maximum.x, maximum.y, maximum.z};
  bool grown = false;
  for (int axis = 0; axis < 3; ++axis) {
    if (std::isfinite(givenMin[axis]) && givenMin[axis] < *storedMin[axis]) {
      *storedMin[axis] = givenMin[axis];
      grown = true;
    }
    if (std::isfinite(givenMax[axis]) && givenMax[axis] > *storedMax[axis]) {
      *storedMax[axis] = givenMax[axis];
      grown = true;
    }
  }
  // Every new body expands the box: the library hears of it only when the
  // box really grew, or has not been told the box since the world was made.
  if (grown || !m_worldSizeTold) SetWorldSize();
}

void CPhysicsEngine::GetBounds(CVector3f& minimum, CVector3f& maximum) {
  CScopedLock lock(GetPhysicsLock());
  minimum = m_boundsMin;
  maximum = m_boundsMax;
}

NewtonWorld* CPhysicsEngine::GetWorld() {
  CScopedLock lock(GetPhysicsLock());
  return m_world;
}

#define Q47_ENGINE_GETTER(Type, Name, field) \
  Type CPhysicsEngine::Name() {              \
    CScopedLock lock(GetPhysicsLock());      \
    return field;                            \
  }
Q47_ENGINE_GETTER(unsigned int, GetStepPeriod, m_stepPeriod)
Q47_ENGINE_GETTER(float, GetMinimumMass, m_minimumMass)
Q47_ENGINE_GETTER(float, GetMaximumMass, m_maximumMass)
Q47_ENGINE_GETTER(float, GetDefaultStaticFriction, m_defaultStaticFriction)
Q47_ENGINE_GETTER(float, GetDefaultDynamicFriction, m_defaultDynamicFriction)
Q47_ENGINE_GETTER(float, GetDefaultElasticity, m_defaultElasticity)
#undef Q47_ENGINE_GETTER

// --- record ----------------------------------------------------------------------

bool CPhysicsEngine::Write(CArchive& archive) {
  CScopedLock lock(GetPhysicsLock());
  bool ok = archive.NewLine(0) && archive.Write("PhysicsTypes{") && archive.NewLine(1);
  for (auto& entry : s_types) ok = ok && entry.second.Write(archive);
  for (auto& entry : m_joints) ok = ok && (!entry.second || entry.second->Write(archive));
  return ok && archive.NewLine(-1) && archive.Write("}") && archive.NewLine(0);
}

bool CPhysicsEngine::Read(CArchive& archive) {
  CScopedLock lock(GetPhysicsLock());
  archive.Expect("PhysicsTypes{");
  for (;;) {
    CPhysicsType type;
    if (!type.Read(archive)) break;
    CreateType(type.m_name, type.m_staticFriction, type.m_dynamicFriction, type.m_elasticity);
  }
  for (;;) {
    CJoint read;
    if (!read.Read(archive)) break;
    // A joint already under the id goes first, library joint and all.
    DestroyJoint(read.GetId());
    StoreJoint(read.GetId(), std::unique_ptr<CJoint>(new CJoint(read)));
  }
  archive.Expect("}");
  return true;
}
