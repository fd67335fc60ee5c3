#include "sound/q47sound.h"

#include "host/script/ScriptClassBinder.h"
#include "host/script/ScriptManager.h"

void RegisterSoundModule(CScriptManager* manager) {
  BindScriptModule(manager->GetLuaState(), manager->GetSoundModule(), "Q47::q47sound", "q47sound");
}
