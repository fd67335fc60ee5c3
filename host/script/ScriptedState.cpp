/*
 * Runs a named state's script in the process-wide manager: the file's top level first, then its
 * run function, bracketed by two published state events, true before and false after.
 */
#include "host/script/ScriptedState.h"

#include "core/EventKinds.h"
#include "core/Q47Error.h"
#include "host/script/ScriptManager.h"

CScriptedState::CScriptedState(const std::string& name) : m_name(name), m_hasParameter(false) {}

CScriptedState::CScriptedState(const std::string& name, const LuaHandle& parameter)
    : m_name(name), m_hasParameter(true), m_parameter(new LuaHandle(parameter)) {}

CScriptedState::~CScriptedState() = default;

void CScriptedState::Run() {
  CScriptManager* manager = GetScriptManagerInstance();
  // The state's own script, as its run function: without the lock, so that
  // other threads' calls come in during the top level's module calls.
  manager->RunOwnFile(m_name);
  if (m_hasParameter && !m_parameter) throw CQ47Error("[CScriptedState::Run] Parameter not initialised");

  CEventPublisher<CStateEvent>::Publish(CStateEvent(m_name, true), false);
  const std::string function = "OnStateRun_" + m_name;
  // Looked up only after the file has run, since its top level may define the function. For the
  // name "menu", OnStateRun_menu receives just the parameter, if any, while the general OnStateRun
  // receives "menu" first.
  const bool named = manager->GetLuaState()->GetGlobal(function.c_str()).IsFunction();
  if (m_hasParameter) {
    if (named)
      manager->CallFunction(function, *m_parameter);
    else
      manager->CallFunction("OnStateRun", m_name, *m_parameter);
  } else {
    if (named)
      manager->CallFunction(function);
    else
      manager->CallFunction("OnStateRun", m_name);
  }
  // A script error that no handler takes throws past this line, so the false event follows only a
  // call that returned.
  CEventPublisher<CStateEvent>::Publish(CStateEvent(m_name, false), false);
}
