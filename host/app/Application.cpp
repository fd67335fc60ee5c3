/*
 * Holds the application-wide services: build identity, file lookup, options and translation.
 * Lookup tries a name as given, then the search paths, and the language functions find their files
 * through it. A change to the search paths therefore raises a version number and reloads the
 * current language. Options and translations are reached by keys made from a section and a key.
 */
#include "host/app/Application.h"

#include <cstdio>
#include <ctime>

#include "host/app/DirectoryCopier.h"
#include "core/Singleton.h"
#include "core/Utilities.h"
#include "platform/FileSystem.h"

namespace {

const char kRule[] = "---------------------------------------------------------\n";

}  // namespace

CApplication* GetApplicationInstance() { return GetSingleton<CApplication>(); }

CApplication::CApplication() = default;

CApplication::~CApplication() = default;

const char* CApplication::GetAppName() { return "Q47"; }
int CApplication::GetAppMajorVersion() { return 1; }
int CApplication::GetAppMinorVersion() { return 11; }
// The compiler fills in the date and time when it compiles this source file, so a build that
// recompiles only other files leaves them unchanged.
const char* CApplication::GetAppBuildDate() { return __DATE__; }
const char* CApplication::GetAppBuildTime() { return __TIME__; }
const char* CApplication::GetAppCopyright() { return "Copyright (C) 2007-2026 The Q47 Developers"; }
const char* CApplication::GetAppWebsite() { return "https://q47.example.org"; }

void CApplication::PrintBanner() const {
  time_t now = time(nullptr);
  fputs(kRule, stderr);
  fprintf(stderr, "- %s %i.%i %s\n", GetAppName(), GetAppMajorVersion(), GetAppMinorVersion(), GetAppCopyright());
  fputs(kRule, stderr);
  fprintf(stderr, "- Build: %s %s\n", GetAppBuildDate(), GetAppBuildTime());
  // No newline in the format, because the text from ctime already ends with one.
  fprintf(stderr, "- Run: %s", ctime(&now));
  fprintf(stderr, "- Visit %s for more information...\n", GetAppWebsite());
  fputs(kRule, stderr);
}

// One lock serves the whole class and is created on first use. It must be re-entrant:
// AddSearchPath holds it while calling ReloadLanguage, which takes it again and calls
// FindAllFiles, which takes it a third time.
CCriticalSection& CApplication::GetLock() {
  static CCriticalSection lock(ELockRank::kApplication);
  return lock;
}

// --- search paths and file lookup ---------------------------------------------

void CApplication::AddSearchPath(const std::string& path, bool recursive, int32_t key) {
  CScopedLock lock(GetLock());
  m_fileFinder.AddSearchDirectory(path, recursive, key);
  ++m_searchPathsVersion;
  // The new path may contain further files for the current language. The result is ignored, since
  // finding none does not make adding the path a failure.
  ReloadLanguage(m_languageFileName);
}

void CApplication::ClearSearchPaths(int32_t key) {
  CScopedLock lock(GetLock());
  m_fileFinder.RemoveSearchPriority(key);
  ++m_searchPathsVersion;
  ReloadLanguage(m_languageFileName);
}

void CApplication::ClearAllSearchPaths() {
  CScopedLock lock(GetLock());
  m_fileFinder.ClearSearchDirectories();
  ++m_searchPathsVersion;
  ReloadLanguage(m_languageFileName);
}

std::string CApplication::FindFile(const std::string& name) {
  CScopedLock lock(GetLock());
  // A name that exists as given wins over the search paths; an empty result means it was found
  // nowhere.
  if (FileExists(name)) return name;
  if (m_fileFinder.FindFirst(name)) return m_fileFinder.GetFilePath();
  return std::string();
}

int CApplication::FindAllFiles(const std::string& name, std::vector<std::string>& list) {
  CScopedLock lock(GetLock());
  // The list is replaced, not extended. A direct match comes first, then the finder's matches in
  // its order, so one direct match and two found ones return 3. Repeats are not filtered out.
  list.clear();
  if (FileExists(name)) list.push_back(name);
  // The finder keeps its position between calls, so the lock must cover the whole loop; another
  // search started midway would disturb it.
  for (bool found = m_fileFinder.FindFirst(name); found; found = m_fileFinder.FindNext())
    list.push_back(m_fileFinder.GetFilePath());
  m_fileFinder.Close();
  return static_cast<int>(list.size());
}

std::string CApplication::FindFileDirectory(const std::string& name) { return GetDirectory(FindFile(name)); }

// --- options ---------------------------------------------------------------------

std::string CApplication::MakeOptionKey(const std::string& section, const std::string& key) {
  return CLanguage::MakeKey(section, key);
}

bool CApplication::ClearOptions() {
  CScopedLock lock(GetLock());
  m_options.Clear();
  return true;
}

bool CApplication::RemoveOption(const std::string& section, const std::string& key) {
  CScopedLock lock(GetLock());
  std::string stored = MakeOptionKey(section, key);
  m_options.Remove(stored);
  // Success means the option is absent afterwards, so removing one that never existed also returns
  // true.
  return !m_options.Has(stored);
}

bool CApplication::LoadOptions(const std::string& name) {
  CScopedLock lock(GetLock());
  // Read into a document of its own, so that a file that is missing or does
  // not read leaves the options as they were.
  COptions loaded;
  if (!loaded.Load(name)) return false;
  // Replaces the whole set instead of merging: an option missing from the file is gone after
  // loading.
  m_options = loaded;
  return true;
}

bool CApplication::SaveOptions(const std::string& name, bool text) {
  CScopedLock lock(GetLock());
  return m_options.Save(name, text);
}

std::string CApplication::GetOption(const std::string& section, const std::string& key) {
  CScopedLock lock(GetLock());
  std::string value;
  // The empty string set above is the answer when Get writes nothing, so a caller cannot tell a
  // missing option from an empty one. The typed getters work the same way with 0, 0.0 and false.
  m_options.Get(MakeOptionKey(section, key), value);
  return value;
}

int CApplication::GetOptionInt(const std::string& section, const std::string& key) {
  CScopedLock lock(GetLock());
  int value = 0;
  m_options.GetInt(MakeOptionKey(section, key), value);
  return value;
}

double CApplication::GetOptionDouble(const std::string& section, const std::string& key) {
  CScopedLock lock(GetLock());
  double value = 0.0;
  m_options.GetDouble(MakeOptionKey(section, key), value);
  return value;
}

bool CApplication::GetOptionBool(const std::string& section, const std::string& key) {
  CScopedLock lock(GetLock());
  bool value = false;
  m_options.GetBool(MakeOptionKey(section, key), value);
  return value;
}

void CApplication::SetOption(const std::string& section, const std::string& key, const std::string& value) {
  CScopedLock lock(GetLock());
  m_options.Set(MakeOptionKey(section, key), value);
}

void CApplication::SetOptionInt(const std::string& section, const std::string& key, int value) {
  CScopedLock lock(GetLock());
  m_options.SetInt(MakeOptionKey(section, key), value, false);
}

void CApplication::SetOptionDouble(const std::string& section, const std::string& key, double value) {
  CScopedLock lock(GetLock());
  m_options.SetDouble(MakeOptionKey(section, key), value);
}

void CApplication::SetOptionBool(const std::string& section, const std::string& key, bool value) {
  CScopedLock lock(GetLock());
  m_options.SetBool(MakeOptionKey(section, key), value);
}

COptions CApplication::GetOptionsCopy() {
  CScopedLock lock(GetLock());
  // The copy is made before the lock is released, so the caller can read it without locking.
  return m_options;
}

// --- languages and translation --------------------------------------------------

bool CApplication::LoadLanguage(const std::string& name) {
  CScopedLock lock(GetLock());
  // The extension is added only where there is none: "english" becomes "english.q47language".
  m_languageFileName = HasExtension(name) ? name : name + ".q47language";
  m_languageFileName = FindFile(m_languageFileName);
  // Stops before the hook is touched, so translations loaded earlier stay in use.
  if (m_languageFileName.empty()) return false;
  // Loads just the one file that FindFile chose, whereas ReloadLanguage loads every match.
  return m_translationHook.LoadFile(m_languageFileName);
}

bool CApplication::ReloadLanguage(const std::string& name) {
  CScopedLock lock(GetLock());
  std::string workingDirectory = Platform::GetCurrentDirectory();
  // Drops the directory that LoadLanguage stored, so that the search covers all the paths again
  // and not just the file found before.
  m_languageFileName = GetFileName(name) + ".q47language";
  std::vector<std::string> files;
  // With no file found, the translations in use are left alone.
  if (FindAllFiles(m_languageFileName, files) == 0) return false;
  // Found names are relative to the working directory unless a search path
  // was absolute; an absolute name must stay as it is.
  for (std::string& file : files) {
    // With "/app" as the working directory, "lang/a.q47language" becomes
    // "/app/lang/a.q47language". If the directory is unknown, the name stays relative.
    if (!workingDirectory.empty() && CDirectoryCopier::IsRelativePath(file)) file = workingDirectory + "/" + file;
  }
  return m_translationHook.LoadFiles(files);
}

bool CApplication::SaveLanguage(const std::string& name, bool text) { return m_translationHook.SaveFile(name, text); }

bool CApplication::TryTranslate(const std::string& text, std::string& out) {
  CScopedLock lock(GetLock());
  return m_translationHook.Translate(text, out);
}

std::string CApplication::Translate(const std::string& text) {
  std::string translation;
  // Text without a translation comes back unchanged, so the result can be shown either way.
  // TryTranslate does the locking.
  return TryTranslate(text, translation) ? translation : text;
}

std::string CApplication::GetLanguageFileName() {
  CScopedLock lock(GetLock());
  return m_languageFileName;
}
