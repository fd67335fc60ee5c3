#include "platform/DynamicLibrary.h"

#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

namespace Platform {

namespace {
// Plain characters: a thread_local string would register its destructor on
// the thread's first failed load, which aborts the process when no memory is
// left for the registration. Room for a message about the longest path.
thread_local char t_lastError[PATH_MAX + 256];

void *Remember(void *result) {
  if (!result) {
    const char *message = dlerror();
    std::snprintf(t_lastError, sizeof t_lastError, "%s", message ? message : "unknown error");
  }
  return result;
}
}  // namespace

// A path that names something other than a plain file (a pipe, a device, a
// folder) is refused at once: the loader would wait on a pipe nobody writes.
void *LoadLibrary(const char *path) {
  struct stat info;
  if (path != nullptr && std::strchr(path, '/') != nullptr && stat(path, &info) == 0 && !S_ISREG(info.st_mode)) {
    std::snprintf(t_lastError, sizeof t_lastError, "%s: not a plain file", path);
    return nullptr;
  }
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

const char *LastLibraryError() { return t_lastError; }

}  // namespace Platform
