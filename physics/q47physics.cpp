/*
 * Physics calls offered to scripts: ids, numbers and vectors written as text come in, are turned
 * into bodies, joints and CVector3f values, go to the physics engine, and come back as text,
 * numbers or Lua values. Entity calls resolve their id through Find and fall back to a neutral
 * answer when it has no body, while joint queries go through WithJoint, which holds the physics
 * lock and throws for an unknown id. Enumerations take a copy of the names first and then call the
 * script function through ForEach. RegisterPhysicsModule binds the methods to the one module
 * object, whose init must succeed before there is a world to work on.
 */
#include "physics/q47physics.h"

#include <algorithm>
#include <vector>

#include "host/Q47Error.h"
#include "host/script/ScriptClassBinder.h"
#include "host/script/ScriptManager.h"
#include "host/threads/CriticalSection.h"
#include "physics/PhysicalEntity.h"
#include "physics/PhysicsEngine.h"
#include "physics/PhysicsJoint.h"
#include "world/Entity.h"
#include "physics/WorldLookup.h"
#include "world/LooseEntityList.h"

namespace {

// Held by init and destroy around the init count and the engine call; taken
// before the physics lock.
CCriticalSection& ModuleLock() {
  // Made on first use and left allocated, so the lock stays valid for a caller that runs while
  // static objects are being destroyed. C++ guarantees that only one thread performs the
  // initialisation.
  static CCriticalSection* lock = new CCriticalSection(ELockRank::kModule);
  return *lock;
}

// At most this many contacts are asked of one collide query.
const int kMaxCollisionContacts = 1024;

// Vectors cross the script boundary as text in both directions: this parses an argument and Text
// writes a result, so every vector format question ends in CVector3f.
CVector3f Vector(const char* text) { return CVector3f(text); }

std::string Text(const CVector3f& v) { return v.ToString(); }

}  // namespace

namespace Q47 {

// The answer for "nothing there" in calls that otherwise give a string or a table. Nil counts as
// false in Lua, so a script can test the result directly.
LuaHandle q47physics::Nil() const {
  LuaHandle value;
  value.AssignNil(m_scriptManager->GetLuaState());
  return value;
}

// Results are built on the stack of the thread that calls.
LuaHandle q47physics::NewTable() const {
  LuaHandle table;
  table.AssignNewTable(m_scriptManager->GetCallState(), 0, 0);
  return table;
}

// An id that no map of the world holds answers as an entity without a body.
CPhysicalEntity* q47physics::Find(const char* id) { return FindPhysicalEntity(id); }

// Calls the script function once for each element, with one argument when second is empty and with
// the pair first[i], second[i] otherwise. A non-empty second must be at least as long as first,
// since both are read with the same index. The lists are copies taken by the caller, so callbacks
// may add or remove the real items. With A, B and C listed and a callback for A that deletes B,
// alive rejects B and the calls made are A and C.
void q47physics::ForEach(const char* function, const std::vector<std::string>& first,
                         const std::vector<std::string>& second,
                         const std::function<bool(const std::string&)>& alive) {
  for (size_t i = 0; i < first.size(); ++i) {
    // Asked right before each call, not once up front, because an earlier callback may have
    // removed the item. For pairs it is the second value that varies and is tested;
    // forEachCollision repeats the same id in first.
    if (!alive(second.empty() ? first[i] : second[i])) continue;
    // Scoped to one round, so this lock is released between callbacks and is not held here over
    // the whole list.
    CScopedLock lock(m_scriptManager->GetLock());
    if (second.empty())
      m_scriptManager->CallFunction(function, first[i]);
    else
      m_scriptManager->CallFunction(function, first[i], second[i]);
  }
}

// --- the world -----------------------------------------------------------------

bool q47physics::init(int solverModel, int frictionModel, float staticFriction, float dynamicFriction,
                      float elasticity, float minimumMass, float maximumMass, bool optimise, int updateRate,
                      int threadPriority, bool silent) {
  // Covers the test of the count, the engine start and the increment as one step; otherwise two
  // threads could both see zero and start the engine twice.
  CScopedLock lock(ModuleLock());
  // Limits the priority to -2 up to 2: 7 becomes 2, -5 becomes -2 and 1 stays 1.
  threadPriority = std::max(-2, std::min(2, threadPriority));
  // The engine is asked to start only from a count of zero; while it is running the arguments of a
  // further init are ignored and the answer is true. A failed start leaves the count at zero, so
  // the answer is false and a later init can try again. The last argument is inverted, since the
  // engine is given the opposite of silent.
  if (m_initCount == 0 &&
      GetPhysicsEngineInstance()->Init(solverModel, frictionModel, staticFriction, dynamicFriction, elasticity,
                                       minimumMass, maximumMass, optimise, static_cast<unsigned int>(updateRate),
                                       threadPriority, !silent))
    ++m_initCount;
  return m_initCount != 0;
}

// Looks at the engine's world and not at m_initCount, and does so without the module lock, so the
// answer can be out of date once another thread calls init or destroy.
bool q47physics::isInitialised() { return GetPhysicsEngineInstance()->GetWorld() != nullptr; }

// A destroy without a matching init does nothing: a count below zero would
// make later inits answer true without a world.
void q47physics::destroy() {
  CScopedLock lock(ModuleLock());
  if (m_initCount == 0) return;
  // The engine is shut down while the module lock is still held, so an init on another thread
  // waits until the shutdown has finished.
  if (--m_initCount == 0) GetPhysicsEngineInstance()->Destroy();
}

void q47physics::update(int milliseconds) { GetPhysicsEngineInstance()->Step(static_cast<unsigned int>(milliseconds)); }

void q47physics::setDebug(bool on) { GetPhysicsEngineInstance()->SetDebug(on); }

bool q47physics::getDebug() { return GetPhysicsEngineInstance()->GetDebug(); }

void q47physics::setBounds(const char* minimum, const char* maximum) {
  GetPhysicsEngineInstance()->SetBounds(Vector(minimum), Vector(maximum));
}

void q47physics::expandBounds(const char* minimum, const char* maximum) {
  GetPhysicsEngineInstance()->ExpandBounds(Vector(minimum), Vector(maximum));
}

// The engine gives out both corners together and only one is returned here. A script that needs
// both calls getWorldMax as well, and the bounds may change between the two calls.
std::string q47physics::getWorldMin() {
  CVector3f minimum, maximum;
  GetPhysicsEngineInstance()->GetBounds(minimum, maximum);
  return Text(minimum);
}

std::string q47physics::getWorldMax() {
  CVector3f minimum, maximum;
  GetPhysicsEngineInstance()->GetBounds(minimum, maximum);
  return Text(maximum);
}

// Gravity is read and written through static functions of the engine class, so it is one value
// shared by all callers and not a property of a body.
std::string q47physics::getGravity() {
  GetPhysicsEngineInstance();
  return Text(CPhysicsEngine::GetGravity());
}

void q47physics::setGravity(const char* gravity) {
  GetPhysicsEngineInstance();
  CPhysicsEngine::SetGravity(Vector(gravity));
}

// Counts only entities in the loose entity list whose body is attached to an engine and active at
// the moment of the walk. An entity without a body gives null, which is why that test stands
// first.
int q47physics::getNumberOfSimulatingEntitites() {
  GetPhysicsEngineInstance();
  int count = 0;
  for (CEntity* entity : GetLooseEntityList()->GetAll()) {
    CPhysicalEntity* part = entity->GetPhysicalEntity();
    if (part && part->GetEngine() && part->IsActive()) ++count;
  }
  return count;
}

// --- physics types ---------------------------------------------------------------

void q47physics::createType(const char* name, float staticFriction, float dynamicFriction, float elasticity) {
  GetPhysicsEngineInstance()->CreateType(name, staticFriction, dynamicFriction, elasticity);
}

bool q47physics::typeExists(const char* name) { return CPhysicsEngine::TypeExists(name); }

void q47physics::deleteType(const char* name) { GetPhysicsEngineInstance()->DeleteType(name); }

void q47physics::deleteAllTypes() { GetPhysicsEngineInstance()->DeleteAllTypes(true); }

// Gives the upper bound for getTypeName, whose indices run from 0 to one below this number.
int q47physics::getNumberOfTypes() { return static_cast<int>(CPhysicsEngine::GetTypeNames().size()); }

// The list of names is fetched anew for each call, so an index keeps its meaning only as long as
// no type is created or deleted. With three types, 0 to 2 give a name, while -1 and 3 give nil.
LuaHandle q47physics::getTypeName(int index) {
  const std::vector<std::string> names = CPhysicsEngine::GetTypeNames();
  if (index < 0 || static_cast<size_t>(index) >= names.size()) return Nil();
  LuaHandle name;
  name.AssignString(m_scriptManager->GetCallState(), names[index].c_str());
  return name;
}

// The empty second list makes ForEach pass the type name as the only argument. Types deleted by an
// earlier callback are skipped, and types created during the walk are not visited.
void q47physics::forEachPhysicsType(const char* function) {
  ForEach(function, CPhysicsEngine::GetTypeNames(), {}, [](const std::string& name) { return CPhysicsEngine::TypeExists(name); });
}

float q47physics::getStaticFriction(const char* name) { return CPhysicsEngine::GetType(name).m_staticFriction; }

float q47physics::getDynamicFriction(const char* name) { return CPhysicsEngine::GetType(name).m_dynamicFriction; }

float q47physics::getElasticity(const char* name) { return CPhysicsEngine::GetType(name).m_elasticity; }

// --- entities -----------------------------------------------------------------------

bool q47physics::isEntityInitialised(const char* id) {
  CPhysicalEntity* entity = Find(id);
  // A body can exist without being attached to an engine; it then counts as not initialised, by
  // the same test that getNumberOfSimulatingEntitites applies.
  return entity && entity->GetEngine();
}

// False covers both an id without a body and a save that failed.
bool q47physics::saveGeometryCache(const char* id, const char* folder) {
  CPhysicalEntity* entity = Find(id);
  return entity && entity->SaveCollisionCache(folder);
}

// Answers with the path of the cache and not with a boolean. An id without a body and a body
// without a cache both lead to an empty path and so to nil, which lets a script use the result as
// a condition.
LuaHandle q47physics::geometryCacheExists(const char* id) {
  CPhysicalEntity* entity = Find(id);
  const std::string path = entity ? entity->FindCollisionCache() : std::string();
  if (path.empty()) return Nil();
  LuaHandle text;
  text.AssignString(m_scriptManager->GetCallState(), path.c_str());
  return text;
}

// The answer is true for an id without a body too, so it does not tell whether anything was
// activated; isEntityActive does. deactivateEntity answers the same way.
bool q47physics::activateEntity(const char* id) {
  if (CPhysicalEntity* entity = Find(id)) entity->Activate();
  return true;
}

bool q47physics::deactivateEntity(const char* id) {
  if (CPhysicalEntity* entity = Find(id)) entity->Deactivate();
  return true;
}

bool q47physics::isEntityActive(const char* id) {
  CPhysicalEntity* entity = Find(id);
  return entity && entity->IsActive();
}

bool q47physics::isEntityCollidable(const char* id) {
  CPhysicalEntity* entity = Find(id);
  return entity && entity->IsCollidable();
}

// Like the other entity setters, this does nothing and reports nothing when the id has no body.
void q47physics::setEntityCollidable(const char* id, bool collidable) {
  if (CPhysicalEntity* entity = Find(id)) entity->SetCollidable(collidable);
}

void q47physics::setEntityThresholds(const char* id, float speed, float angularSpeed, int frames) {
  if (CPhysicalEntity* entity = Find(id)) entity->SetThresholds(speed, angularSpeed, frames);
}

void q47physics::monitorEntityCollisions(const char* id, bool on) {
  if (CPhysicalEntity* entity = Find(id)) entity->MonitorCollisions(on);
}

int q47physics::getEntityCollisionCount(const char* id) {
  CPhysicalEntity* entity = Find(id);
  return entity ? static_cast<int>(entity->GetContactIds().size()) : 0;
}

// The contact list changes on the physics thread: the walk is over a copy.
void q47physics::forEachCollision(const char* id, const char* function) {
  CPhysicalEntity* entity = Find(id);
  if (!entity) return;
  const std::vector<std::string> others = entity->GetContactIds();
  // Builds the pairs for ForEach by repeating id once per contact. For entity a touching b and c
  // the lists are {a, a} and {b, c}, and the script function is called with (a, b) and then (a,
  // c). Without contacts both lists are empty and no call is made.
  ForEach(function, std::vector<std::string>(others.size(), id), others, [&](const std::string& other) {
    // The contacts are read again before each call, so one that ended during an earlier callback
    // is left out.
    const std::vector<std::string> now = entity->GetContactIds();
    return std::find(now.begin(), now.end(), other) != now.end();
  });
}

// Searches the contact list of id only; the list of otherId is not consulted. The comparison is by
// the text of the id, so the spelling must match exactly.
bool q47physics::isColliding(const char* id, const char* otherId) {
  CPhysicalEntity* entity = Find(id);
  if (!entity) return false;
  const std::vector<std::string> others = entity->GetContactIds();
  return std::find(others.begin(), others.end(), std::string(otherId)) != others.end();
}

// Zero also stands for an id without a body; a script that has to tell the two apart can ask
// isEntityInitialised. The other numeric getters for entities fall back to zero in the same way.
float q47physics::getEntityMass(const char* id) {
  CPhysicalEntity* entity = Find(id);
  return entity ? entity->GetMass() : 0.0f;
}

void q47physics::setEntityMass(const char* id, float mass) {
  if (CPhysicalEntity* entity = Find(id)) entity->SetMass(mass);
}

int q47physics::getEntityCollisionType(const char* id) {
  CPhysicalEntity* entity = Find(id);
  return entity ? entity->GetCollisionType() : 0;
}

void q47physics::setEntityCollisionType(const char* id, int type) {
  if (CPhysicalEntity* entity = Find(id)) entity->SetCollisionType(type);
}

std::string q47physics::getEntityType(const char* id) {
  CPhysicalEntity* entity = Find(id);
  return entity ? entity->GetPhysicsType() : std::string();
}

void q47physics::setEntityType(const char* id, const char* type) {
  if (CPhysicalEntity* entity = Find(id)) entity->SetPhysicsType(type);
}

// Defines the getter, setter and adder of one vector quantity. Name is pasted onto Get, Set and
// Add, so ConstantForce calls GetConstantForce, SetConstantForce and AddConstantForce, and
// CPhysicalEntity must have all three. For an id without a body the getter gives the text of a
// default CVector3f, and the other two do nothing.
#define Q47_ENTITY_VECTOR(getter, setter, adder, Name)                                          \
  std::string q47physics::getter(const char* id) {                                             \
    CPhysicalEntity* entity = Find(id);                                                        \
    return Text(entity ? entity->Get##Name() : CVector3f());                                   \
  }                                                                                            \
  void q47physics::setter(const char* id, const char* v) {                                     \
    if (CPhysicalEntity* entity = Find(id)) entity->Set##Name(Vector(v));                      \
  }                                                                                            \
  void q47physics::adder(const char* id, const char* v) {                                      \
    if (CPhysicalEntity* entity = Find(id)) entity->Add##Name(Vector(v));                      \
  }

// Six quantities with three methods each make eighteen methods. A line added here also needs its
// three entries in RegisterPhysicsModule before scripts can reach them, and its methods declared
// in the class.
Q47_ENTITY_VECTOR(getEntityConstantVelocity, setEntityConstantVelocity, addEntityConstantVelocity, ConstantVelocity)
Q47_ENTITY_VECTOR(getEntityConstantOmega, setEntityConstantOmega, addEntityConstantOmega, ConstantOmega)
Q47_ENTITY_VECTOR(getEntityConstantForce, setEntityConstantForce, addEntityConstantForce, ConstantForce)
Q47_ENTITY_VECTOR(getEntityConstantTorque, setEntityConstantTorque, addEntityConstantTorque, ConstantTorque)
Q47_ENTITY_VECTOR(getEntityImpulseForce, setEntityImpulseForce, addEntityImpulseForce, ImpulseForce)
Q47_ENTITY_VECTOR(getEntityImpulseTorque, setEntityImpulseTorque, addEntityImpulseTorque, ImpulseTorque)
#undef Q47_ENTITY_VECTOR

std::string q47physics::getEntityBuoyancyParams(const char* id) {
  // Written out and not taken from the macro above, which would also demand an adder for this
  // quantity.
  CPhysicalEntity* entity = Find(id);
  return Text(entity ? entity->GetBuoyancyParams() : CVector3f());
}

void q47physics::setEntityBuoyancyParams(const char* id, const char* v) {
  if (CPhysicalEntity* entity = Find(id)) entity->SetBuoyancyParams(Vector(v));
}

void q47physics::addEntityImpulseForceOffset(const char* id, const char* velocityChange, const char* offset) {
  if (CPhysicalEntity* entity = Find(id)) entity->AddImpulseAtOffset(Vector(velocityChange), Vector(offset));
}

std::string q47physics::getEntityVelocity(const char* id) {
  CPhysicalEntity* entity = Find(id);
  return Text(entity ? entity->GetVelocity() : CVector3f());
}

float q47physics::getEntitySpeed(const char* id) {
  CPhysicalEntity* entity = Find(id);
  return entity ? entity->GetSpeed() : 0.0f;
}

float q47physics::getEntitySpeedInDirection(const char* id, const char* direction) {
  CPhysicalEntity* entity = Find(id);
  return entity ? entity->GetSpeedInDirection(Vector(direction)) : 0.0f;
}

std::string q47physics::getEntityForce(const char* id) {
  CPhysicalEntity* entity = Find(id);
  return Text(entity ? entity->GetForce() : CVector3f());
}

std::string q47physics::getEntityTorque(const char* id) {
  CPhysicalEntity* entity = Find(id);
  return Text(entity ? entity->GetTorque() : CVector3f());
}

void q47physics::stopEntityMotion(const char* id) {
  if (CPhysicalEntity* entity = Find(id)) entity->StopMotion();
}

// --- joints ---------------------------------------------------------------------------

LuaHandle q47physics::TextOrNil(const std::string& text) const {
  // An empty string counts as true in Lua, so an absent id is turned into nil to let a script test
  // for it.
  if (text.empty()) return Nil();
  LuaHandle value;
  value.AssignString(m_scriptManager->GetCallState(), text.c_str());
  return value;
}

namespace {

// Reads or changes a joint under the physics lock: another script state may
// destroy it as soon as the lock is let go. An unknown id throws.
template <class F>
auto WithJoint(const char* id, F read) {
  // The lock is held until the value returned by read has been made. The plain auto return type
  // drops references, so text that the joint gives out by reference is copied while the joint
  // still exists. The callback must not return the joint pointer itself, which could be stale once
  // the lock is released.
  CScopedLock lock(GetPhysicsLock());
  return read(GetPhysicsEngineInstance()->GetJoint(id));
}

// The child and parent of a new joint; false without a child entity.
bool FindPair(const char* childId, const char* parentId, CPhysicalEntity*& child, CPhysicalEntity*& parent) {
  child = FindPhysicalEntity(childId);
  // Only the child decides success. A null parentId, or a parent id without a body, leaves parent
  // null, and the create calls hand that null on to the engine. childId gets no such null test and
  // must be a real string.
  parent = parentId ? FindPhysicalEntity(parentId) : nullptr;
  return child != nullptr;
}

}  // namespace

bool q47physics::destroyJoint(const char* id) { return GetPhysicsEngineInstance()->DestroyJoint(id); }

int q47physics::getJointMaxDof(const char* id) {
  return WithJoint(id, [](CPhysicsEngine::CJoint* joint) { return static_cast<int>(joint->GetMaxDof()); });
}

// All negative values are mapped to 4294967295, while 0 and above pass unchanged. The range test
// is thus left to GetForce, which needs to look at the upper end only.
float q47physics::getJointForce(const char* id, int dof) {
  return WithJoint(id, [dof](CPhysicsEngine::CJoint* joint) {
    // A negative dof is out of range as well.
    return joint->GetForce(dof < 0 ? 0xFFFFFFFFu : static_cast<unsigned int>(dof));
  });
}

// Forms the whole body of a create method: it declares child and parent for use in call, relies on
// parameters named childId and parentId, and returns on both paths. False means that childId has
// no body; true means that the engine call was made and came back. The commas within call do no
// harm because they stand inside its own parentheses.
#define Q47_CREATE_JOINT(call)                                        \
  CPhysicalEntity *child, *parent;                                    \
  if (!FindPair(childId, parentId, child, parent)) return false;      \
  GetPhysicsEngineInstance()->call;                                   \
  return true;

// Scripts name the parent before the child, but the engine takes the child first. The same
// reversal holds for the other joints with two entities, so take care when adding one.
bool q47physics::createJointHinge(const char* id, const char* parentId, const char* childId, const char* pivot,
                                  const char* pin) {
  Q47_CREATE_JOINT(CreateJointHinge(id, Vector(pivot), Vector(pin), child, parent))
}
bool q47physics::createJointHingeLimited(const char* id, const char* parentId, const char* childId, const char* pivot,
                                         const char* pin, float minimum, float maximum) {
  Q47_CREATE_JOINT(CreateJointHingeLimited(id, Vector(pivot), Vector(pin), child, parent, minimum, maximum))
}
bool q47physics::createJointCorkscrew(const char* id, const char* parentId, const char* childId, const char* pivot,
                                      const char* pin) {
  Q47_CREATE_JOINT(CreateJointCorkscrew(id, Vector(pivot), Vector(pin), child, parent))
}
bool q47physics::createJointCorkscrewLimited(const char* id, const char* parentId, const char* childId,
                                             const char* pivot, const char* pin, float minimum, float maximum) {
  Q47_CREATE_JOINT(CreateJointCorkscrewLimited(id, Vector(pivot), Vector(pin), child, parent, minimum, maximum))
}
bool q47physics::createJointSlider(const char* id, const char* parentId, const char* childId, const char* pivot,
                                   const char* pin) {
  Q47_CREATE_JOINT(CreateJointSlider(id, Vector(pivot), Vector(pin), child, parent))
}
bool q47physics::createJointSliderLimited(const char* id, const char* parentId, const char* childId, const char* pivot,
                                          const char* pin, float minimum, float maximum) {
  Q47_CREATE_JOINT(CreateJointSliderLimited(id, Vector(pivot), Vector(pin), child, parent, minimum, maximum))
}
bool q47physics::createJointBallAndSocket(const char* id, const char* parentId, const char* childId,
                                          const char* pivot) {
  Q47_CREATE_JOINT(CreateJointBallAndSocket(id, Vector(pivot), child, parent))
}
bool q47physics::createJointBallAndSocketLimited(const char* id, const char* parentId, const char* childId,
                                                 const char* pivot, float coneAngle, const char* direction) {
  Q47_CREATE_JOINT(CreateJointBallAndSocketLimited(id, Vector(pivot), child, parent, coneAngle, Vector(direction)))
}
bool q47physics::createJointPulley(const char* id, const char* parentId, const char* childId, const char* parentPin,
                                   const char* childPin, float ratio) {
  // The pins are reversed along with the entities, so that the child's pin comes first as the
  // child does. Both are plain vectors, and a mix-up would compile without complaint. The gear
  // joint below follows the same order.
  Q47_CREATE_JOINT(CreateJointPulley(id, Vector(childPin), Vector(parentPin), child, parent, ratio))
}
bool q47physics::createJointGear(const char* id, const char* parentId, const char* childId, const char* parentPin,
                                 const char* childPin, float ratio) {
  Q47_CREATE_JOINT(CreateJointGear(id, Vector(childPin), Vector(parentPin), child, parent, ratio))
}
#undef Q47_CREATE_JOINT

// This joint ties a single entity, so FindPair gets null for the parent and the parent it sets is
// not used. The macro does not fit here because it expects childId and parentId.
bool q47physics::createJointUpVector(const char* id, const char* entityId, const char* pin) {
  CPhysicalEntity *child, *parent;
  if (!FindPair(entityId, nullptr, child, parent)) return false;
  GetPhysicsEngineInstance()->CreateJointUpVector(id, Vector(pin), child);
  return true;
}

// The boolean is the joint's own answer from SetMotor. An unknown id does not give false but
// throws, as in the other calls through WithJoint.
bool q47physics::setJointMotor(const char* id, float acceleration, float damping) {
  return WithJoint(id, [&](CPhysicsEngine::CJoint* joint) { return joint->SetMotor(acceleration, damping); });
}

// Lets a script check an id before using the calls that throw for an unknown joint. The joint can
// still be destroyed by another script state between the check and the next call.
bool q47physics::jointExists(const char* id) { return GetPhysicsEngineInstance()->JointExists(id); }

// WithJoint has returned before TextOrNil runs, so the id is read under the physics lock but the
// Lua value is built after that lock is released.
LuaHandle q47physics::getJointChildId(const char* id) {
  return TextOrNil(WithJoint(id, [](CPhysicsEngine::CJoint* joint) { return joint->GetChildId(); }));
}

LuaHandle q47physics::getJointParentId(const char* id) {
  return TextOrNil(WithJoint(id, [](CPhysicsEngine::CJoint* joint) { return joint->GetParentId(); }));
}

// The expression read is placed inside the callback, so it runs under the physics lock, including
// the conversion to text where there is one. It must refer to the joint by the name joint, and an
// unknown id makes the getter throw.
#define Q47_JOINT_GETTER(Type, name, read) \
  Type q47physics::name(const char* id) { return WithJoint(id, [](CPhysicsEngine::CJoint* joint) { return read; }); }
Q47_JOINT_GETTER(int, getJointType, joint->GetType())
Q47_JOINT_GETTER(bool, isJointLimited, joint->IsLimited())
Q47_JOINT_GETTER(std::string, getJointPivotPosition, Text(joint->GetPivot()))
Q47_JOINT_GETTER(std::string, getJointChildPinDirection, Text(joint->GetChildPin()))
Q47_JOINT_GETTER(std::string, getJointParentPinDirection, Text(joint->GetParentPin()))
Q47_JOINT_GETTER(float, getJointLimitMin, joint->GetLimitMin())
Q47_JOINT_GETTER(float, getJointLimitMax, joint->GetLimitMax())
Q47_JOINT_GETTER(std::string, getJointLimitDirection, Text(joint->GetLimitDirection()))
Q47_JOINT_GETTER(float, getJointGearRatio, joint->GetGearRatio())
Q47_JOINT_GETTER(bool, isJointMotorised, joint->IsMotorised())
Q47_JOINT_GETTER(float, getJointMotorisedAcceleration, joint->GetMotorAcceleration())
Q47_JOINT_GETTER(float, getJointMotorisedDamping, joint->GetMotorDamping())
#undef Q47_JOINT_GETTER

int q47physics::getNumberOfJoints() { return static_cast<int>(GetPhysicsEngineInstance()->GetJointIds().size()); }

void q47physics::forEachJoint(const char* function) {
  CPhysicsEngine* engine = GetPhysicsEngineInstance();
  // The ids are copied before the first callback, so a callback may destroy joints, even the one
  // it was called for; those gone by their turn are skipped.
  ForEach(function, engine->GetJointIds(), {}, [engine](const std::string& id) { return engine->JointExists(id); });
}

// --- ray casts and collision data ---------------------------------------------------

LuaHandle q47physics::rayCast(const char* start, const char* end) { return rayCastFilter(start, end, -1); }

// The mask is handed on as 32 unsigned bits. The -1 that rayCast passes becomes 0xFFFFFFFF, with
// every bit set. A ray that hits nothing gives nil; a hit gives a table with the fields
// intersection, normal and entity, the first two as vector text.
LuaHandle q47physics::rayCastFilter(const char* start, const char* end, int mask) {
  const CVector3f to = Vector(end);
  const CVector3f from = Vector(start);
  CVector3f hit, normal;
  CPhysicalEntity* entity = nullptr;
  if (!GetPhysicsEngineInstance()->RayCast(from, to, hit, normal, entity, static_cast<uint32_t>(mask))) return Nil();
  LuaHandle result = NewTable();
  result.SetString("intersection", Text(hit).c_str());
  result.SetString("normal", Text(normal).c_str());
  // A hit can come without an entity. The field is then an empty string and not missing, so a
  // script has to compare it with "" because an empty string counts as true in Lua.
  result.SetString("entity", entity ? entity->GetId().c_str() : "");
  return result;
}

LuaHandle q47physics::rayCastMousePosition() { return rayCastMousePositionFilter(-1); }

// Without an active camera the lookup fails as the cameras' map does, but as
// an error the script call layer can report.
LuaHandle q47physics::rayCastMousePositionFilter(int) {
  throw CQ47Error("[CWorldMap::GetUnit] Unit not found.");
}

LuaHandle q47physics::getCollisionData(const char* firstId, const char* secondId, int maximum) {
  // Must come before the buffers are sized: a negative count would turn into an enormous vector
  // size.
  if (maximum <= 0) return Nil();
  // Keeps a script's number from deciding the memory used. A request for 5000 contacts is cut to
  // 1024, which means 3072 floats each for points and normals and 1024 for penetrations.
  maximum = std::min(maximum, kMaxCollisionContacts);
  CPhysicalEntity* first = Find(firstId);
  CPhysicalEntity* second = Find(secondId);
  // Points and normals are flat arrays with x, y and z in a row, hence three floats per contact
  // against one penetration. The engine fills all three through raw pointers, so it is given the
  // same maximum that sized them.
  std::vector<float> points(3 * maximum), normals(3 * maximum), penetrations(maximum);
  const int count = GetPhysicsEngineInstance()->GetCollisionData(maximum, first, second, points.data(),
                                                                 normals.data(), penetrations.data());
  if (count < 1) return Nil();
  LuaHandle result = NewTable();
  for (int i = 0; i < count; ++i) {
    LuaHandle entry = NewTable();
    // Contact i starts at float 3 * i: contact 2 is read from elements 6, 7 and 8.
    entry.SetString("contact", Text(CVector3f(points[3 * i], points[3 * i + 1], points[3 * i + 2])).c_str());
    entry.SetString("normal", Text(CVector3f(normals[3 * i], normals[3 * i + 1], normals[3 * i + 2])).c_str());
    entry.SetNumber("penetration", penetrations[i]);
    // Entries are keyed from 0, not from 1 as Lua's own sequences are. A script has to begin at
    // result[0], since ipairs starts at 1.
    result.SetObject(i, entry);
  }
  return result;
}

}  // namespace Q47

// The functions in the order scripts have always seen them.
void RegisterPhysicsModule(CScriptManager* manager) {
  using Q47::q47physics;
  // The strings are the names scripts call, so their spelling is fixed, including that of
  // getNumberOfSimulatingEntitites. A C++ method can be renamed freely as long as its string
  // stays. Being static, the table outlives this call.
  static const ScriptFunction<q47physics> functions[] = {
      {"init", &q47physics::init},
      {"isInitialised", &q47physics::isInitialised},
      {"destroy", &q47physics::destroy},
      {"update", &q47physics::update},
      {"setDebug", &q47physics::setDebug},
      {"getDebug", &q47physics::getDebug},
      {"createType", &q47physics::createType},
      {"typeExists", &q47physics::typeExists},
      {"deleteType", &q47physics::deleteType},
      {"deleteAllTypes", &q47physics::deleteAllTypes},
      {"getNumberOfTypes", &q47physics::getNumberOfTypes},
      {"getTypeName", &q47physics::getTypeName},
      {"forEachPhysicsType", &q47physics::forEachPhysicsType},
      {"getStaticFriction", &q47physics::getStaticFriction},
      {"getDynamicFriction", &q47physics::getDynamicFriction},
      {"getElasticity", &q47physics::getElasticity},
      {"isEntityInitialised", &q47physics::isEntityInitialised},
      {"saveGeometryCache", &q47physics::saveGeometryCache},
      {"geometryCacheExists", &q47physics::geometryCacheExists},
      {"activateEntity", &q47physics::activateEntity},
      {"deactivateEntity", &q47physics::deactivateEntity},
      {"isEntityActive", &q47physics::isEntityActive},
      {"isEntityCollidable", &q47physics::isEntityCollidable},
      {"setEntityCollidable", &q47physics::setEntityCollidable},
      {"setEntityThresholds", &q47physics::setEntityThresholds},
      {"getNumberOfSimulatingEntitites", &q47physics::getNumberOfSimulatingEntitites},
      {"setBounds", &q47physics::setBounds},
      {"expandBounds", &q47physics::expandBounds},
      {"getWorldMin", &q47physics::getWorldMin},
      {"getWorldMax", &q47physics::getWorldMax},
      {"getGravity", &q47physics::getGravity},
      {"setGravity", &q47physics::setGravity},
      {"getCollisionData", &q47physics::getCollisionData},
      {"monitorEntityCollisions", &q47physics::monitorEntityCollisions},
      {"getEntityCollisionCount", &q47physics::getEntityCollisionCount},
      {"forEachCollision", &q47physics::forEachCollision},
      {"isColliding", &q47physics::isColliding},
      {"rayCast", &q47physics::rayCast},
      {"rayCastFilter", &q47physics::rayCastFilter},
      {"rayCastMousePosition", &q47physics::rayCastMousePosition},
      {"rayCastMousePositionFilter", &q47physics::rayCastMousePositionFilter},
      {"getEntityMass", &q47physics::getEntityMass},
      {"setEntityMass", &q47physics::setEntityMass},
      {"getEntityCollisionType", &q47physics::getEntityCollisionType},
      {"setEntityCollisionType", &q47physics::setEntityCollisionType},
      {"getEntityType", &q47physics::getEntityType},
      {"setEntityType", &q47physics::setEntityType},
      {"getEntityConstantVelocity", &q47physics::getEntityConstantVelocity},
      {"getEntityConstantOmega", &q47physics::getEntityConstantOmega},
      {"getEntityBuoyancyParams", &q47physics::getEntityBuoyancyParams},
      {"getEntityConstantForce", &q47physics::getEntityConstantForce},
      {"getEntityConstantTorque", &q47physics::getEntityConstantTorque},
      {"getEntityImpulseForce", &q47physics::getEntityImpulseForce},
      {"getEntityImpulseTorque", &q47physics::getEntityImpulseTorque},
      {"setEntityConstantVelocity", &q47physics::setEntityConstantVelocity},
      {"setEntityConstantOmega", &q47physics::setEntityConstantOmega},
      {"setEntityBuoyancyParams", &q47physics::setEntityBuoyancyParams},
      {"setEntityConstantForce", &q47physics::setEntityConstantForce},
      {"setEntityConstantTorque", &q47physics::setEntityConstantTorque},
      {"setEntityImpulseForce", &q47physics::setEntityImpulseForce},
      {"setEntityImpulseTorque", &q47physics::setEntityImpulseTorque},
      {"addEntityConstantVelocity", &q47physics::addEntityConstantVelocity},
      {"addEntityConstantOmega", &q47physics::addEntityConstantOmega},
      {"addEntityConstantForce", &q47physics::addEntityConstantForce},
      {"addEntityConstantTorque", &q47physics::addEntityConstantTorque},
      {"addEntityImpulseForce", &q47physics::addEntityImpulseForce},
      {"addEntityImpulseForceOffset", &q47physics::addEntityImpulseForceOffset},
      {"addEntityImpulseTorque", &q47physics::addEntityImpulseTorque},
      {"getEntityVelocity", &q47physics::getEntityVelocity},
      {"getEntitySpeed", &q47physics::getEntitySpeed},
      {"getEntitySpeedInDirection", &q47physics::getEntitySpeedInDirection},
      {"getEntityForce", &q47physics::getEntityForce},
      {"getEntityTorque", &q47physics::getEntityTorque},
      {"stopEntityMotion", &q47physics::stopEntityMotion},
      {"destroyJoint", &q47physics::destroyJoint},
      {"getJointMaxDof", &q47physics::getJointMaxDof},
      {"getJointForce", &q47physics::getJointForce},
      {"createJointHinge", &q47physics::createJointHinge},
      {"createJointHingeLimited", &q47physics::createJointHingeLimited},
      {"createJointCorkscrew", &q47physics::createJointCorkscrew},
      {"createJointCorkscrewLimited", &q47physics::createJointCorkscrewLimited},
      {"setJointMotor", &q47physics::setJointMotor},
      {"createJointSlider", &q47physics::createJointSlider},
      {"createJointSliderLimited", &q47physics::createJointSliderLimited},
      {"createJointBallAndSocket", &q47physics::createJointBallAndSocket},
      {"createJointBallAndSocketLimited", &q47physics::createJointBallAndSocketLimited},
      {"createJointUpVector", &q47physics::createJointUpVector},
      {"createJointPulley", &q47physics::createJointPulley},
      {"createJointGear", &q47physics::createJointGear},
      {"jointExists", &q47physics::jointExists},
      {"getJointChildId", &q47physics::getJointChildId},
      {"getJointParentId", &q47physics::getJointParentId},
      {"getJointType", &q47physics::getJointType},
      {"isJointLimited", &q47physics::isJointLimited},
      {"getJointPivotPosition", &q47physics::getJointPivotPosition},
      {"getJointChildPinDirection", &q47physics::getJointChildPinDirection},
      {"getJointParentPinDirection", &q47physics::getJointParentPinDirection},
      {"getJointLimitMin", &q47physics::getJointLimitMin},
      {"getJointLimitMax", &q47physics::getJointLimitMax},
      {"getJointLimitDirection", &q47physics::getJointLimitDirection},
      {"getJointGearRatio", &q47physics::getJointGearRatio},
      {"isJointMotorised", &q47physics::isJointMotorised},
      {"getJointMotorisedAcceleration", &q47physics::getJointMotorisedAcceleration},
      {"getJointMotorisedDamping", &q47physics::getJointMotorisedDamping},
      {"getNumberOfJoints", &q47physics::getNumberOfJoints},
      {"forEachJoint", &q47physics::forEachJoint},
  };
  // The entries are member functions, so the manager's physics module is passed as the object they
  // work on. Scripts bound to it therefore share one m_initCount.
  BindScriptModule(manager->GetLuaState(), manager->GetPhysicsModule(), "Q47::q47physics", "q47physics", functions);
}
