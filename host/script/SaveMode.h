#pragma once

#include <string>

#include "script/LuaState.h"

// The mode argument of the save functions: only the exact string "TEXT" asks
// for text records; any other value, or none, for the binary form.
inline bool IsTextSaveMode(const LuaHandle& mode) {
  return mode.IsString() && std::string(mode.GetString(), mode.StrLen()) == "TEXT";
}

// What every save's reference says of the file it replaces and of the text
// form, which has no escapes; the guide's Files page has the whole rule.
#define Q47_SAVE_BESIDE                                                                                   \
  "a file of that name is replaced only once the new one, written beside it, is whole ([saves replace a file " \
  "only when whole](../guide/files.md#saves-replace-a-file-only-when-whole))"
#define Q47_TEXT_SAVE_LIMIT                                                                                  \
  Q47_SAVE_BESIDE "; in text form a value that would not read back as it was (one that begins with white " \
  "space or a double quote, say) fails the save ([what a text file can " \
  "hold](../guide/files.md#what-a-text-file-can-hold))"
