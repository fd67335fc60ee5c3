#pragma once

namespace Platform {

// Shared libraries loaded at run time: extension modules, `import` and
// `loadlib`. Handles are opaque; a null handle means failure, and
// LastLibraryError() then tells why.
void *LoadLibrary(const char *path);
void *GetLibrarySymbol(void *library, const char *name);
void FreeLibrary(void *library);

// The loader's message for the last failure on this thread ("" when none),
// kept until the thread's next failure.
const char *LastLibraryError();

}  // namespace Platform
