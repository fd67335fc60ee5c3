#include "gui/q47key.h"

#include "host/script/ScriptClassBinder.h"
#include "host/script/ScriptManager.h"

void RegisterKeyModule(CScriptManager* manager) {
  BindScriptModule(manager->GetLuaState(), manager->GetKeyModule(), "Q47::q47key", "q47key");
}
