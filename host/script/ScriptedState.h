#pragma once

#include <memory>
#include <string>

#include "host/script/StateQueue.h"

class LuaHandle;

// A state named after a script. Running it loads that script through the
// process-wide script manager and calls "OnStateRun_" followed by the name
// when that global is a function, or else "OnStateRun" with the name; a State
// event goes out before and after the call.
class CScriptedState : public CState {
 public:
  explicit CScriptedState(const std::string& name);
  // With a parameter: a copy of the handle is passed on to the run function.
  CScriptedState(const std::string& name, const LuaHandle& parameter);
  ~CScriptedState() override;

  const char* GetName() const override { return m_name.c_str(); }
  void Run() override;

 private:
  std::string m_name;
  bool m_hasParameter;
  std::unique_ptr<LuaHandle> m_parameter;
};
