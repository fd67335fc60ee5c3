#include "physics/q47physics.h"

#include "host/script/ScriptClassBinder.h"
#include "host/script/ScriptManager.h"

void RegisterPhysicsModule(CScriptManager* manager) {
  BindScriptModule(manager->GetLuaState(), manager->GetPhysicsModule(), "Q47::q47physics", "q47physics");
}
