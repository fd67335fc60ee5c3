#pragma once

#include "host/script/ScriptModule.h"

namespace Q47 {

// The script module q47key: action key maps and key state.
// Its functions are added to this class and to its table in q47key.cpp.
class q47key : public CScriptModule {
 public:
  using CScriptModule::CScriptModule;
};

}  // namespace Q47

// Registers Q47::q47key into the manager's script state (global "q47key").
void RegisterKeyModule(CScriptManager* manager);
