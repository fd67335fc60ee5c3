#pragma once

#include <cstddef>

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

  // The state is ending: what lets other threads call into it (its
  // subscriptions) ends here, waiting for the calls running elsewhere, while
  // every module still works.
  virtual void EndCallsFromOutside() {}

 protected:
  CScriptManager* m_scriptManager;
};

}  // namespace Q47

// One row of the program's table of script modules: the module's global name
// and the function that builds it into a script manager (which makes the
// module's object through CScriptManager::Module under the same name).
struct ScriptModuleEntry {
  const char* name;
  void (*registerModule)(CScriptManager* manager);
};

// The table that every script manager registers, in its order, as the
// runtime's standard libraries are opened from one table. The program sets it
// once, before it makes a script manager; a manager made without one has the
// standard libraries only.
void SetScriptModuleTable(const ScriptModuleEntry* entries, size_t count);
template <size_t N>
void SetScriptModuleTable(const ScriptModuleEntry (&entries)[N]) {
  SetScriptModuleTable(entries, N);
}
