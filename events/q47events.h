#pragma once

#include "host/ScriptModule.h"

namespace Q47 {

// The script module q47events: script subscriptions to the event kinds and the publication of user events.
// Its functions are added to this class and to its table in q47events.cpp.
class q47events : public CScriptModule {
 public:
  using CScriptModule::CScriptModule;
};

}  // namespace Q47

// Registers Q47::q47events into the manager's script state (global "q47events").
void RegisterEventsModule(CScriptManager* manager);
