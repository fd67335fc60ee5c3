#include "worldscript/q47scenario.h"

#include "host/ScriptClassBinder.h"
#include "host/ScriptManager.h"

void RegisterScenarioModule(CScriptManager* manager) {
  BindScriptModule(manager->GetLuaState(), manager->GetScenarioModule(), "Q47::q47scenario", "q47scenario");
}
