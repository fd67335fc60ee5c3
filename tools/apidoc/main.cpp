// q47apidoc: writes the script module reference from the modules' rows, or
// checks that a folder holds it as the rows give it.
//
//   q47apidoc Q47IO_LIBRARY FOLDER            writes the pages into FOLDER
//   q47apidoc --check Q47IO_LIBRARY FOLDER    changes nothing
//
// Both say every fault on standard error and exit 1 when there is one: a row
// whose text is missing or wrong, and, when checking, a page that differs from
// the rows or a page of no module. Exit 2: the arguments or the extension
// library are unusable.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/script/ScriptClassBinder.h"
#include "host/script/ScriptManager.h"
#include "platform/DynamicLibrary.h"
#include "tools/apidoc/ApiReference.h"

namespace {

namespace fs = std::filesystem;

bool ReadFile(const fs::path& path, std::string& text) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::ostringstream content;
  content << file.rdbuf();
  text = content.str();
  return true;
}

// Beside the old page first, so that a failed write leaves it whole.
bool WriteFile(const fs::path& path, const std::string& text) {
  fs::path temporary = path;
  temporary += ".new";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    if (!(file << text) || !file.flush()) return false;
  }
  std::error_code error;
  fs::rename(temporary, path, error);
  return !error;
}

// The extension registers itself as the host's loader makes it: its export
// given the script state.
bool RegisterExtension(const char* library, LuaState* state) {
  void* handle = Platform::LoadLibrary(library);
  if (handle == nullptr) {
    std::fprintf(stderr, "q47apidoc: cannot load %s: %s\n", library, Platform::LastLibraryError());
    return false;
  }
  typedef void (*ModuleFunction)(LuaState* state);
  auto registerModule = reinterpret_cast<ModuleFunction>(Platform::GetLibrarySymbol(handle, "RegisterModule"));
  if (registerModule == nullptr) {
    std::fprintf(stderr, "q47apidoc: %s has no RegisterModule export\n", library);
    return false;
  }
  registerModule(state);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool check = argc == 4 && std::strcmp(argv[1], "--check") == 0;
  if (argc != (check ? 4 : 3)) {
    std::fprintf(stderr, "usage: q47apidoc [--check] Q47IO_LIBRARY FOLDER\n");
    return 2;
  }
  const char* library = argv[check ? 2 : 1];
  const fs::path folder = argv[check ? 3 : 2];

  CApiReference reference;
  CScriptManager manager;
  // The manager registered its modules while it was built; they register
  // once more, now reporting to the reference.
  ScriptSetModuleCatalog(manager.GetLuaState(), &reference);
  manager.RegisterModules();
  if (!RegisterExtension(library, manager.GetLuaState())) return 2;
  ScriptSetModuleCatalog(manager.GetLuaState(), nullptr);

  int faults = 0;
  for (const std::string& problem : reference.Problems()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    ++faults;
  }

  const auto pages = reference.Pages();
  if (!check) {
    std::error_code error;
    fs::create_directories(folder, error);
  }
  for (const auto& [name, text] : pages) {
    const fs::path path = folder / name;
    if (check) {
      std::string committed;
      if (!ReadFile(path, committed) || committed != text) {
        std::fprintf(stderr, "%s is not what the rows give: write the reference anew (target apidoc)\n",
                     path.c_str());
        ++faults;
      }
    } else if (!WriteFile(path, text)) {
      std::fprintf(stderr, "q47apidoc: cannot write %s\n", path.c_str());
      return 2;
    }
  }
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() == ".md" && pages.count(name) == 0) {
      std::fprintf(stderr, "%s is the page of no registered module\n", entry.path().c_str());
      ++faults;
    }
  }
  return faults == 0 ? 0 : 1;
}
