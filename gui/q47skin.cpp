#include "gui/q47skin.h"

#include "host/script/ScriptClassBinder.h"
#include "host/script/ScriptManager.h"

void RegisterSkinModule(CScriptManager* manager) {
  BindScriptModule(manager->GetLuaState(), manager->GetSkinModule(), "Q47::q47skin", "q47skin");
}
