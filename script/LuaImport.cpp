// The script globals `import` (native extension libraries) and
// `LuaDumpBinary` (source file to compiled chunk file).
#include <cstdint>
#include <cstdio>
#include <memory>

#include "LuaScriptFunctions.h"
#include "platform/DynamicLibrary.h"
#include "platform/FileBeside.h"
#include "LuaState.h"
#include "lauxlib.h"

namespace {

// The registry table of loaded extension libraries, shared with the host's
// extension loader; created on first use.
LuaHandle ImportModules(LuaState *state) {
  LuaHandle registry = state->GetRegistry();
  LuaHandle modules = registry.GetByName("ImportModules");
  if (modules.IsNil()) modules = registry.CreateTable("ImportModules", 0, 0);
  return modules;
}

int WriteChunkBlock(lua_State *, const void *block, size_t size, void *file) {
  return std::fwrite(block, size, 1, static_cast<FILE *>(file)) == 1;
}

}  // namespace

int LuaImport_import(LuaState *state) {
  lua_State *L = state->m_state;
  const char *name = LuaStackSlot(state, 1).GetString();
  LuaHandle modules = ImportModules(state);
  if (!modules.GetByName(name).IsNil()) {
    lua_pushboolean(L, 1);
    return 1;
  }
  void *module = Platform::LoadLibrary(name);
  if (!module) {
    lua_pushboolean(L, 0);
    return 1;
  }
  // A library without the export stays loaded, as the loader found it.
  auto registerModule =
      reinterpret_cast<Q47Lua_RegisterModuleFunction>(
          Platform::GetLibrarySymbol(module, "Q47Lua_RegisterModule"));
  if (!registerModule) {
    lua_pushboolean(L, 0);
    return 1;
  }
  registerModule(state);
  modules.SetNumber(name, static_cast<lua_Number>(reinterpret_cast<std::uintptr_t>(module)));
  lua_pushboolean(L, 1);
  return 1;
}

int LuaImport_DumpBinary(LuaState *state) {
  lua_State *L = state->m_state;
  const char *source = LuaStackSlot(state, 1).GetString();
  const char *destination = LuaStackSlot(state, 2).GetString();
  if (luaL_loadfile(L, source) != 0) {
    lua_pushboolean(L, 0);
    return 1;
  }
  // Written beside the file it replaces and renamed into place once whole: a
  // dump that fails leaves the old file, and a pipe or a device there is
  // refused, never opened.
  Platform::CFileBeside chunk;
  std::unique_ptr<FILE, int (*)(FILE *)> file(
      destination != nullptr && chunk.Open(destination) ? chunk.OpenStream() : nullptr, std::fclose);
  if (!file) {
    lua_pushboolean(L, 0);
    return 1;
  }
  lua_dump(L, WriteChunkBlock, file.get());
  bool written = std::ferror(file.get()) == 0;
  written = std::fclose(file.release()) == 0 && written && chunk.Commit();
  lua_pushboolean(L, written);
  return 1;
}
