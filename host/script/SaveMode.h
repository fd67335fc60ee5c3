#pragma once

#include <string>

#include "script/LuaState.h"

// The mode argument of the save functions: only the exact string "TEXT" asks
// for text records; any other value, or none, for the binary form.
inline bool IsTextSaveMode(const LuaHandle& mode) {
  return mode.IsString() && std::string(mode.GetString(), mode.StrLen()) == "TEXT";
}
