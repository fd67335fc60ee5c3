// A minimal extension module for q47app's loadExtension and unloadExtension:
// registering offers one function and counts, unregistering takes the
// function away again and counts too.
#include "LuaState.h"

namespace {

int PluginGreet(LuaState* state) {
  lua_pushstring(state->m_state, "hello from the extension");
  return 1;
}

void Count(LuaState* state, const char* name) {
  LuaHandle globals = state->GetGlobals();
  LuaHandle count = globals.GetByName(name);
  globals.SetInteger(name, count.IsNumber() ? count.GetInteger() + 1 : 1);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void RegisterModule(LuaState* state) {
  Count(state, "AppPluginRegistered");
  state->GetGlobals().Register("AppPluginGreet", PluginGreet);
}

extern "C" __attribute__((visibility("default"))) void UnregisterModule(LuaState* state) {
  Count(state, "AppPluginUnregistered");
  state->GetGlobals().SetNil("AppPluginGreet");
}
