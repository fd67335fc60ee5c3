#include "graphics/q47graphics.h"

#include "host/script/ScriptClassBinder.h"
#include "host/script/ScriptManager.h"

void RegisterGraphicsModule(CScriptManager* manager) {
  BindScriptModule(manager->GetLuaState(), manager->GetGraphicsModule(), "Q47::q47graphics", "q47graphics");
}
