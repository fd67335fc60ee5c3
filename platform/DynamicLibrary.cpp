#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

namespace Platform {

namespace {
thread_local std::string t_lastError;

void *Remember(void *result) {
  if (!result) {
    const char *message = dlerror();
    t_lastError = message ? message : "unknown error";
  }
  return result;
}
}  // namespace

void *LoadLibrary(const char *path) {
  dlerror();
  return Remember(dlopen(path, RTLD_NOW | RTLD_LOCAL));
}

void *GetLibrarySymbol(void *library, const char *name) {
  dlerror();
  return Remember(library ? dlsym(library, name) : nullptr);
}

void FreeLibrary(void *library) {
  if (library) dlclose(library);
}

std::string LastLibraryError() { return t_lastError; }

}  // namespace Platform
