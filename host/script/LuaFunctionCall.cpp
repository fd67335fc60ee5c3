/*
 * Pushes a function and its fixed row of arguments, runs them in a protected call and turns a
 * failure into a printed line and a LuaError. The stack guard is made before the first push, so it
 * also restores the top while an error is thrown.
 */
#include "host/script/LuaFunctionCall.h"

#include <cstdio>

#include "host/script/ScriptClassBinder.h"

void LuaCallArgument::Push(lua_State* L) const {
  switch (m_kind) {
    case kNil: lua_pushnil(L); break;
    case kString:
      if (m_length != std::string::npos)
        lua_pushlstring(L, m_text, m_length);
      else
        PushStringOrNil(L, m_text);
      break;
    case kNumber: lua_pushnumber(L, m_number); break;
    case kBoolean: lua_pushboolean(L, m_boolean); break;
    case kHandle: ScriptPushHandle(L, *m_handle); break;
  }
}

void LuaFunctionCall::Fail(const char* text) {
  LuaError error(text);
  std::fprintf(stderr, "[SCRIPT ERROR] %s\n", error.what());
  std::fflush(stderr);
  throw error;
}

LuaFunctionCall::LuaFunctionCall(const LuaHandle& function) : m_functionObj(function) {
  if (!m_functionObj.IsFunction()) throw Q47Lua::LuaException("m_functionObj.IsFunction()");
}

void LuaFunctionCall::operator()(const LuaCallArgument (&arguments)[kLuaCallArguments], bool* result) {
  lua_State* L = m_functionObj.GetState()->GetCState();
  LuaStackTopGuard topGuard(L);
  // Calls nested through host functions may exhaust the stack; the pushes
  // below do not check for room themselves.
  if (!lua_checkstack(L, kLuaCallArguments + 1)) Fail("stack overflow");
  // lua_pcall expects the function below its arguments: eight values in all, the room checked
  // above.
  m_functionObj.Push();
  for (const LuaCallArgument& argument : arguments) argument.Push(L);
  // An error value that is neither a string nor a number, such as a table, reads as null here,
  // which LuaError turns into an empty text.
  if (lua_pcall(L, kLuaCallArguments, 1, 0) != 0) Fail(lua_tostring(L, -1));
  if (result != nullptr) *result = lua_toboolean(L, -1) != 0;
}
