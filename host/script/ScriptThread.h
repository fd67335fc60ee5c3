#pragma once

#include <memory>
#include <string>

#include "core/threads/TimerThread.h"
#include "script/LuaState.h"

class CScriptManager;

// A timer thread with a script state of its own: it loads a script file into
// its own CScriptManager and calls the script's "OnThreadRun" with its
// parameter once, or once per period. Its only links to the state that made
// it are the parameter, copied in at creation, and the continue function,
// which is asked in the thread's own state first and then in the parent's.
class CScriptThread : public CTimerThread, public std::enable_shared_from_this<CScriptThread> {
 public:
  CScriptThread();
  CScriptThread(const CScriptThread&) = delete;
  CScriptThread& operator=(const CScriptThread&) = delete;
  // Releases the parameter, then the own script manager; the owner stops the
  // worker first.
  ~CScriptThread() override;

  // Copies the parameter's value into the thread's own state and loads the
  // script file there (its top-level code runs on the calling thread). A
  // parent that is itself a script thread's manager is kept alive by
  // `parentRecord` for as long as this thread may call into it.
  void Init(CScriptManager* parent, std::shared_ptr<CScriptThread> parentRecord, const std::string& name,
            const std::string& scriptFile, const LuaHandle& parameter, const std::string& continueFunction);

  const std::string& GetName() const { return m_name; }
  CScriptManager* GetScriptManager() const { return m_scriptManager.get(); }

 protected:
  bool OnTick() override;
  bool Continue() override;

 private:
  bool CallContinue(CScriptManager& manager);

  CScriptManager* m_parent = nullptr;
  std::shared_ptr<CScriptThread> m_parentRecord;
  std::unique_ptr<CScriptManager> m_scriptManager;
  std::string m_name;
  std::string m_scriptFile;
  LuaHandle m_parameter;
  std::string m_continueFunction;
};

// Copies a script value from one script state into another that shares no
// objects with it: nil, booleans and numbers as they are, strings and wide
// strings by their text, tables by their contents (a table met twice is
// copied once). Functions, userdata and threads cannot cross and become nil,
// as do table entries whose key or value cannot. The value is read on the
// stack of `source`, a thread of its state that the calling host thread may
// push on (the thread of the script calling a module function), or on the
// value's own thread when there is none.
LuaHandle CopyScriptValue(const LuaHandle& value, LuaState* source, LuaState* target);
