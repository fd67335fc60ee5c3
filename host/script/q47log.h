#pragma once

#include "host/script/ScriptModule.h"

namespace Q47 {

// The script module q47log: switches the console log's output and writes log
// lines. A script's text is printed as it stands: a "%" in it is no format.
class q47log : public CScriptModule {
 public:
  using CScriptModule::CScriptModule;

  void setOutputEnabled(bool enabled);
  void writeWithoutHeader(const char* text);
  void write(const char* text);
  void writePublish(const char* text);
};

}  // namespace Q47

// Registers Q47::q47log into the manager's script state (global "q47log").
void RegisterLogModule(CScriptManager* manager);
