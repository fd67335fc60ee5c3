#pragma once

#include "host/script/ScriptModule.h"

namespace Q47 {

// The script module q47skin: the GUI skin's colours, sizes and fonts.
// Its functions are added to this class and to its table in q47skin.cpp.
class q47skin : public CScriptModule {
 public:
  using CScriptModule::CScriptModule;
};

}  // namespace Q47

// Registers Q47::q47skin into the manager's script state (global "q47skin").
void RegisterSkinModule(CScriptManager* manager);
