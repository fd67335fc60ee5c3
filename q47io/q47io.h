#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/script/ScriptClassBinder.h"

namespace Q47 {

// A text result that may be missing: nil for the script then.
struct OptionalText {
  bool present;
  std::string text;
};

// A list of texts, given to the script as a new table from key 1.
struct TextList {
  std::vector<std::string> items;
};

// The script object q47io of the file-system extension: folders, files, their
// attributes, paths, drives and disk space. It keeps no state: every call
// works on the file system as it is at that moment, and every result is made
// on the stack of the script that calls.
class q47io {
 public:
  std::string help();
  bool pathCreate(const char* path);
  bool pathRemove(const char* path);
  OptionalText getCurrentPath();
  void setCurrentPath(const char* path);
  bool fileExists(const char* path);
  std::string extractExtension(const char* path);
  std::string extractFilename(const char* path);
  OptionalText findOnPath(const char* name);
  int getDriveNumber(const char* path);
  bool isDirectory(const char* path);
  bool isRelative(const char* path);
  bool isUNC(const char* path);
  bool isURL(const char* path);
  int64_t getFileSize(const char* path);
  bool deleteFile(const char* path);
  bool copyFile(const char* from, const char* to);
  bool moveFile(const char* from, const char* to);
  bool setNormal(const char* path);
  bool isNormal(const char* path);
  bool setHidden(const char* path);
  bool isHidden(const char* path);
  bool setReadOnly(const char* path);
  bool isReadOnly(const char* path);
  bool setSystem(const char* path);
  bool isSystem(const char* path);
  TextList getDriveNames();
  uint64_t getFreeSpace(const char* path, uint32_t divisor);
  uint64_t getTotalSpace(const char* path, uint32_t divisor);
};

// Backslashes become "/", "/./" becomes "/" and doubled separators collapse
// (a leading "\\" of a network path too).
std::string NormaliseIoPath(std::string path);

// Binds the object's 29 functions and the global "q47io" into the state.
void RegisterIoModule(LuaState* state, q47io* object);

}  // namespace Q47

template <>
struct ScriptResult<Q47::OptionalText> {
  static constexpr const char* kScriptType = "string or nil";
  static void Push(lua_State* L, const Q47::OptionalText& value) {
    if (value.present)
      lua_pushlstring(L, value.text.data(), value.text.size());
    else
      lua_pushnil(L);
  }
};

template <>
struct ScriptResult<Q47::TextList> {
  static constexpr const char* kScriptType = "table";
  static void Push(lua_State* L, const Q47::TextList& value) {
    lua_newtable(L);
    int key = 1;
    for (const std::string& item : value.items) {
      lua_pushnumber(L, key++);
      lua_pushlstring(L, item.data(), item.size());
      lua_settable(L, -3);
    }
  }
};
