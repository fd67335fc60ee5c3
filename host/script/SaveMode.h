#pragma once

#include <string>

#include "script/LuaState.h"

// The mode argument of the save functions: only the exact string "TEXT" asks
// for text records; any other value, or none, for the binary form.
inline bool IsTextSaveMode(const LuaHandle& mode) {
  return mode.IsString() && std::string(mode.GetString(), mode.StrLen()) == "TEXT";
}

// What every save's reference says of the text form, which has no escapes.
// The file is written beside the old one and renamed over it once whole; both
// rules are told once, on the guide's files page, which the texts link.
#define Q47_TEXT_SAVE_LIMIT                                                                             \
  "the new file is written beside the old one and renamed over it once whole ([Writing beside a "           \
  "file](../guide/files.md#writing-beside-a-file)); in text form, a value that begins with white space or a "  \
  "double quote, holds a double quote beside white space, or begins with // or /* and holds no white space "   \
  "cannot be read back and fails the save ([What a text file can hold]"                                       \
  "(../guide/files.md#what-a-text-file-can-hold)); save such texts in binary form, or hex-encoded"
