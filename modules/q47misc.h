#pragma once

#include "host/script/ScriptModule.h"

namespace Q47 {

// The script module q47misc: points, vectors, rectangles, boxes, colours, rays, hex conversion and UUIDs as value strings.
// Its functions are added to this class and to its table in q47misc.cpp.
class q47misc : public CScriptModule {
 public:
  using CScriptModule::CScriptModule;
};

}  // namespace Q47

// Registers Q47::q47misc into the manager's script state (global "q47misc").
void RegisterMiscModule(CScriptManager* manager);
