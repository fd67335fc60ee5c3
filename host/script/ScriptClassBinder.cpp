#include "host/script/ScriptClassBinder.h"

#include <cmath>

#include "script/ldo.h"
#include "script/lstate.h"

// --- what the dispatchers share -------------------------------------------------

namespace {

// Registry key of the state's flag telling whether its module objects exist.
// The flag is a userdata of the state, so it outlives the finalizers that run
// while the state closes.
const char kModulesAliveKey = 0;

bool* ModulesAliveFlag(lua_State* L) {
  lua_pushlightuserdata(L, const_cast<char*>(&kModulesAliveKey));
  lua_rawget(L, LUA_REGISTRYINDEX);
  auto* flag = static_cast<bool*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  if (flag != nullptr) return flag;
  flag = static_cast<bool*>(lua_newuserdata(L, sizeof(bool)));
  *flag = true;
  lua_pushlightuserdata(L, const_cast<char*>(&kModulesAliveKey));
  lua_pushvalue(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
  lua_pop(L, 1);
  return flag;
}

}  // namespace

void ScriptDetachModules(LuaState* state) {
  if (state == nullptr) return;
  lua_State* L = state->GetCState();
  LuaStackTopGuard topGuard(L);
  *ModulesAliveFlag(L) = false;
}

const ScriptBoundMember& ScriptCheckObject(lua_State* L) {
  const auto* bound = static_cast<const ScriptBoundMember*>(lua_touserdata(L, lua_upvalueindex(1)));
  if (!*bound->modulesAlive) luaL_error(L, "The module object of this function no longer exists.");
  switch (lua_type(L, 1)) {
    case LUA_TUSERDATA:
      // Only the module global's own box stands for the module object; any
      // other userdata, whatever its bytes hold, is refused unread.
      if (lua_touserdata(L, 1) == bound->box) return *bound;
      break;
    case LUA_TTABLE: {
      lua_pushstring(L, "__object");
      lua_gettable(L, 1);
      int type = lua_type(L, -1);
      if (type != LUA_TUSERDATA && type != LUA_TLIGHTUSERDATA)
        luaL_error(L, "The table does not have a userdata member called __object.");
      void* address = lua_touserdata(L, -1);
      lua_pop(L, 1);
      // The module global's own box stands for the object as it does
      // alone; a light userdata only by the object's exact address.
      if (type == LUA_TUSERDATA ? address == bound->box : address == bound->object) return *bound;
      break;
    }
    default:
      luaL_argerror(L, 1, "must be userdata or a table with a userdata member called __object");
  }
  luaL_argerror(L, 1, "not the module object of this function");
  return *bound;  // not reached: the argument error does not return
}

namespace {
thread_local lua_State* t_callingThread = nullptr;
}  // namespace

lua_State* ScriptCallingThread() { return t_callingThread; }

ScriptCallerScope::ScriptCallerScope(lua_State* L) : m_previous(t_callingThread) { t_callingThread = L; }

ScriptCallerScope::~ScriptCallerScope() { t_callingThread = m_previous; }

void ScriptMemoryError(lua_State* L) {
  luaD_throw(L, LUA_ERRMEM);
  std::abort();  // luaD_throw does not return
}

const char* const kScriptBadArgument = "bad argument";
const char* const kScriptNoInteger = "number has no integer representation";

void ScriptArgumentError(lua_State* L, int index, const char* detail) {
  luaL_argerror(L, index, detail);
  // The argument error never returns; this keeps the promise if it ever did.
  lua_error(L);
  std::abort();
}

int32_t ScriptNumberToInt(lua_Number number) { return luaO_numbertoint(number); }

uint32_t ScriptNumberToUnsigned(lua_Number number) { return luaO_numbertounsigned(number); }

void ScriptPushHandle(lua_State* L, const LuaHandle& value) {
  LuaState* state = value.GetState();
  if (state == nullptr || G(state->GetCState()) != G(L)) {
    lua_pushnil(L);
    return;
  }
  // Straight on to L: the thread the handle belongs to may be running
  // scripts on another host thread, and its stack is not ours to touch.
  LuaLockGuard lock(L);
  lua_pushnil(L);
  *(L->top - 1) = *value.GetTObject();
}

LuaHandle ScriptGetHandle(lua_State* L, int index) {
  // Module functions may keep the handle after the call (a queued state's
  // parameter, a subscription's user data), so it goes on the universe's own
  // wrapper, which lives as long as the values do, never on that of the
  // coroutine that happens to call.
  LuaState* state = LuaState::CastState(G(L)->mainthread);
  if (state == nullptr) state = LuaState::CastOrBorrowState(L);
  if (index > lua_gettop(L)) return LuaHandle(state);
  return LuaHandle(state, L->base + (index - 1));
}

// --- ScriptClassBinder ----------------------------------------------------------

namespace {

// Registry key of the reference tool's catalogue. A text, not an address: an
// extension module's copy of this file must find the same entry.
const char kModuleCatalogKey[] = "Q47ScriptModuleCatalog";

ScriptModuleCatalog* ModuleCatalog(lua_State* L) {
  lua_pushstring(L, kModuleCatalogKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  auto* catalog = lua_type(L, -1) == LUA_TLIGHTUSERDATA ? static_cast<ScriptModuleCatalog*>(lua_touserdata(L, -1))
                                                         : nullptr;
  lua_pop(L, 1);
  return catalog;
}

}  // namespace

void ScriptSetModuleCatalog(LuaState* state, ScriptModuleCatalog* catalog) {
  lua_State* L = state->GetCState();
  lua_pushstring(L, kModuleCatalogKey);
  if (catalog != nullptr)
    lua_pushlightuserdata(L, catalog);
  else
    lua_pushnil(L);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

ScriptClassBinder::ScriptClassBinder(LuaState* state, void* object, const char* className)
    : m_state(state), m_object(object), m_catalog(ModuleCatalog(state->GetCState())) {
  std::string metaTableName = std::string(className) + "_MetaTable";
  m_metaTable = m_state->GetGlobals().CreateTable(metaTableName.c_str());
  m_metaTable.SetObject("__index", m_metaTable);

  lua_State* L = m_state->GetCState();
  void* block = lua_newuserdata(L, sizeof(void*));
  std::memcpy(block, &m_object, sizeof(void*));
  m_box = LuaHandle(m_state, -1);
  // The registry keeps the box alive when a script drops the global, so that
  // its address never comes to name another userdata.
  lua_pushboolean(L, 1);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

void ScriptClassBinder::RegisterFunction(const ScriptFunctionRow& row) { RegisterFunction(row, m_object); }

void ScriptClassBinder::RegisterFunction(const ScriptFunctionRow& row, void* object) {
  lua_State* L = m_state->GetCState();
  auto* bound = static_cast<ScriptBoundMember*>(lua_newuserdata(L, sizeof(ScriptBoundMember)));
  std::memcpy(bound->member, row.member, sizeof bound->member);
  bound->object = object;
  bound->box = m_box.GetUserData();
  bound->modulesAlive = ModulesAliveFlag(L);
  m_metaTable.RegisterClosure(row.name, row.dispatcher, 1);
  if (m_catalog != nullptr) m_rows.push_back(&row);
}

void ScriptClassBinder::BindObject(const char* globalName, const ScriptModuleText& text) {
  m_box.SetMetaTable(m_metaTable);
  m_state->GetGlobals().SetObject(globalName, m_box);
  if (m_catalog != nullptr) m_catalog->AddModule(globalName, text, m_rows.data(), m_rows.size());
}
