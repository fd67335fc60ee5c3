#pragma once

#include "host/script/ScriptModule.h"

namespace Q47 {

// The script module q47net: UDP and TCP connections, messages and banned addresses.
// Its functions are added to this class and to its table in q47net.cpp.
class q47net : public CScriptModule {
 public:
  using CScriptModule::CScriptModule;
};

}  // namespace Q47

// Registers Q47::q47net into the manager's script state (global "q47net").
void RegisterNetModule(CScriptManager* manager);
