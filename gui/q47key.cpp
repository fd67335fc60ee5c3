/*
 * Gives scripts access to two key maps owned by the world manager, one for actions and one for the
 * camera. Calls that name an existing action go through MapOf, which looks in the camera map
 * first, and the accessors for a single binding also go through WithBinding, which adds the
 * graphics lock. Loading, saving and walking have separate functions for each map, while adding,
 * removing and clearing touch the action map alone. RegisterKeyModule hands the whole set to the
 * script state.
 */
#include "gui/q47key.h"

#include "graphics/GraphicsEngine.h"
#include "gui/InputKeyMap.h"
#include "host/LogManager.h"
#include "host/script/ScriptClassBinder.h"
#include "host/script/SaveMode.h"
#include "host/script/ScriptManager.h"
#include "platform/Console.h"
#include "world/WorldManager.h"

namespace Q47 {

namespace {

// Both maps are fetched from the world manager on every call, so no reference to them is kept
// between script calls.
CInputKeyMap& ActionMap() { return GetWorldManagerInstance()->GetActionKeyMap(); }
CInputKeyMap& CameraMap() { return GetWorldManagerInstance()->GetCameraKeyMap(); }

}  // namespace

// An action present in both maps resolves to the camera's entry, which hides the other one. A name
// found in neither falls through to the action map, so that map decides what happens with unknown
// actions.
CInputKeyMap& q47key::MapOf(const std::string& action) {
  CInputKeyMap& camera = CameraMap();
  return camera.ActionExists(action) ? camera : ActionMap();
}

// Runs `use` on one binding of an action. The lock covers the choice of map, the lookup and the
// use itself, so a setter's write is finished before the lock goes. The plain `auto` return type
// drops references: a getter's result, such as a description string, is copied out while the lock
// is still held.
template <class Use>
auto q47key::WithBinding(const char* action, int index, Use use) {
  CScopedLock lock(GetGraphicsEngineInstance()->GetLock());
  return use(MapOf(action).GetKeyCode(action, index));
}

int q47key::getch() { return Platform::ReadConsoleKey(); }

void q47key::clear() { ActionMap().Clear(); }

// Unlike clear, which leaves the camera's bindings alone, this acts on both maps.
void q47key::reset() {
  ActionMap().Reset();
  CameraMap().Reset();
}

void q47key::addActionKeyCode(const char* action, const char* description, int code, bool shift, bool control) {
  ActionMap().AddActionKeyCode(action, description, code, shift, control);
}

// A camera action of the same name is not touched, so actionExists can still answer true
// afterwards and lookups still find the camera's entry.
void q47key::removeAction(const char* action) { ActionMap().RemoveAction(action); }

bool q47key::actionExists(const char* action) {
  return CameraMap().ActionExists(action) || ActionMap().ActionExists(action);
}

// The count from the map is both logged and returned to the script, whatever its value.
int q47key::loadCodes(const char* fileName) {
  int count = ActionMap().Load(fileName);
  GetLogManagerInstance()->Write("[q47key::loadCodes] Loaded %i key codes", count);
  return count;
}

int q47key::saveCodes(const char* fileName, LuaHandle format) {
  return ActionMap().Save(fileName, IsTextSaveMode(format));
}

// The names are copied before the walk, so the called function may change
// the map; the script manager's lock is held only around each call.
void q47key::CallForEach(const char* function, CInputKeyMap& map) {
  for (const std::string& action : map.GetActionNames()) {
    bool result = false;
    // The function receives only the action's name. Its result is discarded, so returning a value
    // from it does not end the walk.
    m_scriptManager->CallFunctionLocked(function, action.c_str(), result);
  }
}

void q47key::forEachKeyCode(const char* function) { CallForEach(function, ActionMap()); }

// Chooses the map by the same rule as MapOf: the camera map is asked only when it already has the
// action, and a name in neither map goes to the action map.
int q47key::getActionKeyCount(const char* action) {
  CInputKeyMap& camera = CameraMap();
  if (camera.ActionExists(action)) return camera.GetOrCreateKeyCount(action);
  return ActionMap().GetOrCreateKeyCount(action);
}

int q47key::getActionKeyCode(const char* action, int index) {
  return WithBinding(action, index, [](CInputKeyEntry& entry) { return entry.code; });
}

void q47key::setActionKeyCode(const char* action, int index, int code) {
  WithBinding(action, index, [code](CInputKeyEntry& entry) { entry.code = code; });
}

// The code comes back as a plain int, so the formatting runs after the lock has been released.
std::string q47key::getActionKeyCodeHex(const char* action, int index) {
  return CInputKeyMap::FormatCode(getActionKeyCode(action, index));
}

std::string q47key::getActionKeyDescription(const char* action, int index) {
  return WithBinding(action, index, [](CInputKeyEntry& entry) { return entry.description; });
}

void q47key::setActionKeyDescription(const char* action, int index, const char* description) {
  // The text is copied before the lock is taken, so only the assignment to the entry happens under
  // it. The description must not be null, since a std::string is built from it.
  std::string text(description);
  WithBinding(action, index, [&text](CInputKeyEntry& entry) { entry.description = text; });
}

bool q47key::getActionKeyShiftState(const char* action, int index) {
  return WithBinding(action, index, [](CInputKeyEntry& entry) { return entry.shift; });
}

void q47key::setActionKeyShiftState(const char* action, int index, bool state) {
  WithBinding(action, index, [state](CInputKeyEntry& entry) { entry.shift = state; });
}

bool q47key::getActionKeyControlState(const char* action, int index) {
  return WithBinding(action, index, [](CInputKeyEntry& entry) { return entry.control; });
}

void q47key::setActionKeyControlState(const char* action, int index, bool state) {
  WithBinding(action, index, [state](CInputKeyEntry& entry) { entry.control = state; });
}

int q47key::loadCameraCodes(const char* fileName) {
  int count = CameraMap().Load(fileName);
  GetLogManagerInstance()->Write("[q47key::loadCameraCodes] Loaded %i key codes", count);
  return count;
}

int q47key::saveCameraCodes(const char* fileName, LuaHandle format) {
  return CameraMap().Save(fileName, IsTextSaveMode(format));
}

void q47key::forEachCameraKeyCode(const char* function) { CallForEach(function, CameraMap()); }

// Reads the flag of one binding, chosen by index, whereas isActionOn asks the map about the action
// as a whole.
bool q47key::isActionKeyOn(const char* action, int index) {
  return WithBinding(action, index, [](CInputKeyEntry& entry) { return entry.on; });
}

bool q47key::isActionKeyToggled(const char* action, int index) {
  return WithBinding(action, index, [](CInputKeyEntry& entry) { return entry.toggled; });
}

bool q47key::isActionClicked(const char* action) { return MapOf(action).IsActionClicked(action, true); }

bool q47key::isActionToggled(const char* action) { return MapOf(action).IsActionToggled(action); }

// The change lands in the map that isActionToggled reads, as both choose it through MapOf: for a
// name in both maps, the action map's state stays as it was.
void q47key::setActionToggled(const char* action, bool toggled) { MapOf(action).SetActionToggled(action, toggled); }

bool q47key::isActionOn(const char* action) { return MapOf(action).IsActionOn(action); }

void q47key::setActionOn(const char* action, bool on) { MapOf(action).SetActionOn(action, on); }

}  // namespace Q47

void RegisterKeyModule(CScriptManager* manager) {
  using Q47::q47key;
  // Pairs each script name with its method. The names are what scripts call, so renaming one
  // breaks existing scripts even if the method is unchanged. Being static, the table is built once
  // and outlives this call.
  static const ScriptFunction<q47key> functions[] = {
      {"getch", &q47key::getch},
      {"clear", &q47key::clear},
      {"reset", &q47key::reset},
      {"addActionKeyCode", &q47key::addActionKeyCode},
      {"removeAction", &q47key::removeAction},
      {"actionExists", &q47key::actionExists},
      {"loadCodes", &q47key::loadCodes},
      {"saveCodes", &q47key::saveCodes},
      {"forEachKeyCode", &q47key::forEachKeyCode},
      {"getActionKeyCount", &q47key::getActionKeyCount},
      {"getActionKeyCode", &q47key::getActionKeyCode},
      {"setActionKeyCode", &q47key::setActionKeyCode},
      {"getActionKeyCodeHex", &q47key::getActionKeyCodeHex},
      {"getActionKeyDescription", &q47key::getActionKeyDescription},
      {"setActionKeyDescription", &q47key::setActionKeyDescription},
      {"getActionKeyShiftState", &q47key::getActionKeyShiftState},
      {"setActionKeyShiftState", &q47key::setActionKeyShiftState},
      {"getActionKeyControlState", &q47key::getActionKeyControlState},
      {"setActionKeyControlState", &q47key::setActionKeyControlState},
      {"loadCameraCodes", &q47key::loadCameraCodes},
      {"saveCameraCodes", &q47key::saveCameraCodes},
      {"forEachCameraKeyCode", &q47key::forEachCameraKeyCode},
      {"isActionKeyOn", &q47key::isActionKeyOn},
      {"isActionKeyToggled", &q47key::isActionKeyToggled},
      {"isActionClicked", &q47key::isActionClicked},
      {"isActionToggled", &q47key::isActionToggled},
      {"setActionToggled", &q47key::setActionToggled},
      {"isActionOn", &q47key::isActionOn},
      {"setActionOn", &q47key::setActionOn},
  };
  BindScriptModule(manager->GetLuaState(), manager->GetKeyModule(), "Q47::q47key", "q47key", functions);
}
