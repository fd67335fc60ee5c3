#include "worldscript/q47world.h"

#include "host/ScriptClassBinder.h"
#include "host/ScriptManager.h"

void RegisterWorldModule(CScriptManager* manager) {
  BindScriptModule(manager->GetLuaState(), manager->GetWorldModule(), "Q47::q47world", "q47world");
}
