#include "gui/q47mouse.h"

#include "host/script/ScriptClassBinder.h"
#include "host/script/ScriptManager.h"

void RegisterMouseModule(CScriptManager* manager) {
  BindScriptModule(manager->GetLuaState(), manager->GetMouseModule(), "Q47::q47mouse", "q47mouse");
}
