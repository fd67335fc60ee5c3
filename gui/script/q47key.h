#pragma once

#include <functional>
#include <string>

#include "host/script/ScriptModule.h"
#include "script/LuaHandle.h"

class CInputKeyMap;
struct CInputKeyEntry;

namespace Q47 {

// The script module q47key: the action key map that scripts fill and the
// camera key map of the camera controllers, both held by the world manager.
// Functions that take an action name from either map ask the camera key map
// first and fall back to the action key map.
class q47key : public CScriptModule {
 public:
  using CScriptModule::CScriptModule;

  int getch();
  void clear();
  void reset();
  void addActionKeyCode(const char* action, const char* description, int code, bool shift, bool control);
  void removeAction(const char* action);
  bool actionExists(const char* action);
  int loadCodes(const char* fileName);
  int saveCodes(const char* fileName, LuaHandle format);
  void forEachKeyCode(const char* function);
  int getActionKeyCount(const char* action);
  int getActionKeyCode(const char* action, int index);
  void setActionKeyCode(const char* action, int index, int code);
  std::string getActionKeyCodeHex(const char* action, int index);
  std::string getActionKeyDescription(const char* action, int index);
  void setActionKeyDescription(const char* action, int index, const char* description);
  bool getActionKeyShiftState(const char* action, int index);
  void setActionKeyShiftState(const char* action, int index, bool state);
  bool getActionKeyControlState(const char* action, int index);
  void setActionKeyControlState(const char* action, int index, bool state);
  int loadCameraCodes(const char* fileName);
  int saveCameraCodes(const char* fileName, LuaHandle format);
  void forEachCameraKeyCode(const char* function);
  bool isActionKeyOn(const char* action, int index);
  bool isActionKeyToggled(const char* action, int index);
  bool isActionClicked(const char* action);
  bool isActionToggled(const char* action);
  void setActionToggled(const char* action, bool toggled);
  bool isActionOn(const char* action);
  void setActionOn(const char* action, bool on);

 private:
  // The camera key map when it has the action, else the action key map.
  static CInputKeyMap& MapOf(const std::string& action);
  // Calls `use` with one binding of the action while the maps' lock is held.
  template <class Use>
  static auto WithBinding(const char* action, int index, Use use);
  // Changes one binding of the action, refused when the action's bindings
  // would no longer fit a key file.
  static void ChangeBinding(const char* action, int index, const std::function<void(CInputKeyEntry&)>& change);
  void CallForEach(const char* function, CInputKeyMap& map);
};

}  // namespace Q47

// Registers Q47::q47key into the manager's script state (global "q47key").
void RegisterKeyModule(CScriptManager* manager);
