/*
 * Gives scripts the table q47scenario, which works on the one scenario of the process and keeps no
 * scenario state of its own. Loading, saving and unloading go to the scenario manager, while
 * names, paths and the script name go to the data object that the manager holds. The entry
 * functions hand a lambda to that object's WithData and touch the data bag only inside it. Values
 * leave as copies, so a script never holds on to the bag itself. RegisterScenarioModule ties each
 * method to its script name and reference text, and must run before a script can use the table.
 */
#include "worldscript/q47scenario.h"

#include "host/script/ScriptClassBinder.h"
#include "host/script/SaveMode.h"
#include "host/script/ScriptManager.h"
#include "core/Utilities.h"
#include "core/DataBag.h"
#include "world/ScenarioManager.h"

namespace {

// Asks the manager anew on each call instead of keeping a reference. What comes back is the live
// scenario data, so a setter called through it changes the scenario at once. The instance pointer
// is not checked, so the manager must exist before a script calls in.
CScenarioData& Scenario() { return GetScenarioManagerInstance()->GetData(); }

}  // namespace

namespace Q47 {

// A data file that does not exist gives false, but a malformed one raises, so callers have to
// expect both. With "scenarios", "siege" and "siege.dat" the file read is
// scenarios/siege/siege.dat.
bool q47scenario::load(const char* directory, const char* name, const char* fileName) {
  return GetScenarioManagerInstance()->Load(directory, name, fileName);
}

// The mode arrives as a raw script value, so a script may leave it out or pass any type.
// IsTextSaveMode reduces it to the text or binary flag that the manager takes.
bool q47scenario::save(const char* directory, const char* name, const char* fileName, LuaHandle mode) {
  return GetScenarioManagerInstance()->Save(directory, name, fileName, IsTextSaveMode(mode));
}

// The data entries go with the scenario, so a script must read what it still needs before this
// call.
void q47scenario::unload() { GetScenarioManagerInstance()->Unload(); }

// Looks at the disk only and never at the loaded scenario. The two texts are joined as they stand:
// "scenarios" and "siege" test "scenariossiege", so the caller has to pass "scenarios/". Neither
// pointer may be null, since both go into a std::string.
bool q47scenario::exists(const char* directory, const char* name) {
  return FileExists(std::string(directory) + name);
}

std::string q47scenario::getName() { return Scenario().GetName(); }

// The script's names and the data object's names are shifted against each other: this one reads
// GetPath, while getPath reads GetDirectory. For the scenario "siege" in "scenarios" this gives
// "scenarios/siege" and getPath gives "scenarios".
std::string q47scenario::getNameLong() { return Scenario().GetPath(); }

std::string q47scenario::getPath() { return Scenario().GetDirectory(); }

std::string q47scenario::getDataFilename() { return Scenario().GetFileName(); }

std::string q47scenario::getScriptName() { return Scenario().GetScriptName(); }

// More than a plain setter: a name that is not empty also runs that script before the call
// returns. It is called outside WithData, so the script can use the entry functions itself.
void q47scenario::setScriptName(const char* name) { Scenario().SetScriptName(name); }

// The way to tell an absent key from a stored "", 0 or false, because the getters answer the same
// for both.
bool q47scenario::dataExists(std::string key) {
  return Scenario().WithData([&](CDataBag& data) { return data.Has(key); });
}

// Whether Get found the key is not passed on; an absent key leaves the empty text that value
// starts with. The lambda returns the text by value, so nothing refers into the bag once WithData
// is done.
std::string q47scenario::getData(std::string key) {
  return Scenario().WithData([&](CDataBag& data) {
    std::string value;
    data.Get(key, value);
    return value;
  });
}

// Starts from 0, the answer for an absent key. By the table's rules "0x10" reads as 16, "12abc" as
// 12 and "99999999999" as 2147483647.
int q47scenario::getDataInt(std::string key) {
  return Scenario().WithData([&](CDataBag& data) {
    int value = 0;
    data.GetInt(key, value);
    return value;
  });
}

// Reads at double precision, although setDataFloat takes a float; only a number set as text can
// carry more digits than a float holds.
double q47scenario::getDataFloat(std::string key) {
  return Scenario().WithData([&](CDataBag& data) {
    double value = 0.0;
    data.GetDouble(key, value);
    return value;
  });
}

// Follows the integer reading, not the words true and false: "0x10" is true, while "0.5" is false
// because its leading digits give 0.
bool q47scenario::getDataBool(std::string key) {
  return Scenario().WithData([&](CDataBag& data) {
    bool value = false;
    data.GetBool(key, value);
    return value;
  });
}

// The lambda captures key and value by reference, which holds because both parameters live until
// WithData has returned.
void q47scenario::setData(std::string key, std::string value) {
  Scenario().WithData([&](CDataBag& data) { data.Set(key, value); });
}

// Keep the false argument in step with the reference text, which promises decimal storage: 255 is
// to be kept as "255".
void q47scenario::setDataInt(std::string key, int value) {
  Scenario().WithData([&](CDataBag& data) { data.SetInt(key, value, false); });
}

// The parameter narrows the script's number to 32 bits before SetDouble widens it again, so
// 16777217 is stored as 16777216.
void q47scenario::setDataFloat(std::string key, float value) {
  Scenario().WithData([&](CDataBag& data) { data.SetDouble(key, value); });
}

void q47scenario::setDataBool(std::string key, bool value) {
  Scenario().WithData([&](CDataBag& data) { data.SetBool(key, value); });
}

void q47scenario::deleteData(std::string key) {
  Scenario().WithData([&](CDataBag& data) { data.Remove(key); });
}

// Empties the bag only; the scenario's names, its script name and its search paths stay as they
// are.
void q47scenario::clearData() {
  Scenario().WithData([](CDataBag& data) { data.Clear(); });
}

// The count is right for the moment of the call only. The cast gives scripts a plain int in place
// of the container's size type.
int q47scenario::getDataCount() {
  return Scenario().WithData([](CDataBag& data) { return static_cast<int>(data.GetEntries().size()); });
}

// The walk goes over a copy: the called functions may change the bag, and no
// scenario lock may be held while a script runs.
void q47scenario::forEachData(const char* functionName) {
  // The lambda's deduced return type drops any reference, so the entries are copied while WithData
  // still runs. Returning a reference instead would leave the loop walking the live bag.
  const CDataBag::Entries entries = Scenario().WithData([](CDataBag& data) { return data.GetEntries(); });
  // One owned copy serves every call, so the walk does not depend on the caller's buffer while
  // scripts run. The pointer must not be null.
  const std::string name = functionName;
  // With entries "a" and "b", a function that removes "b" during its call for "a" is still called
  // for "b" with the old value, and an entry added meanwhile is not visited. An error that leaves
  // CallFunction ends the walk, and the entries after it get no call.
  for (const auto& entry : entries) {
    // Built anew for each entry and destroyed after its call, so what it holds on the script
    // manager is let go between two calls and not kept for the whole walk.
    const CScriptManager::CEntry inside(*m_scriptManager);
    m_scriptManager->CallFunction(name, entry.first, entry.second);
  }
}

}  // namespace Q47

// Each row holds the script name, the method and a text whose fields are split by "|": arguments,
// result, what the function does, and errors where there are some. A field with nothing to say
// stays as a blank, as in unload, so that the later fields keep their places.
void RegisterScenarioModule(CScriptManager* manager) {
  using Q47::q47scenario;
  // Static, so the rows are built on the first call and stay in memory for the rest of the
  // process, also after the registration has returned.
  static const ScriptFunction<q47scenario> functions[] = {
      {"load", &q47scenario::load,
       "directory: the folder that holds scenarios; name: the scenario's folder in it; fileName: the data file in "
       "that folder | true when the data file was found and read; false when it does not exist | Clears the "
       "scenario, adds its folder to the search paths, runs its script (folder/\"scenario\" unless setScriptName "
       "named another) and reads its data file, then publishes ScenarioLoad. The scenario script may call what any "
       "script may, but not load or unload a scenario. | a pipe, a device or a folder at the data file's name "
       "(refused at once, where a missing file answers false): \"Error reading:PATH, Line: 1, Expected:-Script, "
       "Received:\"; a data file that is not a scenario record, or is cut short: "
       "the archive's \"Error reading:...\"; an error of the scenario's script (its load or unload of a scenario: "
       "\"[CScenarioManager::Load] A scenario script cannot load a scenario while its own scenario loads\", "
       "\"[CScenarioManager::Unload] A scenario script cannot unload the scenario while it loads\", reaching the "
       "caller as the script's \"[LUA ERROR] Loading:...\"); another thread's load or unload while the scenario "
       "script ran: \"[CScenarioData::Load] The scenario was loaded or unloaded again while its script ran\""},
      {"save", &q47scenario::save,
       "directory: the folder that holds scenarios; name: the scenario's folder in it; fileName: the data file; "
       "mode: \"TEXT\" for text records, anything else (or nothing) for the binary form | true when the data file "
       "was written (a failed save keeps the old file); " Q47_SAVE_BESIDE "; " Q47_TEXT_SAVE_LIMIT
       " | Publishes ScenarioSave, makes "
       "the folder and file the scenario's (copying the previous folder's files into a new folder) and writes the "
       "data file; a scenario that had no folder of its own copies nothing."},
      {"unload", &q47scenario::unload,
       " | | Publishes ScenarioUnload, then clears the scenario and drops its search paths. | from the script of a "
       "scenario load: \"[CScenarioManager::Unload] A scenario script cannot unload the scenario while it loads\""},
      {"exists", &q47scenario::exists,
       "directory: a folder text; name: the text joined to it as it is, with no separator added | true when the "
       "joined path is an existing file or folder | Tells whether a scenario path exists."},
      {"getName", &q47scenario::getName, " | the scenario's name; \"\" before a load | Returns the scenario's name."},
      {"getNameLong", &q47scenario::getNameLong,
       " | the scenario's folder, \"directory/name\" | Returns the scenario's folder."},
      {"getPath", &q47scenario::getPath,
       " | the directory that holds the scenario | Returns the scenario's directory."},
      {"getDataFilename", &q47scenario::getDataFilename,
       " | the data file's name | Returns the scenario's data file name."},
      {"getScriptName", &q47scenario::getScriptName,
       " | the scenario script's name (\"scenario\" after a clear) | Returns the scenario script's name."},
      {"setScriptName", &q47scenario::setScriptName,
       "name: a script in the scenario's folder; \"\" for none | | Names the scenario's script and, when not empty, "
       "loads and runs it at once, with no scenario lock held; a name that finds no script runs nothing and raises "
       "nothing. | an error of the script"},
      {"dataExists", &q47scenario::dataExists,
       "key: the entry's key | true when the scenario's data bag has the key | Tells whether a data entry exists."},
      {"getData", &q47scenario::getData,
       "key: the entry's key | the value; \"\" when absent | Reads a data entry as text."},
      {"getDataInt", &q47scenario::getDataInt,
       "key: the entry's key | the value as an integer: hexadecimal after \"0x\" (its 32 bits up to "
       "\"0xFFFFFFFF\", which is -1; 2147483647 beyond them), else its leading decimal digits, held at "
       "-2147483648 and 2147483647; 0 when absent | Reads a data entry as an integer."},
      {"getDataFloat", &q47scenario::getDataFloat,
       "key: the entry's key | the value as a number; 0 when absent | Reads a data entry as a number."},
      {"getDataBool", &q47scenario::getDataBool,
       "key: the entry's key | true when the value, read as getDataInt reads it, is not 0 (\"0x10\" too); false when "
       "absent | Reads a data entry as a boolean."},
      {"setData", &q47scenario::setData, "key: the entry's key; value: the text | | Sets a data entry to a text."},
      {"setDataInt", &q47scenario::setDataInt,
       "key: the entry's key; value: an integer | | Sets a data entry to an integer, stored in decimal."},
      {"setDataFloat", &q47scenario::setDataFloat,
       "key: the entry's key; value: a number, kept as a 32-bit float | | Sets a data entry to a number."},
      {"setDataBool", &q47scenario::setDataBool,
       "key: the entry's key; value: the value, stored as \"1\" or \"0\" | | Sets a data entry to a boolean."},
      {"deleteData", &q47scenario::deleteData, "key: the entry's key | | Removes a data entry; nothing when absent."},
      {"clearData", &q47scenario::clearData, " | | Removes every data entry."},
      {"getDataCount", &q47scenario::getDataCount,
       " | the number of data entries | Counts the scenario's data entries."},
      {"forEachData", &q47scenario::forEachData,
       "functionName: the name of a global function of this script state, called with (key, value) | | Calls the "
       "function once per data entry, in key order (byte by byte), over the entries as they were when the walk "
       "began. | an error of the called function that its NAME_OnError handler does not take"},
  };
  // Binds the rows to the module object that this manager supplies, in the manager's own script
  // state. The last name is the global that scripts write, and the one before it is the C++ class;
  // renaming the global breaks every script that uses it.
  BindScriptModule(manager->GetLuaState(), manager->Module<Q47::q47scenario>("q47scenario"), "Q47::q47scenario", "q47scenario",
                   functions,
                   ScriptModuleText("The scenario: a saved situation kept beside the world, one per process. It "
                                    "lives in its own folder (directory/name) with one data file, which holds the "
                                    "name of its script and a data bag of text values, and its folder is a search "
                                    "path while it is loaded."));
}
