#pragma once

#include "host/script/ScriptModule.h"

namespace Q47 {

// The script module q47physics: rigid bodies, physics types, joints, ray casts and collisions.
// Its functions are added to this class and to its table in q47physics.cpp.
class q47physics : public CScriptModule {
 public:
  using CScriptModule::CScriptModule;
};

}  // namespace Q47

// Registers Q47::q47physics into the manager's script state (global "q47physics").
void RegisterPhysicsModule(CScriptManager* manager);
