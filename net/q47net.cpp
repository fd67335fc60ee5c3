#include "net/q47net.h"

#include "host/script/ScriptClassBinder.h"
#include "host/script/ScriptManager.h"

void RegisterNetModule(CScriptManager* manager) {
  BindScriptModule(manager->GetLuaState(), manager->GetNetModule(), "Q47::q47net", "q47net");
}
