#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "core/threads/CriticalSection.h"
#include "host/app/FileFinder.h"
#include "host/app/Options.h"
#include "core/archive/TranslationHook.h"

// The process-wide application object: identity, start-up directory,
// options, search paths with their file finder, and the translation table.
//
// One process-wide re-entrant lock (GetLock) guards the options, the search
// paths, the language file name and the finder's search state; the
// operations below take it themselves.
class CApplication {
 public:
  CApplication();
  virtual ~CApplication();

  CApplication(const CApplication&) = delete;
  CApplication& operator=(const CApplication&) = delete;

  static const char* GetAppName();
  static int GetAppMajorVersion();
  static int GetAppMinorVersion();
  static const char* GetAppBuildDate();
  static const char* GetAppBuildTime();
  static const char* GetAppCopyright();
  static const char* GetAppWebsite();

  void PrintBanner() const;

  static CCriticalSection& GetLock();

  // Search paths and file lookup. Every change of the search paths reloads
  // the translation table from the current language file name.
  void AddSearchPath(const std::string& path, bool recursive, int32_t key);
  void ClearSearchPaths(int32_t key);
  void ClearAllSearchPaths();
  std::string FindFile(const std::string& name);
  int FindAllFiles(const std::string& name, std::vector<std::string>& list);
  std::string FindFileDirectory(const std::string& name);
  // Changes with every change of the search paths: lookups remembered
  // elsewhere are forgotten when it does.
  uint32_t GetSearchPathsVersion() const { return m_searchPathsVersion.load(); }

  // Options.
  static std::string MakeOptionKey(const std::string& section, const std::string& key);
  bool ClearOptions();
  bool RemoveOption(const std::string& section, const std::string& key);
  bool LoadOptions(const std::string& name);
  bool SaveOptions(const std::string& name, bool text);
  std::string GetOption(const std::string& section, const std::string& key);
  int GetOptionInt(const std::string& section, const std::string& key);
  double GetOptionDouble(const std::string& section, const std::string& key);
  bool GetOptionBool(const std::string& section, const std::string& key);
  void SetOption(const std::string& section, const std::string& key, const std::string& value);
  void SetOptionInt(const std::string& section, const std::string& key, int value);
  void SetOptionDouble(const std::string& section, const std::string& key, double value);
  void SetOptionBool(const std::string& section, const std::string& key, bool value);
  // A copy of the options, taken under the lock, for walks that call out.
  COptions GetOptionsCopy();

  // Languages and translation.
  bool LoadLanguage(const std::string& name);
  bool ReloadLanguage(const std::string& name);
  bool SaveLanguage(const std::string& name, bool text);
  bool TryTranslate(const std::string& text, std::string& out);
  std::string Translate(const std::string& text);
  std::string GetLanguageFileName();

  // The working directory when the program started; `main` sets it.
  std::string m_startupDirectory;

 private:
  COptions m_options;
  CFileFinder m_fileFinder;
  std::atomic<uint32_t> m_searchPathsVersion{0};

 public:
  CTranslationHook m_translationHook;
  // The current language file name; read by scripts.
  std::string m_languageFileName;
};

CApplication* GetApplicationInstance();
