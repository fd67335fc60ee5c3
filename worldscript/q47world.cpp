#include "worldscript/q47world.h"

#include "host/script/ScriptClassBinder.h"
#include "host/script/ScriptManager.h"

void RegisterWorldModule(CScriptManager* manager) {
  using Q47::q47world;
  static const ScriptFunction<q47world> functions[] = {
      // sky and fog
      {"isSkyEnabled", &q47world::isSkyEnabled},
      {"setSkyEnabled", &q47world::setSkyEnabled},
      {"getSkyTop", &q47world::getSkyTop},
      {"setSkyTop", &q47world::setSkyTop},
      {"getSkyBottom", &q47world::getSkyBottom},
      {"setSkyBottom", &q47world::setSkyBottom},
      {"getSkyLeft", &q47world::getSkyLeft},
      {"setSkyLeft", &q47world::setSkyLeft},
      {"getSkyRight", &q47world::getSkyRight},
      {"setSkyRight", &q47world::setSkyRight},
      {"getSkyFront", &q47world::getSkyFront},
      {"setSkyFront", &q47world::setSkyFront},
      {"getSkyBack", &q47world::getSkyBack},
      {"setSkyBack", &q47world::setSkyBack},
      {"getFogStart", &q47world::getFogStart},
      {"setFogStart", &q47world::setFogStart},
      {"getFogEnd", &q47world::getFogEnd},
      {"setFogEnd", &q47world::setFogEnd},
      {"getFogColor", &q47world::getFogColor},
      {"setFogColor", &q47world::setFogColor},
      // generic entity operations
      {"entityExists", &q47world::entityExists},
      {"getEntityTypeId", &q47world::getEntityTypeId},
      {"selectEntity", &q47world::selectEntity},
      {"deselectEntity", &q47world::deselectEntity},
      {"isEntitySelected", &q47world::isEntitySelected},
      {"deselectAll", &q47world::deselectAll},
      {"getSelectedEntity", &q47world::getSelectedEntity},
      {"getNumberOfSelectedEntities", &q47world::getNumberOfSelectedEntities},
      {"forEachEntity", &q47world::forEachEntity},
      {"forEachSelectedEntity", &q47world::forEachSelectedEntity},
      {"getEntityName", &q47world::getEntityName},
      {"setEntityName", &q47world::setEntityName},
      {"getEntityPosition", &q47world::getEntityPosition},
      {"setEntityPosition", &q47world::setEntityPosition},
      {"getEntityScale", &q47world::getEntityScale},
      {"setEntityScale", &q47world::setEntityScale},
      {"getEntityRotation", &q47world::getEntityRotation},
      {"setEntityRotation", &q47world::setEntityRotation},
      {"getEntityEditMode", &q47world::getEntityEditMode},
      {"setEntityEditMode", &q47world::setEntityEditMode},
      {"refreshEntity", &q47world::refreshEntity},
      // entity scripts and entity data bags
      {"getEntityScript", &q47world::getEntityScript},
      {"setEntityScript", &q47world::setEntityScript},
      {"callEntityScript", &q47world::callEntityScript},
      {"callEntityScript1", &q47world::callEntityScript1},
      {"dataExistsEntity", &q47world::dataExistsEntity},
      {"getEntityData", &q47world::getEntityData},
      {"getEntityDataInt", &q47world::getEntityDataInt},
      {"getEntityDataFloat", &q47world::getEntityDataFloat},
      {"getEntityDataBool", &q47world::getEntityDataBool},
      {"setEntityData", &q47world::setEntityData},
      {"setEntityDataInt", &q47world::setEntityDataInt},
      {"setEntityDataFloat", &q47world::setEntityDataFloat},
      {"setEntityDataBool", &q47world::setEntityDataBool},
      {"deleteEntityData", &q47world::deleteEntityData},
      {"clearEntityData", &q47world::clearEntityData},
      {"getEntityDataCount", &q47world::getEntityDataCount},
      {"forEachEntityData", &q47world::forEachEntityData},
  };
  BindScriptModule(manager->GetLuaState(), manager->GetWorldModule(), "Q47::q47world", "q47world", functions);
}
