/*
 * Gives scripts named actions in place of key codes, working on two key maps reached through the
 * world manager: one for the scripts' actions and one for the camera controllers. Calls that take
 * an action from either map ask the camera map first and fall back on the action map, while
 * adding, removing and clearing touch the action map alone. Reads and changes of a single binding
 * run under the Gui host's lock, from choosing the map to using the entry. Whole-action questions
 * go straight to the chosen map. The registration function at the end ties each script name to its
 * method and help text, and must run before scripts can use the module.
 */
#include "gui/script/q47key.h"

#include "gui/GuiHost.h"
#include "gui/input/InputKeyMap.h"
#include "core/LogManager.h"
#include "host/script/ScriptClassBinder.h"
#include "host/script/SaveMode.h"
#include "host/script/ScriptManager.h"
#include "platform/Console.h"
#include "world/WorldManager.h"

// What a key save refuses beyond the text form's shared rule: in text form
// only a double quote beside white space, as a binding is one value that
// begins with its code; and a description holding "|", which scripts cannot
// give but a load can: it describes a binding saved without a description by
// its action's name.
#define Q47_KEY_SAVE_SEPARATOR                                                                                      \
  "in a key map only an action name or description that holds a double quote beside white space is so refused, "  \
  "as a binding is written as one value that begins with its code; "                                               \
  "a description holding a vertical bar, which only a load gives (to a binding saved without a description, of an " \
  "action whose name holds a bar), fails the save in either form, the log saying "                                  \
  "\"[CGuiManager::CInputKeyMap::Save] Key code description of action NAME cannot hold a vertical bar, which ends a " \
  "binding in key files:TEXT\""

// What a key file holds of one action, said where names and bindings are
// given.
#define Q47_KEY_NAME_LIMIT                                                                                          \
  "a new action's name longer than 4,092 bytes, which no key file holds: \"[CGuiManager::CInputKeyMap::OPERATION] " \
  "Key code action name of N bytes is longer than a key file holds (4092 bytes)\""
// Quoted in the help of the functions that can lengthen an action's bindings. As an example, W
// with Shift and the description "run" is written 0x57+0x10:run and a vertical bar: 4 + 5 + 1 + 3
// + 1 = 14 bytes. The macro must stay a plain string literal, because the table below joins it to
// its neighbours by literal concatenation.
#define Q47_KEY_BINDINGS_LIMIT                                                                                      \
  "bindings of one action that would take more than 4,093 bytes in a key file (each binding its code such as "      \
  "\"0x57\", \"+0x10\" with Shift, \"+0x11\" with Control, \":\", its description and a vertical bar): "            \
  "\"[CGuiManager::CInputKeyMap::OPERATION] Key code bindings of action NAME would take N bytes in a key file, more " \
  "than it holds (4093 bytes)\"; nothing changes"

namespace Q47 {

namespace {

// Both maps are fetched anew on each use and belong to the world manager's side, so the world
// manager must exist before any key function except getch is called.
CInputKeyMap& ActionMap() { return GetWorldManagerInstance()->GetActionKeyMap(); }
CInputKeyMap& CameraMap() { return GetWorldManagerInstance()->GetCameraKeyMap(); }

}  // namespace

// The camera map wins when both maps have the action: with "forward" in both, setActionKeyCode
// changes the camera's binding and leaves the other as it was. When neither has it, the action map
// is returned, so the error for an unknown name, or the doing nothing, comes from there. The
// choice holds only for the moment it is made, which is why the binding functions make it under
// the lock.
CInputKeyMap& q47key::MapOf(const std::string& action) {
  CInputKeyMap& camera = CameraMap();
  return camera.ActionExists(action) ? camera : ActionMap();
}

// The common path of the functions that read one binding: choose the map, find the entry, let the
// caller's function take what it needs. The plain auto return type drops references, so the result
// is a copy. The action must not be null, as a std::string is built from it.
template <class Use>
auto q47key::WithBinding(const char* action, int index, Use use) {
  // Held over both the search and the use, because the entry is a reference into the map and could
  // be changed or removed by another holder of this lock. The return value is made before the lock
  // is released, and the lock also goes when the lookup fails by an exception.
  CScopedLock lock(GetGuiHostInstance()->GetLock());
  return use(MapOf(action).GetKeyCode(action, index));
}

// Reads the console and not the Gui's key events, so it neither sees nor changes the two maps, and
// the calling script stands still until a byte or the end of input arrives.
int q47key::getch() { return Platform::ReadConsoleKey(); }

// Leaves the camera map alone, so an action that the camera map also has still exists afterwards.
void q47key::clear() { ActionMap().Clear(); }

void q47key::reset() {
  // Unlike clear, this keeps every action and binding and drops just their held and toggled state.
  // Both maps are reset, so no key counts as held in one map and released in the other.
  ActionMap().Reset();
  CameraMap().Reset();
}

void q47key::addActionKeyCode(const char* action, const char* description, int code, bool shift, bool control) {
  // The new binding goes to the action map even if the camera map has an action of that name.
  // Calls that choose between the maps then still reach the camera's bindings; the added one is
  // seen by forEachKeyCode and saveCodes, which work on the action map directly.
  ActionMap().AddActionKeyCode(action, description, code, shift, control);
}

// Removes from the action map only; for an action that the camera map has as well, actionExists
// stays true.
void q47key::removeAction(const char* action) { ActionMap().RemoveAction(action); }

bool q47key::actionExists(const char* action) {
  return CameraMap().ActionExists(action) || ActionMap().ActionExists(action);
}

int q47key::loadCodes(const char* fileName) {
  // The count is that of the whole map after loading and not of the file: with 3 actions present
  // and a file that brings 2 others, 5 is returned and logged. A file whose actions are all known
  // leaves the count unchanged, though it adds bindings.
  int count = ActionMap().Load(fileName);
  GetLogManagerInstance()->Write("[q47key::loadCodes] Loaded %i key codes", count);
  return count;
}

int q47key::saveCodes(const char* fileName, LuaHandle format) {
  // The format is taken as a handle, so a script may leave it out; whatever is not recognised as
  // the text mode, including nothing, saves in binary form.
  return ActionMap().Save(fileName, IsTextSaveMode(format));
}

// The names are copied before the walk, so the called function may change
// the map; the script manager's lock is held only around each call.
void q47key::CallForEach(const char* function, CInputKeyMap& map) {
  // Since the walk goes over a copy, an action removed by the called function is still named later
  // in the same walk, and one added during it is not.
  for (const std::string& action : map.GetActionNames()) {
    bool result = false;
    // The call needs a place for a boolean result, but the walk does not look at it: a function
    // that returns false does not stop the loop.
    m_scriptManager->CallFunctionLocked(function, action.c_str(), result);
  }
}

void q47key::forEachKeyCode(const char* function) { CallForEach(function, ActionMap()); }

int q47key::getActionKeyCount(const char* action) {
  // In the camera branch the action is known to exist, so the creating count creates nothing
  // there; a missing action is only ever created in the action map. Asking for an unknown "jump"
  // gives 0, and from then on actionExists is true for it and forEachKeyCode names it. A script
  // that wants to test without this side effect calls actionExists first.
  CInputKeyMap& camera = CameraMap();
  if (camera.ActionExists(action)) return camera.GetOrCreateKeyCount(action);
  return ActionMap().GetOrCreateKeyCount(action);
}

// An unknown action or an index outside the bindings fails in the map's lookup, before the lambda
// runs; the same holds for the other functions built on WithBinding.
int q47key::getActionKeyCode(const char* action, int index) {
  return WithBinding(action, index, [](CInputKeyEntry& entry) { return entry.code; });
}

// The common path of the code, Shift and Control setters. The change is handed to the map as a
// function instead of being written through the reference GetKeyCode gives, so that the map can
// refuse an action that would outgrow a key file and keep the old binding. Writing to the entry
// directly would pass by that check. The lock spans the choice of map and the change.
void q47key::ChangeBinding(const char* action, int index, const std::function<void(CInputKeyEntry&)>& change) {
  CScopedLock lock(GetGuiHostInstance()->GetLock());
  MapOf(action).ChangeKeyEntry("ChangeKeyEntry", action, index, change);
}

// Even a new number can meet the size limit, as the code is stored as hexadecimal text: going from
// 0x57 to 0x100 makes the binding one byte longer.
void q47key::setActionKeyCode(const char* action, int index, int code) {
  ChangeBinding(action, index, [code](CInputKeyEntry& entry) { entry.code = code; });
}

std::string q47key::getActionKeyCodeHex(const char* action, int index) {
  // Only the number is read under the lock; the formatting works on that copy. 87 is 5 * 16 + 7
  // and gives "0x57"; 5 is padded to "0x05", while 256 needs three digits and gives "0x100", since
  // two is the least width and not a limit.
  return CInputKeyMap::FormatCode(getActionKeyCode(action, index));
}

std::string q47key::getActionKeyDescription(const char* action, int index) {
  // The lambda returns the description by value, so the text is copied while the lock is held.
  // Handing out a reference instead would let the caller read it after the lock is gone.
  return WithBinding(action, index, [](CInputKeyEntry& entry) { return entry.description; });
}

void q47key::setActionKeyDescription(const char* action, int index, const char* description) {
  CScopedLock lock(GetGuiHostInstance()->GetLock());
  // Goes to the map's own description setter and not through ChangeBinding, because a description
  // has a rule that the other fields lack: it may not hold a vertical bar, the sign that ends a
  // binding in a key file. Text such as "run|fast" is refused and the old description stays.
  MapOf(action).SetKeyDescription(action, index, description);
}

bool q47key::getActionKeyShiftState(const char* action, int index) {
  return WithBinding(action, index, [](CInputKeyEntry& entry) { return entry.shift; });
}

void q47key::setActionKeyShiftState(const char* action, int index, bool state) {
  // Turning Shift on adds "+0x10" to the stored form, 5 bytes, and can therefore be refused for
  // size; turning it off only shortens the binding. It also changes which presses match: a binding
  // of W that now needs Shift is no longer turned on by W alone.
  ChangeBinding(action, index, [state](CInputKeyEntry& entry) { entry.shift = state; });
}

bool q47key::getActionKeyControlState(const char* action, int index) {
  return WithBinding(action, index, [](CInputKeyEntry& entry) { return entry.control; });
}

void q47key::setActionKeyControlState(const char* action, int index, bool state) {
  // Costs 5 bytes in the stored form as well, for "+0x11". A binding may need Shift and Control
  // together; each setter changes its own flag and leaves the other.
  ChangeBinding(action, index, [state](CInputKeyEntry& entry) { entry.control = state; });
}

int q47key::loadCameraCodes(const char* fileName) {
  // The result counts the actions of the camera map after the load, as loadCodes does for its map.
  // Loading also affects lookups: once a file brings an action here, calls that choose between the
  // maps use this map for it, even if the action map had the action before.
  int count = CameraMap().Load(fileName);
  GetLogManagerInstance()->Write("[q47key::loadCameraCodes] Loaded %i key codes", count);
  return count;
}

int q47key::saveCameraCodes(const char* fileName, LuaHandle format) {
  // Saves the camera map alone; a script that wants to keep both maps calls saveCodes as well,
  // with another file name.
  return CameraMap().Save(fileName, IsTextSaveMode(format));
}

// Names the camera map's actions only, so an action that is in both maps is named once by this
// function and once by forEachKeyCode.
void q47key::forEachCameraKeyCode(const char* function) { CallForEach(function, CameraMap()); }

bool q47key::isActionKeyOn(const char* action, int index) {
  // A copy of the state at the time of the call; a key event right afterwards can change the
  // binding while the script still holds the old answer.
  return WithBinding(action, index, [](CInputKeyEntry& entry) { return entry.on; });
}

bool q47key::isActionKeyToggled(const char* action, int index) {
  // Reading does not clear the toggle, in contrast to isActionClicked. The toggle flips at each
  // release, so after two full presses it is back where it began.
  return WithBinding(action, index, [](CInputKeyEntry& entry) { return entry.toggled; });
}

// Asking uses up the click: the toggles are cleared, so a second ask straight afterwards gives
// false until a key of the action is pressed and released again. Because isActionToggled reads
// those same toggles, a script that needs both answers must ask isActionToggled first.
bool q47key::isActionClicked(const char* action) { return MapOf(action).IsActionClicked(action, true); }

// True as soon as one binding is toggled, and it leaves the toggles as they are, so it can be
// asked repeatedly with the same answer between key events.
bool q47key::isActionToggled(const char* action) { return MapOf(action).IsActionToggled(action); }

// Writes the same value to every binding of the action. With two bindings both set to true,
// releasing the first key flips only the first, and the action still counts as toggled through the
// second; it ends when that one flips too.
void q47key::setActionToggled(const char* action, bool toggled) { MapOf(action).SetActionToggled(action, toggled); }

// One held binding is enough: with an action on both W and the up arrow, letting go of one key
// keeps the action on while the other is down.
bool q47key::isActionOn(const char* action) { return MapOf(action).IsActionOn(action); }

// Sets the stored state without looking at the keyboard, so it lasts until the next key event that
// matches a binding. For an action that neither map has, the action map finds nothing to set, and
// no action is created, unlike in getActionKeyCount.
void q47key::setActionOn(const char* action, bool on) { MapOf(action).SetActionOn(action, on); }

}  // namespace Q47

// Each table entry joins a script name, a method and a help text. The text is laid out in parts
// divided by vertical bars: the arguments, the result, what the function does and, where there are
// any, its errors. Empty parts keep their bar, as in the entry of clear, which has neither
// arguments nor a result. The sign itself would start a new part, so the texts spell out "vertical
// bar" in words.
void RegisterKeyModule(CScriptManager* manager) {
  using Q47::q47key;
  // Static, so the table is built on the first call and then lives as long as the program; its
  // names and texts stay valid after this function returns. A change to a method's arguments,
  // limits or error messages has to be followed in its entry, since the help repeats them word for
  // word.
  static const ScriptFunction<q47key> functions[] = {
      {"getch", &q47key::getch,
       " | the byte's value; -1 at the end of input | Waits for one key on the console, unechoed, and returns its "
       "character code (one byte of standard input when that is no terminal)."},
      {"clear", &q47key::clear, " | | Removes every action of the action key map."},
      {"reset", &q47key::reset, " | | Clears the held and toggled state of every binding of both key maps."},
      {"addActionKeyCode", &q47key::addActionKeyCode,
       "action: the action's name; description: the binding's text; code: the key code (a Windows virtual-key code: "
       "87 is W, 32 space, 37 to 40 the arrow keys); shift: whether Shift must be held; control: whether Control "
       "must be held | | Adds a binding of the key to the action in the action key map, creating the action; \":\", "
       "\"+\", \"[\" and \"]\" in the description mean nothing and are kept as they are. | an action "
       "name or description holding a vertical bar, which ends a binding in key files: "
       "\"[CGuiManager::CInputKeyMap::AddActionKeyCode] Key code description cannot hold a vertical bar, which ends "
       "a binding in key files:TEXT\" (\"action name\" for the name); " Q47_KEY_NAME_LIMIT
       "; " Q47_KEY_BINDINGS_LIMIT},
      {"removeAction", &q47key::removeAction,
       "action: the action's name | | Removes the action and its bindings from the action key map."},
      {"actionExists", &q47key::actionExists,
       "action: the action's name | true when the camera key map or the action key map has the action | Tells "
       "whether the action exists."},
      {"loadCodes", &q47key::loadCodes,
       "fileName: a key map file, found along the search paths (\".q47key\" added to a name without extension) | "
       "the number of actions of the action key map afterwards | Adds the file's bindings to the action key map, after "
       "those an action has (a file loaded twice gives its bindings twice, and may so make an action longer than a "
       "key file holds: a change that does not lengthen it passes, and its saves fail). | "
       "a file that is missing, not a key map or cut short: the archive's \"Error reading:NAME...\", and nothing "
       "of the file is added"},
      {"saveCodes", &q47key::saveCodes,
       "fileName: the file (\".q47key\" added to a name without extension); format: \"TEXT\" for a text file, "
       "anything else (or nothing) for a binary file | the number of actions saved | Saves the action key map. | "
       "\"[CGuiManager::CInputKeyMap::Save] Failed to write file:NAME\" (the old file stays as it was), also for "
       "what a save may not replace; " Q47_SAVE_BESIDE "; " Q47_TEXT_SAVE_LIMIT "; " Q47_KEY_SAVE_SEPARATOR},
      {"forEachKeyCode", &q47key::forEachKeyCode,
       "functionName: the name of a global function of this script state, called with the action's name | | Calls "
       "the function once per action of the action key map, in the order of their names. | an error of the called "
       "function that its NAME_OnError handler does not take"},
      {"getActionKeyCount", &q47key::getActionKeyCount,
       "action: the action's name | the number of its bindings; 0 for an action that neither map has, which is then "
       "created in the action key map | Counts an action's bindings. | " Q47_KEY_NAME_LIMIT " (nothing is created)"},
      {"getActionKeyCode", &q47key::getActionKeyCode,
       "action: the action's name; index: the binding, counted from 0 | the binding's key code | Returns a "
       "binding's key code. | an action that neither map has: \"[CGuiManager::CInputKeyMap::GetKeyCode] Key code "
       "action name not set.\"; an index outside its bindings: \"[CGuiManager::CInputKeyMap::GetKeyCode] Key code "
       "index N out of range for action NAME (N keys).\""},
      {"setActionKeyCode", &q47key::setActionKeyCode,
       "action: the action's name; index: the binding, counted from 0; code: the key code | | Sets a binding's key "
       "code. | an action that neither map has: \"[CGuiManager::CInputKeyMap::GetKeyCode] Key code action name not "
       "set.\"; an index outside its bindings: \"[CGuiManager::CInputKeyMap::GetKeyCode] Key code index N out of "
       "range for action NAME (N keys).\"; " Q47_KEY_BINDINGS_LIMIT},
      {"getActionKeyCodeHex", &q47key::getActionKeyCodeHex,
       "action: the action's name; index: the binding, counted from 0 | the key code as \"0x%02X\" text, such as "
       "\"0x57\" | Returns a binding's key code as hexadecimal text. | an action that neither map has: "
       "\"[CGuiManager::CInputKeyMap::GetKeyCode] Key code action name not set.\"; an index outside its bindings: "
       "\"[CGuiManager::CInputKeyMap::GetKeyCode] Key code index N out of range for action NAME (N keys).\""},
      {"getActionKeyDescription", &q47key::getActionKeyDescription,
       "action: the action's name; index: the binding, counted from 0 | the binding's text | Returns a binding's "
       "description. | an action that neither map has: \"[CGuiManager::CInputKeyMap::GetKeyCode] Key code action "
       "name not set.\"; an index outside its bindings: \"[CGuiManager::CInputKeyMap::GetKeyCode] Key code index N "
       "out of range for action NAME (N keys).\""},
      {"setActionKeyDescription", &q47key::setActionKeyDescription,
       "action: the action's name; index: the binding, counted from 0; description: the binding's text | | Sets a "
       "binding's description. | an action that neither map has: \"[CGuiManager::CInputKeyMap::GetKeyCode] Key code "
       "action name not set.\"; an index outside its bindings: \"[CGuiManager::CInputKeyMap::GetKeyCode] Key code "
       "index N out of range for action NAME (N keys).\"; a description holding a vertical bar: "
       "\"[CGuiManager::CInputKeyMap::SetKeyDescription] Key code description cannot hold a vertical bar, which "
       "ends a binding in key files:TEXT\" (the description stays as it was); " Q47_KEY_BINDINGS_LIMIT},
      {"getActionKeyShiftState", &q47key::getActionKeyShiftState,
       "action: the action's name; index: the binding, counted from 0 | true when the binding needs Shift | Tells "
       "whether a binding needs Shift held. | an action that neither map has: "
       "\"[CGuiManager::CInputKeyMap::GetKeyCode] Key code action name not set.\"; an index outside its bindings: "
       "\"[CGuiManager::CInputKeyMap::GetKeyCode] Key code index N out of range for action NAME (N keys).\""},
      {"setActionKeyShiftState", &q47key::setActionKeyShiftState,
       "action: the action's name; index: the binding, counted from 0; state: whether Shift must be held | | Sets "
       "whether a binding needs Shift held. | an action that neither map has: "
       "\"[CGuiManager::CInputKeyMap::GetKeyCode] Key code action name not set.\"; an index outside its bindings: "
       "\"[CGuiManager::CInputKeyMap::GetKeyCode] Key code index N out of range for action NAME (N keys).\"; "
       Q47_KEY_BINDINGS_LIMIT},
      {"getActionKeyControlState", &q47key::getActionKeyControlState,
       "action: the action's name; index: the binding, counted from 0 | true when the binding needs Control | Tells "
       "whether a binding needs Control held. | an action that neither map has: "
       "\"[CGuiManager::CInputKeyMap::GetKeyCode] Key code action name not set.\"; an index outside its bindings: "
       "\"[CGuiManager::CInputKeyMap::GetKeyCode] Key code index N out of range for action NAME (N keys).\""},
      {"setActionKeyControlState", &q47key::setActionKeyControlState,
       "action: the action's name; index: the binding, counted from 0; state: whether Control must be held | | Sets "
       "whether a binding needs Control held. | an action that neither map has: "
       "\"[CGuiManager::CInputKeyMap::GetKeyCode] Key code action name not set.\"; an index outside its bindings: "
       "\"[CGuiManager::CInputKeyMap::GetKeyCode] Key code index N out of range for action NAME (N keys).\"; "
       Q47_KEY_BINDINGS_LIMIT},
      {"loadCameraCodes", &q47key::loadCameraCodes,
       "fileName: a key map file, found along the search paths (\".q47key\" added to a name without extension) | "
       "the number of actions of the camera key map afterwards | Adds the file's bindings to the camera key map, "
       "after those it has. | a file that is missing, not a key map or cut short: the archive's \"Error "
       "reading:NAME...\", and nothing of the file is added"},
      {"saveCameraCodes", &q47key::saveCameraCodes,
       "fileName: the file (\".q47key\" added to a name without extension); format: \"TEXT\" for a text file, "
       "anything else (or nothing) for a binary file | the number of actions saved | Saves the camera key map. | "
       "\"[CGuiManager::CInputKeyMap::Save] Failed to write file:NAME\" (the old file stays as it was), also for "
       "what a save may not replace; " Q47_SAVE_BESIDE "; " Q47_TEXT_SAVE_LIMIT "; " Q47_KEY_SAVE_SEPARATOR},
      {"forEachCameraKeyCode", &q47key::forEachCameraKeyCode,
       "functionName: the name of a global function of this script state, called with the action's name | | Calls "
       "the function once per action of the camera key map, in the order of their names. | an error of the called "
       "function that its NAME_OnError handler does not take"},
      {"isActionKeyOn", &q47key::isActionKeyOn,
       "action: the action's name; index: the binding, counted from 0 | true while the binding's key is held down | "
       "Tells whether one binding is held. | an action that neither map has: "
       "\"[CGuiManager::CInputKeyMap::GetKeyCode] Key code action name not set.\"; an index outside its bindings: "
       "\"[CGuiManager::CInputKeyMap::GetKeyCode] Key code index N out of range for action NAME (N keys).\""},
      {"isActionKeyToggled", &q47key::isActionKeyToggled,
       "action: the action's name; index: the binding, counted from 0 | the binding's toggle, which flips at each "
       "release of its key | Tells whether one binding is toggled. | an action that neither map has: "
       "\"[CGuiManager::CInputKeyMap::GetKeyCode] Key code action name not set.\"; an index outside its bindings: "
       "\"[CGuiManager::CInputKeyMap::GetKeyCode] Key code index N out of range for action NAME (N keys).\""},
      {"isActionClicked", &q47key::isActionClicked,
       "action: the action's name | true when a binding of the action was pressed and released since the last ask; "
       "false for no such action | Tells whether the action was clicked, and clears its toggles."},
      {"isActionToggled", &q47key::isActionToggled,
       "action: the action's name | true when any binding of the action is toggled; false for no such action | "
       "Tells whether the action is toggled."},
      {"setActionToggled", &q47key::setActionToggled,
       "action: the action's name; toggled: the new toggle | | Sets the toggle of every binding of the action; "
       "nothing for no such action."},
      {"isActionOn", &q47key::isActionOn,
       "action: the action's name | true while any binding of the action is held down; false for no such action | "
       "Tells whether the action is on."},
      {"setActionOn", &q47key::setActionOn,
       "action: the action's name; on: the new state | | Sets the held state of every binding of the action; "
       "nothing for no such action."},
  };
  // Comes last, as it needs the finished table together with the module object that the script
  // manager supplies; the class given to Module must be the one whose methods the table points to.
  // The long text describes how the key maps match events, which is decided outside these
  // functions, so it must be kept in step when that matching changes.
  BindScriptModule(manager->GetLuaState(), manager->Module<Q47::q47key>("q47key"), "Q47::q47key", "q47key", functions,
                   ScriptModuleText("Action key maps: named actions bound to keys, so that scripts ask whether an "
                                    "action is on, toggled or clicked and never see key codes. The action key map is "
                                    "the scripts'; the camera key map holds the camera controllers' default "
                                    "bindings. A function taking an action from either map uses the camera key map "
                                    "when the action is there. Key codes are Windows virtual-key codes (65 to 90 the "
                                    "letters, 48 to 57 the digits, 16 Shift, 17 Control); bindings count from 0; "
                                    "maps are saved as \".q47key\" files, which the guide's [Action key "
                                    "maps](../guide/gui.md#action-key-maps) and [What a text file can "
                                    "hold](../guide/files.md#what-a-text-file-can-hold) describe.\n\n"
                                    "A binding follows a key event, pressed or released, that matches it in one of "
                                    "four ways: its key with exactly its Shift and Control (a binding without Shift "
                                    "is not pressed by its key while Shift is held, and one with Shift only while "
                                    "Shift is held); any release of its key, whatever the modifiers; for a binding "
                                    "of the Shift key (16) itself, every key event that carries Shift, whatever its "
                                    "key; and for one of the Control key (17), every event that carries Control. So "
                                    "a binding of Shift turns on as any key is pressed while Shift is held and off "
                                    "as any key is released while Shift is still held: with \"run\" bound to Shift "
                                    "and \"forward\" to W, releasing W while Shift is held turns \"run\" off (and "
                                    "flips its toggled state) until the next key event with Shift, and pressing W "
                                    "while Shift is held does not turn \"forward\" on. To \"hold Shift to run\", "
                                    "bind the moving keys both with and without Shift (\"forward\" to W and to "
                                    "W with Shift), and follow Shift itself in a Key handler, whose events for the "
                                    "Shift key carry code 16, pressed as it goes down and released as it comes up. "
                                    "A binding that is not on keeps its toggled state on a release."));
}
