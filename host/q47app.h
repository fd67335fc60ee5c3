#pragma once

#include "host/ScriptModule.h"

namespace Q47 {

// The script module q47app: identity, paths, files, options, translations, script threads, locks and system services for scripts.
// Its functions are added to this class and to its table in q47app.cpp.
class q47app : public CScriptModule {
 public:
  using CScriptModule::CScriptModule;
};

}  // namespace Q47

// Registers Q47::q47app into the manager's script state (global "q47app").
void RegisterAppModule(CScriptManager* manager);
