#pragma once

#include <cstdint>
#include <string>

#include "script/LuaState.h"

// The failure of one script function called from host code: the text of the
// error value its protected call left. Only the call layer of CScriptManager
// throws and catches it; it never leaves a call.
class LuaError {
 public:
  explicit LuaError(const char* message) : m_message(message != nullptr ? message : "") {}
  const char* what() const { return m_message.c_str(); }

 private:
  std::string m_message;
};

// The argument place that holds no value: pushed as nil.
struct LuaNil {};

// Hands `use` a value of another script state as one that can be pushed on
// any: booleans, numbers and strings (by their text) as copies; anything else
// belongs to its own state and goes as nil.
template <class Use>
decltype(auto) WithPlainCopy(const LuaHandle& value, Use&& use) {
  if (value.IsBoolean()) return use(value.GetBoolean());
  if (value.IsNumber()) return use(static_cast<double>(value.GetNumber()));
  if (value.IsString()) return use(std::string(value.GetString(), value.StrLen()));
  return use(LuaNil());
}

// One argument of a call into script code, as it is pushed: nil, a string (nil
// for a null pointer), a number, a boolean or the value of a handle (nil when
// the handle belongs to another script state). Unsigned numbers keep their
// value (4294967295 stays 4294967295).
class LuaCallArgument {
 public:
  LuaCallArgument() : m_kind(kNil) {}
  LuaCallArgument(LuaNil) : m_kind(kNil) {}
  LuaCallArgument(const char* text) : m_kind(kString), m_text(text) {}
  // All of the text, zero bytes included.
  LuaCallArgument(const std::string& text) : m_kind(kString), m_text(text.c_str()), m_length(text.size()) {}
  LuaCallArgument(int32_t value) : m_kind(kNumber), m_number(value) {}
  LuaCallArgument(uint32_t value) : m_kind(kNumber), m_number(value) {}
  LuaCallArgument(float value) : m_kind(kNumber), m_number(value) {}
  LuaCallArgument(double value) : m_kind(kNumber), m_number(value) {}
  LuaCallArgument(bool value) : m_kind(kBoolean), m_boolean(value) {}
  LuaCallArgument(const LuaHandle& value) : m_kind(kHandle), m_handle(&value) {}

  void Push(lua_State* L) const;

 private:
  enum Kind { kNil, kString, kNumber, kBoolean, kHandle } m_kind;
  const char* m_text = nullptr;
  // Of a text given with its length; npos for a C string.
  size_t m_length = std::string::npos;
  lua_Number m_number = 0;
  bool m_boolean = false;
  const LuaHandle* m_handle = nullptr;
};

// Every call passes this many arguments: the given ones, then nil.
enum { kLuaCallArguments = 7 };

// One call of one script function. Holding the function's handle keeps the
// function alive while it runs.
class LuaFunctionCall {
 public:
  // Throws Q47Lua::LuaException "m_functionObj.IsFunction()" for a value that
  // is not a function.
  explicit LuaFunctionCall(const LuaHandle& function);

  // Calls with the seven arguments and one result requested. On a script
  // error writes "[SCRIPT ERROR] %s\n" on standard error and throws LuaError;
  // otherwise stores the truth value of the first result in *result when
  // result is not null. The stack top is back where it was however this ends.
  void operator()(const LuaCallArgument (&arguments)[kLuaCallArguments], bool* result);

 private:
  // Writes the "[SCRIPT ERROR]" line and throws the LuaError.
  [[noreturn]] static void Fail(const char* text);

  LuaHandle m_functionObj;
};
