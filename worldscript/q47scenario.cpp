#include "worldscript/q47scenario.h"

#include "host/script/ScriptClassBinder.h"
#include "host/script/ScriptManager.h"

void RegisterScenarioModule(CScriptManager* manager) {
  BindScriptModule(manager->GetLuaState(), manager->GetScenarioModule(), "Q47::q47scenario", "q47scenario");
}
