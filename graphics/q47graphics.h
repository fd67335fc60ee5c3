#pragma once

#include "host/script/ScriptModule.h"

namespace Q47 {

// The script module q47graphics: the device, frames, scene entities, drawing, textures, shaders and video.
// Its functions are added to this class and to its table in q47graphics.cpp.
class q47graphics : public CScriptModule {
 public:
  using CScriptModule::CScriptModule;
};

}  // namespace Q47

// Registers Q47::q47graphics into the manager's script state (global "q47graphics").
void RegisterGraphicsModule(CScriptManager* manager);
