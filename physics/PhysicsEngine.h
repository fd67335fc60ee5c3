#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/EventKinds.h"
#include "core/archive/Serializable.h"
#include "core/threads/CriticalSection.h"
#include "core/threads/WorkerFallback.h"
#include "core/threads/TimerThread.h"
#include "core/Color.h"
#include "core/ValueTypes.h"
#include "physics/PhysicalEntity.h"
#include "physics/PhysicsType.h"

struct NewtonWorld;
struct NewtonBody;
struct NewtonCollision;
struct NewtonJoint;

// Guards the engine, the type registry, every physical entity and the step.
// Recursive. Lock order: the world lock, then this one. Nothing of the engine
// takes the sound or the graphics lock while holding it: a body's mesh is
// read before it is taken, moved bodies reach their sounds and scene nodes
// after the step (CWorldManager::ApplyBodyTransforms), and debug lines are
// drawn after it is let go. A step holds it once, around the library's
// update; the body callbacks inside run with that hold.
CCriticalSection& GetPhysicsLock();

// The process-wide physics engine: one library world stepped at a fixed
// period on the engine's own thread while the graphics run loop runs, the
// engine-wide settings, the physics types, the bodies of entities, collision
// caches and ray casts. Without a world every operation refuses or does
// nothing.
//
// Events that the library raises inside a step (Activated, LeaveWorld, and
// CollisionExit of bodies falling asleep) are queued and published after the
// library's update has returned, in order, with the physics lock released:
// their listeners may take other locks, call scripts and delete entities.
// The monitored entities' step handlers queue their CollisionEnter and
// CollisionExit the same way, and the step publishes them once the handlers
// have returned: a thread that destroys an entity waits only for a handler
// that takes nothing but the physics lock, never for a script listener that
// may need a lock the destroying thread holds.
//
// While a frame loop runs and the system will not start the engine's thread,
// the frames step the world until it can (CWorkerFallback).
class CPhysicsEngine final : public CEventListener<CDrawPostSceneEvent>,
                             public CEventListener<CRunEvent>,
                             public CTimerThread,
                             public CSerializable {
 public:
  class CJoint;
  // What CreateBody makes a body of.
  struct BodySource;

  CPhysicsEngine();
  ~CPhysicsEngine() override;

  // Creates the world; an update rate of 0 or above 1000 steps per second, or
  // a value that is not finite, fails like a world that cannot be created.
  bool Init(int solverModel, int frictionModel, float staticFriction, float dynamicFriction, float elasticity,
            float minimumMass, float maximumMass, bool optimise, unsigned int updateRate, int threadPriority,
            bool throwOnFailure);
  // Stops the thread by request (it never waits for it, so a caller holding
  // any lock is safe) and destroys the world; entities that still have
  // bodies are detached first.
  void Destroy();
  // A world made while a frame loop runs steps on the engine's thread, as
  // one there when the loop started does: the thread that Destroy asked to
  // stop goes on, or a new one starts once it has ended. The caller holds
  // no engine lock, as the Run listener does: the old thread's last step
  // may need any.
  void ResumeSteps();
  // One step of `milliseconds` (to the library, one update, whatever its
  // substeps); a step of 0 ms does nothing, publishes nothing. An error ends
  // the process with exit code 3, a lack of memory too.
  void Step(unsigned int milliseconds);
  // A lock whose waiters each step lets through before it takes the physics
  // lock: the world lock (the world's manager sets it), for which a frame
  // waits to follow moved bodies while the holder, a q47world call, may be
  // waiting for the step under way. Were the next step to begin first, that
  // holder or the next one to take the world lock would wait for it too, and
  // the frame with them, step after step. Null: none.
  static void SetStepGate(CCriticalSection* gate) { s_stepGate.store(gate); }
  // While a world's bodies and joints are made one after the other (a world
  // load, under the step gate), steps of other threads wait for the gate:
  // a step between two bodies moved those made so far without the joints
  // that hold them. The making thread's own steps go on. Each takes the
  // physics lock; Begin before the first body, End after the last joint.
  void BeginMakingWorld();
  void EndMakingWorld();

  void SetDebug(bool on);
  bool GetDebug();
  // Non-finite components are refused: the old value stays.
  void SetBounds(const CVector3f& minimum, const CVector3f& maximum);
  void ExpandBounds(const CVector3f& minimum, const CVector3f& maximum);
  void GetBounds(CVector3f& minimum, CVector3f& maximum);

  NewtonWorld* GetWorld();
  unsigned int GetStepPeriod();
  float GetMinimumMass();
  float GetMaximumMass();
  float GetDefaultStaticFriction();
  float GetDefaultDynamicFriction();
  float GetDefaultElasticity();

  // The gravity the force callback applies; not saved. A change wakes every
  // sleeping body: each is pulled anew.
  static CVector3f GetGravity();
  static void SetGravity(const CVector3f& gravity);

  // --- physics types
  bool CreateType(const std::string& name, float staticFriction, float dynamicFriction, float elasticity);
  static bool TypeExists(const std::string& name);
  // The named type, else "default"; throws when neither exists.
  static CPhysicsType GetType(const std::string& name);
  static int GetTypeGroupId(const std::string& name);
  static std::vector<std::string> GetTypeNames();
  void DeleteType(const std::string& name);
  void DeleteAllTypes(bool recreateDefault);

  // --- bodies
  // Reads the entity's mesh (graphics lock) before it takes the physics lock:
  // callers hold neither.
  void CreateBody(CPhysicalEntity* entity);
  void DestroyBody(CPhysicalEntity* entity);
  // The entities whose bodies steps have moved since the last call, each
  // once, in the order they first moved; the list starts again empty. An
  // entity whose body is destroyed leaves it. A step under way is not waited
  // for: what it moves comes with the next call.
  std::vector<CPhysicalEntity*> TakeMovedEntities();

  // --- collision caches, ray casts and collide queries
  NewtonCollision* LoadCollisionCache(CPhysicalEntity* entity);
  bool SaveCollisionCache(CPhysicalEntity* entity, const std::string& folder);
  std::string FindCollisionCache(CPhysicalEntity* entity);
  bool RayCast(const CVector3f& start, const CVector3f& end, CVector3f& hitPoint, CVector3f& normal,
               CPhysicalEntity*& entity, uint32_t kindMask);
  int GetCollisionData(int maximumContacts, CPhysicalEntity* a, CPhysicalEntity* b, float* points, float* normals,
                       float* penetrations);

  // --- joints: a joint of an existing id is replaced. A joint that cannot
  // act (no world, a child, or a parent given, without a body, a child that
  // is its own parent) is not made: false, and the map is left as it was.
  // A joint survives the rebuilding of its bodies (CreateBody of an entity
  // that has one).
  bool CreateJointHinge(const std::string& id, const CVector3f& pivot, const CVector3f& pin, CPhysicalEntity* child,
                        CPhysicalEntity* parent);
  bool CreateJointHingeLimited(const std::string& id, const CVector3f& pivot, const CVector3f& pin,
                               CPhysicalEntity* child, CPhysicalEntity* parent, float minimum, float maximum);
  bool CreateJointCorkscrew(const std::string& id, const CVector3f& pivot, const CVector3f& pin, CPhysicalEntity* child,
                            CPhysicalEntity* parent);
  bool CreateJointCorkscrewLimited(const std::string& id, const CVector3f& pivot, const CVector3f& pin,
                                   CPhysicalEntity* child, CPhysicalEntity* parent, float minimum, float maximum);
  bool CreateJointSlider(const std::string& id, const CVector3f& pivot, const CVector3f& pin, CPhysicalEntity* child,
                         CPhysicalEntity* parent);
  bool CreateJointSliderLimited(const std::string& id, const CVector3f& pivot, const CVector3f& pin,
                                CPhysicalEntity* child, CPhysicalEntity* parent, float minimum, float maximum);
  bool CreateJointBallAndSocket(const std::string& id, const CVector3f& pivot, CPhysicalEntity* child,
                                CPhysicalEntity* parent);
  bool CreateJointBallAndSocketLimited(const std::string& id, const CVector3f& pivot, CPhysicalEntity* child,
                                       CPhysicalEntity* parent, float coneAngle, const CVector3f& direction);
  bool CreateJointUpVector(const std::string& id, const CVector3f& pin, CPhysicalEntity* child);
  bool CreateJointPulley(const std::string& id, const CVector3f& childPin, const CVector3f& parentPin,
                         CPhysicalEntity* child, CPhysicalEntity* parent, float ratio);
  bool CreateJointGear(const std::string& id, const CVector3f& childPin, const CVector3f& parentPin,
                       CPhysicalEntity* child, CPhysicalEntity* parent, float ratio);
  bool JointExists(const std::string& id);
  // Throws for an id the map does not hold. Use the joint under the physics lock.
  CJoint* GetJoint(const std::string& id);
  bool DestroyJoint(const std::string& id);
  bool DestroyAllJoints();
  bool RecreateAllJoints();
  // Every joint goes back to the record it was made from, as a world file's
  // joints wait before RecreateAllJoints: the bodies may go and the joints
  // come back with the next re-creation.
  void ReturnJointsToRecords();
  unsigned int GetJointMaxDof(CJoint* joint);
  float GetJointForce(CJoint* joint, unsigned int dof);
  std::vector<std::string> GetJointIds();

  // --- events raised inside a step or by its handlers
  void QueueCollision(CPhysicalEntity* entity, bool enter, const std::string& entityId, const std::string& otherId);
  // The entity's events still queued go (its body goes, or the entity).
  void DropQueuedEvents(CPhysicalEntity* entity);

  bool Write(CArchive& archive) override;
  bool Read(CArchive& archive) override;
  const char* GetTypeName() override { return "Q47PHYSICSENGINE"; }

  bool OnEvent(const CDrawPostSceneEvent& event) override;

  // Where debug drawing sends its lines: q47physics points it at the
  // graphics engine's Draw3DLine, tests watch the lines through their own;
  // without a sink nothing is drawn.
  typedef std::function<void(const CVector3f&, const CVector3f&, const CColor&)> DebugLineSink;
  void SetDebugLineSink(DebugLineSink sink);
  bool OnEvent(const CRunEvent& event) override;
  // Whether the frames step the world, its thread being one the system
  // will not start.
  bool AreFramesStepping() const { return m_frameSteps.IsRefused(); }

 protected:
  void OnStart() override;
  bool OnTick() override;

 private:
  struct QueuedEvent {
    enum Kind { kActivated, kLeaveWorld, kCollisionEnter, kCollisionExit } kind;
    CPhysicalEntity* entity;
    bool active;
    std::string entityId, otherId;
  };

  static void OnBodyTransform(const NewtonBody* body, const float* matrix);
  bool ReadBodySource(CPhysicalEntity* entity, BodySource& source);
  NewtonCollision* MakeCollision(const BodySource& source);
  void MakeBody(CPhysicalEntity* entity, NewtonCollision* collision, const BodySource& source);
  void ListMoved(CPhysicalEntity* entity);
  // The end of a step, under the physics lock: what it moved is for frames
  // to follow.
  void HandOverMoved();
  void UnlistMoved(CPhysicalEntity* entity);
  static std::string FindCollisionCacheFile(CPhysicalEntity* entity);
  NewtonCollision* LoadCollisionCacheFile(const std::string& path);
  void SetWorldSize();
  static void OnBodyActivation(const NewtonBody* body, unsigned state);
  static void OnBodyForceAndTorque(const NewtonBody* body);
  static void OnBodyLeaveWorld(const NewtonBody* body);

  bool StoreJoint(const std::string& id, std::unique_ptr<CJoint> joint);
  // Whether a joint between these can be made now.
  bool CanJoin(CPhysicalEntity* child, CPhysicalEntity* parent);
  // The joints of the old body and, for each, its library joint on the new
  // one (null where none can be made); what was made before a failure
  // (std::bad_alloc) stays listed, for the caller to destroy. The caller
  // holds the physics lock.
  typedef std::vector<std::pair<CJoint*, NewtonJoint*>> CarriedJoints;
  void CarryJoints(NewtonBody* old, NewtonBody* replacement, CarriedJoints& carried);
  // Deletes the joint and only its own map entry.
  void DestroyJointObject(CJoint* joint);
  void Queue(const QueuedEvent& event);
  void PublishQueuedEvents();
  void DetachAllEntities();
  // Stops the worker and waits for it; the caller holds the worker lock.
  void StopWorker();
  // Starts the worker for a frame loop, or else leaves the steps to the
  // frames; the caller holds the worker lock and the physics lock.
  void StartWorker();
  // While the frames step: the start tried again, and one step.
  void RetryWorker();
  void StepOnFrame();

  CCriticalSection m_workerLock{ELockRank::kPhysicsWorker};
  // Whether the last Run event said a frame loop runs: kRunUnknown until
  // the first Run event comes or the constructor has asked the loop, which
  // it does only while no event has come (an engine first made during a
  // run has missed the run's start).
  enum ERunning : int { kRunUnknown = -1, kNotRunning = 0, kRunning = 1 };
  std::atomic<int> m_running{kRunUnknown};
  bool IsRunning() const { return m_running.load() == kRunning; }
  // The frames' steps while a frame loop runs without the worker.
  CWorkerFallback m_frameSteps{
      "[WARNING] The physics thread cannot be started: physics steps on the frame loop's thread until it can.",
      [this] { RetryWorker(); }, [this] { StepOnFrame(); }};
  unsigned int m_stepPeriod = 100;
  int m_threadPriority = 0;
  NewtonWorld* m_world = nullptr;
  bool m_debug = false;
  float m_minimumMass = 0.0f;
  float m_maximumMass = 1000.0f;
  float m_defaultStaticFriction = 0.6f;
  float m_defaultDynamicFriction = 0.5f;
  float m_defaultElasticity = 0.0f;
  bool m_optimise = false;
  CVector3f m_boundsMin;
  CVector3f m_boundsMax;
  bool m_worldSizeTold = false;
  std::deque<QueuedEvent> m_queue;
  // A list of moved entities, each at most once, with its number, which a
  // listed entity carries (CPhysicalEntity::MovedMark).
  struct MovedList {
    std::vector<CPhysicalEntity*> entities;
    uint64_t number = 1;
    void Add(CPhysicalEntity* entity, CPhysicalEntity::MovedMark& mark);
    // The entity's place becomes null: no list walk.
    void Remove(CPhysicalEntity* entity, CPhysicalEntity::MovedMark& mark);
    // Empties the list under a new number: no entity has to be told.
    void Clear();
  };
  // The entities the step under way moves, physics lock's; the step hands
  // them to m_toFollow as it ends, under m_movedLock, which a frame takes
  // for them without waiting for a step.
  MovedList m_movedInStep;
  CCriticalSection m_movedLock{ELockRank::kMovedBodies};
  MovedList m_toFollow;
  std::map<std::string, CJoint*> m_joints;
  // The thread making a world (BeginMakingWorld), physics lock's; none
  // while no world is made.
  std::thread::id m_makingWorld;

  static std::map<std::string, CPhysicsType> s_types;
  static CVector3f s_gravity;
  // The number of the step under way, or of the last one.
  static uint64_t s_updates;
  static std::atomic<CCriticalSection*> s_stepGate;
};

// The singleton, created without a world on first use.
CPhysicsEngine* GetPhysicsEngineInstance();
// The singleton if something made it, else null; makes nothing.
CPhysicsEngine* FindPhysicsEngineInstance();
