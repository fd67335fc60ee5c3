// A minimal extension library for the import tests: counts how often it was
// registered and offers one function.
#include "LuaState.h"

namespace {

int PluginAdd(LuaState *state) {
  lua_pushnumber(state->m_state,
                 LuaStackSlot(state, 1).GetNumber() + LuaStackSlot(state, 2).GetNumber());
  return 1;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void Q47Lua_RegisterModule(LuaState *state) {
  LuaHandle globals = state->GetGlobals();
  LuaHandle count = globals.GetByName("PluginRegisterCount");
  globals.SetInteger("PluginRegisterCount", count.IsNumber() ? count.GetInteger() + 1 : 1);
  globals.Register("PluginAdd", PluginAdd);
}
