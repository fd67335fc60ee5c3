#include "worldscript/q47world.h"

#include "host/script/ScriptClassBinder.h"
#include "host/script/ScriptManager.h"

void RegisterWorldModule(CScriptManager* manager) {
  BindScriptModule(manager->GetLuaState(), manager->GetWorldModule(), "Q47::q47world", "q47world");
}
