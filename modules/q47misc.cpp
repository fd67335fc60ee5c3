#include "modules/q47misc.h"

#include "host/script/ScriptClassBinder.h"
#include "host/script/ScriptManager.h"

void RegisterMiscModule(CScriptManager* manager) {
  BindScriptModule(manager->GetLuaState(), manager->GetMiscModule(), "Q47::q47misc", "q47misc");
}
