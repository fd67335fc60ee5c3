#include "modules/q47crypto.h"

#include "host/script/ScriptClassBinder.h"
#include "host/script/ScriptManager.h"

void RegisterCryptoModule(CScriptManager* manager) {
  BindScriptModule(manager->GetLuaState(), manager->GetCryptoModule(), "Q47::q47crypto", "q47crypto");
}
