#include "physics/q47physics.h"

#include "host/ScriptClassBinder.h"
#include "host/ScriptManager.h"

void RegisterPhysicsModule(CScriptManager* manager) {
  BindScriptModule(manager->GetLuaState(), manager->GetPhysicsModule(), "Q47::q47physics", "q47physics");
}
