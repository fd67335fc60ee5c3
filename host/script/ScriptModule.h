#pragma once

class CScriptManager;

namespace Q47 {

// What every script module object has: the script manager that owns it and
// whose script state its functions work on.
class CScriptModule {
 public:
  explicit CScriptModule(CScriptManager* manager) : m_scriptManager(manager) {}
  virtual ~CScriptModule() = default;
  CScriptModule(const CScriptModule&) = delete;
  CScriptModule& operator=(const CScriptModule&) = delete;

  CScriptManager* GetScriptManager() const { return m_scriptManager; }

 protected:
  CScriptManager* m_scriptManager;
};

}  // namespace Q47
