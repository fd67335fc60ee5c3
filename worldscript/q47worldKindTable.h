#pragma once

// The fourteen script functions of one entity kind, named from its stem
// ("Agent") and the stem with a lower-case first letter ("agent"), bound to
// the kind's entity class; for q47world's function table.
#define Q47_WORLD_KIND_FUNCTIONS(Stem, stem, Class)                          \
  {"create" #Stem, &q47world::createKind<Class>},                            \
      {"add" #Stem, &q47world::addKind<Class>},                              \
      {"delete" #Stem, &q47world::deleteKind<Class>},                        \
      {#stem "Exists", &q47world::kindExists<Class>},                        \
      {"load" #Stem, &q47world::loadKind<Class>},                            \
      {"clear" #Stem "s", &q47world::clearKinds<Class>},                     \
      {"are" #Stem "sVisible", &q47world::areKindsVisible<Class>},           \
      {"set" #Stem "sVisible", &q47world::setKindsVisible<Class>},           \
      {"getSelected" #Stem, &q47world::getSelectedKind<Class>},              \
      {"getNumberOfSelected" #Stem "s", &q47world::getNumberOfSelectedKinds<Class>}, \
      {"forEach" #Stem, &q47world::forEachKind<Class>, ScriptOwnLocking()}, \
      {"forEachSelected" #Stem, &q47world::forEachSelectedKind<Class>, ScriptOwnLocking()}, \
      {"get" #Stem "TypeId", &q47world::getKindTypeId<Class>},               \
      {"getNumberOf" #Stem "s", &q47world::getNumberOfKinds<Class>}

// Every entity class the table names, with the instantiations that
// q47worldKinds.cpp provides.
#define Q47_WORLD_KIND_CLASSES(X) \
  X(CCursor) X(CCamera) X(CLight) X(CTrigger) X(CUnit) X(CBillboard) X(CWater) X(CTerrain) X(CAgent) \
      X(CParticleSystem) X(CWaypoint)

class CAgent;
class CBillboard;
class CCamera;
class CCursor;
class CLight;
class CParticleSystem;
class CTerrain;
class CTrigger;
class CUnit;
class CWater;
class CWaypoint;
