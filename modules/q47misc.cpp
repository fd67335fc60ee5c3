#include "modules/q47misc.h"

#include "host/ScriptClassBinder.h"
#include "host/ScriptManager.h"

void RegisterMiscModule(CScriptManager* manager) {
  BindScriptModule(manager->GetLuaState(), manager->GetMiscModule(), "Q47::q47misc", "q47misc");
}
