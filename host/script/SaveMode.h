#pragma once

#include <string>

#include "script/LuaState.h"

// The mode argument of the save functions: only the exact string "TEXT" asks
// for text records; any other value, or none, for the binary form.
inline bool IsTextSaveMode(const LuaHandle& mode) {
  return mode.IsString() && std::string(mode.GetString(), mode.StrLen()) == "TEXT";
}

// What every save's reference says of the text form, which has no escapes;
// the guide's files page tells the whole rule once, and the text links it.
#define Q47_TEXT_SAVE_LIMIT                                                                             \
  "in text form, a value that begins with white space or a double quote, holds a double quote beside white " \
  "space, or begins with // or /* and holds no white space cannot be read back and fails the save ([What a "  \
  "text file can hold](../guide/files.md#what-a-text-file-can-hold)); save such texts in binary form, or "    \
  "hex-encoded"

// What every save's reference says of the file it writes over; the guide's
// files page tells the whole rule once.
#define Q47_SAVE_BESIDE                                                                                        \
  "the file is written beside and renamed into place, and a file there (the one a link there leads to) keeps " \
  "its owner and permissions; a pipe, a device or a folder there, and a file the user may not write "         \
  "(read-only) or whose owner it could not keep (another user's) are refused and left as they were (see "     \
  "[Writing beside a file](../guide/files.md#writing-beside-a-file))"
