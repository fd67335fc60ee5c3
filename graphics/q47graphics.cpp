#include "graphics/q47graphics.h"

#include "host/ScriptClassBinder.h"
#include "host/ScriptManager.h"

void RegisterGraphicsModule(CScriptManager* manager) {
  BindScriptModule(manager->GetLuaState(), manager->GetGraphicsModule(), "Q47::q47graphics", "q47graphics");
}
