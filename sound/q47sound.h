#pragma once

#include "host/script/ScriptModule.h"

namespace Q47 {

// The script module q47sound: named positional sounds, the listener and the sound device.
// Its functions are added to this class and to its table in q47sound.cpp.
class q47sound : public CScriptModule {
 public:
  using CScriptModule::CScriptModule;
};

}  // namespace Q47

// Registers Q47::q47sound into the manager's script state (global "q47sound").
void RegisterSoundModule(CScriptManager* manager);
