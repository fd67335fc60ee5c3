/*
 * Gives Lua scripts the host's application services. A method turns the script's arguments into a
 * call on the application object, the engine clock, the platform layer or the thread registry, and
 * hands back a plain value or a Lua handle, nil standing for "nothing found". Calls into scripts,
 * globals and results go through the calling state's own manager, while options, translations,
 * search paths, clock, threads and locks belong to the process. Methods that wait for another
 * thread let go of the script states' locks first, and walks take a copy and then call the named
 * script function once per entry. RegisterAppModule binds the methods to their script names from
 * one table, which also holds their reference texts.
 */
#include "host/script/q47app.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "core/EngineClock.h"
#include "host/app/Application.h"
#include "host/app/FileFinder.h"
#include "core/Q47Error.h"
#include "host/script/ScriptClassBinder.h"
#include "host/script/SaveMode.h"
#include "host/script/ScriptManager.h"
#include "host/script/ThreadManager.h"
#include "core/Tokenizer.h"
#include "core/Utilities.h"
#include "core/threads/StateLocks.h"
#include "platform/Clock.h"
#include "platform/DebugOutput.h"
#include "platform/DynamicLibrary.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "platform/Shell.h"
#include "platform/Url.h"

namespace {

// Extension modules are shared libraries with these exports, each given the
// calling state's LuaState.
typedef void (*ModuleFunction)(LuaState* state);
// Added by ResolveExtension only to a name without an extension, so "q47io" is searched as
// "q47io.so" while "q47io.so" is searched as given.
const char kLibraryExtension[] = ".so";
// Limit handed to the URL calls for both directions. The reference texts of urlEncode and
// urlDecode give 8191 characters as the longest result, one less than this number, so a change
// here must be carried into both texts.
const size_t kUrlCapacity = 8192;

// Threads and locks are shared by every script state: scripts always reach
// the process-wide manager's registry.
CThreadManager* ThreadRegistry() { return GetScriptManagerInstance()->GetThreadManager(); }

// Script priorities beyond the platform's levels are cut to the nearest one.
int ClampPriority(int priority) { return std::clamp(priority, -2, 2); }

// A script's priority becomes a search key the other way round, so that a
// higher priority is searched earlier; the one priority with no negation
// takes the nearest key.
int32_t SearchKey(int priority) { return priority == INT_MIN ? INT_MAX : -priority; }

// Splits a stored key "[section][key]" into its two names.
void SplitEntryKey(const std::string& stored, std::string& section, std::string& key) {
  // For "[video][width]" the first call steps over the opening bracket, the second gives "video",
  // the third steps over the bracket between the two names and the fourth gives "width". The
  // results of the first and third calls are dropped, but the calls must stay: each moves the
  // tokenizer on to where the next name begins.
  CTokenizer tokens(stored);
  tokens.NextToken('[');
  section = tokens.NextToken(']');
  tokens.NextToken('[');
  key = tokens.NextToken(']');
}

}  // namespace

namespace Q47 {

// The manager's main Lua state, used for the registry table, for nil handles and for the modules'
// register and unregister functions. Code that builds values on a stack or touches globals asks
// the manager for GetCallState instead, so the two must not be swapped.
LuaState* q47app::GetState() const { return m_scriptManager->GetLuaState(); }

// The common answer for "no such file" or "no result". Scripts test such results against nil, so
// the methods that can fail to find something return this and not an empty text, which Lua would
// count as true.
LuaHandle q47app::Nil() const {
  LuaHandle value;
  value.AssignNil(GetState());
  return value;
}

// Results are built on the stack of the thread that calls: a subscription or
// a continue function may be calling from another host thread while the
// state's own scripts run on its main stack.
LuaHandle q47app::Text(const std::string& text) const {
  // The calling thread's stack must be asked for on each call and not kept, since the same q47app
  // object can be reached from several host threads.
  lua_State* L = m_scriptManager->GetCallState()->GetCState();
  // The guard brings the stack back to its earlier top when the method ends. The returned handle
  // is made before local objects are destroyed, so the pushed string is still on the stack when
  // ScriptGetHandle looks at it.
  LuaStackTopGuard top(L);
  // The length is passed along, so a text holding zero bytes reaches the script whole.
  lua_pushlstring(L, text.data(), text.size());
  return ScriptGetHandle(L, lua_gettop(L));
}

// --- scripts and extension modules ---------------------------------------------

std::string q47app::ResolveExtension(const char* name) const {
  // Both loadExtension and unloadExtension resolve names here, and the path found is also the key
  // of their module table, so they must keep sharing it. Separators are changed before the
  // extension is tested and the file searched: "mods\io" becomes "mods/io" and then "mods/io.so".
  // An empty result means that no such file was found.
  std::string file = name;
  NormalisePathSeparators(file, "/");
  if (!HasExtension(file)) file += kLibraryExtension;
  return GetApplicationInstance()->FindFile(file);
}

// Works in the order find, look up, load, register, record. The entry is written last, so a call
// that fails on the way leaves nothing in the table and a later call tries the whole sequence
// again.
bool q47app::loadExtension(const char* name) {
  std::string file = ResolveExtension(name);
  if (file.empty()) return false;
  // The table of loaded modules lives in the Lua registry of this state, so each script state
  // keeps its own account: a library loaded by one state is still registered anew when another
  // state asks for it.
  LuaHandle registry = GetState()->GetRegistry();
  LuaHandle modules = registry.GetByName("ImportModules");
  // Made by the first load in this state. unloadExtension does not create it and takes its absence
  // as "nothing loaded".
  if (modules.IsNil()) modules = registry.CreateTable("ImportModules");
  // A second load of the same path stops here, before the library is opened again, so
  // RegisterModule does not run twice for one entry and one unload is enough to undo it. The key
  // is the text of the path found, so a file reached by two different paths counts as two modules.
  if (!modules.GetByName(file.c_str()).IsNil()) return true;
  // The dynamic loader looks for a name without a slash in the system's library folders and not in
  // the working directory. A file found as "q47io.so" is therefore opened as "./q47io.so". The
  // table key stays "q47io.so", without the prefix, because unloadExtension looks it up in that
  // form.
  std::string path = file.find('/') == std::string::npos ? "./" + file : file;
  void* library = Platform::LoadLibrary(path.c_str());
  if (library == nullptr) return false;
  // The export is what makes a library an extension module. It is fetched before anything is
  // recorded, so that any other shared library can be turned down without a trace.
  auto registerModule = reinterpret_cast<ModuleFunction>(Platform::GetLibrarySymbol(library, "RegisterModule"));
  if (registerModule == nullptr) {
    // No entry holds the library yet, so this is the last place where its handle is known and can
    // be given back.
    Platform::FreeLibrary(library);
    return false;
  }
  registerModule(GetState());
  // The library handle is kept as a Lua number, which unloadExtension turns back into a pointer by
  // the same two casts in reverse. With a double as lua_Number, whole numbers up to 2 to the power
  // 53 are exact, so an address below that comes back unchanged.
  modules.SetNumber(file.c_str(), static_cast<lua_Number>(reinterpret_cast<uintptr_t>(library)));
  return true;
}

// Undoes loadExtension for this script state only. The name is searched again from scratch, so it
// must lead to the same path text as at the load: if search paths have changed or the file is gone
// since, the entry is not found and the answer is false with the module still loaded.
bool q47app::unloadExtension(const char* name) {
  std::string file = ResolveExtension(name);
  if (file.empty()) return false;
  LuaHandle modules = GetState()->GetRegistry().GetByName("ImportModules");
  // In a state that has loaded no module the table is missing and the handle is nil, so nothing
  // may be looked up in it.
  if (!modules.IsTable()) return false;
  LuaHandle entry = modules.GetByName(file.c_str());
  // A path that was never loaded, or was unloaded before, reads as nil and ends here.
  if (!entry.IsNumber()) return false;
  void* library = reinterpret_cast<void*>(static_cast<uintptr_t>(entry.GetNumber()));
  if (library == nullptr) return true;
  auto unregisterModule = reinterpret_cast<ModuleFunction>(Platform::GetLibrarySymbol(library, "UnregisterModule"));
  // A module without this export stays as it is: its library remains open and its entry remains in
  // the table, so its script functions keep working and a later loadExtension answers true at
  // once.
  if (unregisterModule == nullptr) return false;
  // The order of the next three steps matters. The unregister function is code inside the library,
  // so it must have returned before the library is let go, and the entry goes last, once the
  // handle in it is used up.
  unregisterModule(GetState());
  Platform::FreeLibrary(library);
  // With the entry gone, another unloadExtension answers false and another loadExtension opens and
  // registers the module afresh.
  modules.SetNil(file.c_str());
  return true;
}

bool q47app::loadScript(const char* name) { return m_scriptManager->LoadFile(name); }

// The size travels with the pointer, so a zero byte inside the buffer does not end the source text
// early.
bool q47app::runScriptBuffer(std::string buffer, const char* name) {
  return m_scriptManager->RunScriptBuffer(buffer.data(), buffer.size(), name);
}

// The result starts as false because the manager may have nothing to put there: a missing function
// and one that returns nothing both leave the script with false. The three variants below follow
// the same pattern and differ only in the number of arguments passed on.
bool q47app::callScript(const char* name) {
  bool result = false;
  m_scriptManager->CallFunction(name, result);
  return result;
}

// The argument is a handle, so a value of any Lua type can be passed, nil included; the called
// function cannot tell a nil given here from an argument left out.
bool q47app::callScript1(const char* name, LuaHandle a) {
  bool result = false;
  m_scriptManager->CallFunction(name, a, result);
  return result;
}

bool q47app::callScript2(const char* name, LuaHandle a, LuaHandle b) {
  bool result = false;
  m_scriptManager->CallFunction(name, a, b, result);
  return result;
}

bool q47app::callScript3(const char* name, LuaHandle a, LuaHandle b, LuaHandle c) {
  bool result = false;
  m_scriptManager->CallFunction(name, a, b, c, result);
  return result;
}

// In Lua a global set to nil is the same as one that was never set. A later callScript with this
// name finds no function, and what the global referred to can be collected once nothing else
// refers to it.
void q47app::clearScriptData(const char* name) { m_scriptManager->GetCallState()->GetGlobals().SetNil(name); }

// --- identity ---------------------------------------------------------------------

const char* q47app::getAppName() { return CApplication::GetAppName(); }
const char* q47app::getAppCopyright() { return CApplication::GetAppCopyright(); }
const char* q47app::getAppWebsite() { return CApplication::GetAppWebsite(); }
int q47app::getAppMajorVersion() { return CApplication::GetAppMajorVersion(); }
int q47app::getAppMinorVersion() { return CApplication::GetAppMinorVersion(); }
const char* q47app::getAppBuildDate() { return CApplication::GetAppBuildDate(); }
const char* q47app::getAppBuildTime() { return CApplication::GetAppBuildTime(); }

// --- working directory, search paths and files -----------------------------------

std::string q47app::getExeFilePath() {
  // The member is read directly and not through a method of the application, so the lock has to be
  // taken here. The returned string is copied before the lock goes, since a return value is built
  // before local objects are destroyed. The answer is a folder, not the path of the executable.
  CScopedLock lock(CApplication::GetLock());
  return GetApplicationInstance()->m_startupDirectory;
}

std::string q47app::getBasePath() { return Platform::GetCurrentDirectory(); }

// Relative names everywhere in the process follow the change from here on, those used by other
// script threads and the "./" names that loadExtension opens included. A script that needs a fixed
// place can build its paths from getExeFilePath.
void q47app::setBasePath(const char* path) { Platform::SetCurrentDirectory(path); }

void q47app::addSearchPath(const char* path, bool recursive, int priority) {
  // Priority 5 is stored under key -5 and priority 0 under key 0, so the higher priority comes
  // first where lower keys are searched first.
  GetApplicationInstance()->AddSearchPath(path, recursive, SearchKey(priority));
}

// The priority must pass through the same mapping as in addSearchPath, or the stored key would not
// match: clearing priority 5 looks for key -5. The two lowest int values share the key INT_MAX, so
// clearing either of them clears the paths of both.
void q47app::clearSearchPaths(int priority) { GetApplicationInstance()->ClearSearchPaths(SearchKey(priority)); }

void q47app::clearAllSearchPaths() { GetApplicationInstance()->ClearAllSearchPaths(); }

LuaHandle q47app::getFilenameFromFileSystem(const char* name) {
  std::string file = GetApplicationInstance()->FindFile(name);
  // FindFile reports a miss by an empty path, which is turned into nil here so that a plain Lua
  // test tells the two cases apart.
  return file.empty() ? Nil() : Text(file);
}

// Builds the table directly on the calling thread's stack and hands it out as a handle, in the way
// Text does for a single string.
LuaHandle q47app::getFilenameListFromFileSystem(const char* name) {
  std::vector<std::string> files;
  // No match gives nil and not an empty table, so a script must test the result before it walks it
  // or takes its length.
  if (GetApplicationInstance()->FindAllFiles(name, files) == 0) return Nil();
  lua_State* L = m_scriptManager->GetCallState()->GetCState();
  LuaStackTopGuard top(L);
  lua_newtable(L);
  for (size_t i = 0; i < files.size(); ++i) {
    lua_pushlstring(L, files[i].data(), files[i].size());
    // The string just pushed is on top, so the table is at -2. The call stores the string and pops
    // it, which leaves the stack level for the next pass. Lua lists begin at 1, so files[0] goes
    // to index 1 and, with three files, files[2] to index 3.
    lua_rawseti(L, -2, static_cast<int>(i) + 1);
  }
  // Every pushed string has been popped again, so the top of the stack is the table.
  return ScriptGetHandle(L, lua_gettop(L));
}

// Uses a finder of its own with the one folder in it, so the application's search paths play no
// part and are not changed. The false leaves sub-folders out. Dot entries are not filtered here as
// they are in findRandomFile: a pattern that fits "." can return it.
LuaHandle q47app::findFirstFile(const char* directory, const char* pattern) {
  CFileFinder finder;
  finder.AddSearchDirectory(directory, false, 0);
  if (!finder.FindFirst(pattern)) return Nil();
  return Text(finder.GetFilePath());
}

// Walks the tree twice, once to count the matches and once to stop at the chosen one, so the paths
// need not all be kept in memory. Sub-folders are included, so a call on a large tree costs up to
// two full walks.
LuaHandle q47app::findRandomFile(const char* directory, const char* pattern) {
  CFileFinder finder;
  finder.AddSearchDirectory(directory, true, 0);
  // Only real matches are counted: the "." and ".." entries would otherwise take part in the draw.
  int count = 0;
  for (bool found = finder.FindFirst(pattern); found; found = finder.FindNext())
    if (!finder.IsDots()) ++count;
  // Besides giving nil for no match, this keeps the remainder below from dividing by zero.
  if (count == 0) return Nil();
  // The pick lies between 0 and count - 1 and tells how many matches the second walk passes over
  // before it returns one.
  int pick = std::rand() % count;
  // FindFirst starts the same finder over with the same pattern.
  for (bool found = finder.FindFirst(pattern); found; found = finder.FindNext()) {
    // This must leave out just what the first walk left out, or the pick would count different
    // entries from those it was drawn for.
    if (finder.IsDots()) continue;
    // With three matches and a pick of 1, the first match finds 1, not 0, and lowers it to 0; the
    // second finds 0 and is returned.
    if (pick-- == 0) return Text(finder.GetFilePath());
  }
  return Nil();  // the tree changed between the two searches
}

bool q47app::fileExists(const char* name) { return FileExists(name); }

// --- options -------------------------------------------------------------------------

bool q47app::loadOptions(const char* name) {
  // The extension is added before the search, so the file searched for and the one named in an
  // error carry the same full name: "setup" becomes "setup.q47cfg" in both. A name with an
  // extension of its own is left alone.
  std::string file = name;
  if (!HasExtension(file)) file += ".q47cfg";
  // A name found nowhere is read as asked, so that its error names it: the
  // empty text would become the name ".q47cfg" and read that file instead.
  const std::string found = GetApplicationInstance()->FindFile(file);
  return GetApplicationInstance()->LoadOptions(found.empty() ? file : found);
}

// The name is used as it stands, with no extension added, in contrast to loadOptions. Options
// saved as "setup" are therefore not found again by loading "setup", which looks for
// "setup.q47cfg"; the script has to give the extension when it saves.
bool q47app::saveOptions(const char* name, LuaHandle format) {
  return GetApplicationInstance()->SaveOptions(name, IsTextSaveMode(format));
}

bool q47app::clearOptions() {
  GetApplicationInstance()->ClearOptions();
  return true;
}

// The answer speaks of the state afterwards and not of a change made, so removing an option that
// was never set also succeeds.
bool q47app::clearOption(const char* section, const char* key) {
  return GetApplicationInstance()->RemoveOption(section, key);
}

std::string q47app::getOption(const char* section, const char* key) {
  return GetApplicationInstance()->GetOption(section, key);
}

void q47app::setOption(const char* section, const char* key, const char* value) {
  GetApplicationInstance()->SetOption(section, key, value);
}

// The stored text is judged by its number. "1" or "0x10" reads as true, but the word "true" has no
// leading digits, reads as 0 and so answers false. Values meant for this method are best written
// with setOptionBool or as numbers.
bool q47app::getOptionBool(const char* section, const char* key) {
  return GetApplicationInstance()->GetOptionBool(section, key);
}

void q47app::setOptionBool(const char* section, const char* key, bool value) {
  GetApplicationInstance()->SetOptionBool(section, key, value);
}

// Despite the name the value is a 32-bit int. Any option can be read this way, whoever wrote it:
// the text "0x10" gives 16 and "12px" gives 12.
int q47app::getOptionLong(const char* section, const char* key) {
  return GetApplicationInstance()->GetOptionInt(section, key);
}

void q47app::setOptionLong(const char* section, const char* key, int value) {
  GetApplicationInstance()->SetOptionInt(section, key, value);
}

double q47app::getOptionDouble(const char* section, const char* key) {
  return GetApplicationInstance()->GetOptionDouble(section, key);
}

void q47app::setOptionDouble(const char* section, const char* key, double value) {
  GetApplicationInstance()->SetOptionDouble(section, key, value);
}

// Shared by the option and translation walks, whose entries are pairs of a stored "[section][key]"
// text and a value. What the called function returns is not looked at, so it cannot end the walk
// early by returning false; an error that leaves CallFunction does end it, and the entries after
// that one are not visited.
template <class Entries>
void q47app::CallForEach(const char* function, const Entries& entries) {
  for (const auto& entry : entries) {
    std::string section, key;
    // The stored key is one text; the script function gets its two parts as separate arguments.
    SplitEntryKey(entry.first, section, key);
    // Made inside the loop, so the entry into the script state lasts for one call and is given up
    // before the next. Moving it out of the loop would hold it for the whole walk.
    const CScriptManager::CEntry inside(*m_scriptManager);
    m_scriptManager->CallFunction(function, section, key, entry.second);
  }
}

// The walks visit copies, so that the named function may change the
// options or translations it is shown.
void q47app::forEachOption(const char* function) {
  // The copy is a temporary of this statement and lives until the statement ends, that is, until
  // CallForEach has returned. Keeping only a reference to its entries in a variable and walking
  // them in a later statement would leave that reference pointing at a destroyed copy.
  CallForEach(function, GetApplicationInstance()->GetOptionsCopy().GetEntries());
}

// --- time ----------------------------------------------------------------------------

double q47app::getSystemTime() { return static_cast<double>(std::time(nullptr)); }

// The clock's value is handed out as a signed 32-bit number. A clock value of 2147483648, reached
// after about 24.9 days of engine time, comes out as -2147483648. Scripts that compare times over
// such spans do better to look at differences than at which number is larger.
int q47app::getTime() { return static_cast<int32_t>(GetEngineClock().GetTime()); }

void q47app::setTime(int milliseconds) {
  // The cast mirrors the one in getTime, so a negative number survives the round trip: -1 is given
  // to the clock as 4294967295 and reads back as -1.
  GetEngineClock().SetTime(static_cast<uint32_t>(milliseconds));
}

double q47app::getSpeed() { return GetEngineClock().GetSpeed(); }

// The factor arrives as a float, so a script's 0.1 reaches the clock as about 0.1000000015, and a
// script should not compare getSpeed for exact equality with such a number. Factors like 0.5 or 2
// are exact.
void q47app::setSpeed(float factor) { GetEngineClock().SetSpeed(factor); }

// --- translations ----------------------------------------------------------------------

std::string q47app::getTranslatorFilename() { return GetApplicationInstance()->GetLanguageFileName(); }

bool q47app::loadTranslations(const char* name) { return GetApplicationInstance()->ReloadLanguage(name); }

bool q47app::loadSingleTranslation(const char* name) { return GetApplicationInstance()->LoadLanguage(name); }

bool q47app::saveTranslations(const char* name, LuaHandle format) {
  return GetApplicationInstance()->SaveLanguage(name, IsTextSaveMode(format));
}

// The answer comes from asking the table again after the write, and tells that an entry exists,
// not which text it holds. Set and Has are two separate calls.
bool q47app::setTranslation(const char* section, const char* key, const char* value) {
  CTranslationHook& table = GetApplicationInstance()->m_translationHook;
  table.Set(section, key, value);
  return table.Has(section, key);
}

// As in setTranslation, the result is read back from the table after the change.
bool q47app::clearTranslations() {
  CTranslationHook& table = GetApplicationInstance()->m_translationHook;
  table.Clear();
  return table.Count() == 0;
}

// True means that no such entry is in the table now; clearing one that was never there answers
// true as well.
bool q47app::clearTranslation(const char* section, const char* key) {
  CTranslationHook& table = GetApplicationInstance()->m_translationHook;
  table.Remove(section, key);
  return !table.Has(section, key);
}

std::string q47app::translate(const char* section, const char* key) {
  // Puts the two names into the code form that Translate takes: section "menu" and key "quit"
  // become "#menu#quit". When there is no entry the script gets that code back, so a missing
  // translation shows up as the code and not as an empty text.
  return GetApplicationInstance()->Translate(std::string("#") + section + "#" + key);
}

std::string q47app::translateCode(const char* text) { return GetApplicationInstance()->Translate(text); }

void q47app::forEachTranslation(const char* function) {
  // As for options, the copy lives until this statement ends, and the reference to its entries is
  // used within it.
  CallForEach(function, GetApplicationInstance()->m_translationHook.GetTableCopy().GetTable().GetEntries());
}

// --- system and dialogs -------------------------------------------------------------------

bool q47app::shellExecute(const char* operation, const char* file, const char* parameters,
                          const char* directory) {
  return Platform::ShellExecute(operation, file, parameters, directory);
}

LuaHandle q47app::urlEncode(const char* url) {
  std::string result;
  // No flags are given, so the call both resolves the path and escapes what needs it. The script
  // gets nil, not a shortened address, when the result does not fit.
  return Platform::CanonicalizeUrl(url, 0, kUrlCapacity, result) ? Text(result) : Nil();
}

LuaHandle q47app::urlDecode(const char* url) {
  std::string result;
  // The two flags belong together: the first turns escapes into characters, the second keeps the
  // same call from escaping them again. "a%20b" thus becomes "a b" and stays so.
  return Platform::CanonicalizeUrl(url, Platform::kUrlDecode | Platform::kUrlNoEncode, kUrlCapacity, result)
             ? Text(result)
             : Nil();
}

// The waits below let go of the calling state's lock, which a listener holds
// while it runs (and a script thread's top level, run inside createThread),
// and of every other state's that this thread is inside (a listener called
// from another state): the thread waited for may need one (a continue
// function, a subscription) to get on, as it would inside OnStateRun, which
// runs without it.
void q47app::sleep(int milliseconds) {
  // The locks are let go even for a wait of 0, so sleep(0) still gives other threads an opening
  // into the state. Globals read before the call may therefore have changed after it. The object
  // must live to the end of the method, since its destructor takes the locks back.
  CStateLocksReleased unlocked;
  // A negative number must not reach the cast: -1 would become 4294967295 milliseconds, a wait of
  // almost 50 days.
  Platform::Sleep(milliseconds > 0 ? static_cast<uint32_t>(milliseconds) : 0);
}

// Only an explicit Yes counts as agreement; whatever else the platform answers is false. The OK
// and Retry boxes below treat their positive button in the same way.
bool q47app::showMessageBoxYesNo(const char* text, const char* caption) {
  return Platform::MessageBox(text, caption, Platform::kMessageBoxYesNo) == Platform::kAnswerYes;
}

// The numbers 1, 2 and 3 are what scripts see and compare with, so they are spelled out here and
// do not depend on the values of the platform's constants.
int q47app::showMessageBoxYesNoCancel(const char* text, const char* caption) {
  switch (Platform::MessageBox(text, caption, Platform::kMessageBoxYesNoCancel)) {
    case Platform::kAnswerYes:
      return 1;
    case Platform::kAnswerNo:
      return 2;
    // Cancel and any answer other than Yes or No end up here, so a script gets one of the three
    // numbers in every case.
    default:
      return 3;
  }
}

void q47app::showMessageBoxOk(const char* text, const char* caption) {
  Platform::MessageBox(text, caption, Platform::kMessageBoxOk);
}

bool q47app::showMessageBoxOkCancel(const char* text, const char* caption) {
  return Platform::MessageBox(text, caption, Platform::kMessageBoxOkCancel) == Platform::kAnswerOk;
}

bool q47app::showMessageBoxRetryCancel(const char* text, const char* caption) {
  return Platform::MessageBox(text, caption, Platform::kMessageBoxRetryCancel) == Platform::kAnswerRetry;
}

// The plain form is the extended one without the edit box, so both give the same answer.
LuaHandle q47app::showBrowseDialog(const char* title, bool includeFiles, LuaHandle root) {
  return showBrowseDialogEx(title, includeFiles, false, root);
}

// There is nobody to choose a folder: the dialog answers as if cancelled.
LuaHandle q47app::showBrowseDialogEx(const char* title, bool includeFiles, bool editBox, LuaHandle root) {
  return Nil();
}

// --- script threads and named locks ---------------------------------------------------------

std::string q47app::createThread(const char* name, const char* script, int priority, LuaHandle parameter,
                                 const char* continueFunction) {
  // Two managers are involved: the registry is the process-wide one, while this state's own
  // manager goes along as the parent, in whose state the continue function can be looked up. A
  // priority of 7 is passed on as 2 and -9 as -2. No locks are let go here: the registry does that
  // itself around its waits, and the new script's top level is run by this same call before the
  // worker starts.
  return ThreadRegistry()->CreateThread(m_scriptManager, name, script, ClampPriority(priority), parameter,
                                        continueFunction);
}

std::string q47app::createPeriodicThread(const char* name, const char* script, int periodMs, int priority,
                                         LuaHandle parameter, const char* continueFunction) {
  // Differs from createThread only in the period, for which that one passes 0. The period goes on
  // as the script gave it, without a range check here.
  return ThreadRegistry()->CreatePeriodicThread(m_scriptManager, name, script, periodMs, ClampPriority(priority),
                                                parameter, continueFunction);
}

// Tells whether the name is listed, with or without a worker. As with threadRunning, the registry
// is locked only for the lookup, so another thread may change the fact as soon as the answer is
// out.
bool q47app::threadExists(const char* name) { return ThreadRegistry()->ThreadExists(name); }

bool q47app::threadRunning(const char* name) { return ThreadRegistry()->IsThreadRunning(name); }

// The locks are let go before the registry is asked and taken back after it has returned, whether
// or not it had to wait. A script must not rely on its globals being untouched across this call. A
// script thread that stops itself is only asked to stop, so the call comes back to it and its
// current pass runs on.
bool q47app::stopThread(const char* name) {
  CStateLocksReleased unlocked;
  return ThreadRegistry()->StopThread(name);
}

// May also be called from a script thread. That thread is in the list with the others, but it is
// only flagged and not waited for, since waiting for itself would never end; its record goes at a
// later registry operation.
bool q47app::stopAllThreads() {
  CStateLocksReleased unlocked;
  return ThreadRegistry()->StopAllThreads();
}

// Counts listed names and not running workers: a thread whose script failed to load is included as
// long as its name stays listed, while one stopped without a wait is left out at once, even if its
// worker is still finishing.
int q47app::getNumberOfThreads() { return ThreadRegistry()->GetNumberOfThreads(); }

// The walks visit the names as they were when the walk began, without the
// registry lock: the named function may stop threads, and a stop waits for
// workers that may need the registry themselves.
void q47app::forEachThread(const char* function) {
  // The returned list is a temporary that the loop keeps alive to its end. A thread stopped during
  // the walk is still visited under its old name, and one started during it is not, so the
  // function should ask threadExists before it relies on a name.
  for (const std::string& name : ThreadRegistry()->GetThreadNames()) {
    // One entry per name, as in CallForEach, so the script state is not held from the first name
    // to the last.
    const CScriptManager::CEntry inside(*m_scriptManager);
    m_scriptManager->CallFunction(function, name);
  }
}

// Only another thread's hold refuses the call. If the caller itself holds the lock, that lock is
// destroyed and a new one put in its place, which the caller does not hold: it has to grab the
// name again, and until then lockRelease answers false.
bool q47app::createLock(const char* name) { return ThreadRegistry()->CreateLock(name); }

// The thread that holds the lock may destroy it. Its later lockRelease then answers false, because
// the name is no longer there.
bool q47app::destroyLock(const char* name) { return ThreadRegistry()->DestroyLock(name); }

// Locks held by other threads are passed over and the rest still go, so false means partly done
// and not refused. Locks the caller holds are destroyed too.
bool q47app::destroyAllLocks() { return ThreadRegistry()->DestroyAllLocks(); }

bool q47app::lockExists(const char* name) { return ThreadRegistry()->LockExists(name); }

bool q47app::lockGrab(const char* name) {
  // The holder may need this script state, for a listener or a continue function, before it gets
  // to its lockRelease; keeping the state locked while waiting would leave the two threads waiting
  // for each other. The state is let go even if the named lock turns out to be free, so data in
  // the state should be read after the grab and not before it.
  CStateLocksReleased unlocked;
  return ThreadRegistry()->LockGrab(name);
}

// Never waits for another thread to give up a named lock, so the state's locks are kept. Holds are
// counted: after two grabs by one thread the first release answers true but leaves the lock taken,
// and only the second frees it for others.
bool q47app::lockRelease(const char* name) { return ThreadRegistry()->LockRelease(name); }

void q47app::forEachLock(const char* function) {
  // Works on a list of names taken at the start, like forEachThread. No named lock is held for the
  // walk, so a lock may be gone or taken by another thread by the time its name is passed to the
  // function.
  for (const std::string& name : ThreadRegistry()->GetLockNames()) {
    const CScriptManager::CEntry inside(*m_scriptManager);
    m_scriptManager->CallFunction(function, name);
  }
}

// --- debugging -----------------------------------------------------------------------------

void q47app::outputDebugString(const char* text) {
  // The line break is added here so that each call makes a line of its own. The joined text is a
  // temporary that lasts until the call has returned, which is as long as the pointer to it is
  // needed.
  Q47Platform::OutputDebugStringA((std::string(text) + "\n").c_str());
}

// Does not return: the exception leaves through the script call that led here. Inside a function
// called by one of the walks, an error that its handler does not take also ends that walk.
void q47app::debugBreak(const char* message) { throw CQ47Error(message, true); }

bool q47app::isDebugging() { return false; }

}  // namespace Q47

// Shared by the rows of the two thread starts.
#define Q47_APP_THREAD_SCRIPT_ERRORS                                                                               \
  "a script file that is not found: \"[CScriptManager::LoadFile] Failed to find file:NAME\"; one that cannot be " \
  "read (a folder, a pipe or a device, refused at once, no permission): \"[LUA ERROR] Failed to load:PATH\"; a "  \
  "syntax error: \"[LUA ERROR] Syntax error:MESSAGE\"; an error of its top level. The name stays registered, "    \
  "not running, until stopThread or another thread of that name: threadExists answers true and threadRunning "    \
  "false; a name made for \"\" is not registered, as the caller never learns it"
// These macros are string literals which the compiler joins with the text around them. They carry
// no leading or trailing separator, as the rows supply the "; ", and they must not contain a
// vertical bar, which would split the row's text in the wrong place.
#define Q47_APP_THREAD_PRIORITY_AND_PARAMETER                                                                      \
  "priority: -2 lowest to 2 highest, others cut to the nearest; parameter: the value passed to OnThreadRun, "      \
  "copied into the thread's state (tables by contents; functions and userdata become nil)"
// Stands in the middle of a sentence in both rows, after "whether to run again" and a condition
// that differs between them, so its wording has to fit both.
#define Q47_APP_CONTINUE_FUNCTION_ORDER                                                                            \
  "the thread's own state's function first, and the caller's state's only when the thread's answers false, "     \
  "raises or is missing"

// Runs once for each script manager that is to offer the module, and needs that manager's Lua
// state to exist already. A new method takes three changes here: its row, the number in the
// assertion and, if it opens a new subject, the module text at the end.
void RegisterAppModule(CScriptManager* manager) {
  using Q47::q47app;
  // Each text has up to four fields parted by vertical bars: parameters, result, description and
  // errors. An empty field keeps its bar: getAppName takes nothing and so begins with " | ", while
  // clearScriptData returns nothing and has "| |" in the middle. The errors field is left off
  // where there is none. A bar cannot be used as an ordinary character, which is why urlEncode's
  // text spells out "the vertical bar". The table is static, so it is built once and outlasts this
  // call.
  static const ScriptFunction<q47app> functions[] = {
      {"loadExtension", &q47app::loadExtension,
       "name: the library, \"/\" or \"\\\" separated, found along the search paths (\".so\" added to a name without "
       "extension), such as \"q47io\" | true when the module is registered, also when it was already loaded by this "
       "script state; false when the file is not found or is no extension module | Loads an extension module and "
       "lets it register its script globals in the calling script state."},
      {"unloadExtension", &q47app::unloadExtension,
       "name: the library as given to loadExtension | true when the module was unregistered and its library let go; "
       "false when this script state did not load it or it has no unregister export | Unloads an extension module "
       "that loadExtension loaded."},
      {"loadScript", &q47app::loadScript,
       "name: the script file, found along the search paths (\".q47script\", then \".q47script.q47bin\", added to a "
       "name without extension) | true once the script has run; false when no file is found | Loads a script file "
       "into the calling script state and runs its top level. | a file that cannot be read (a folder, a pipe or a "
       "device, refused at once, no permission): \"[LUA ERROR] Failed to load:PATH\"; a compile error or an error "
       "while the script runs"},
      {"runScriptBuffer", &q47app::runScriptBuffer,
       "buffer: script source text, read as text whatever it holds (a compiled chunk, such as string.dump "
       "makes, does not load from it; loadScript runs one from a file); name: the chunk's name in error messages "
       "| true once the text has run | Compiles the text and runs it in the calling script state. | a compile "
       "error (for a compiled chunk \"bad signature in\" and the name) or an error while the text runs"},
      {"callScript", &q47app::callScript,
       "name: a global function of the calling script state | true when the function's first result is neither nil "
       "nor false; false when it returned nothing or no such function exists | Calls the global function with no "
       "argument of its own, as the host calls a script's handlers: with seven arguments, here all nil. | an error in "
       "the function that its own NAME_OnError handler does not take"},
      {"callScript1", &q47app::callScript1,
       "name: a global function of the calling script state; a: its argument | as callScript | Calls the global "
       "function with one argument, then six nils. | as callScript"},
      {"callScript2", &q47app::callScript2,
       "name: a global function of the calling script state; a: its first argument; b: its second argument | as "
       "callScript | Calls the global function with two arguments, then five nils. | as callScript"},
      {"callScript3", &q47app::callScript3,
       "name: a global function of the calling script state; a: its first argument; b: its second argument; c: its "
       "third argument | as callScript | Calls the global function with three arguments, then four nils. | as "
       "callScript"},
      {"clearScriptData", &q47app::clearScriptData,
       "name: a global variable | | Sets the global variable of the calling script state to nil."},
      {"getAppName", &q47app::getAppName, " | \"Q47\" | Returns the application's name."},
      {"getAppCopyright", &q47app::getAppCopyright,
       " | the copyright line | Returns the application's copyright line."},
      {"getAppWebsite", &q47app::getAppWebsite, " | the web site's address | Returns the application's web site."},
      {"getAppMajorVersion", &q47app::getAppMajorVersion, " | 1 | Returns the major version number."},
      {"getAppMinorVersion", &q47app::getAppMinorVersion, " | 11 | Returns the minor version number."},
      {"getAppBuildDate", &q47app::getAppBuildDate,
       " | the build date, such as \"Dec 14 2026\" | Returns the date the host was built."},
      {"getAppBuildTime", &q47app::getAppBuildTime,
       " | the build time, such as \"19:34:59\" | Returns the time of day the host was built."},
      {"getExeFilePath", &q47app::getExeFilePath,
       " | the working directory when the program started | Returns the start-up directory, which setBasePath does "
       "not change."},
      {"getBasePath", &q47app::getBasePath,
       " | the current working directory | Returns the working directory: the entry script's folder unless a script "
       "changed it."},
      {"setBasePath", &q47app::setBasePath,
       "path: a folder | | Makes the folder the working directory of the whole process; a failure is silent."},
      {"addSearchPath", &q47app::addSearchPath,
       "path: a folder; recursive: true to search its sub-folders too; priority: paths of a higher priority are "
       "searched first (the start-up path \"./\" has 0) | | Adds a folder to the search paths along which files "
       "named by scripts are found."},
      {"clearSearchPaths", &q47app::clearSearchPaths,
       "priority: the priority given to addSearchPath | | Removes the search paths added with that priority (0 "
       "includes the start-up path \"./\")."},
      {"clearAllSearchPaths", &q47app::clearAllSearchPaths,
       " | | Removes every search path, the start-up path \"./\" included."},
      {"getFilenameFromFileSystem", &q47app::getFilenameFromFileSystem,
       "name: a file name or relative path | the path of the first file of that name along the search paths; nil "
       "when there is none | Finds a file along the search paths."},
      {"getFilenameListFromFileSystem", &q47app::getFilenameListFromFileSystem,
       "name: a file name or relative path | a table of the paths of every file of that name along the search paths "
       "(1 to n, in search order); nil when there is none | Finds every file of that name along the search paths."},
      {"findFirstFile", &q47app::findFirstFile,
       "directory: a folder; pattern: a file name with the wildcards * and ? | the path (folder, \"/\", name) of "
       "the first match, the \".\" entry included; nil when there is none | Searches one folder, without its "
       "sub-folders."},
      {"findRandomFile", &q47app::findRandomFile,
       "directory: a folder; pattern: a file name with the wildcards * and ? | the path of a match picked at random "
       "in the folder and all its sub-folders (folders that match count too); nil when there is none | Picks a "
       "random matching file."},
      {"fileExists", &q47app::fileExists,
       "name: a path relative to the working directory (no search paths) | true when a file or folder of that name "
       "exists | Tells whether the path exists."},
      {"loadOptions", &q47app::loadOptions,
       "name: an options file, found along the search paths (\".q47cfg\" added to a name without extension) | true "
       "when read | Replaces the application's options with those of the file. | a file that is missing or "
       "unreadable: \"Error reading:NAME, Line: N, Expected:..., Received:...\", NAME the file asked for (nothing "
       "else is read in place of a missing one); a file cut short: \"Error reading:NAME, Unexpected end of "
       "file\"; the options stay as they were"},
      {"saveOptions", &q47app::saveOptions,
       "name: the file, written under exactly that name; format: \"TEXT\" for a text file, anything else (or "
       "nothing) for a binary file | true when written (a failed save keeps the old file); " Q47_SAVE_BESIDE
       "; " Q47_TEXT_SAVE_LIMIT " | Saves the application's options."},
      {"clearOptions", &q47app::clearOptions, " | true | Removes every option."},
      {"clearOption", &q47app::clearOption,
       "section: the option's section; key: the option's name in it | true when the option is absent afterwards | "
       "Removes one option."},
      {"getOption", &q47app::getOption,
       "section: the option's section; key: the option's name in it | the option's text; \"\" when it is absent | "
       "Reads an option as text."},
      {"setOption", &q47app::setOption,
       "section: the option's section; key: the option's name in it; value: its text | | Sets an option to a text."},
      {"getOptionBool", &q47app::getOptionBool,
       "section: the option's section; key: the option's name in it | true when the option, read as getOptionLong "
       "reads it, is not 0; false when it is absent | Reads an option as a boolean; a missing option answers false, as "
       "one of 0 does (getOption answers \"\" for it)."},
      {"setOptionBool", &q47app::setOptionBool,
       "section: the option's section; key: the option's name in it; value: its value | | Sets an option to a "
       "boolean."},
      {"getOptionLong", &q47app::getOptionLong,
       "section: the option's section; key: the option's name in it | the option as an integer: hexadecimal after "
       "\"0x\" (its 32 bits up to \"0xFFFFFFFF\", which is -1; 2147483647 beyond them), else its leading decimal "
       "digits, held at -2147483648 and 2147483647; 0 when it is absent | Reads an "
       "option as a 32-bit integer; a missing option answers 0, as one of 0 does (getOption answers \"\" for it)."},
      {"setOptionLong", &q47app::setOptionLong,
       "section: the option's section; key: the option's name in it; value: an integer (truncated toward zero) | | "
       "Sets an option to a 32-bit integer."},
      {"getOptionDouble", &q47app::getOptionDouble,
       "section: the option's section; key: the option's name in it | the option as a number; 0 when it is absent | "
       "Reads an option as a number; a missing option answers 0, as one of 0 does (getOption answers \"\" for "
       "it)."},
      {"setOptionDouble", &q47app::setOptionDouble,
       "section: the option's section; key: the option's name in it; value: its value | | Sets an option to a "
       "number."},
      {"forEachOption", &q47app::forEachOption,
       "functionName: the name of a global function of the calling script state, called with (section, key, value) "
       "| | Calls the function once per option, in the order of their sections and keys; a missing function is "
       "skipped. | an error of the called function that its NAME_OnError handler does not take"},
      {"getSystemTime", &q47app::getSystemTime,
       " | seconds since 1 January 1970 (UTC), a whole number, as os.time() | Returns the calendar time, to the "
       "second: no clock here gives real milliseconds by itself (see [Time and clocks](../guide/time.md))."},
      {"getTime", &q47app::getTime,
       " | the graphics timer's time in milliseconds | Returns the engine time that stamps Tick events. Once "
       "q47graphics:init has opened a device, with any driver (NULL included), each frame moves it on by the real "
       "time since the frame before, times the speed, and it holds between frames; before init and after destroy "
       "it stands still, at 0 unless setTime set it. A frame drawn before and one after a piece of work time it: "
       "see [Time and clocks](../guide/time.md)."},
      {"setTime", &q47app::setTime, "milliseconds: the new time | | Sets the graphics timer's time."},
      {"getSpeed", &q47app::getSpeed,
       " | the speed factor (1 at start) | Returns how fast the graphics timer runs against real time."},
      {"setSpeed", &q47app::setSpeed,
       "factor: 1 for real time, 0.5 for half speed, 2 for twice as fast, 0 to stop it | | Sets how fast the "
       "graphics timer runs, and with it engine time (getTime, the times of Tick events, q47graphics:run's "
       "duration); physics keeps real time (the physics thread steps its rate of real time, q47physics:update the "
       "time it is given), as do sleep and os.clock (see [Time and clocks](../guide/time.md))."},
      {"getTranslatorFilename", &q47app::getTranslatorFilename,
       " | the name of the language file last loaded or asked for | Returns the language file's name."},
      {"loadTranslations", &q47app::loadTranslations,
       "name: a language name; its folder and extension are dropped and \".q47language\" added | true when every "
       "file of that name along the search paths was read; false when there is none | Adds the translations of "
       "every such file to the table, a file on an earlier search path winning; entries already in the table that "
       "the files do not give stay (clearTranslations first to switch languages), and texts already shown do not "
       "change (see [Translations](../guide/translations.md)). | a file that is found but "
       "unreadable or cut short: the archive's \"Error reading:NAME...\"; nothing of that file is added (the files "
       "read before it stay)"},
      {"loadSingleTranslation", &q47app::loadSingleTranslation,
       "name: a language file, found along the search paths (\".q47language\" added to a name without extension) | "
       "true when read; false when not found | Adds the translations of the one file to the table. | a file that is "
       "found but unreadable or cut short, and a pipe, a device or a folder at the name (refused at once, where a "
       "missing file answers false): the archive's \"Error reading:NAME...\", and nothing of it is added"},
      {"saveTranslations", &q47app::saveTranslations,
       "name: the file, written under exactly that name; format: \"TEXT\" for a text file, anything else (or "
       "nothing) for a binary file | true when written (a failed save keeps the old file); " Q47_SAVE_BESIDE
       "; " Q47_TEXT_SAVE_LIMIT " | Saves the translation table."},
      {"setTranslation", &q47app::setTranslation,
       "section: the translation's section; key: its name; value: the translated text | true | Sets one translation."},
      {"clearTranslations", &q47app::clearTranslations, " | true | Removes every translation."},
      {"clearTranslation", &q47app::clearTranslation,
       "section: the translation's section; key: its name | true when it is absent afterwards | Removes one "
       "translation."},
      {"translate", &q47app::translate,
       "section: the translation's section; key: its name | the translation; the code \"#section#key\" itself when "
       "there is none | Translates one entry."},
      {"translateCode", &q47app::translateCode,
       "text: a code \"#section#key\"; what stands before the first \"#\" and after the key is ignored, and a "
       "text without \"#\" is the code of empty section and key | its translation; the text unchanged when there is "
       "none | Translates a code: the texts given to the GUI functions are shown as given, and only GUI files are "
       "translated as they load (see [Translations](../guide/translations.md))."},
      {"forEachTranslation", &q47app::forEachTranslation,
       "functionName: the name of a global function of the calling script state, called with (section, key, value) "
       "| | Calls the function once per translation, in the order of their sections and keys; a missing function is "
       "skipped. | an error of the called function that its NAME_OnError handler does not take"},
      {"shellExecute", &q47app::shellExecute,
       "operation: \"open\" or \"\" to start an executable file with the parameters (a file that is not executable "
       "goes to the desktop's opener, xdg-open), \"explore\" to hand the file or address to xdg-open; any other "
       "operation (\"print\", say) starts nothing and answers false; file: a path, or a program's name found on PATH; "
       "parameters: the program's arguments, split at white space with double quotes grouping (\"\" for none); "
       "directory: the folder it starts in (\"\" for the working directory) | true when the process started | "
       "Starts a program or opens a file or address, without waiting for it."},
      {"urlEncode", &q47app::urlEncode,
       "url: an address | the address with unsafe characters (controls, space, bytes above 126 and \" < > \\ ^ ` { "
       "} and the vertical bar) as \"%XX\" escapes and its \".\" and \"..\" path segments resolved; nil when the "
       "result exceeds 8191 characters | Encodes an address."},
      {"urlDecode", &q47app::urlDecode,
       "url: an address with \"%XX\" escapes | the address with the escapes decoded; nil when the result exceeds "
       "8191 characters | Decodes an address."},
      {"sleep", &q47app::sleep,
       "milliseconds: how long; 0 or less does not wait | | Blocks the calling thread, letting other threads into "
       "its script state, and into every other state the thread is inside, meanwhile, as they may during any library "
       "or module call ([Waiting to enter a state](../guide/running.md#waiting-to-enter-a-state); [Sharing data "
       "between threads](../guide/running.md#sharing-data-between-threads))."},
      {"showMessageBoxYesNo", &q47app::showMessageBoxYesNo,
       "text: the message; caption: the box's title | true when Yes was chosen | Asks a yes-or-no question; with "
       "nobody to ask, the line \"caption: text\" goes to standard error and the answer is No."},
      {"showMessageBoxYesNoCancel", &q47app::showMessageBoxYesNoCancel,
       "text: the message; caption: the box's title | 1 for Yes, 2 for No, 3 for Cancel | Asks a question that may "
       "be cancelled; with nobody to ask, the line \"caption: text\" goes to standard error and the answer is "
       "Cancel."},
      {"showMessageBoxOk", &q47app::showMessageBoxOk,
       "text: the message; caption: the box's title | | Shows a message; with nobody to see it, the line \"caption: "
       "text\" goes to standard error."},
      {"showMessageBoxOkCancel", &q47app::showMessageBoxOkCancel,
       "text: the message; caption: the box's title | true when OK was chosen | Asks for a confirmation; with "
       "nobody to ask, the line \"caption: text\" goes to standard error and the answer is Cancel."},
      {"showMessageBoxRetryCancel", &q47app::showMessageBoxRetryCancel,
       "text: the message; caption: the box's title | true when Retry was chosen | Asks whether to retry; with "
       "nobody to ask, the line \"caption: text\" goes to standard error and the answer is Cancel."},
      {"showBrowseDialog", &q47app::showBrowseDialog,
       "title: the dialog's title; includeFiles: true to offer files as well as folders; root: a folder to start "
       "in, or nil | nil: the dialog is answered as cancelled | Would let the user choose a folder; this host has "
       "no folder dialog."},
      {"showBrowseDialogEx", &q47app::showBrowseDialogEx,
       "title: the dialog's title; includeFiles: true to offer files as well as folders; editBox: true for a box to "
       "type the path in; root: a folder to start in, or nil | nil: the dialog is answered as cancelled | Would let "
       "the user choose a folder; this host has no folder dialog."},
      {"createThread", &q47app::createThread,
       "name: the thread's name (\"\" for a new UUID text), answered also when nothing starts once the caller's "
       "state has begun to end (a worker the system cannot make raises instead, below); a thread of that name is "
       "stopped first, other threads coming into the caller's script state "
       "while it waits; script: the script file the thread loads into a script state of its own, made with its "
       "libraries and modules on the calling thread, where its top level runs at once: 2.6 to 5 ms a thread, so keep "
       "a thread for many short jobs ([Script threads](../guide/running.md#script-threads)); "
       Q47_APP_THREAD_PRIORITY_AND_PARAMETER "; continueFunction: the name of a function asked with the thread's "
       "name whether to run again when OnThreadRun has run: " Q47_APP_CONTINUE_FUNCTION_ORDER "; a true answer "
       "keeps the thread waiting, running nothing more, until it is stopped; \"\" for none | the thread's name "
       "| Starts a script thread that calls OnThreadRun(parameter) once. | " Q47_APP_THREAD_SCRIPT_ERRORS
       "; \"not enough memory\" for a thread the system will not start (no room left for its stack): the name is "
       "not registered, and the log says \"[CThreadManager::CreateThread] Thread could not be started:NAME\""},
      {"createPeriodicThread", &q47app::createPeriodicThread,
       "name: the thread's name (\"\" for a new UUID text), answered also when nothing starts, as createThread's "
       "is; a thread of that name is stopped first, other threads coming into the caller's script state while it "
       "waits; script: the script file the thread loads into a script state of its own, made on the calling thread "
       "as createThread's is ([Script threads](../guide/running.md#script-threads)); periodMs: the period in milliseconds; "
       "0 runs OnThreadRun once and stops, as createThread does; " Q47_APP_THREAD_PRIORITY_AND_PARAMETER
       "; continueFunction: the name of a function asked with the thread's name whether to run again once "
       "OnThreadRun has returned false: " Q47_APP_CONTINUE_FUNCTION_ORDER "; \"\" for none | the thread's name | "
       "Starts a script thread that calls OnThreadRun(parameter) once per period for as long as it returns true. | " Q47_APP_THREAD_SCRIPT_ERRORS
       "; \"not enough memory\" for a thread the system will not start (the name is not registered)"},
      {"threadExists", &q47app::threadExists,
       "name: a thread's name | true when a thread of that name is registered | Tells whether the thread exists."},
      {"threadRunning", &q47app::threadRunning,
       "name: a thread's name | true while the thread runs, waits for its next pass or is asked whether to go on, "
       "and until, having ended, it has let go of its stack and script state for the next thread made; false for no "
       "such thread | Tells whether the thread is running."},
      {"stopThread", &q47app::stopThread,
       "name: a thread's name | true when it was stopped; false when there is no such thread | Stops the thread, "
       "waits until its current pass has ended (unless it stops itself) and removes it, letting other threads into "
       "the caller's script state while it waits; a listener of the thread's own state that another thread runs "
       "there runs on to its end ([Script threads](../guide/running.md#script-threads))."},
      {"stopAllThreads", &q47app::stopAllThreads,
       " | true | Stops and removes every script thread, waiting until each one, and each that ended by itself, has "
       "finished, letting other threads into the caller's script state while it waits."},
      {"getNumberOfThreads", &q47app::getNumberOfThreads,
       " | the number of registered script threads | Counts the script threads."},
      {"forEachThread", &q47app::forEachThread,
       "functionName: the name of a global function of the calling script state, called with the thread's name | | "
       "Calls the function once per thread in the order of their names, as they were when the walk began. | an "
       "error of the called function that its NAME_OnError handler does not take"},
      {"createLock", &q47app::createLock,
       "name: the lock's name | true; false when another thread holds a lock of that name | Creates a named lock, "
       "replacing a free one of that name."},
      {"destroyLock", &q47app::destroyLock,
       "name: the lock's name | true when destroyed; false when there is no such lock or another thread holds it | "
       "Destroys a named lock; threads waiting for it take the name anew."},
      {"destroyAllLocks", &q47app::destroyAllLocks,
       " | true; false when some lock was kept because another thread holds it | Destroys every named lock."},
      {"lockExists", &q47app::lockExists,
       "name: the lock's name | true when a lock of that name exists | Tells whether the lock exists."},
      {"lockGrab", &q47app::lockGrab,
       "name: the lock's name | true once held; false only for a script thread that is stopped while it waits | "
       "Takes the named lock (creating it when missing), waiting while another thread holds it, and letting other "
       "threads into the caller's script state meanwhile; the thread that holds it may take it again and releases "
       "it as often."},
      {"lockRelease", &q47app::lockRelease,
       "name: the lock's name | true when released; false when there is no such lock or the calling thread does not "
       "hold it | Releases the named lock once."},
      {"forEachLock", &q47app::forEachLock,
       "functionName: the name of a global function of the calling script state, called with the lock's name | | "
       "Calls the function once per named lock in the order of their names. | an error of the called function that "
       "its NAME_OnError handler does not take"},
      {"outputDebugString", &q47app::outputDebugString,
       "text: the text | | Writes the text and a line break to the debugger output, which the environment variable "
       "Q47_DEBUG_OUTPUT names (\"stderr\", \"stdout\" or a file); nothing when it is not set."},
      {"debugBreak", &q47app::debugBreak,
       "message: the error's message | | Raises an engine error with the message, which ends the running handler "
       "unless its NAME_OnError handler takes it. | always: the message itself"},
      {"isDebugging", &q47app::isDebugging, " | false | Tells whether a debugger is attached; always false."},
  };
  // A row lost or added by accident stops the build here. The check covers the count only: a row
  // that pairs a name with the wrong method still compiles if the types fit.
  static_assert(sizeof functions / sizeof functions[0] == 84, "q47app offers 84 functions");
  // The q47app object is asked of the manager being registered, so the functions bound into its
  // Lua state belong to that manager. Scripts reach them through the global name "q47app".
  BindScriptModule(manager->GetLuaState(), manager->Module<Q47::q47app>("q47app"), "Q47::q47app", "q47app", functions,
                   ScriptModuleText("Application services: further scripts and extension modules, the "
                                    "application's identity, the working directory and the search paths along "
                                    "which files named by scripts are found, options (\"[section][key]\" entries "
                                    "of \".q47cfg\" files), translations (\"#section#key\" codes of "
                                    "\".q47language\" files: see [Translations](../guide/translations.md)), the "
                                    "engine timer ([Time and clocks](../guide/time.md)), message boxes (which ask "
                                    "nobody here: [What standard error tells](../guide/errors.md#what-standard-error-"
                                    "tells)), script threads and named locks. Threads and locks are the process's, "
                                    "shared by every script state."));
}
