/*
 * Binds the manager's app module object to its script global.
 */
#include "host/q47app.h"

#include "host/ScriptClassBinder.h"
#include "host/ScriptManager.h"

void RegisterAppModule(CScriptManager* manager) {
  BindScriptModule(manager->GetLuaState(), manager->GetAppModule(), "Q47::q47app", "q47app");
}
