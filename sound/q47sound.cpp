#include "sound/q47sound.h"

#include "host/ScriptClassBinder.h"
#include "host/ScriptManager.h"

void RegisterSoundModule(CScriptManager* manager) {
  BindScriptModule(manager->GetLuaState(), manager->GetSoundModule(), "Q47::q47sound", "q47sound");
}
