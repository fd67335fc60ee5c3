#include "gui/q47mouse.h"

#include "host/ScriptClassBinder.h"
#include "host/ScriptManager.h"

void RegisterMouseModule(CScriptManager* manager) {
  BindScriptModule(manager->GetLuaState(), manager->GetMouseModule(), "Q47::q47mouse", "q47mouse");
}
