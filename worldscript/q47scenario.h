#pragma once

#include "host/script/ScriptModule.h"

namespace Q47 {

// The script module q47scenario: scenario load, save, unload, names, paths, script and data bag.
// Its functions are added to this class and to its table in q47scenario.cpp.
class q47scenario : public CScriptModule {
 public:
  using CScriptModule::CScriptModule;
};

}  // namespace Q47

// Registers Q47::q47scenario into the manager's script state (global "q47scenario").
void RegisterScenarioModule(CScriptManager* manager);
