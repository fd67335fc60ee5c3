/*
 * Turns calls from scripts into work on one physics engine that every script state shares. Ids and
 * vectors arrive as text; the id is looked up again on each call, so no entity or joint pointer is
 * kept between calls. Entity functions go through WithEntity under the world lock and joint
 * readers through WithJoint under the physics lock; both run a short lambda on the object and hand
 * back a copied value. The world lock comes before the physics lock. Walks that call script
 * functions run over copied id lists and check each id again before its turn.
 * RegisterPhysicsModule binds the whole set, with its reference texts, to the script table.
 */
#include "physics/script/q47physics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "graphics/GraphicsEngine.h"
#include "core/Q47Error.h"
#include "host/script/SaveMode.h"
#include "host/script/ScriptClassBinder.h"
#include "host/script/ScriptManager.h"
#include "core/threads/CriticalSection.h"
#include "physics/PhysicalEntity.h"
#include "physics/PhysicsEngine.h"
#include "physics/PhysicsJoint.h"
#include "physics/WorldLookup.h"
#include "core/Entity.h"
#include "world/WorldLock.h"
#include "world/WorldManager.h"

namespace {

// Held by init and destroy around the init count and the engine call; taken
// before the physics lock.
CCriticalSection& ModuleLock() {
  // The local static is built on the first call, once only even when several threads arrive
  // together. It is a pointer that is never deleted, so the lock still exists while other static
  // objects are being destroyed at program exit.
  static CCriticalSection* lock = new CCriticalSection(ELockRank::kModule);
  return *lock;
}

// At most this many contacts are asked of one collide query.
const int kMaxCollisionContacts = 1024;

// The plain reading, with no check for words in a component's place. It serves the functions whose
// reference makes no promise about such texts: the box to grow to, ray ends, the offset impulse,
// the direction of a speed and the cone's direction. Functions that promise to change nothing on a
// bad text must use SettingVector instead.
CVector3f Vector(const char* text) { return CVector3f(text); }

// The vector text of a function whose reference promises that a component
// that is not a number changes nothing: a word in a component's place
// ("1 x 3", "1 2 abc") is such a component, and makes the whole vector one
// that the engine refuses, as it refuses "nan". A text that ends early
// still gives 0 for the components it lacks.
CVector3f SettingVector(const char* text) {
  CVector3f value;
  // ReadVector answers false for a text such as "1 x 3", and all three components are then
  // replaced, so that the readable 1 is not applied by itself. "1 2" passes and becomes 1 2 0. NaN
  // is the marker because any ordinary vector, 0 0 0 included, is a setting a script may really
  // want.
  if (!ReadVector(text, value)) value = CVector3f(NAN, NAN, NAN);
  return value;
}

// The one way a vector leaves this module, so that all functions share a format. The module text
// promises three decimals: a script that reads a vector and sets it again may lose smaller parts.
std::string Text(const CVector3f& v) { return v.ToString(); }

}  // namespace

namespace Q47 {

// The answer for "nothing there", shared by getTypeName, TextOrNil, the ray casts and
// getCollisionData. Scripts can test it directly, where an empty table would count as true in Lua.
LuaHandle q47physics::Nil() const {
  LuaHandle value;
  value.AssignNil(m_scriptManager->GetLuaState());
  return value;
}

// Results are built on the stack of the thread that calls.
LuaHandle q47physics::NewTable() const {
  // Used for ray results and for both levels of a contact list. The call state matters because a
  // script may call from a coroutine, whose stack is not the main state's.
  LuaHandle table;
  table.AssignNewTable(m_scriptManager->GetCallState(), 0, 0);
  return table;
}

// Calls a global script function once per element, with one argument when second is empty and with
// two otherwise. When second is given it must be at least as long as first, since both are read at
// the same index. The lists are the caller's copies, so a called function may delete types, joints
// or entities without disturbing the loop; what it adds meanwhile is not visited.
void q47physics::ForEach(const char* function, const std::vector<std::string>& first,
                         const std::vector<std::string>& second,
                         const std::function<bool(const std::string&)>& alive) {
  for (size_t i = 0; i < first.size(); ++i) {
    // The check comes right before the call, not once for the whole list, because an earlier call
    // may have removed this element. It is given the element that can vanish: the second of a pair
    // when there are pairs, otherwise the first. With ids a, b, c and a function that destroys b
    // while handling a, the calls made are a and c.
    if (!alive(second.empty() ? first[i] : second[i])) continue;
    // The entry lasts for one call only: it is left at the end of each pass and made anew for the
    // next one, after the check has run outside it.
    const CScriptManager::CEntry inside(*m_scriptManager);
    if (second.empty())
      m_scriptManager->CallFunction(function, first[i]);
    else
      m_scriptManager->CallFunction(function, first[i], second[i]);
  }
}

// --- the world -----------------------------------------------------------------

// Physics that starts after a world was loaded or built gives its entities
// their bodies, as a load would have. That happens after the module lock is
// let go: the pass publishes WorldPhysicsLoad to scripts. So does the start
// of the engine's thread inside a frame loop, which waits for the old one.
// An init that raises there starts nothing: the world it made goes again,
// with the bodies it gave, and the world's joints wait as records again.
bool q47physics::init(int solverModel, int frictionModel, float staticFriction, float dynamicFriction,
                      float elasticity, float minimumMass, float maximumMass, bool optimise, int updateRate,
                      int threadPriority, bool silent) {
  // Tells the call that really made the world from one that found it running or failed. Only the
  // former may go on to attach bodies and resume the steps below.
  bool started = false;
  {
    CScopedLock lock(ModuleLock());
    // Out of range priorities are moved to the nearest end and not refused: 7 becomes 2 and -5
    // becomes -2.
    threadPriority = std::max(-2, std::min(2, threadPriority));
    // The count is tested first, so a second init of this script state never reaches the engine,
    // and its arguments are ignored however they differ. A negative updateRate turns into a huge
    // unsigned number here, -1 into 4294967295, which stays outside the 1 to 1000 that the
    // reference allows. The last argument is the reverse of silent: the engine is told whether to
    // raise an error.
    if (m_initCount == 0 &&
        GetPhysicsEngineInstance()->Init(solverModel, frictionModel, staticFriction, dynamicFriction, elasticity,
                                         minimumMass, maximumMass, optimise, static_cast<unsigned int>(updateRate),
                                         threadPriority, !silent)) {
      // Counted only after the engine has answered true, so a failed or raising start leaves the
      // count at 0 and a later init can try again. As this happens only at 0, repeated inits do
      // not add up: init, init, destroy ends with the world destroyed.
      ++m_initCount;
      started = true;
    }
    // Two cases leave here. A count above 0 means that this script state had already started
    // physics, and the answer is true with nothing attached again. A count of 0 means that the
    // engine failed quietly, and the answer is false.
    if (!started) return m_initCount != 0;
  }
  // The lock's scope has ended, which the failure path also relies on: destroy takes the same
  // module lock itself.
  try {
    GetWorldManagerInstance()->AttachPhysics();
  } catch (...) {
    // The joints go back to being records while the world that holds them still exists; destroy
    // would take them with it. The next init can then build them again. Afterwards destroy brings
    // the count from 1 back to 0, so isInitialised and a new init see a clean start, and the
    // original error goes on to the script.
    GetPhysicsEngineInstance()->ReturnJointsToRecords();
    destroy();
    throw;
  }
  // Reached only when every body has been attached without an error, so the engine's own stepping
  // does not begin on a world that is about to be taken down again.
  GetPhysicsEngineInstance()->ResumeSteps();
  return true;
}

// Asks the engine for its world and not m_initCount, which counts only this script state's start.
// A world made by another script state therefore answers true here, while destroy called from this
// one would still do nothing.
bool q47physics::isInitialised() { return GetPhysicsEngineInstance()->GetWorld() != nullptr; }

// A destroy without a matching init does nothing: a count below zero would
// make later inits answer true without a world. The engine takes every body
// out of the world's entities as it goes.
void q47physics::destroy() {
  // The test, the decrement and the engine's Destroy form one step under the lock. Otherwise an
  // init on another thread could see a count of 0 while the old world is still being taken down.
  CScopedLock lock(ModuleLock());
  if (m_initCount == 0) return;
  // Only the step from 1 to 0 destroys the world. The count belongs to this module object, so a
  // script state that did not start physics returns at the line above and leaves another state's
  // world alone.
  if (--m_initCount == 0) GetPhysicsEngineInstance()->Destroy();
}

// The moved entities follow at once: a script that steps by itself may read
// or draw them next. The time is taken whole, as every count is; one that
// does not fit the engine's count of milliseconds must not wrap into one.
void q47physics::update(double milliseconds) {
  // Truncation comes before the range test so that the fraction does not matter: 16.9 steps 16
  // milliseconds, and 4294967295.5 is still accepted as 4294967295.
  const double whole = std::trunc(milliseconds);
  // The condition is written as the negation of being in range, because every comparison with NaN
  // is false: NaN fails the inner test and returns, while a plain "less than 0 or greater than the
  // maximum" would let it through to the cast. 4294967296 returns as well; converting it to the
  // unsigned type would be undefined in C++. The bound itself is exact in a double.
  if (!(whole >= 0.0 && whole <= static_cast<double>(UINT32_MAX))) return;
  GetPhysicsEngineInstance()->Step(static_cast<unsigned int>(whole));
  // Must follow the step, whose results it hands to the entities. Without it the bodies would have
  // moved while the entities' transforms lagged until something else applied them.
  GetWorldManagerInstance()->ApplyBodyTransforms();
}

void q47physics::setDebug(bool on) {
  // The sink is put in place before drawing is switched on, so that the engine already has
  // somewhere to send its first lines. Switching off leaves the sink where it is, and switching on
  // again simply sets an equal one.
  CPhysicsEngine* engine = GetPhysicsEngineInstance();
  if (on)
    engine->SetDebugLineSink([](const CVector3f& start, const CVector3f& end, const CColor& colour) {
      // The graphics engine is looked up for each line instead of being captured. The lambda holds
      // no state at all, so it can stay with the physics engine however long that outlives this
      // call or this module object.
      GetGraphicsEngineInstance()->Draw3DLine(start, end, colour);
    });
  engine->SetDebug(on);
}

bool q47physics::getDebug() { return GetPhysicsEngineInstance()->GetDebug(); }

// Both corners are read with the strict reading, because a half read corner would give a box
// nobody asked for. With "0 0 0" and "10 x 10" the maximum becomes three NaNs, and the engine
// leaves the old box in place.
void q47physics::setBounds(const char* minimum, const char* maximum) {
  GetPhysicsEngineInstance()->SetBounds(SettingVector(minimum), SettingVector(maximum));
}

// Grows the box component by component: a box from 0 0 0 to 10 10 10 expanded by -5 2 2 and 3 20 3
// becomes -5 0 0 to 10 20 10. It can never shrink one; that takes setBounds.
void q47physics::expandBounds(const char* minimum, const char* maximum) {
  GetPhysicsEngineInstance()->ExpandBounds(Vector(minimum), Vector(maximum));
}

std::string q47physics::getWorldMin() {
  // The engine gives both corners in one call, and the one not asked for is dropped. A script that
  // needs both calls getWorldMin and getWorldMax separately, so the box may have grown between the
  // two answers when a body was added meanwhile.
  CVector3f minimum, maximum;
  GetPhysicsEngineInstance()->GetBounds(minimum, maximum);
  return Text(minimum);
}

std::string q47physics::getWorldMax() {
  CVector3f minimum, maximum;
  GetPhysicsEngineInstance()->GetBounds(minimum, maximum);
  return Text(maximum);
}

std::string q47physics::getGravity() {
  // The instance is asked for and its result dropped, since gravity is reached through static
  // functions of the engine class. For the same reason gravity can be read and set here without
  // testing for a physics world.
  GetPhysicsEngineInstance();
  return Text(CPhysicsEngine::GetGravity());
}

void q47physics::setGravity(const char* gravity) {
  GetPhysicsEngineInstance();
  // SettingVector keeps a mistyped text from half changing gravity: "0 -9.8 z" arrives as NaNs and
  // leaves the old value, whereas "0 -5" is a text that ends early and sets 0 -5 0.
  CPhysicsEngine::SetGravity(SettingVector(gravity));
}

int q47physics::getNumberOfSimulatingEntitites() {
  GetPhysicsEngineInstance();
  CWorldManager* world = GetWorldManagerInstance();
  // Held for the whole walk, so that no entity is added to or taken out of the collection under
  // the iterator. It also keeps each entity alive while its physical part is asked. The answer is
  // a snapshot that may be out of date once the lock is let go.
  CScopedLock lock(world->GetLock());
  CWorldMapIteratorHolder<CEntity> walk;
  int count = 0;
  // Without an iterator there is nothing to walk, and the answer is the same 0 that an empty world
  // gives.
  if (!world->GetCollection().CreateIterator(walk)) return 0;
  for (walk->First(); !walk->AtEnd(); walk->Next()) {
    // Three tests in this order: the entity has a physical part, that part is in the engine, and
    // its body is awake. The first protects the other two from a null pointer. Sleeping and static
    // bodies fail the last, so this is not a count of all bodies.
    CPhysicalEntity* part = walk->Current()->GetPhysicalEntity();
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

// The true asks for the "default" type to be made anew, as the function's reference says. This
// matters because the type getters fall back on "default" for unknown names and raise an error
// once that is missing too.
void q47physics::deleteAllTypes() { GetPhysicsEngineInstance()->DeleteAllTypes(true); }

int q47physics::getNumberOfTypes() { return static_cast<int>(CPhysicsEngine::GetTypeNames().size()); }

LuaHandle q47physics::getTypeName(int index) {
  // A fresh copy of the names is taken on each call, so an index holds only while no type is
  // created or deleted. With "default" and "ice", index 1 gives "ice" and index 2 gives nil; if
  // "default" is joined by "aluminium", which sorts before it, "ice" moves to 2. A script that
  // changes types while walking should use forEachPhysicsType.
  const std::vector<std::string> names = CPhysicsEngine::GetTypeNames();
  // The sign is tested before the cast to an unsigned type, so a negative index is refused for
  // what it is and not by the luck of wrapping to a large number.
  if (index < 0 || static_cast<size_t>(index) >= names.size()) return Nil();
  LuaHandle name;
  name.AssignString(m_scriptManager->GetCallState(), names[index].c_str());
  return name;
}

void q47physics::forEachPhysicsType(const char* function) {
  // The list of names is a temporary that lives until ForEach returns, which is long enough for
  // the whole walk. A type that is deleted and created again under the same name before its turn
  // still gets its call, as only the name is checked.
  ForEach(function, CPhysicsEngine::GetTypeNames(), {}, [](const std::string& name) { return CPhysicsEngine::TypeExists(name); });
}

// GetType falls back on "default" for an unknown name, so a misspelt name gives that type's value
// and no error. A script that must tell the two apart asks typeExists first. The same holds for
// the two getters below.
float q47physics::getStaticFriction(const char* name) { return CPhysicsEngine::GetType(name).m_staticFriction; }

float q47physics::getDynamicFriction(const char* name) { return CPhysicsEngine::GetType(name).m_dynamicFriction; }

float q47physics::getElasticity(const char* name) { return CPhysicsEngine::GetType(name).m_elasticity; }

// --- entities -----------------------------------------------------------------------

namespace {

// Runs `use` with the physics part of the world entity of the id, or with
// null when no map holds the id: such an id answers as an entity without a
// body. The world lock is held across the lookup and the use, so that no
// other script thread deletes the entity in between; it comes before the
// physics lock the entity's operations take.
template <class F>
auto WithEntity(const char* id, F use) {
  // The return value is built before the lock's destructor runs, so whatever the lambda computes
  // is complete before another thread may delete the entity. Plain auto also returns by value even
  // if the lambda yields a reference. A lambda must not return the entity pointer or anything that
  // points into the entity, because it would outlive the lock.
  CScopedLock lock(GetWorldLock());
  // Every lambda must expect null, as an unknown id is an ordinary case and not an error. The
  // getters answer it with 0, false or an empty value, and the setters do nothing.
  return use(FindPhysicalEntity(id));
}

}  // namespace

bool q47physics::isEntityInitialised(const char* id) {
  // A non-null engine pointer is what tells an entity that has a body from one that only has
  // settings. An unknown id and a known entity that was never given a body both answer false; a
  // script cannot tell them apart here.
  return WithEntity(id, [](CPhysicalEntity* entity) { return entity && entity->GetEngine(); });
}

bool q47physics::saveGeometryCache(const char* id, const char* folder) {
  return WithEntity(id, [&](CPhysicalEntity* entity) { return entity && entity->SaveCollisionCache(folder); });
}

LuaHandle q47physics::geometryCacheExists(const char* id) {
  // The path is copied out under the world lock and becomes a script value only after the lock has
  // gone. An empty path covers both an unknown entity and a cache that was not found, and
  // TextOrNil makes nil of either.
  const std::string path =
      WithEntity(id, [](CPhysicalEntity* entity) { return entity ? entity->FindCollisionCache() : std::string(); });
  return TextOrNil(path);
}

bool q47physics::activateEntity(const char* id) {
  WithEntity(id, [](CPhysicalEntity* entity) {
    if (entity) entity->Activate();
  });
  // True whatever happened, also for an unknown id or an entity without a body. Scripts that need
  // to know whether the body really woke ask isEntityActive; deactivateEntity answers in the same
  // way.
  return true;
}

bool q47physics::deactivateEntity(const char* id) {
  WithEntity(id, [](CPhysicalEntity* entity) {
    if (entity) entity->Deactivate();
  });
  return true;
}

bool q47physics::isEntityActive(const char* id) {
  return WithEntity(id, [](CPhysicalEntity* entity) { return entity && entity->IsActive(); });
}

bool q47physics::isEntityCollidable(const char* id) {
  return WithEntity(id, [](CPhysicalEntity* entity) { return entity && entity->IsCollidable(); });
}

void q47physics::setEntityCollidable(const char* id, bool collidable) {
  WithEntity(id, [&](CPhysicalEntity* entity) {
    if (entity) entity->SetCollidable(collidable);
  });
}

void q47physics::setEntityThresholds(const char* id, float speed, float angularSpeed, int frames) {
  WithEntity(id, [&](CPhysicalEntity* entity) {
    if (entity) entity->SetThresholds(speed, angularSpeed, frames);
  });
}

void q47physics::monitorEntityCollisions(const char* id, bool on) {
  WithEntity(id, [&](CPhysicalEntity* entity) {
    if (entity) entity->MonitorCollisions(on);
  });
}

namespace {

// Copies the contact list while the world lock is held. getEntityCollisionCount, isColliding and
// forEachCollision all build on it, so they share one rule: an entity that is not monitored, has
// no body or does not exist gives an empty list, not an error.
std::vector<std::string> ContactIds(const char* id) {
  return WithEntity(id, [](CPhysicalEntity* entity) {
    return entity ? entity->GetContactIds() : std::vector<std::string>();
  });
}

// An exact comparison of whole ids, letter case included, by a linear search. It is run on a fresh
// copy of the list each time, so its cost grows with the number of contacts.
bool Contains(const std::vector<std::string>& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

int q47physics::getEntityCollisionCount(const char* id) { return static_cast<int>(ContactIds(id).size()); }

// The contact list changes on the physics thread, and no lock is held while
// the script runs: the walk is over a copy, and skips a contact that has
// ended (or an entity that has gone) by its turn.
void q47physics::forEachCollision(const char* id, const char* function) {
  // With no contacts both lists are empty. ForEach would then take the call for one of single
  // arguments, but as first has no elements either, the function is not called at all.
  const std::vector<std::string> others = ContactIds(id);
  // Kept as a string of its own, because the same id is needed again in the check before every
  // call, after script code has run in between.
  const std::string self = id;
  // The entity's own id is repeated once per contact so that both lists have the same length: with
  // contacts b and c of entity a, the calls are (a, b) and (a, c). The check fetches the contact
  // list afresh at each turn, so n contacts cost n further copies; in exchange, a pair that was
  // parted by an earlier call is left out.
  ForEach(function, std::vector<std::string>(others.size(), self), others,
          [&](const std::string& other) { return Contains(ContactIds(self.c_str()), other); });
}

// Looks only in the first entity's list. When a and b touch and only b is monitored,
// isColliding(a, b) is false and isColliding(b, a) is true, so the monitored entity has to come
// first.
bool q47physics::isColliding(const char* id, const char* otherId) { return Contains(ContactIds(id), otherId); }

float q47physics::getEntityMass(const char* id) {
  return WithEntity(id, [](CPhysicalEntity* entity) { return entity ? entity->GetMass() : 0.0f; });
}

// Changes the stored mass only; a body that exists keeps the one it was built with until it is
// built again. A script that sets the mass of an entity already in the world will therefore read
// the new value back from getEntityMass before the body behaves accordingly.
void q47physics::setEntityMass(const char* id, float mass) {
  WithEntity(id, [&](CPhysicalEntity* entity) {
    if (entity) entity->SetMass(mass);
  });
}

// The 0 given for an unknown id is also the number of the box shape, so this answer does not show
// whether the entity exists.
int q47physics::getEntityCollisionType(const char* id) {
  return WithEntity(id, [](CPhysicalEntity* entity) { return entity ? entity->GetCollisionType() : 0; });
}

void q47physics::setEntityCollisionType(const char* id, int type) {
  WithEntity(id, [&](CPhysicalEntity* entity) {
    if (entity) entity->SetCollisionType(type);
  });
}

std::string q47physics::getEntityType(const char* id) {
  return WithEntity(id, [](CPhysicalEntity* entity) { return entity ? entity->GetPhysicsType() : std::string(); });
}

void q47physics::setEntityType(const char* id, const char* type) {
  WithEntity(id, [&](CPhysicalEntity* entity) {
    if (entity) entity->SetPhysicsType(type);
  });
}

namespace {

// Runs any of the entity's vector getters through a pointer to member, so that the lookup, the
// lock and the null case are written once. The vector is copied out under the world lock and
// formatted after it is released. A missing entity gives the default vector.
std::string VectorOf(const char* id, CVector3f (CPhysicalEntity::*get)()) {
  return Text(WithEntity(id, [&](CPhysicalEntity* entity) { return entity ? (entity->*get)() : CVector3f(); }));
}

void ChangeVector(const char* id, void (CPhysicalEntity::*change)(const CVector3f&), const char* text) {
  // The text is read before the lock is taken, so parsing does not keep other threads waiting. A
  // text that SettingVector refuses still reaches the entity as three NaNs; the entity's own
  // setter or adder is what has to ignore them. A new vector setter without that refusal must not
  // be passed through here.
  const CVector3f value = SettingVector(text);
  WithEntity(id, [&](CPhysicalEntity* entity) {
    if (entity) (entity->*change)(value);
  });
}

}  // namespace

// Makes a getter, a setter and an adder from one name by pasting it behind Get, Set and Add:
// ConstantForce leads to GetConstantForce, SetConstantForce and AddConstantForce. CPhysicalEntity
// must have all three with the signatures VectorOf and ChangeVector take, or the use does not
// compile.
#define Q47_ENTITY_VECTOR(getter, setter, adder, Name)                                                          \
  std::string q47physics::getter(const char* id) { return VectorOf(id, &CPhysicalEntity::Get##Name); }          \
  void q47physics::setter(const char* id, const char* v) { ChangeVector(id, &CPhysicalEntity::Set##Name, v); } \
  void q47physics::adder(const char* id, const char* v) { ChangeVector(id, &CPhysicalEntity::Add##Name, v); }

// Six uses, eighteen functions. The constant values act until they are changed, while the two
// impulses are used up by the next update. Adding to a constant value is therefore lasting: adding
// 1 0 0 to a velocity of 2 0 0 holds the body at 3 0 0.
Q47_ENTITY_VECTOR(getEntityConstantVelocity, setEntityConstantVelocity, addEntityConstantVelocity, ConstantVelocity)
Q47_ENTITY_VECTOR(getEntityConstantOmega, setEntityConstantOmega, addEntityConstantOmega, ConstantOmega)
Q47_ENTITY_VECTOR(getEntityConstantForce, setEntityConstantForce, addEntityConstantForce, ConstantForce)
Q47_ENTITY_VECTOR(getEntityConstantTorque, setEntityConstantTorque, addEntityConstantTorque, ConstantTorque)
Q47_ENTITY_VECTOR(getEntityImpulseForce, setEntityImpulseForce, addEntityImpulseForce, ImpulseForce)
Q47_ENTITY_VECTOR(getEntityImpulseTorque, setEntityImpulseTorque, addEntityImpulseTorque, ImpulseTorque)
#undef Q47_ENTITY_VECTOR

std::string q47physics::getEntityBuoyancyParams(const char* id) {
  // Written out by hand because there is no adder for it, which the macro would demand. The three
  // numbers are not a direction: they are the fluid's density and its linear and angular
  // viscosities, carried as a vector only to share the text form.
  return VectorOf(id, &CPhysicalEntity::GetBuoyancyParams);
}

void q47physics::setEntityBuoyancyParams(const char* id, const char* v) {
  ChangeVector(id, &CPhysicalEntity::SetBuoyancyParams, v);
}

void q47physics::addEntityImpulseForceOffset(const char* id, const char* velocityChange, const char* offset) {
  // Both vectors are read before the lock. The change is the velocity wanted at the struck point,
  // not a force, and the offset runs from the entity's position along the world's axes, so it does
  // not turn with the entity.
  const CVector3f change = Vector(velocityChange), at = Vector(offset);
  WithEntity(id, [&](CPhysicalEntity* entity) {
    if (entity) entity->AddImpulseAtOffset(change, at);
  });
}

std::string q47physics::getEntityVelocity(const char* id) { return VectorOf(id, &CPhysicalEntity::GetVelocity); }

float q47physics::getEntitySpeed(const char* id) {
  return WithEntity(id, [](CPhysicalEntity* entity) { return entity ? entity->GetSpeed() : 0.0f; });
}

// A dot product with the direction just as it is given, not a projection on a unit vector. A
// velocity of 3 0 0 gives 3 for the direction 1 0 0 but 6 for 2 0 0, and -3 for -1 0 0. Scripts
// that want units per second must pass a direction of length 1.
float q47physics::getEntitySpeedInDirection(const char* id, const char* direction) {
  const CVector3f d = Vector(direction);
  return WithEntity(id, [&](CPhysicalEntity* entity) { return entity ? entity->GetSpeedInDirection(d) : 0.0f; });
}

std::string q47physics::getEntityForce(const char* id) { return VectorOf(id, &CPhysicalEntity::GetForce); }

std::string q47physics::getEntityTorque(const char* id) { return VectorOf(id, &CPhysicalEntity::GetTorque); }

// Besides the present motion this clears the held velocities, forces, impulses and buoyancy, as
// the reference says. Setting the constant velocity to 0 0 0 is weaker: the body then carries on
// with the speed it has.
void q47physics::stopEntityMotion(const char* id) {
  WithEntity(id, [](CPhysicalEntity* entity) {
    if (entity) entity->StopMotion();
  });
}

// --- joints ---------------------------------------------------------------------------

LuaHandle q47physics::TextOrNil(const std::string& text) const {
  // An empty text is the sign for "none" used by the cache lookup and by the two functions that
  // read a joint's ends. It must not be used for a text that may rightly be empty, such as an
  // entity's physics type, which is why getEntityType returns its string directly.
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
  // Taken before the joint is looked up, so the pointer cannot go stale between the lookup and the
  // use. When GetJoint throws, unwinding releases the lock. As in WithEntity the result is
  // returned by value; the joint pointer itself must not leave the lambda.
  CScopedLock lock(GetPhysicsLock());
  return read(GetPhysicsEngineInstance()->GetJoint(id));
}

// The child and parent of a new joint; false without a child entity. The
// caller holds the world lock until the joint is made.
bool FindPair(const char* childId, const char* parentId, CPhysicalEntity*& child, CPhysicalEntity*& parent) {
  // Both pointers are written even when the answer is false. A parent that is not found is not a
  // failure: it becomes null, just as when no parent id is given, and null stands for a joint to
  // the world. A mistyped parent id therefore ties the child to the world. A missing child does
  // fail, as there would be nothing to move.
  child = FindPhysicalEntity(childId);
  parent = parentId ? FindPhysicalEntity(parentId) : nullptr;
  return child != nullptr;
}

}  // namespace

// Goes straight to the engine and not through WithJoint, whose lookup throws for an unknown id;
// here that is an ordinary false.
bool q47physics::destroyJoint(const char* id) { return GetPhysicsEngineInstance()->DestroyJoint(id); }

int q47physics::getJointMaxDof(const char* id) {
  return WithJoint(id, [](CPhysicsEngine::CJoint* joint) { return static_cast<int>(joint->GetMaxDof()); });
}

// Valid rows run from 0 to getJointMaxDof less 1, so 0 to 5 for a hinge. All negative rows are
// turned into one very large number and get the same error as a row that is too high.
float q47physics::getJointForce(const char* id, int dof) {
  return WithJoint(id, [dof](CPhysicsEngine::CJoint* joint) {
    // A negative dof is out of range as well.
    return joint->GetForce(dof < 0 ? 0xFFFFFFFFu : static_cast<unsigned int>(dof));
  });
}

// The body shared by the functions that tie a child to a parent. It expects parameters named
// childId and parentId, and it ends in a return, so nothing after it would run. The world lock it
// declares lives until the engine has made the joint, which keeps both entities alive and comes
// before the engine's own lock. The call may contain commas because they stand inside its
// parentheses.
#define Q47_CREATE_JOINT(call)                                        \
  CScopedLock world(GetWorldLock());                                  \
  CPhysicalEntity *child, *parent;                                    \
  if (!FindPair(childId, parentId, child, parent)) return false;      \
  return GetPhysicsEngineInstance()->call;

// Scripts name the parent before the child, while the engine takes the child first. The swap
// happens in the engine call, here and in the functions below. Since both are pointers of the same
// type, the compiler would not notice a mix-up; it would move the wrong entity.
bool q47physics::createJointHinge(const char* id, const char* parentId, const char* childId, const char* pivot,
                                  const char* pin) {
  // The vectors are read inside the call, hence only after the child has been found: without a
  // child the answer is false whatever the texts hold. A bad pivot or pin reaches the engine as
  // NaNs, and it answers false without making a joint.
  Q47_CREATE_JOINT(CreateJointHinge(id, SettingVector(pivot), SettingVector(pin), child, parent))
}
bool q47physics::createJointHingeLimited(const char* id, const char* parentId, const char* childId, const char* pivot,
                                         const char* pin, float minimum, float maximum) {
  // The limits are angles in degrees that must lie on either side of 0, since 0 is where the child
  // stands when the joint is made. Limits of 0 and 90 are refused with an error and not with
  // false, and by then a joint that had this id is gone.
  Q47_CREATE_JOINT(CreateJointHingeLimited(id, SettingVector(pivot), SettingVector(pin),
                                           child, parent, minimum, maximum))
}
bool q47physics::createJointCorkscrew(const char* id, const char* parentId, const char* childId, const char* pivot,
                                      const char* pin) {
  Q47_CREATE_JOINT(CreateJointCorkscrew(id, SettingVector(pivot), SettingVector(pin), child, parent))
}
bool q47physics::createJointCorkscrewLimited(const char* id, const char* parentId, const char* childId,
                                             const char* pivot, const char* pin, float minimum, float maximum) {
  // The limits are distances along the pin here, not angles: -2 and 5 let the child slide 7 units
  // in all, while its turning stays free.
  Q47_CREATE_JOINT(CreateJointCorkscrewLimited(id, SettingVector(pivot), SettingVector(pin),
                                               child, parent, minimum, maximum))
}
bool q47physics::createJointSlider(const char* id, const char* parentId, const char* childId, const char* pivot,
                                   const char* pin) {
  Q47_CREATE_JOINT(CreateJointSlider(id, SettingVector(pivot), SettingVector(pin), child, parent))
}
bool q47physics::createJointSliderLimited(const char* id, const char* parentId, const char* childId, const char* pivot,
                                          const char* pin, float minimum, float maximum) {
  // Takes the same limits as the corkscrew, but the child cannot turn. The distances are again
  // counted from where the child stands now, so 0 must lie strictly between them.
  Q47_CREATE_JOINT(CreateJointSliderLimited(id, SettingVector(pivot), SettingVector(pin),
                                            child, parent, minimum, maximum))
}
bool q47physics::createJointBallAndSocket(const char* id, const char* parentId, const char* childId,
                                          const char* pivot) {
  Q47_CREATE_JOINT(CreateJointBallAndSocket(id, SettingVector(pivot), child, parent))
}
bool q47physics::createJointBallAndSocketLimited(const char* id, const char* parentId, const char* childId,
                                                 const char* pivot, float coneAngle, const char* direction) {
  // The direction is read by the plain Vector and the pivot by SettingVector, following the
  // reference: only for the pivot does it promise false for a word in a component's place. A
  // direction without a length and a cone that is not above 0 raise an error instead. There is one
  // angle and no minimum, as the swing is measured away from the axis on all sides.
  Q47_CREATE_JOINT(
      CreateJointBallAndSocketLimited(id, SettingVector(pivot), child, parent, coneAngle, Vector(direction)))
}
bool q47physics::createJointPulley(const char* id, const char* parentId, const char* childId, const char* parentPin,
                                   const char* childPin, float ratio) {
  // The pins change places along with the entities: scripts give the parent's first, the engine
  // wants the child's first. The ratio depends on this order. The child's speed plus ratio times
  // the parent's is kept at 0, so with a ratio of 2 a parent moving at 1 along its axis drives the
  // child at -2 along its own.
  Q47_CREATE_JOINT(CreateJointPulley(id, SettingVector(childPin), SettingVector(parentPin), child, parent, ratio))
}
bool q47physics::createJointGear(const char* id, const char* parentId, const char* childId, const char* parentPin,
                                 const char* childPin, float ratio) {
  // Like the pulley, with turning speeds in place of sliding ones. A ratio of 0.5 and a parent
  // turning at 4 radians per second give the child -2; a negative ratio makes both turn the same
  // way about their pins.
  Q47_CREATE_JOINT(CreateJointGear(id, SettingVector(childPin), SettingVector(parentPin), child, parent, ratio))
}
#undef Q47_CREATE_JOINT

bool q47physics::createJointUpVector(const char* id, const char* entityId, const char* pin) {
  CScopedLock world(GetWorldLock());
  CPhysicalEntity *child, *parent;
  // No parent is looked up, so parent is only filled with null to satisfy FindPair and goes no
  // further. The lock is declared here because the shared macro needs parameters named childId and
  // parentId, which this function lacks.
  if (!FindPair(entityId, nullptr, child, parent)) return false;
  return GetPhysicsEngineInstance()->CreateJointUpVector(id, SettingVector(pin), child);
}

// Under the physics lock the acceleration and damping change together, so no step sees one new and
// one old value. The turning speed settles at acceleration divided by damping: 10 and 2 lead to 5
// radians per second. False means that the kind of joint takes no motor or that a value is not a
// number; an unknown id throws.
bool q47physics::setJointMotor(const char* id, float acceleration, float damping) {
  return WithJoint(id, [&](CPhysicsEngine::CJoint* joint) { return joint->SetMotor(acceleration, damping); });
}

// The way for a script to test an id without risking the error that the joint getters raise.
// Another script state may still destroy the joint between this answer and the next call.
bool q47physics::jointExists(const char* id) { return GetPhysicsEngineInstance()->JointExists(id); }

LuaHandle q47physics::getJointChildId(const char* id) {
  // The id leaves as a copied string, and the physics lock is released before the script value is
  // made from it. For the parent below, an empty id means that the joint holds the child to the
  // world, and TextOrNil turns that into nil.
  return TextOrNil(WithJoint(id, [](CPhysicsEngine::CJoint* joint) { return joint->GetChildId(); }));
}

LuaHandle q47physics::getJointParentId(const char* id) {
  return TextOrNil(WithJoint(id, [](CPhysicsEngine::CJoint* joint) { return joint->GetParentId(); }));
}

// Makes a whole getter from an expression that uses the name joint. The expression runs inside the
// lambda, so vectors are turned into text while the physics lock still protects the joint. The
// Type must own its data, a number, a bool or a string, because the joint may be destroyed as soon
// as the getter returns.
#define Q47_JOINT_GETTER(Type, name, read) \
  Type q47physics::name(const char* id) { return WithJoint(id, [](CPhysicsEngine::CJoint* joint) { return read; }); }
// Twelve getters that work for every kind of joint: a value that a kind does not have comes back
// as 0, 0 0 0 or false, as the reference rows tell. Only an unknown id raises an error.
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

// Walks a copy of the ids, so the called function may destroy or create joints freely. A joint
// made during the walk is not visited, and one that was replaced under its old id still gets its
// call. No physics lock is held while the script runs.
void q47physics::forEachJoint(const char* function) {
  CPhysicsEngine* engine = GetPhysicsEngineInstance();
  ForEach(function, engine->GetJointIds(), {}, [engine](const std::string& id) { return engine->JointExists(id); });
}

// --- ray casts and collision data ---------------------------------------------------

LuaHandle q47physics::rayCast(const char* start, const char* end) { return rayCastFilter(start, end, -1); }

// The world lock stays held until the hit entity's id is read: no other
// script thread deletes it meanwhile.
LuaHandle q47physics::rayCastFilter(const char* start, const char* end, int mask) {
  // Both ends are read before the world lock is taken, which keeps the time under it down to the
  // cast and the result.
  const CVector3f to = Vector(end);
  const CVector3f from = Vector(start);
  // RayResult does not take this lock itself. It relies on its callers for it, here and in the
  // mouse version.
  CScopedLock world(GetWorldLock());
  return RayResult(from, to, mask);
}

// The caller must hold the world lock, because the entity that the engine reports is used after
// the cast to read its id. All four ray functions end here, so their results have the same form.
LuaHandle q47physics::RayResult(const CVector3f& from, const CVector3f& to, int mask) {
  CVector3f hit, normal;
  CPhysicalEntity* entity = nullptr;
  // The mask is a set of bits, so the cast to unsigned keeps the pattern: -1 becomes all ones and
  // hits every kind, while 48 is 16 + 32 and hits agents and units only. A false answer covers a
  // ray that meets nothing as well as a missing physics world.
  if (!GetPhysicsEngineInstance()->RayCast(from, to, hit, normal, entity, static_cast<uint32_t>(mask))) return Nil();
  LuaHandle result = NewTable();
  result.SetString("intersection", Text(hit).c_str());
  result.SetString("normal", Text(normal).c_str());
  // The key is set for every hit, also for one without an entity, so a script can read all three
  // fields once the result is not nil.
  result.SetString("entity", entity ? entity->GetId().c_str() : "");
  return result;
}

LuaHandle q47physics::rayCastMousePosition() { return rayCastMousePositionFilter(-1); }

// Through the world's active camera: the ray from its node through the mouse
// pointer, to its far plane. Without an active camera the lookup fails as the
// cameras' map does, but as an error the script call layer can report. The
// graphics lock is taken and let go inside the ray's making, before the ray
// cast takes the physics lock.
LuaHandle q47physics::rayCastMousePositionFilter(int mask) {
  CWorldManager* world = GetWorldManagerInstance();
  // Held from the search for the camera to the end of the cast, for two reasons: the camera must
  // not be deleted while its node is used to make the ray, and RayResult needs the lock for the
  // entity it hits.
  CScopedLock lock(world->GetLock());
  CCamera* camera = world->FindActiveCamera();
  // Raised before the graphics engine is asked for anything, since the next step uses the camera
  // without a further test. A script thus sees an error for a missing camera and nil for a ray
  // that hits nothing.
  if (camera == nullptr) throw CQ47Error("[CWorldMap::GetUnit] Unit not found.");
  CVector3f from, to;
  // Fills both ends of the ray in world coordinates. They go on in the same order, from the camera
  // outwards, so the hit reported is the one nearest to the viewer.
  GetGraphicsEngineInstance()->CreateRayFromMouse(camera->GetGraphicalEntity(), from, to);
  return RayResult(from, to, mask);
}

LuaHandle q47physics::getCollisionData(const char* firstId, const char* secondId, int maximum) {
  // Refused before the arrays are made: a negative number turned into a vector's size would ask
  // for an enormous amount of memory.
  if (maximum <= 0) return Nil();
  // The limit bounds memory for a number that comes straight from a script: 5000 becomes 1024, so
  // points and normals take 3072 floats each. It also keeps 3 * maximum far from overflowing an
  // int. The function's reference text names 1024, so the two must change together.
  maximum = std::min(maximum, kMaxCollisionContacts);
  // Flat arrays as the engine fills them: three floats per contact for points and normals, one for
  // the depth. They must hold the full maximum, because that is the number the engine is told it
  // may write.
  std::vector<float> points(3 * maximum), normals(3 * maximum), penetrations(maximum);
  // Declared outside the block so that the count outlives the world lock. The contacts are plain
  // numbers by then, and the tables can be built without keeping other threads from the world.
  int count;
  {
    CScopedLock world(GetWorldLock());
    // Either pointer may be null for an unknown id. Both are handed on untested, and the reference
    // gives nil when either entity has no body. The order matters: the points lie on the second
    // body and the normals point from the second towards the first.
    CPhysicalEntity* first = FindPhysicalEntity(firstId);
    CPhysicalEntity* second = FindPhysicalEntity(secondId);
    count = GetPhysicsEngineInstance()->GetCollisionData(maximum, first, second, points.data(), normals.data(),
                                                         penetrations.data());
  }
  // Everything below 1 becomes nil, so a script never receives an empty table and can take any
  // table to mean that the bodies touch.
  if (count < 1) return Nil();
  LuaHandle result = NewTable();
  for (int i = 0; i < count; ++i) {
    LuaHandle entry = NewTable();
    // Contact i takes the floats 3i to 3i + 2, so contact 2 reads places 6, 7 and 8 of both
    // arrays.
    entry.SetString("contact", Text(CVector3f(points[3 * i], points[3 * i + 1], points[3 * i + 2])).c_str());
    entry.SetString("normal", Text(CVector3f(normals[3 * i], normals[3 * i + 1], normals[3 * i + 2])).c_str());
    entry.SetNumber("penetration", penetrations[i]);
    // Keys start at 0 and not at Lua's usual 1. Two contacts lie under 0 and 1, where ipairs would
    // show only the second. Scripts depend on these keys, so starting at 1 would break those that
    // read key 0.
    result.SetObject(i, entry);
  }
  return result;
}

}  // namespace Q47

// Reference texts that several rows share.
#define Q47_PHYSICS_CALL_ERROR "an error of the called function that its NAME_OnError handler does not take"
// Shared by the rows of functions that reach a joint through WithJoint. These macros are string
// literals that the compiler joins to the text around them; they hold no bars themselves, so each
// row sets its own fields.
#define Q47_PHYSICS_JOINT_NOT_FOUND "an id no joint has: \"[CPhysicsEngine::GetJoint] Joint id not found:ID\""
// For the three functions that read a type's values. Since "default" stands in for unknown names,
// this error is left for the case where even that type is missing.
#define Q47_PHYSICS_TYPE_NOT_FOUND                                                                                  \
  "neither the type nor \"default\" exists (no physics world): \"[CPhysicsEngine::GetType] Type not found : NAME\""
// The three names are the keys that RayResult writes. A key renamed there has to be renamed here,
// because script writers know the table only from this text.
#define Q47_PHYSICS_RAY_RESULT                                                                                         \
  "a table of intersection (the nearest hit point, \"x y z\"), normal (the surface's normal there, facing the start) " \
  "and entity (the hit entity's id); nil when nothing is hit, when the start lies on the surface hit or without a "    \
  "physics world"
// The bits are added to form a mask: 4096 + 8192 = 12288 hits terrain and water and passes through
// everything else.
#define Q47_PHYSICS_KIND_MASK                                                                                   \
  "mask: the sum of the kind bits to hit (16 agent, 32 unit, 64 particle system, 128 light, 256 waypoint, 512 " \
  "trigger, 1024 billboard, 4096 terrain, 8192 water, 16384 camera), -1 for all"
// Repeats word for word the message thrown in rayCastMousePositionFilter; the two must stay the
// same.
#define Q47_PHYSICS_NO_ACTIVE_CAMERA "no active camera: \"[CWorldMap::GetUnit] Unit not found.\""
// The promise that SettingVector keeps. It belongs only in rows of functions that read their
// vector that way, which is why addEntityImpulseForceOffset and expandBounds do not carry it.
#define Q47_PHYSICS_NOT_A_NUMBER                                                                          \
  "a text with a component that is not a number (a word such as \"1 x 3\", or \"nan\") changes nothing, and " \
  "one that ends early gives 0 for the components it lacks"
#define Q47_PHYSICS_JOINT_ID "id: the joint's id, chosen by the script (a joint of that id is replaced)"
// For a parent at 10 0 0 that is not rotated, the pivot 1 0 0 lies at 11 0 0 in the world; for a
// joint to the world the same text means 1 0 0 itself. A wrong parent id thus changes the place of
// the pivot as well as what the child hangs on.
#define Q47_PHYSICS_JOINT_FRAME                                                                               \
  "in world coordinates for a joint to the world, else in the parent's own frame (its position and rotation)"
// The odd looking examples come from measuring a length by squares: 1e-30 squared is 1e-60, which
// a float rounds to 0, and 1e30 squared is 1e60, beyond the largest float of about 3.4e38. Neither
// leaves a length to divide by.
#define Q47_PHYSICS_NO_DIRECTION                                                                                \
  "no direction (a component that is not a finite number, a word in a component's place, or one of no length or " \
  "of a length a float cannot measure: 0 0 0, 1e-30 0 0, 1e30 0 0)"
#define Q47_PHYSICS_POINT_DIRECTION                                                                             \
  "the pivot is no point (a component that is not a finite number, or a word in a component's place) or a pin " \
  Q47_PHYSICS_NO_DIRECTION
// For the joints that take pins and no pivot.
#define Q47_PHYSICS_PIN_DIRECTION "a pin is " Q47_PHYSICS_NO_DIRECTION
// Ends in an open "or" on purpose. It is not a full sentence until one of the two direction texts
// follows, as the next two macros do for joints with a pivot and for joints with pins only.
#define Q47_PHYSICS_JOINT_CANNOT_ACT                                                                               \
  "true when the joint is made; false, nothing changing, when it cannot act: childId names no entity, the child or " \
  "a parent named has no body (not added, or no physics world), the child is its own parent, or "
#define Q47_PHYSICS_JOINT_MADE Q47_PHYSICS_JOINT_CANNOT_ACT Q47_PHYSICS_POINT_DIRECTION
#define Q47_PHYSICS_PINNED_JOINT_MADE Q47_PHYSICS_JOINT_CANNOT_ACT Q47_PHYSICS_PIN_DIRECTION
// An id that names no entity is taken for the world, whereas a parent that exists but has no body
// makes the call answer false. FindPair produces the first case, and the engine decides the
// second.
#define Q47_PHYSICS_JOINT_ENDS                                                                                         \
  "parentId: the parent entity, or an id that names none (\"\" for instance) for the world; childId: the entity that " \
  "moves"
#define Q47_PHYSICS_JOINT_PIVOT_PIN                                                            \
  "pivot: \"x y z\", " Q47_PHYSICS_JOINT_FRAME "; pin: the axis, \"x y z\", in the same frame"
// Both are signed distances from where the child stands when the joint is made, so a range that
// begins at that place, such as 0 to 5, is not possible.
#define Q47_PHYSICS_JOINT_SLIDE_LIMITS                                                                            \
  "minimum: how far the child may slide back along the pin, in units, below 0; maximum: how far forward, above 0"
#define Q47_PHYSICS_JOINT_STOPS                                                                         \
  "stopping there: a body driven or thrown into a limit comes to rest on it without bouncing back; a limit " \
  "too far to be reached (1 / 0) stops nothing"
// The sign is the trap here: the hinge's angle is the negative of the rotation change about the
// pin. With the pin 0 1 0 and limits of -30 and 45, the y rotation may go from 30 down to -45. To
// have the limits count the same way as the rotation, turn the pin round and keep the numbers.
#define Q47_PHYSICS_HINGE_ANGLE                                                                                      \
  "the angle is 0 where the child stands when the joint is made and grows as the child turns backwards about the " \
  "pin, against the rotation setEntityRotation sets and getEntityRotation reads: with the pin 0 1 0, limits of -1 " \
  "and 60 let the y rotation go from 1 to -60 (from where it stood); 1 0 0 and 0 0 1 count against x and z, and a " \
  "pin turned round (0 -1 0) counts with the rotation; it counts on through whole turns (-1 and 270: 271 degrees)"
// The argument is turned into text, not looked up as a class: CustomHinge yields
// "[CustomHinge::SetLimits] Invalid limits". Each use must give the very name that the raised
// message carries.
#define Q47_PHYSICS_JOINT_LIMITS_ERROR(Class)                                                                     \
  "limits that are not below and above 0 (0, -0 and a value that is not a number among them): \"[" #Class \
  "::SetLimits] Invalid limits\" (a joint of that id is gone)"

// The functions in the order scripts have always seen them.
void RegisterPhysicsModule(CScriptManager* manager) {
  using Q47::q47physics;
  // Built once and kept for the life of the program, so every script state is bound from the same
  // rows. Each row holds the name scripts call, the member function, and a text whose fields are
  // parted by bars: parameters, result, description and, where there are any, errors. An empty
  // field keeps its bar, so a text without parameters begins with one. Renaming or removing a row
  // breaks scripts that use the name.
  static const ScriptFunction<q47physics> functions[] = {
      {"init", &q47physics::init,
       "solverModel: 0 for the exact solver (10 passes), 2 to 10 for that many passes (other numbers are brought "
       "into that range), the rows of a joint with limits getting four times as many; frictionModel: accepted, without effect; staticFriction: the \"default\" type's friction "
       "at rest; dynamicFriction: its friction while sliding, at most the static one; elasticity: its bounce, 0 for "
       "none; minimumMass: entities of a smaller mass get no body (below 0 counts as 0); maximumMass: entities of "
       "this mass or more get a static body of their mesh's triangles (below the minimum counts as the minimum); "
       "optimise: accepted, without effect; updateRate: steps per second, 1 to 1000; threadPriority: the physics "
       "thread's priority, -2 (lowest) to 2 (highest), clamped; silent: true to answer false when the world cannot "
       "be made, false to raise an error | true when this script state has started physics (a second call does "
       "nothing and answers true); false when starting failed silently | Creates the physics world with the "
       "\"default\" physics type and gives the entities of a world already loaded their bodies and joints, but "
       "not the physics types its file holds ([Starting](../guide/physics.md#starting)); the first call of "
       "another script state makes the world anew. An error while the loaded world gets its bodies (a WorldPhysicsLoad "
       "handler's) leaves physics uninitialised, the world's joints waiting for the next init. | not silent, with an update rate outside 1 to 1000, a friction "
       "that is not finite or a mass that is not a number: \"[CPhysicsEngine::Init] Failed to create the physics "
       "device.\""},
      {"isInitialised", &q47physics::isInitialised,
       " | true while a physics world exists, whichever script state made it | Tells whether physics runs."},
      {"destroy", &q47physics::destroy,
       " | | Destroys the physics world this script state started, with every body, joint and physics type (entities "
       "keep their settings); without a successful init nothing happens."},
      {"update", &q47physics::update,
       "milliseconds: the time to step, a whole number from 0 to 4294967295 (a fraction is dropped) | | Steps the "
       "physics world once on the calling thread (an error inside the step ends the program with exit code 3, no "
       "memory for it with \"[CPhysicsEngine::Step] Not enough memory for the physics step.\") and "
       "hands moved bodies to their entities at once; without a world nothing moves, and for 0, a time below 0, "
       "beyond that range or not a number nothing happens at all. However long, an update is one step: impulses "
       "act throughout it, thresholds count it once, bodies fall asleep only at its end. It is simulated in equal "
       "substeps of at most 1/60 s (and of at most 2 / init's updateRate s), so a long update costs time in "
       "proportion, up to 600 substeps (5,000 at an updateRate of 1000) for 10 s; an update longer than 10 s "
       "simulates 10 s and drops the rest of its time."},
      {"setDebug", &q47physics::setDebug,
       "on: true to draw every body's outline in cyan after each frame's scene | | Switches debug drawing on or off."},
      {"getDebug", &q47physics::getDebug, " | true while bodies are drawn | Tells whether debug drawing is on."},
      {"createType", &q47physics::createType,
       "name: the type's name (\"default\" changes the default type); staticFriction: friction at rest, 0 and up; "
       "dynamicFriction: friction while sliding; elasticity: bounce, 0 for none | | Creates or changes a physics "
       "type, whose values two touching bodies average; without a physics world, or with a value that is not a "
       "number, nothing happens."},
      {"typeExists", &q47physics::typeExists,
       "name: a type's name | true when the type exists | Tells whether a physics type exists."},
      {"deleteType", &q47physics::deleteType,
       "name: a type's name; \"default\" stays | | Deletes a physics type; without a physics world nothing happens."},
      {"deleteAllTypes", &q47physics::deleteAllTypes,
       " | | Deletes every physics type and makes \"default\" anew from init's values; without a physics world "
       "nothing happens."},
      {"getNumberOfTypes", &q47physics::getNumberOfTypes,
       " | the number of physics types, \"default\" included | Counts the physics types."},
      {"getTypeName", &q47physics::getTypeName,
       "index: a place in the names' byte order, from 0 | the type's name; nil outside 0 to the count less 1 | "
       "Returns a physics type's name."},
      {"forEachPhysicsType", &q47physics::forEachPhysicsType,
       "function: the name of a global function of this script state, called with the type's name | | Calls the "
       "function once per physics type, in name order; a type deleted by its turn is skipped. | "
       Q47_PHYSICS_CALL_ERROR},
      {"getStaticFriction", &q47physics::getStaticFriction,
       "name: a type's name | the type's static friction; the \"default\" type's for a name that is no type | "
       "Returns a physics type's static friction. | " Q47_PHYSICS_TYPE_NOT_FOUND},
      {"getDynamicFriction", &q47physics::getDynamicFriction,
       "name: a type's name | the type's dynamic friction; the \"default\" type's for a name that is no type | "
       "Returns a physics type's dynamic friction. | " Q47_PHYSICS_TYPE_NOT_FOUND},
      {"getElasticity", &q47physics::getElasticity,
       "name: a type's name | the type's elasticity; the \"default\" type's for a name that is no type | Returns a "
       "physics type's elasticity. | " Q47_PHYSICS_TYPE_NOT_FOUND},
      {"isEntityInitialised", &q47physics::isEntityInitialised,
       "id: an entity's id | true while the entity has a body | Tells whether the entity has a body."},
      {"saveGeometryCache", &q47physics::saveGeometryCache,
       "id: an entity's id; folder: the folder to write into: " Q47_SAVE_BESIDE " | true when "
       "\"ID.q47physicscache\" was written; false for an entity without a static body or a file that cannot be "
       "written (an older file then left as it was) | Saves the triangles of the entity's static body: a later build "
       "of it reads them from that file, when the search paths find it, in place of the mesh. The file is in the "
       "physics layer's own format: a cache from another build, one holding a triangle of no area (which a body "
       "leaves out and no save writes), or one that cannot be read (what is no plain file, such as a pipe, is not "
       "opened), is passed over and the triangles taken from the mesh."},
      {"geometryCacheExists", &q47physics::geometryCacheExists,
       "id: an entity's id | the path of \"ID.q47physicscache\" along the search paths; nil when none is found, "
       "when what is found first is no plain file (a pipe, which a build passes over), or the entity has no body | "
       "Finds the entity's geometry cache."},
      {"activateEntity", &q47physics::activateEntity,
       "id: an entity's id | true | Wakes the entity's body so that it moves again (a body that has left the world "
       "box stays asleep)."},
      {"deactivateEntity", &q47physics::deactivateEntity,
       "id: an entity's id | true | Puts the entity's moving body to sleep at once and stops it: its velocity and "
       "turning speed become 0 0 0, and once woken (activateEntity, a body that hits it) it starts again from "
       "rest."},
      {"isEntityActive", &q47physics::isEntityActive,
       "id: an entity's id | true while its body is awake and moves; false when asleep, static, massless or without "
       "a body | Tells whether the entity's body is simulated."},
      {"isEntityCollidable", &q47physics::isEntityCollidable,
       "id: an entity's id | true for units, agents, billboards, particle systems, terrains and waters, false for "
       "cameras, cursors, lights, triggers and waypoints, unless setEntityCollidable said otherwise; false for an id "
       "no map holds | Tells whether the entity collides."},
      {"setEntityCollidable", &q47physics::setEntityCollidable,
       "id: an entity's id; collidable: false to let its body pass through every other body (its contacts are still "
       "reported) | | Sets whether the entity collides; a change wakes its body and the sleeping bodies that touch "
       "it, which then fall through it or are pushed out of it. Cameras, cursors, lights, triggers and waypoints "
       "start not collidable, every other kind collidable."},
      {"setEntityThresholds", &q47physics::setEntityThresholds,
       "id: an entity's id; speed: units per second below which its body is calm; angularSpeed: the same for "
       "turning, in radians per second; frames: the updates (steps) in a row it must stay calm throughout, at least "
       "1 | | Sets when the entity's body falls asleep: at the end of the update that completes the count (the "
       "update it was woken in does not count); without a body nothing happens. Until set, a body falls asleep "
       "once it has been calm for 2 s of simulated time below 0.8 units per second and 1 radian per second. A body "
       "held at a constant velocity or turning speed other than 0 0 0 never falls asleep by itself."},
      {"getNumberOfSimulatingEntitites", &q47physics::getNumberOfSimulatingEntitites,
       " | the number of entities whose bodies are awake | Counts the moving bodies."},
      {"setBounds", &q47physics::setBounds,
       "minimum: the world box's lowest corner, \"x y z\"; maximum: its highest corner | | Sets the box in which "
       "bodies are simulated (a body that leaves it gets a LeaveWorld event and sleeps); a component that is not a "
       "number, or a word in a component's place, leaves the box as it was. A box set before init stays for the world init makes; an init that makes "
       "the world anew, and destroy, start from an empty box."},
      {"expandBounds", &q47physics::expandBounds,
       "minimum: \"x y z\"; maximum: \"x y z\" | | Grows the world box to hold the given box, component by component."},
      {"getWorldMin", &q47physics::getWorldMin,
       " | the world box's lowest corner, \"x y z\" (0 0 0 until set; every new body and every added entity grows "
       "the box to hold it) | Returns the world box's minimum."},
      {"getWorldMax", &q47physics::getWorldMax,
       " | the world box's highest corner, \"x y z\" | Returns the world box's maximum."},
      {"getGravity", &q47physics::getGravity,
       " | \"x y z\" in units per second squared (0 -9.8 0 at start) | Returns the gravity."},
      {"setGravity", &q47physics::setGravity,
       "gravity: \"x y z\" in units per second squared | | Sets the gravity that pulls every moving body, with the "
       "mass its body was built with, from the next step on (it is not saved); a change wakes every sleeping body; "
       Q47_PHYSICS_NOT_A_NUMBER "."},
      {"getCollisionData", &q47physics::getCollisionData,
       "firstId: an entity's id; secondId: another entity's id; maximum: the most contacts wanted, up to 1024 | a "
       "table of contacts under the keys 0, 1 and so on (ipairs skips the first), each a table of contact (the point "
       "on the second body, \"x y z\"), normal (of unit length, from the second body towards the first) and "
       "penetration (a depth, 0 and up); nil when the bodies do not touch, either entity has no body or maximum is 0 "
       "or less | Finds where two entities' bodies touch now."},
      {"monitorEntityCollisions", &q47physics::monitorEntityCollisions,
       "id: an entity's id; on: true to keep the entity's contact list and publish CollisionEnter and CollisionExit "
       "for it, false to stop | | Switches collision monitoring for the entity: contacts with every other body "
       "count, monitored or not, collidable or not (a trigger's, for one: see [Triggers](../guide/physics.md#triggers))."},
      {"getEntityCollisionCount", &q47physics::getEntityCollisionCount,
       "id: an entity's id | the number of entities its body touches now; 0 unless monitored | Counts the entity's "
       "contacts."},
      {"forEachCollision", &q47physics::forEachCollision,
       "id: an entity's id; function: the name of a global function of this script state, called with (id, the other "
       "entity's id) | | Calls the function once per contact of the monitored entity, over a copy of its list; a "
       "contact that has ended by its turn is skipped. | " Q47_PHYSICS_CALL_ERROR},
      {"isColliding", &q47physics::isColliding,
       "id: an entity's id; otherId: another entity's id, compared exactly | true when the monitored entity touches "
       "that entity now | Tells whether two entities touch."},
      {"rayCast", &q47physics::rayCast,
       "start: \"x y z\"; end: \"x y z\" | " Q47_PHYSICS_RAY_RESULT " | Casts a ray from start to end through the "
       "bodies of every kind."},
      {"rayCastFilter", &q47physics::rayCastFilter,
       "start: \"x y z\"; end: \"x y z\"; " Q47_PHYSICS_KIND_MASK " | as rayCast | Casts a ray that hits only bodies "
       "of the kinds in the mask."},
      {"rayCastMousePosition", &q47physics::rayCastMousePosition,
       " | as rayCast | Casts a ray from the active camera through the mouse pointer to the camera's far clipping "
       "distance. | " Q47_PHYSICS_NO_ACTIVE_CAMERA},
      {"rayCastMousePositionFilter", &q47physics::rayCastMousePositionFilter,
       Q47_PHYSICS_KIND_MASK " | as rayCast | Casts a ray from the active camera through the mouse pointer that hits "
       "only bodies of the kinds in the mask. | " Q47_PHYSICS_NO_ACTIVE_CAMERA},
      {"getEntityMass", &q47physics::getEntityMass,
       "id: an entity's id | the stored mass: -1 (no body) at start, 0 for an id no map holds | Returns the mass."},
      {"setEntityMass", &q47physics::setEntityMass,
       "id: an entity's id; mass: below init's minimum mass (the -1 of a new entity included) no body, from the "
       "minimum to below init's maximum a moving body of that mass (0 weighs nothing and stays still), the maximum "
       "or more a static body of the mesh's triangles | | Stores the mass, which the body takes when it is next "
       "built (when the entity is added, its world loads, physics starts or its scale changes): until then gravity "
       "and buoyancy pull the body with the mass it was built with; a mass that is not a number is ignored."},
      {"getEntityCollisionType", &q47physics::getEntityCollisionType,
       "id: an entity's id | the moving body's shape: 0 box, 1 ellipsoid, 2 convex hull | Returns the collision type."},
      {"setEntityCollisionType", &q47physics::setEntityCollisionType,
       "id: an entity's id; type: the moving body's shape: 1 the ellipsoid fitted into the mesh's box, 2 the convex "
       "hull of the mesh's vertices, 0 or any other number the box itself (static bodies always take the mesh's "
       "triangles) | | Stores the collision type, which the body takes when it is next built."},
      {"getEntityType", &q47physics::getEntityType,
       "id: an entity's id | the entity's physics type name; \"\" when none is set | Returns the entity's physics "
       "type."},
      {"setEntityType", &q47physics::setEntityType,
       "id: an entity's id; type: a physics type's name | | Sets the entity's physics type: a body takes that type's "
       "friction and bounce at once (a name that is no type leaves the body's as they were)."},
      {"getEntityConstantVelocity", &q47physics::getEntityConstantVelocity,
       "id: an entity's id | the velocity the body is held at, \"x y z\" in units per second; 0 0 0 at start | "
       "Returns the velocity the body is held at."},
      {"getEntityConstantOmega", &q47physics::getEntityConstantOmega,
       "id: an entity's id | the turning speed the body is held at, \"x y z\" in radians per second about the x, y "
       "and z axes; 0 0 0 at start | Returns the turning speed the body is held at."},
      {"getEntityBuoyancyParams", &q47physics::getEntityBuoyancyParams,
       "id: an entity's id | \"density linear angular\": the density of the fluid the body floats in and its linear "
       "and angular viscosities; 0 0 0 at start | Returns the buoyancy parameters."},
      {"getEntityConstantForce", &q47physics::getEntityConstantForce,
       "id: an entity's id | the force that pushes the body at every step, on top of gravity, \"x y z\" in mass "
       "times units per second squared; 0 0 0 at start | Returns the force that pushes the body at every step."},
      {"getEntityConstantTorque", &q47physics::getEntityConstantTorque,
       "id: an entity's id | the torque that turns the body at every step, \"x y z\" in mass times square units per "
       "second squared; 0 0 0 at start | Returns the torque that turns the body at every step."},
      {"getEntityImpulseForce", &q47physics::getEntityImpulseForce,
       "id: an entity's id | the force that pushes the body throughout the next update only, \"x y z\" in mass times "
       "units per second squared; 0 0 0 at start and once an update has taken it | Returns the force that pushes "
       "the body throughout the next update only."},
      {"getEntityImpulseTorque", &q47physics::getEntityImpulseTorque,
       "id: an entity's id | the torque that turns the body throughout the next update only, \"x y z\" in mass "
       "times square units per second squared; 0 0 0 at start and once an update has taken it | Returns the torque "
       "that turns the body throughout the next update only."},
      {"setEntityConstantVelocity", &q47physics::setEntityConstantVelocity,
       "id: an entity's id; v: \"x y z\" in units per second | | Sets the velocity the body is held at and wakes it: "
       "while not zero, it replaces the body's velocity at every step, and the body does not fall asleep by itself "
       "(deactivateEntity still freezes it). The body moves at exactly that velocity through each step and ends "
       "it with that velocity, whatever gravity, its forces or friction would do, and pushes what it meets as a "
       "body nothing slows; only a static body, or a joint to the world or to a static body, stops it, and only "
       "the part of the velocity that goes into it (a joint turns the body as it does so). A static body stops it "
       "so whether the held body meets it itself or pushes a body, or a row of a few, against it: a crate it "
       "drives into a wall stops at the wall's face, and the held body behind it. "
       "\"0 0 0\" lets the body go with the velocity it has, and "
       "stopEntityMotion stops it; " Q47_PHYSICS_NOT_A_NUMBER "."},
      {"setEntityConstantOmega", &q47physics::setEntityConstantOmega,
       "id: an entity's id; v: \"x y z\" in radians per second about the x, y and z axes | | Sets the turning speed "
       "the body is held at and wakes it: while not zero, it replaces the body's turning speed at every step, and "
       "the body does not fall asleep by itself (deactivateEntity still freezes it). The body turns at exactly that "
       "speed through each step and ends it with that speed, whatever its torques, friction or the bodies it meets "
       "would do; its velocity stays its own, so that what it turns against pushes it away as it would any body of "
       "its mass, and a body spinning on a floor stays where it spins. A joint to the world or to a static body, "
       "and its limits, take out of it only the part that goes into the joint or past the limit, as a static body "
       "does of a held velocity. \"0 0 0\" lets the body go with the turning speed it has, and stopEntityMotion "
       "stops it; " Q47_PHYSICS_NOT_A_NUMBER "."},
      {"setEntityBuoyancyParams", &q47physics::setEntityBuoyancyParams,
       "id: an entity's id; v: \"density linear angular\": the density of a fluid that wholly submerges the body and "
       "its linear and angular viscosities (per second); 0 0 0 for none | | Sets the buoyancy and wakes the body: "
       "while not zero, every step lifts the body by the fluid and brakes it by the viscosities; "
       Q47_PHYSICS_NOT_A_NUMBER "."},
      {"setEntityConstantForce", &q47physics::setEntityConstantForce,
       "id: an entity's id; v: \"x y z\" in mass times units per second squared | | Sets the force that pushes the "
       "body at every step and wakes it; " Q47_PHYSICS_NOT_A_NUMBER "."},
      {"setEntityConstantTorque", &q47physics::setEntityConstantTorque,
       "id: an entity's id; v: \"x y z\" in mass times square units per second squared | | Sets the torque that "
       "turns the body at every step and wakes it; " Q47_PHYSICS_NOT_A_NUMBER "."},
      {"setEntityImpulseForce", &q47physics::setEntityImpulseForce,
       "id: an entity's id; v: \"x y z\" in mass times units per second squared | | Sets the force that pushes the "
       "body throughout the next update only, whatever its length (it changes the velocity by the force times the "
       "update's time over the mass, at any update rate), and wakes it; " Q47_PHYSICS_NOT_A_NUMBER "."},
      {"setEntityImpulseTorque", &q47physics::setEntityImpulseTorque,
       "id: an entity's id; v: \"x y z\" in mass times square units per second squared | | Sets the torque that "
       "turns the body throughout the next update only, whatever its length, and wakes it; "
       Q47_PHYSICS_NOT_A_NUMBER "."},
      {"addEntityConstantVelocity", &q47physics::addEntityConstantVelocity,
       "id: an entity's id; v: \"x y z\" to add | | Adds to the velocity the body is held at and wakes it; "
       Q47_PHYSICS_NOT_A_NUMBER "."},
      {"addEntityConstantOmega", &q47physics::addEntityConstantOmega,
       "id: an entity's id; v: \"x y z\" to add | | Adds to the turning speed the body is held at and wakes it; "
       Q47_PHYSICS_NOT_A_NUMBER "."},
      {"addEntityConstantForce", &q47physics::addEntityConstantForce,
       "id: an entity's id; v: \"x y z\" to add | | Adds to the force that pushes the body at every step and wakes "
       "it; " Q47_PHYSICS_NOT_A_NUMBER "."},
      {"addEntityConstantTorque", &q47physics::addEntityConstantTorque,
       "id: an entity's id; v: \"x y z\" to add | | Adds to the torque that turns the body at every step and wakes "
       "it; " Q47_PHYSICS_NOT_A_NUMBER "."},
      {"addEntityImpulseForce", &q47physics::addEntityImpulseForce,
       "id: an entity's id; v: \"x y z\" to add | | Adds to the force that pushes the body throughout the next "
       "update only and wakes it; " Q47_PHYSICS_NOT_A_NUMBER "."},
      {"addEntityImpulseForceOffset", &q47physics::addEntityImpulseForceOffset,
       "id: an entity's id; velocityChange: \"x y z\", the change of velocity, in units per second, of the point "
       "struck; offset: \"x y z\" from the entity's position (its model's origin, which is the body's centre only "
       "for a model centred on it) to that point, along the world's axes | | Strikes the body at once at a point, so "
       "that it turns as well as moves; without a body nothing happens."},
      {"addEntityImpulseTorque", &q47physics::addEntityImpulseTorque,
       "id: an entity's id; v: \"x y z\" to add | | Adds to the torque that turns the body throughout the next "
       "update only and wakes it; " Q47_PHYSICS_NOT_A_NUMBER "."},
      {"getEntityVelocity", &q47physics::getEntityVelocity,
       "id: an entity's id | the body's velocity, \"x y z\" in units per second; 0 0 0 without a body | Returns the "
       "velocity."},
      {"getEntitySpeed", &q47physics::getEntitySpeed,
       "id: an entity's id | the length of the velocity; 0 without a body | Returns the speed."},
      {"getEntitySpeedInDirection", &q47physics::getEntitySpeedInDirection,
       "id: an entity's id; direction: \"x y z\", not normalised | the velocity's dot product with the direction | "
       "Returns the speed along a direction."},
      {"getEntityForce", &q47physics::getEntityForce,
       "id: an entity's id | the force the last step applied, gravity included, \"x y z\"; 0 0 0 without a body | "
       "Returns the body's force."},
      {"getEntityTorque", &q47physics::getEntityTorque,
       "id: an entity's id | the torque the last step applied, \"x y z\"; 0 0 0 without a body | Returns the body's "
       "torque."},
      {"stopEntityMotion", &q47physics::stopEntityMotion,
       "id: an entity's id | | Stops the body's moving and turning, sets the constant velocity, omega, force and "
       "torque, the impulses and the buoyancy to 0 0 0, and wakes it."},
      {"destroyJoint", &q47physics::destroyJoint,
       "id: a joint's id | true when destroyed; false when there was none | Destroys a joint (deleting an entity, or "
       "taking it out of the engines, also destroys its joints; a body built anew, as at a new scale, keeps them)."},
      {"getJointMaxDof", &q47physics::getJointMaxDof,
       "id: a joint's id | its number of constraint rows: 6 hinge, corkscrew and slider, 5 ball and socket, 2 up "
       "vector, 1 pulley and gear | Returns how many rows getJointForce reads. | " Q47_PHYSICS_JOINT_NOT_FOUND},
      {"getJointForce", &q47physics::getJointForce,
       "id: a joint's id; dof: a row, from 0 to getJointMaxDof less 1 | the row's force in the last substep; 0 for a "
       "row not used then (a limited joint's last row is that of the limit it heads for, 0 while it is inside its "
       "limits; the other limit's row lies beyond the rows it reads) | Returns a joint's constraint force. | " Q47_PHYSICS_JOINT_NOT_FOUND "; a row outside: "
       "\"[CPhysicsEngine::CJoint::GetForce] Invalid dof\""},
      {"createJointHinge", &q47physics::createJointHinge,
       Q47_PHYSICS_JOINT_ID "; " Q47_PHYSICS_JOINT_ENDS "; " Q47_PHYSICS_JOINT_PIVOT_PIN " | " Q47_PHYSICS_JOINT_MADE
       " | Joins the child to the parent, or to the world, by a hinge: it turns only about the pin through the pivot."},
      {"createJointHingeLimited", &q47physics::createJointHingeLimited,
       Q47_PHYSICS_JOINT_ID "; " Q47_PHYSICS_JOINT_ENDS "; " Q47_PHYSICS_JOINT_PIVOT_PIN "; minimum: the smallest "
       "angle, in degrees, below 0; maximum: the largest angle, in degrees, above 0 (" Q47_PHYSICS_HINGE_ANGLE ") | "
       Q47_PHYSICS_JOINT_MADE " | Joins the child by a hinge that turns only between the two angles, "
       Q47_PHYSICS_JOINT_STOPS ". | "
       Q47_PHYSICS_JOINT_LIMITS_ERROR(CustomHinge)},
      {"createJointCorkscrew", &q47physics::createJointCorkscrew,
       Q47_PHYSICS_JOINT_ID "; " Q47_PHYSICS_JOINT_ENDS "; " Q47_PHYSICS_JOINT_PIVOT_PIN " | " Q47_PHYSICS_JOINT_MADE
       " | Joins the child by a corkscrew: it turns about and slides along the pin through the pivot."},
      {"createJointCorkscrewLimited", &q47physics::createJointCorkscrewLimited,
       Q47_PHYSICS_JOINT_ID "; " Q47_PHYSICS_JOINT_ENDS "; " Q47_PHYSICS_JOINT_PIVOT_PIN "; "
       Q47_PHYSICS_JOINT_SLIDE_LIMITS " | " Q47_PHYSICS_JOINT_MADE " | Joins the child by a corkscrew whose sliding "
       "stays between the two, " Q47_PHYSICS_JOINT_STOPS ". | " Q47_PHYSICS_JOINT_LIMITS_ERROR(CustomCorkScrew)},
      {"setJointMotor", &q47physics::setJointMotor,
       "id: a joint's id; acceleration: the turning acceleration about the pin, in radians per second squared; "
       "damping: how strongly, per second, the turning speed against the parent is braked: the speed settles at "
       "acceleration / damping, which any damping brings it towards and never past within a step | true for a hinge or "
       "corkscrew; false for other kinds or a value that is not a number | Drives the joint's turning for good; a "
       "hinge's or corkscrew's limits then no longer apply. Setting or changing the motor wakes the joint's child "
       "and parent, as a force on them does. | " Q47_PHYSICS_JOINT_NOT_FOUND},
      {"createJointSlider", &q47physics::createJointSlider,
       Q47_PHYSICS_JOINT_ID "; " Q47_PHYSICS_JOINT_ENDS "; " Q47_PHYSICS_JOINT_PIVOT_PIN " | " Q47_PHYSICS_JOINT_MADE
       " | Joins the child by a slider: it slides along the pin through the pivot, without turning."},
      {"createJointSliderLimited", &q47physics::createJointSliderLimited,
       Q47_PHYSICS_JOINT_ID "; " Q47_PHYSICS_JOINT_ENDS "; " Q47_PHYSICS_JOINT_PIVOT_PIN "; "
       Q47_PHYSICS_JOINT_SLIDE_LIMITS " | " Q47_PHYSICS_JOINT_MADE " | Joins the child by a slider whose sliding "
       "stays between the two, " Q47_PHYSICS_JOINT_STOPS ". | " Q47_PHYSICS_JOINT_LIMITS_ERROR(CustomSlider)},
      {"createJointBallAndSocket", &q47physics::createJointBallAndSocket,
       Q47_PHYSICS_JOINT_ID "; " Q47_PHYSICS_JOINT_ENDS "; pivot: \"x y z\", " Q47_PHYSICS_JOINT_FRAME " | "
       Q47_PHYSICS_JOINT_MADE " | Joins the child by a ball and socket: it swings and turns freely about the pivot."},
      {"createJointBallAndSocketLimited", &q47physics::createJointBallAndSocketLimited,
       Q47_PHYSICS_JOINT_ID "; " Q47_PHYSICS_JOINT_ENDS "; pivot: \"x y z\", " Q47_PHYSICS_JOINT_FRAME "; coneAngle: "
       "how far, in degrees, the child's axis that lies along the direction when the joint is made may swing away "
       "from it, above 0 (180 and more stops nothing); direction: the cone's axis, \"x y z\", in the pivot's frame "
       "| " Q47_PHYSICS_JOINT_MADE " | Joins the child by a ball and socket whose swing stays within the cone, "
       "stopping at its edge: a body driven or thrown against it comes to rest there without bouncing back. | a cone "
       "that is not above 0 (negative, 0, -0, minus infinity or not a number) or a direction of no length (or one a "
       "float cannot measure, 1e-30 0 0 say): \"[CBallAndSocketJoint::SetLimits] Invalid limits\" (a joint of that "
       "id is gone)"},
      {"createJointUpVector", &q47physics::createJointUpVector,
       Q47_PHYSICS_JOINT_ID "; entityId: the entity to keep upright; pin: a direction in world coordinates, \"x y "
       "z\" | true when the joint is made; false, nothing changing, when entityId names no entity or one without a "
       "body, or the pin is " Q47_PHYSICS_NO_DIRECTION " | Keeps the entity's axis that points along the "
       "pin now pointing along it, leaving the entity free to move and to turn about it."},
      {"createJointPulley", &q47physics::createJointPulley,
       Q47_PHYSICS_JOINT_ID "; " Q47_PHYSICS_JOINT_ENDS "; parentPin: the parent's axis, \"x y z\", "
       Q47_PHYSICS_JOINT_FRAME "; childPin: the child's axis, \"x y z\", in the same frame; ratio: the child's speed "
       "along its axis plus ratio times the parent's along its own is kept at 0 | " Q47_PHYSICS_PINNED_JOINT_MADE " | Ties "
       "the child's sliding along its axis to the parent's, as a rope over a pulley does."},
      {"createJointGear", &q47physics::createJointGear,
       Q47_PHYSICS_JOINT_ID "; " Q47_PHYSICS_JOINT_ENDS "; parentPin: the parent's axis, \"x y z\", "
       Q47_PHYSICS_JOINT_FRAME "; childPin: the child's axis, \"x y z\", in the same frame; ratio: the child's "
       "turning speed about its axis plus ratio times the parent's about its own is kept at 0 | "
       Q47_PHYSICS_PINNED_JOINT_MADE " | Ties the child's turning about its axis to the parent's, as two gears do."},
      {"jointExists", &q47physics::jointExists,
       "id: a joint's id | true when a joint has the id | Tells whether the joint exists."},
      {"getJointChildId", &q47physics::getJointChildId,
       "id: a joint's id | the child entity's id; nil when none | Returns the joint's child. | "
       Q47_PHYSICS_JOINT_NOT_FOUND},
      {"getJointParentId", &q47physics::getJointParentId,
       "id: a joint's id | the parent entity's id; nil for a joint to the world | Returns the joint's parent. | "
       Q47_PHYSICS_JOINT_NOT_FOUND},
      {"getJointType", &q47physics::getJointType,
       "id: a joint's id | 0 hinge, 1 corkscrew, 2 slider, 3 ball and socket, 4 up vector, 5 pulley, 6 gear, limited "
       "or not | Returns the joint's kind. | " Q47_PHYSICS_JOINT_NOT_FOUND},
      {"isJointLimited", &q47physics::isJointLimited,
       "id: a joint's id | true for a limited hinge, corkscrew, slider or ball and socket | Tells whether the joint "
       "has limits. | " Q47_PHYSICS_JOINT_NOT_FOUND},
      {"getJointPivotPosition", &q47physics::getJointPivotPosition,
       "id: a joint's id | the pivot as given, \"x y z\"; 0 0 0 for up vector, pulley and gear joints | Returns the "
       "joint's pivot. | " Q47_PHYSICS_JOINT_NOT_FOUND},
      {"getJointChildPinDirection", &q47physics::getJointChildPinDirection,
       "id: a joint's id | the pin or child's axis as given, \"x y z\" (one whose every part lies below a "
       "thousandth comes back from a saved world longer along the same way); for a ball and socket the child's "
       "position when the joint was made | Returns the child's pin. | " Q47_PHYSICS_JOINT_NOT_FOUND},
      {"getJointParentPinDirection", &q47physics::getJointParentPinDirection,
       "id: a joint's id | the parent's axis of a pulley or gear, \"x y z\", as the child's pin comes back from a "
       "saved world; 0 0 0 for other kinds | Returns the parent's pin. | " Q47_PHYSICS_JOINT_NOT_FOUND},
      {"getJointLimitMin", &q47physics::getJointLimitMin,
       "id: a joint's id | the lower limit: degrees for a hinge (its angle counts against the rotation about the pin, "
       "as createJointHingeLimited says), units for a corkscrew or slider; 0 without limits and for other kinds. A "
       "limit the text form writes as 0 (below half a millionth of a radian or unit) comes back from a saved world "
       "as the smallest a float holds | Returns the joint's lower limit. | " Q47_PHYSICS_JOINT_NOT_FOUND},
      {"getJointLimitMax", &q47physics::getJointLimitMax,
       "id: a joint's id | the upper limit: degrees for a hinge (its angle counts against the rotation about the pin, "
       "as createJointHingeLimited says), units for a corkscrew or slider, the cone angle in degrees for a ball and "
       "socket; 0 without limits. A limit the text form writes as 0 comes back from a saved world as the smallest "
       "a float holds, as getJointLimitMin says | Returns the joint's upper limit. | " Q47_PHYSICS_JOINT_NOT_FOUND},
      {"getJointLimitDirection", &q47physics::getJointLimitDirection,
       "id: a joint's id | the cone's axis of a limited ball and socket, \"x y z\", as the child's pin comes back "
       "from a saved world; 0 0 0 otherwise | Returns the cone's direction. | " Q47_PHYSICS_JOINT_NOT_FOUND},
      {"getJointGearRatio", &q47physics::getJointGearRatio,
       "id: a joint's id | the ratio of a pulley or gear; 0 for other kinds | Returns the joint's ratio. | "
       Q47_PHYSICS_JOINT_NOT_FOUND},
      {"isJointMotorised", &q47physics::isJointMotorised,
       "id: a joint's id | true once setJointMotor has driven it | Tells whether the joint has a motor. | "
       Q47_PHYSICS_JOINT_NOT_FOUND},
      {"getJointMotorisedAcceleration", &q47physics::getJointMotorisedAcceleration,
       "id: a joint's id | the motor's acceleration, radians per second squared; 0 without a motor | Returns the "
       "motor's acceleration. | " Q47_PHYSICS_JOINT_NOT_FOUND},
      {"getJointMotorisedDamping", &q47physics::getJointMotorisedDamping,
       "id: a joint's id | the motor's damping; 0 without a motor | Returns the motor's damping. | "
       Q47_PHYSICS_JOINT_NOT_FOUND},
      {"getNumberOfJoints", &q47physics::getNumberOfJoints, " | the number of joints | Counts the joints."},
      {"forEachJoint", &q47physics::forEachJoint,
       "function: the name of a global function of this script state, called with the joint's id | | Calls the "
       "function once per joint, in id order; a joint destroyed by its turn is skipped. | " Q47_PHYSICS_CALL_ERROR},
  };
  // The module object comes from the manager, so each script state has its own, with its own init
  // count, while the table of functions above is shared. The name "q47physics" appears twice: once
  // to fetch the module and once as the global under which scripts find it. The class name with
  // its namespace is passed between them.
  BindScriptModule(manager->GetLuaState(), manager->Module<Q47::q47physics>("q47physics"), "Q47::q47physics", "q47physics", functions,
                   ScriptModuleText("Rigid-body physics: one physics world stepped at a fixed rate on its own "
                                    "thread, the physical part of every world entity (mass, shape, forces), physics "
                                    "types, joints, ray casts and collision events. The thread steps while "
                                    "q47graphics:run runs, in real time whatever q47app:setSpeed says; update steps "
                                    "by hand. Entities are named by their world "
                                    "ids; an id no entity has answers as an entity without a body (nothing changes, "
                                    "numbers are 0). An entity gets a body from its mass and collision type when it "
                                    "is added to the engines, when its world loads or when init follows a loaded "
                                    "world (a world load gives cursors none); a body made from a model needs the "
                                    "graphics device that loads it ([Masses and "
                                    "bodies](../guide/physics.md#masses-and-bodies)). Moved bodies carry their "
                                    "entities, whose scene nodes follow on the next frame. Vectors travel as \"x y "
                                    "z\" texts with three decimals; lengths are world units, times seconds, joint "
                                    "angles degrees. Joints ([Joints](../guide/physics.md#joints)) and physics "
                                    "types are saved with the world, but not what bodies are doing ([Saving and "
                                    "loading](../guide/world.md#saving-and-loading)). The step publishes Activated, "
                                    "LeaveWorld and the collision events, on the physics thread while run runs "
                                    "([Who publishes on which thread](../guide/running.md#who-publishes-on-which-thread)). It runs on Bullet, keeping Newton's rules where a "
                                    "script sees them ([Differences](../differences.md#physics)); a call that finds "
                                    "no memory for a world, body or joint raises \"not enough memory\" and leaves "
                                    "nothing half made ([Out of memory](../guide/errors.md#out-of-memory))."));
}

#undef Q47_PHYSICS_CALL_ERROR
#undef Q47_PHYSICS_JOINT_NOT_FOUND
#undef Q47_PHYSICS_TYPE_NOT_FOUND
#undef Q47_PHYSICS_RAY_RESULT
#undef Q47_PHYSICS_KIND_MASK
#undef Q47_PHYSICS_NO_ACTIVE_CAMERA
#undef Q47_PHYSICS_NOT_A_NUMBER
#undef Q47_PHYSICS_JOINT_ID
#undef Q47_PHYSICS_JOINT_FRAME
#undef Q47_PHYSICS_JOINT_MADE
#undef Q47_PHYSICS_PINNED_JOINT_MADE
#undef Q47_PHYSICS_JOINT_CANNOT_ACT
#undef Q47_PHYSICS_POINT_DIRECTION
#undef Q47_PHYSICS_PIN_DIRECTION
#undef Q47_PHYSICS_NO_DIRECTION
#undef Q47_PHYSICS_JOINT_ENDS
#undef Q47_PHYSICS_JOINT_PIVOT_PIN
#undef Q47_PHYSICS_JOINT_SLIDE_LIMITS
#undef Q47_PHYSICS_JOINT_LIMITS_ERROR
