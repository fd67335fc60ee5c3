#pragma once

#include <string>

#include "host/script/ScriptModule.h"

class LuaHandle;

namespace Q47 {

// The script module q47state: the name of the running state, and queueing of
// further scripted states. It acts on the process-wide state queue, so a call
// from a script thread has the same effect as one from the main script.
class q47state : public CScriptModule {
 public:
  using CScriptModule::CScriptModule;

  std::string getName();
  void queue(const char* name);
  void queue1(const char* name, LuaHandle parameter);
};

}  // namespace Q47

// Registers Q47::q47state into the manager's script state (global "q47state").
void RegisterStateModule(CScriptManager* manager);
