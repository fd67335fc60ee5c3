#include "events/q47events.h"

#include "host/ScriptClassBinder.h"
#include "host/ScriptManager.h"

void RegisterEventsModule(CScriptManager* manager) {
  BindScriptModule(manager->GetLuaState(), manager->GetEventsModule(), "Q47::q47events", "q47events");
}
