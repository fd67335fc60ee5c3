// The physics type registry and the contact callbacks every pair of types
// shares.

#include <cmath>

#include "core/Q47Error.h"
#include "physics/PhysicalEntity.h"
#include "physics/PhysicsEngine.h"
#include "physics/library/Newton.h"

namespace {

// The most recent contact begin; its address is every material pair's user data.
struct LastContact {
  const NewtonBody* body0 = nullptr;
  const NewtonBody* body1 = nullptr;
  CPhysicalEntity* entity0 = nullptr;
  CPhysicalEntity* entity1 = nullptr;
  // Contacts processed since the latest begin, which sets it back to 0.
  int contacts = 0;
} s_lastContact;

// The contact callbacks run inside the library's update, which the step calls
// with the physics lock held: they take no lock of their own.
int OnContactBegin(const NewtonMaterial* material, const NewtonBody* body0, const NewtonBody* body1) {
  CPhysicalEntity* entity0 = static_cast<CPhysicalEntity*>(NewtonBodyGetUserData(body0));
  CPhysicalEntity* entity1 = static_cast<CPhysicalEntity*>(NewtonBodyGetUserData(body1));
  // A body without an entity collides with nothing here: 0 drops the pair, and the previous record
  // stays.
  if (!entity0 || !entity1) return 0;
  s_lastContact = LastContact{body0, body1, entity0, entity1, 0};
  // Most steps have no monitored and no passable entity: then the entities,
  // which lie apart in memory, are not looked at.
  if (CPhysicalEntity::AnyMonitoring()) {
    // Both sides are told before the collidable test below, so a passable entity still reports
    // what it touches.
    entity0->OnContact(material, entity1);
    entity1->OnContact(material, entity0);
  }
  if (!CPhysicalEntity::AnyNotCollidable()) return 1;
  return entity0->IsCollidable() && entity1->IsCollidable() ? 1 : 0;
}

int OnContactProcess(const NewtonMaterial*, const NewtonContact*) {
  // Returning 1 keeps the contact.
  ++s_lastContact.contacts;
  return 1;
}

void OnContactEnd(const NewtonMaterial*) {}

}  // namespace

// Adds a type or changes the values of an existing one, then sets its material pair with every
// registered type.
bool CPhysicsEngine::CreateType(const std::string& name, float staticFriction, float dynamicFriction,
                                float elasticity) {
  CScopedLock lock(GetPhysicsLock());
  if (!m_world) return false;
  // Tested before the registry changes: the averages below would carry a NaN into the pairs with
  // all other types.
  if (!std::isfinite(staticFriction) || !std::isfinite(dynamicFriction) || !std::isfinite(elasticity)) return false;
  int group;
  // A known name keeps its group, so bodies already in that group get the new values. An empty
  // name or "default" takes the library's default group.
  if (s_types.count(name))
    group = GetTypeGroupId(name);
  else if (!name.empty() && name != "default")
    group = NewtonMaterialCreateGroupID(m_world);
  else
    group = NewtonMaterialGetDefaultGroupID(m_world);
  // Entered before the loop, so that the type is also paired with itself.
  CPhysicsType& type = s_types[name];
  type.m_groupId = group;
  type.m_name = name;
  type.m_staticFriction = staticFriction;
  type.m_dynamicFriction = dynamicFriction;
  type.m_elasticity = elasticity;
  for (auto& entry : s_types) {
    const CPhysicsType& other = entry.second;
    // A pair gets the mean of both types: static frictions 0.8 and 0.4 give 0.6.
    NewtonMaterialSetDefaultFriction(m_world, other.m_groupId, group, (staticFriction + other.m_staticFriction) * 0.5f,
                                     (dynamicFriction + other.m_dynamicFriction) * 0.5f);
    NewtonMaterialSetDefaultElasticity(m_world, other.m_groupId, group, (elasticity + other.m_elasticity) * 0.5f);
    NewtonMaterialSetCollisionCallback(m_world, other.m_groupId, group, &s_lastContact, &OnContactBegin,
                                       &OnContactProcess, &OnContactEnd);
  }
  return true;
}

bool CPhysicsEngine::TypeExists(const std::string& name) {
  CScopedLock lock(GetPhysicsLock());
  return s_types.count(name) != 0;
}

// An unknown name gets the "default" type, and the call throws only when that is absent too. The
// result is a copy, so changing it leaves the registry as it is.
CPhysicsType CPhysicsEngine::GetType(const std::string& name) {
  CScopedLock lock(GetPhysicsLock());
  auto it = s_types.find(name);
  if (it == s_types.end()) it = s_types.find("default");
  if (it == s_types.end()) throw CQ47Error("[CPhysicsEngine::GetType] Type not found : %s", name.c_str());
  return it->second;
}

// CreateType calls this with the physics lock held and GetType takes it again, so the lock must
// let its holder in twice.
int CPhysicsEngine::GetTypeGroupId(const std::string& name) { return GetType(name).m_groupId; }

std::vector<std::string> CPhysicsEngine::GetTypeNames() {
  CScopedLock lock(GetPhysicsLock());
  std::vector<std::string> names;
  for (auto& entry : s_types) names.push_back(entry.first);
  return names;
}

void CPhysicsEngine::DeleteType(const std::string& name) {
  CScopedLock lock(GetPhysicsLock());
  // "default" stays because GetType falls back on it. Only the registry entry goes; the library's
  // group and its pair settings remain.
  if (m_world && name != "default") s_types.erase(name);
}

void CPhysicsEngine::DeleteAllTypes(bool recreateDefault) {
  CScopedLock lock(GetPhysicsLock());
  if (!m_world) return;
  // The callbacks are taken off while the entries still hold the group ids, before the registry
  // and the groups go.
  for (auto& a : s_types)
    for (auto& b : s_types)
      NewtonMaterialSetCollisionCallback(m_world, a.second.m_groupId, b.second.m_groupId, &s_lastContact, nullptr,
                                         nullptr, nullptr);
  s_types.clear();
  NewtonMaterialDestroyAllGroupID(m_world);
  // Comes last, as CreateType needs the emptied registry to set "default" up afresh. Without it,
  // GetType throws for any name until a type is created under that name or "default".
  if (recreateDefault)
    CreateType("default", m_defaultStaticFriction, m_defaultDynamicFriction, m_defaultElasticity);
}
