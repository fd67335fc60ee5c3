#pragma once

#include "host/script/ScriptModule.h"

namespace Q47 {

// The script module q47world: world entities by kind, data bags, waypoints with path search, sky and fog.
// Its functions are added to this class and to its table in q47world.cpp.
class q47world : public CScriptModule {
 public:
  using CScriptModule::CScriptModule;
};

}  // namespace Q47

// Registers Q47::q47world into the manager's script state (global "q47world").
void RegisterWorldModule(CScriptManager* manager);
