// The two entry points the host looks up by name when a script loads or
// unloads the extension, each given the calling script state.
#include "q47io/q47io.h"

namespace {
// Stateless, so one object serves every script state that loads the extension.
Q47::q47io g_module;
}  // namespace

extern "C" __attribute__((visibility("default"))) void RegisterModule(LuaState* state) {
  Q47::RegisterIoModule(state, &g_module);
}

extern "C" __attribute__((visibility("default"))) void UnregisterModule(LuaState* state) {
  state->GetGlobals().SetNil("q47io");
}
