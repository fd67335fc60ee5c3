#pragma once

#include "host/script/ScriptModule.h"

namespace Q47 {

// The script module q47mouse: the mouse cursor and buttons.
// Its functions are added to this class and to its table in q47mouse.cpp.
class q47mouse : public CScriptModule {
 public:
  using CScriptModule::CScriptModule;
};

}  // namespace Q47

// Registers Q47::q47mouse into the manager's script state (global "q47mouse").
void RegisterMouseModule(CScriptManager* manager);
