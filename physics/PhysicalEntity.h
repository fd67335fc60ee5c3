#pragma once

#include <atomic>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/EventKinds.h"
#include "core/archive/Text.h"
#include "core/ValueTypes.h"
#include "physics/BodyTransform.h"
#include "core/Entity.h"

struct NewtonBody;
class CPhysicsEngine;

// The physics part of every world entity: mass, collision type, physics
// type, detail level, the body and the motion parameters the force callback
// applies each step, and collision monitoring, which turns the contacts the
// library reports into CollisionEnter and CollisionExit events. Every
// operation takes the physics lock.
class CPhysicalEntity : public CEventListener<CPrePhysicsUpdateEvent>,
                        public CEventListener<CPostPhysicsUpdateEvent>,
                        public virtual CEntity {
 public:
  CPhysicalEntity();
  CPhysicalEntity(const CPhysicalEntity& other);
  CPhysicalEntity& operator=(const CPhysicalEntity& other);
  // Leaves the step events and releases a body it still has: an entity
  // dropped without its world's unload pass must not leave a body behind
  // whose user data points at it.
  ~CPhysicalEntity() override;
  // Leaves the step events, waiting for a handler running on another thread,
  // and releases the body and the events still queued for the entity: the
  // physics thread reaches the entity through both. An entity does this
  // first when it is destroyed, while all of it still stands; the caller
  // holds no lock the handlers take (the physics lock).
  void DetachFromSteps();

  // Called by the physics engine's transform callback when a step moved the
  // body, on the stepping thread with the physics lock held by the step: the
  // entity keeps where the body is, and takes no other engine's lock (the
  // sounds and the scene node follow later, through ApplyBodyTransform).
  virtual void OnBodyTransform(const NewtonBody* body, const CBodyTransform& transform) = 0;
  // Hands the place kept by OnBodyTransform to the entity's other parts. The
  // world calls it for every moved body after steps, on the thread that
  // draws frames or that stepped, without the physics lock.
  virtual void ApplyBodyTransform() {}

  // CEntity operations answered by the physics part.
  CVector3f GetForce() override;
  CVector3f GetTorque() override;
  CVector3f GetVelocity() override;
  void Clear() override;
  bool Refresh() override;

  void SetEngine(CPhysicsEngine* engine);
  CPhysicsEngine* GetEngine();
  NewtonBody* GetBody();
  void SetBody(NewtonBody* body);
  void RecreateBody();

  // Stored only; callers rebuild the body. Non-finite masses are refused.
  void SetMass(float mass);
  float GetMass();
  void SetCollisionType(int type);
  int GetCollisionType();
  void SetPhysicsDetailLevel(unsigned int level);
  unsigned int GetPhysicsDetailLevel();
  // A change wakes the body and the sleeping bodies that meet it: what rests
  // on it falls through, what lies in it is pushed out.
  void SetCollidable(bool collidable);
  bool IsCollidable();
  void SetPhysicsType(const std::string& name);
  std::string GetPhysicsType();

  // Motion parameters: each stores, then wakes the body. Vectors with a
  // non-finite component are refused.
  void SetConstantVelocity(const CVector3f& v);
  void AddConstantVelocity(const CVector3f& v);
  CVector3f GetConstantVelocity();
  void SetConstantOmega(const CVector3f& v);
  void AddConstantOmega(const CVector3f& v);
  CVector3f GetConstantOmega();
  void SetImpulseForce(const CVector3f& v);
  void AddImpulseForce(const CVector3f& v);
  CVector3f GetImpulseForce();
  void SetImpulseTorque(const CVector3f& v);
  void AddImpulseTorque(const CVector3f& v);
  CVector3f GetImpulseTorque();
  void SetConstantForce(const CVector3f& v);
  void AddConstantForce(const CVector3f& v);
  CVector3f GetConstantForce();
  void SetConstantTorque(const CVector3f& v);
  void AddConstantTorque(const CVector3f& v);
  CVector3f GetConstantTorque();
  // Fluid density, linear viscosity, angular viscosity.
  void SetBuoyancyParams(const CVector3f& params);
  CVector3f GetBuoyancyParams();

  // What one substep of the update numbered `update` applies. The impulses
  // are taken by the update's first substep and act in each of its
  // substeps, so over the whole update and in no other. The caller holds
  // the physics lock (the force callback runs inside the step, which holds
  // it).
  struct CStepMotion {
    CVector3f constantVelocity, constantOmega, impulseForce, impulseTorque, constantForce, buoyancy, constantTorque;
  };
  CStepMotion TakeStepMotion(uint64_t update);

  void Activate();
  void Deactivate();
  bool IsActive();
  void SetThresholds(float speed, float angularSpeed, int frames);
  void AddImpulseAtOffset(const CVector3f& velocityChange, const CVector3f& offset);
  void StopMotion();
  float GetSpeed();
  float GetSpeedInDirection(const CVector3f& direction);

  bool SaveCollisionCache(const std::string& folder);
  std::string FindCollisionCache();

  // Collision monitoring.
  bool MonitorCollisions(bool on);
  bool IsMonitoringCollisions();
  // The other entities' ids of the contact list, in its order.
  std::vector<std::string> GetContactIds();
  // From the contact callback, inside a step (which holds the physics lock).
  void OnContact(const void* material, CPhysicalEntity* other);
  // Whether any entity monitors its collisions, or is not collidable: while
  // none does, the contacts of a step need not look at the entities.
  static bool AnyMonitoring() { return s_monitoring.load(std::memory_order_relaxed) != 0; }
  static bool AnyNotCollidable() { return s_notCollidable.load(std::memory_order_relaxed) != 0; }
  void OnAutoActivate(const NewtonBody* body, unsigned state);
  bool OnEvent(const CPrePhysicsUpdateEvent& event) override;
  bool OnEvent(const CPostPhysicsUpdateEvent& event) override;
  void PublishCollisionEnter(const std::string& otherId);
  void PublishCollisionExit(const std::string& otherId);

  // The "Physics{" record.
  bool Write(CArchive& archive) override;
  bool Read(CArchive& archive) override;
  const char* GetTypeName() override { return "Q47PHYSICALENTITY"; }

  // Contact states.
  enum { kUntouched = 0, kNew = 1, kTouching = 3 };

 private:
  struct Contact {
    std::string otherId;
    int state;
  };
  friend class CPhysicsEngine;

  void SubscribeStepEvents(bool on);
  // Gives the body the material group of the entity's type and the matrix
  // of its place; the caller holds the physics lock.
  void PlaceBody(NewtonBody* body);
  void ClearContacts();
  void SetMonitoring(bool on);
  void CopyValues(const CPhysicalEntity& other);
  void StoreVector(CVector3f& field, const CVector3f& value, bool add);

  float m_mass = -1.0f;
  int m_collisionType = 0;
  CText m_physicsType{"-PhysicsType"};
  // Read without the physics lock: the graphics engine asks whether the part
  // is attached while it holds the graphics lock, which comes after the
  // physics lock.
  std::atomic<CPhysicsEngine*> m_engine{nullptr};
  unsigned int m_detailLevel = 5;
  // Read by every contact of a step and by scripts: no lock.
  std::atomic<bool> m_collidable{true};
  NewtonBody* m_body = nullptr;
  CVector3f m_constantVelocity;
  CVector3f m_constantOmega;
  CVector3f m_impulseForce;
  CVector3f m_impulseTorque;
  CVector3f m_constantForce;
  CVector3f m_buoyancy;
  CVector3f m_constantTorque;
  // The impulses taken by the update of that number.
  CVector3f m_updateImpulseForce;
  CVector3f m_updateImpulseTorque;
  uint64_t m_impulseUpdate = 0;
  bool m_monitoring = false;
  // In the order the contacts began; each other entity's place in it, so
  // that a body touched by many costs each contact one look.
  std::vector<Contact> m_contacts;
  std::unordered_map<std::string, size_t> m_contactSlots;
  static std::atomic<int> s_monitoring;
  static std::atomic<int> s_notCollidable;
  // Where the entity is in the engine's two lists of moved bodies: that of
  // the step under way (the physics lock's) and that of the steps since the
  // world last followed them (the moved lock's).
  struct MovedMark {
    // The number of the list the entity is in (0: none), and its place there.
    uint64_t list = 0;
    size_t slot = 0;
  };
  MovedMark m_movedInStep;
  MovedMark m_movedToFollow;
  // The events of the entity in the engine's queue.
  uint32_t m_queuedEvents = 0;
};
