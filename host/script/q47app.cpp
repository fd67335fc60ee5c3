#include "host/script/q47app.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "graphics/GraphicsEngine.h"
#include "host/app/Application.h"
#include "host/app/FileFinder.h"
#include "host/Q47Error.h"
#include "host/script/ScriptClassBinder.h"
#include "host/script/SaveMode.h"
#include "host/script/ScriptManager.h"
#include "host/threads/ThreadManager.h"
#include "host/values/Tokenizer.h"
#include "host/Utilities.h"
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
const char kLibraryExtension[] = ".so";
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
  CTokenizer tokens(stored);
  tokens.NextToken('[');
  section = tokens.NextToken(']');
  tokens.NextToken('[');
  key = tokens.NextToken(']');
}

}  // namespace

namespace Q47 {

LuaState* q47app::GetState() const { return m_scriptManager->GetLuaState(); }

LuaHandle q47app::Nil() const {
  LuaHandle value;
  value.AssignNil(GetState());
  return value;
}

// Results are built on the stack of the thread that calls: a subscription or
// a continue function may be calling from another host thread while the
// state's own scripts run on its main stack.
LuaHandle q47app::Text(const std::string& text) const {
  lua_State* L = m_scriptManager->GetCallState()->GetCState();
  LuaStackTopGuard top(L);
  lua_pushlstring(L, text.data(), text.size());
  return ScriptGetHandle(L, lua_gettop(L));
}

// --- scripts and extension modules ---------------------------------------------

std::string q47app::ResolveExtension(const char* name) const {
  std::string file = name;
  NormalisePathSeparators(file, "/");
  if (!HasExtension(file)) file += kLibraryExtension;
  return GetApplicationInstance()->FindFile(file);
}

bool q47app::loadExtension(const char* name) {
  std::string file = ResolveExtension(name);
  if (file.empty()) return false;
  LuaHandle registry = GetState()->GetRegistry();
  LuaHandle modules = registry.GetByName("ImportModules");
  if (modules.IsNil()) modules = registry.CreateTable("ImportModules");
  if (!modules.GetByName(file.c_str()).IsNil()) return true;
  std::string path = file.find('/') == std::string::npos ? "./" + file : file;
  void* library = Platform::LoadLibrary(path.c_str());
  if (library == nullptr) return false;
  auto registerModule = reinterpret_cast<ModuleFunction>(Platform::GetLibrarySymbol(library, "RegisterModule"));
  if (registerModule == nullptr) {
    Platform::FreeLibrary(library);
    return false;
  }
  registerModule(GetState());
  modules.SetNumber(file.c_str(), static_cast<lua_Number>(reinterpret_cast<uintptr_t>(library)));
  return true;
}

bool q47app::unloadExtension(const char* name) {
  std::string file = ResolveExtension(name);
  if (file.empty()) return false;
  LuaHandle modules = GetState()->GetRegistry().GetByName("ImportModules");
  if (!modules.IsTable()) return false;
  LuaHandle entry = modules.GetByName(file.c_str());
  if (!entry.IsNumber()) return false;
  void* library = reinterpret_cast<void*>(static_cast<uintptr_t>(entry.GetNumber()));
  if (library == nullptr) return true;
  auto unregisterModule = reinterpret_cast<ModuleFunction>(Platform::GetLibrarySymbol(library, "UnregisterModule"));
  if (unregisterModule == nullptr) return false;
  unregisterModule(GetState());
  Platform::FreeLibrary(library);
  modules.SetNil(file.c_str());
  return true;
}

bool q47app::loadScript(const char* name) { return m_scriptManager->LoadFile(name); }

bool q47app::runScriptBuffer(std::string buffer, const char* name) {
  return m_scriptManager->RunScriptBuffer(buffer.data(), buffer.size(), name);
}

bool q47app::callScript(const char* name) {
  bool result = false;
  m_scriptManager->CallFunction(name, result);
  return result;
}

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
  CScopedLock lock(CApplication::GetLock());
  return GetApplicationInstance()->m_startupDirectory;
}

std::string q47app::getBasePath() { return Platform::GetCurrentDirectory(); }

void q47app::setBasePath(const char* path) { Platform::SetCurrentDirectory(path); }

void q47app::addSearchPath(const char* path, bool recursive, int priority) {
  GetApplicationInstance()->AddSearchPath(path, recursive, SearchKey(priority));
}

void q47app::clearSearchPaths(int priority) { GetApplicationInstance()->ClearSearchPaths(SearchKey(priority)); }

void q47app::clearAllSearchPaths() { GetApplicationInstance()->ClearAllSearchPaths(); }

LuaHandle q47app::getFilenameFromFileSystem(const char* name) {
  std::string file = GetApplicationInstance()->FindFile(name);
  return file.empty() ? Nil() : Text(file);
}

LuaHandle q47app::getFilenameListFromFileSystem(const char* name) {
  std::vector<std::string> files;
  if (GetApplicationInstance()->FindAllFiles(name, files) == 0) return Nil();
  lua_State* L = m_scriptManager->GetCallState()->GetCState();
  LuaStackTopGuard top(L);
  lua_newtable(L);
  for (size_t i = 0; i < files.size(); ++i) {
    lua_pushlstring(L, files[i].data(), files[i].size());
    lua_rawseti(L, -2, static_cast<int>(i) + 1);
  }
  return ScriptGetHandle(L, lua_gettop(L));
}

LuaHandle q47app::findFirstFile(const char* directory, const char* pattern) {
  CFileFinder finder;
  finder.AddSearchDirectory(directory, false, 0);
  if (!finder.FindFirst(pattern)) return Nil();
  return Text(finder.GetFilePath());
}

LuaHandle q47app::findRandomFile(const char* directory, const char* pattern) {
  CFileFinder finder;
  finder.AddSearchDirectory(directory, true, 0);
  int count = 0;
  for (bool found = finder.FindFirst(pattern); found; found = finder.FindNext())
    if (!finder.IsDots()) ++count;
  if (count == 0) return Nil();
  int pick = std::rand() % count;
  for (bool found = finder.FindFirst(pattern); found; found = finder.FindNext()) {
    if (finder.IsDots()) continue;
    if (pick-- == 0) return Text(finder.GetFilePath());
  }
  return Nil();  // the tree changed between the two searches
}

bool q47app::fileExists(const char* name) { return FileExists(name); }

// --- options -------------------------------------------------------------------------

bool q47app::loadOptions(const char* name) {
  std::string file = name;
  if (!HasExtension(file)) file += ".q47cfg";
  return GetApplicationInstance()->LoadOptions(GetApplicationInstance()->FindFile(file));
}

bool q47app::saveOptions(const char* name, LuaHandle format) {
  return GetApplicationInstance()->SaveOptions(name, IsTextSaveMode(format));
}

bool q47app::clearOptions() {
  GetApplicationInstance()->ClearOptions();
  return true;
}

bool q47app::clearOption(const char* section, const char* key) {
  return GetApplicationInstance()->RemoveOption(section, key);
}

std::string q47app::getOption(const char* section, const char* key) {
  return GetApplicationInstance()->GetOption(section, key);
}

void q47app::setOption(const char* section, const char* key, const char* value) {
  GetApplicationInstance()->SetOption(section, key, value);
}

bool q47app::getOptionBool(const char* section, const char* key) {
  return GetApplicationInstance()->GetOptionBool(section, key);
}

void q47app::setOptionBool(const char* section, const char* key, bool value) {
  GetApplicationInstance()->SetOptionBool(section, key, value);
}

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

template <class Entries>
void q47app::CallForEach(const char* function, const Entries& entries) {
  for (const auto& entry : entries) {
    std::string section, key;
    SplitEntryKey(entry.first, section, key);
    CScopedLock lock(m_scriptManager->GetLock());
    m_scriptManager->CallFunction(function, section, key, entry.second);
  }
}

// The walks visit copies, so that the named function may change the
// options or translations it is shown.
void q47app::forEachOption(const char* function) {
  CallForEach(function, GetApplicationInstance()->GetOptionsCopy().GetEntries());
}

// --- time ----------------------------------------------------------------------------

double q47app::getSystemTime() { return static_cast<double>(std::time(nullptr)); }

int q47app::getTime() { return static_cast<int32_t>(GetGraphicsEngineInstance()->GetTime()); }

void q47app::setTime(int milliseconds) {
  GetGraphicsEngineInstance()->SetTime(static_cast<uint32_t>(milliseconds));
}

double q47app::getSpeed() { return GetGraphicsEngineInstance()->GetTimerSpeed(); }

void q47app::setSpeed(float factor) { GetGraphicsEngineInstance()->SetTimerSpeed(factor); }

// --- translations ----------------------------------------------------------------------

std::string q47app::getTranslatorFilename() { return GetApplicationInstance()->GetLanguageFileName(); }

bool q47app::loadTranslations(const char* name) { return GetApplicationInstance()->ReloadLanguage(name); }

bool q47app::loadSingleTranslation(const char* name) { return GetApplicationInstance()->LoadLanguage(name); }

bool q47app::saveTranslations(const char* name, LuaHandle format) {
  return GetApplicationInstance()->SaveLanguage(name, IsTextSaveMode(format));
}

bool q47app::setTranslation(const char* section, const char* key, const char* value) {
  CTranslationHook& table = GetApplicationInstance()->m_translationHook;
  table.Set(section, key, value);
  return table.Has(section, key);
}

bool q47app::clearTranslations() {
  CTranslationHook& table = GetApplicationInstance()->m_translationHook;
  table.Clear();
  return table.Count() == 0;
}

bool q47app::clearTranslation(const char* section, const char* key) {
  CTranslationHook& table = GetApplicationInstance()->m_translationHook;
  table.Remove(section, key);
  return !table.Has(section, key);
}

std::string q47app::translate(const char* section, const char* key) {
  return GetApplicationInstance()->Translate(std::string("#") + section + "#" + key);
}

std::string q47app::translateCode(const char* text) { return GetApplicationInstance()->Translate(text); }

void q47app::forEachTranslation(const char* function) {
  CallForEach(function, GetApplicationInstance()->m_translationHook.GetTableCopy().GetTable().GetEntries());
}

// --- system and dialogs -------------------------------------------------------------------

bool q47app::shellExecute(const char* operation, const char* file, const char* parameters,
                          const char* directory) {
  return Platform::ShellExecute(operation, file, parameters, directory);
}

LuaHandle q47app::urlEncode(const char* url) {
  std::string result;
  return Platform::CanonicalizeUrl(url, 0, kUrlCapacity, result) ? Text(result) : Nil();
}

LuaHandle q47app::urlDecode(const char* url) {
  std::string result;
  return Platform::CanonicalizeUrl(url, Platform::kUrlDecode | Platform::kUrlNoEncode, kUrlCapacity, result)
             ? Text(result)
             : Nil();
}

// The waits below let go of the calling state's lock, which a script's top
// level holds while its file runs: the thread waited for may need it (a
// continue function, a subscription) to get on, as it would inside
// OnStateRun, which runs without it.
void q47app::sleep(int milliseconds) {
  CScopedRelease unlocked(m_scriptManager->GetLock());
  Platform::Sleep(milliseconds > 0 ? static_cast<uint32_t>(milliseconds) : 0);
}

bool q47app::showMessageBoxYesNo(const char* text, const char* caption) {
  return Platform::MessageBox(text, caption, Platform::kMessageBoxYesNo) == Platform::kAnswerYes;
}

int q47app::showMessageBoxYesNoCancel(const char* text, const char* caption) {
  switch (Platform::MessageBox(text, caption, Platform::kMessageBoxYesNoCancel)) {
    case Platform::kAnswerYes:
      return 1;
    case Platform::kAnswerNo:
      return 2;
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
  return ThreadRegistry()->CreateThread(m_scriptManager, name, script, ClampPriority(priority), parameter,
                                        continueFunction);
}

std::string q47app::createPeriodicThread(const char* name, const char* script, int periodMs, int priority,
                                         LuaHandle parameter, const char* continueFunction) {
  return ThreadRegistry()->CreatePeriodicThread(m_scriptManager, name, script, periodMs, ClampPriority(priority),
                                                parameter, continueFunction);
}

bool q47app::threadExists(const char* name) { return ThreadRegistry()->ThreadExists(name); }

bool q47app::threadRunning(const char* name) { return ThreadRegistry()->IsThreadRunning(name); }

bool q47app::stopThread(const char* name) {
  CScopedRelease unlocked(m_scriptManager->GetLock());
  return ThreadRegistry()->StopThread(name);
}

bool q47app::stopAllThreads() {
  CScopedRelease unlocked(m_scriptManager->GetLock());
  return ThreadRegistry()->StopAllThreads();
}

int q47app::getNumberOfThreads() { return ThreadRegistry()->GetNumberOfThreads(); }

// The walks visit the names as they were when the walk began, without the
// registry lock: the named function may stop threads, and a stop waits for
// workers that may need the registry themselves.
void q47app::forEachThread(const char* function) {
  for (const std::string& name : ThreadRegistry()->GetThreadNames()) {
    CScopedLock lock(m_scriptManager->GetLock());
    m_scriptManager->CallFunction(function, name);
  }
}

bool q47app::createLock(const char* name) { return ThreadRegistry()->CreateLock(name); }

bool q47app::destroyLock(const char* name) { return ThreadRegistry()->DestroyLock(name); }

bool q47app::destroyAllLocks() { return ThreadRegistry()->DestroyAllLocks(); }

bool q47app::lockExists(const char* name) { return ThreadRegistry()->LockExists(name); }

bool q47app::lockGrab(const char* name) {
  CScopedRelease unlocked(m_scriptManager->GetLock());
  return ThreadRegistry()->LockGrab(name);
}

bool q47app::lockRelease(const char* name) { return ThreadRegistry()->LockRelease(name); }

void q47app::forEachLock(const char* function) {
  for (const std::string& name : ThreadRegistry()->GetLockNames()) {
    CScopedLock lock(m_scriptManager->GetLock());
    m_scriptManager->CallFunction(function, name);
  }
}

// --- debugging -----------------------------------------------------------------------------

void q47app::outputDebugString(const char* text) {
  Q47Platform::OutputDebugStringA((std::string(text) + "\n").c_str());
}

void q47app::debugBreak(const char* message) { throw CQ47Error(message, true); }

bool q47app::isDebugging() { return false; }

}  // namespace Q47

void RegisterAppModule(CScriptManager* manager) {
  using Q47::q47app;
  static const ScriptFunction<q47app> functions[] = {
      {"loadExtension", &q47app::loadExtension},
      {"unloadExtension", &q47app::unloadExtension},
      {"loadScript", &q47app::loadScript},
      {"runScriptBuffer", &q47app::runScriptBuffer},
      {"callScript", &q47app::callScript},
      {"callScript1", &q47app::callScript1},
      {"callScript2", &q47app::callScript2},
      {"callScript3", &q47app::callScript3},
      {"clearScriptData", &q47app::clearScriptData},
      {"getAppName", &q47app::getAppName},
      {"getAppCopyright", &q47app::getAppCopyright},
      {"getAppWebsite", &q47app::getAppWebsite},
      {"getAppMajorVersion", &q47app::getAppMajorVersion},
      {"getAppMinorVersion", &q47app::getAppMinorVersion},
      {"getAppBuildDate", &q47app::getAppBuildDate},
      {"getAppBuildTime", &q47app::getAppBuildTime},
      {"getExeFilePath", &q47app::getExeFilePath},
      {"getBasePath", &q47app::getBasePath},
      {"setBasePath", &q47app::setBasePath},
      {"addSearchPath", &q47app::addSearchPath},
      {"clearSearchPaths", &q47app::clearSearchPaths},
      {"clearAllSearchPaths", &q47app::clearAllSearchPaths},
      {"getFilenameFromFileSystem", &q47app::getFilenameFromFileSystem},
      {"getFilenameListFromFileSystem", &q47app::getFilenameListFromFileSystem},
      {"findFirstFile", &q47app::findFirstFile},
      {"findRandomFile", &q47app::findRandomFile},
      {"fileExists", &q47app::fileExists},
      {"loadOptions", &q47app::loadOptions},
      {"saveOptions", &q47app::saveOptions},
      {"clearOptions", &q47app::clearOptions},
      {"clearOption", &q47app::clearOption},
      {"getOption", &q47app::getOption},
      {"setOption", &q47app::setOption},
      {"getOptionBool", &q47app::getOptionBool},
      {"setOptionBool", &q47app::setOptionBool},
      {"getOptionLong", &q47app::getOptionLong},
      {"setOptionLong", &q47app::setOptionLong},
      {"getOptionDouble", &q47app::getOptionDouble},
      {"setOptionDouble", &q47app::setOptionDouble},
      {"forEachOption", &q47app::forEachOption},
      {"getSystemTime", &q47app::getSystemTime},
      {"getTime", &q47app::getTime},
      {"setTime", &q47app::setTime},
      {"getSpeed", &q47app::getSpeed},
      {"setSpeed", &q47app::setSpeed},
      {"getTranslatorFilename", &q47app::getTranslatorFilename},
      {"loadTranslations", &q47app::loadTranslations},
      {"loadSingleTranslation", &q47app::loadSingleTranslation},
      {"saveTranslations", &q47app::saveTranslations},
      {"setTranslation", &q47app::setTranslation},
      {"clearTranslations", &q47app::clearTranslations},
      {"clearTranslation", &q47app::clearTranslation},
      {"translate", &q47app::translate},
      {"translateCode", &q47app::translateCode},
      {"forEachTranslation", &q47app::forEachTranslation},
      {"shellExecute", &q47app::shellExecute},
      {"urlEncode", &q47app::urlEncode},
      {"urlDecode", &q47app::urlDecode},
      {"sleep", &q47app::sleep},
      {"showMessageBoxYesNo", &q47app::showMessageBoxYesNo},
      {"showMessageBoxYesNoCancel", &q47app::showMessageBoxYesNoCancel},
      {"showMessageBoxOk", &q47app::showMessageBoxOk},
      {"showMessageBoxOkCancel", &q47app::showMessageBoxOkCancel},
      {"showMessageBoxRetryCancel", &q47app::showMessageBoxRetryCancel},
      {"showBrowseDialog", &q47app::showBrowseDialog},
      {"showBrowseDialogEx", &q47app::showBrowseDialogEx},
      {"createThread", &q47app::createThread},
      {"createPeriodicThread", &q47app::createPeriodicThread},
      {"threadExists", &q47app::threadExists},
      {"threadRunning", &q47app::threadRunning},
      {"stopThread", &q47app::stopThread},
      {"stopAllThreads", &q47app::stopAllThreads},
      {"getNumberOfThreads", &q47app::getNumberOfThreads},
      {"forEachThread", &q47app::forEachThread},
      {"createLock", &q47app::createLock},
      {"destroyLock", &q47app::destroyLock},
      {"destroyAllLocks", &q47app::destroyAllLocks},
      {"lockExists", &q47app::lockExists},
      {"lockGrab", &q47app::lockGrab},
      {"lockRelease", &q47app::lockRelease},
      {"forEachLock", &q47app::forEachLock},
      {"outputDebugString", &q47app::outputDebugString},
      {"debugBreak", &q47app::debugBreak},
      {"isDebugging", &q47app::isDebugging},
  };
  static_assert(sizeof functions / sizeof functions[0] == 84, "q47app offers 84 functions");
  BindScriptModule(manager->GetLuaState(), manager->GetAppModule(), "Q47::q47app", "q47app", functions);
}
