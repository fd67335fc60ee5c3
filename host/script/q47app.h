#pragma once

#include <string>

#include "host/script/ScriptModule.h"
#include "script/LuaState.h"

namespace Q47 {

// The script module q47app: scripts reach the application object (identity,
// paths, files, options, translations) and their script manager (scripts,
// calls, extension modules) through it, and the process-wide registry of
// script threads and named locks, shared by every script state.
class q47app : public CScriptModule {
 public:
  using CScriptModule::CScriptModule;

  // Scripts and extension modules.
  bool loadExtension(const char* name);
  bool unloadExtension(const char* name);
  bool loadScript(const char* name);
  bool runScriptBuffer(std::string buffer, const char* name);
  bool callScript(const char* name);
  bool callScript1(const char* name, LuaHandle a);
  bool callScript2(const char* name, LuaHandle a, LuaHandle b);
  bool callScript3(const char* name, LuaHandle a, LuaHandle b, LuaHandle c);
  void clearScriptData(const char* name);

  // Identity.
  const char* getAppName();
  const char* getAppCopyright();
  const char* getAppWebsite();
  int getAppMajorVersion();
  int getAppMinorVersion();
  const char* getAppBuildDate();
  const char* getAppBuildTime();

  // Working directory, search paths and file lookup.
  std::string getExeFilePath();
  std::string getBasePath();
  void setBasePath(const char* path);
  void addSearchPath(const char* path, bool recursive, int priority);
  void clearSearchPaths(int priority);
  void clearAllSearchPaths();
  LuaHandle getFilenameFromFileSystem(const char* name);
  LuaHandle getFilenameListFromFileSystem(const char* name);
  LuaHandle findFirstFile(const char* directory, const char* pattern);
  LuaHandle findRandomFile(const char* directory, const char* pattern);
  bool fileExists(const char* name);

  // Options.
  bool loadOptions(const char* name);
  bool saveOptions(const char* name, LuaHandle format);
  bool clearOptions();
  bool clearOption(const char* section, const char* key);
  std::string getOption(const char* section, const char* key);
  void setOption(const char* section, const char* key, const char* value);
  bool getOptionBool(const char* section, const char* key);
  void setOptionBool(const char* section, const char* key, bool value);
  int getOptionLong(const char* section, const char* key);
  void setOptionLong(const char* section, const char* key, int value);
  double getOptionDouble(const char* section, const char* key);
  void setOptionDouble(const char* section, const char* key, double value);
  void forEachOption(const char* function);

  // Time.
  double getSystemTime();
  int getTime();
  void setTime(int milliseconds);
  double getSpeed();
  void setSpeed(float factor);

  // Translations.
  std::string getTranslatorFilename();
  bool loadTranslations(const char* name);
  bool loadSingleTranslation(const char* name);
  bool saveTranslations(const char* name, LuaHandle format);
  bool setTranslation(const char* section, const char* key, const char* value);
  bool clearTranslations();
  bool clearTranslation(const char* section, const char* key);
  std::string translate(const char* section, const char* key);
  std::string translateCode(const char* text);
  void forEachTranslation(const char* function);

  // System, dialogs.
  bool shellExecute(const char* operation, const char* file, const char* parameters, const char* directory);
  LuaHandle urlEncode(const char* url);
  LuaHandle urlDecode(const char* url);
  void sleep(int milliseconds);
  bool showMessageBoxYesNo(const char* text, const char* caption);
  int showMessageBoxYesNoCancel(const char* text, const char* caption);
  void showMessageBoxOk(const char* text, const char* caption);
  bool showMessageBoxOkCancel(const char* text, const char* caption);
  bool showMessageBoxRetryCancel(const char* text, const char* caption);
  LuaHandle showBrowseDialog(const char* title, bool includeFiles, LuaHandle root);
  LuaHandle showBrowseDialogEx(const char* title, bool includeFiles, bool editBox, LuaHandle root);

  // Script threads and named locks.
  std::string createThread(const char* name, const char* script, int priority, LuaHandle parameter,
                           const char* continueFunction);
  std::string createPeriodicThread(const char* name, const char* script, int periodMs, int priority,
                                   LuaHandle parameter, const char* continueFunction);
  bool threadExists(const char* name);
  bool threadRunning(const char* name);
  bool stopThread(const char* name);
  bool stopAllThreads();
  int getNumberOfThreads();
  void forEachThread(const char* function);
  bool createLock(const char* name);
  bool destroyLock(const char* name);
  bool destroyAllLocks();
  bool lockExists(const char* name);
  bool lockGrab(const char* name);
  bool lockRelease(const char* name);
  void forEachLock(const char* function);

  // Debugging.
  void outputDebugString(const char* text);
  void debugBreak(const char* message);
  bool isDebugging();

 private:
  LuaState* GetState() const;
  LuaHandle Nil() const;
  LuaHandle Text(const std::string& text) const;
  // The name as loadExtension and unloadExtension look it up: "/"
  // separators, the platform's library extension, resolved on the search
  // paths; empty when nowhere.
  std::string ResolveExtension(const char* name) const;
  // Calls the named function of the calling state once per entry, under the
  // calling manager's lock.
  template <class Entries>
  void CallForEach(const char* function, const Entries& entries);
};

}  // namespace Q47

// Registers Q47::q47app into the manager's script state (global "q47app").
void RegisterAppModule(CScriptManager* manager);
