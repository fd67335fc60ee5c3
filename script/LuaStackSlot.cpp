/*
 * Reads and tests the value at one stack position by passing the stored index to the Lua C API on
 * each call, with nothing cached. A negative index therefore follows the top: a slot at -1 names a
 * different value after any push. Type tests leave the stack as it is, but string reads can
 * convert the value in place, and a few getters throw LuaException on a wrong type.
 */
#include "LuaStackSlot.h"

#include "LuaState.h"
#include "lobject.h"

using Q47Lua::LuaException;

lua_State *LuaStackSlot::GetCState() const { return m_state->m_state; }

int LuaStackSlot::GetType() const { return lua_type(m_state->m_state, m_stackIndex); }
const char *LuaStackSlot::GetTypeName() const {
  return lua_typename(m_state->m_state, GetType());
}
bool LuaStackSlot::IsNone() const { return GetType() == LUA_TNONE; }
// An omitted argument is none, not nil: with one argument passed, slot 2 gives false here and true
// from IsNone.
bool LuaStackSlot::IsNil() const { return GetType() == LUA_TNIL; }
bool LuaStackSlot::IsBoolean() const { return GetType() == LUA_TBOOLEAN; }
// Follows Lua's coercion, so the string "10" passes here although GetType reports a string;
// likewise the number 10 passes IsString.
bool LuaStackSlot::IsNumber() const { return lua_isnumber(m_state->m_state, m_stackIndex) != 0; }
bool LuaStackSlot::IsString() const { return lua_isstring(m_state->m_state, m_stackIndex) != 0; }
bool LuaStackSlot::IsWString() const { return lua_iswstring(m_state->m_state, m_stackIndex) != 0; }
bool LuaStackSlot::IsTable() const { return GetType() == LUA_TTABLE; }
bool LuaStackSlot::IsFunction() const { return GetType() == LUA_TFUNCTION; }
bool LuaStackSlot::IsCFunction() const { return lua_iscfunction(m_state->m_state, m_stackIndex) != 0; }
bool LuaStackSlot::IsUserData() const { return lua_isuserdata(m_state->m_state, m_stackIndex) != 0; }
bool LuaStackSlot::IsLightUserData() const { return GetType() == LUA_TLIGHTUSERDATA; }

lua_Number LuaStackSlot::GetNumber() const { return lua_tonumber(m_state->m_state, m_stackIndex); }
// A value that does not convert reads as 0, so only IsNumber tells it from a real 0.
int LuaStackSlot::GetInteger() const {
  return luaO_numbertoint(lua_tonumber(m_state->m_state, m_stackIndex));
}

const char *LuaStackSlot::GetString() const {
  // lua_tostring rewrites a number in its stack slot: 10 becomes "10" and GetType then reports a
  // string, which would confuse lua_next if the slot holds a traversal key.
  const char *str = lua_tostring(m_state->m_state, m_stackIndex);
  if (!str) throw LuaException("str");
  return str;
}

const LuaWChar *LuaStackSlot::GetWString() const {
  return lua_towstring(m_state->m_state, m_stackIndex);
}

size_t LuaStackSlot::StrLen() const { return lua_strlen(m_state->m_state, m_stackIndex); }

lua_CFunction LuaStackSlot::GetCFunction() const {
  return lua_tocfunction(m_state->m_state, m_stackIndex);
}

void *LuaStackSlot::GetUserData() const {
  // Without this test a wrong type would come back as null, just like a light userdata holding
  // null.
  if (!lua_isuserdata(m_state->m_state, m_stackIndex))
    throw LuaException("lua_isuserdata( m_state->m_state, m_stackIndex )");
  return lua_touserdata(m_state->m_state, m_stackIndex);
}

bool LuaStackSlot::GetBoolean() const {
  lua_State *L = m_state->m_state;
  // Nil reads as false, but an absent argument is neither type and throws.
  if (!lua_isboolean(L, m_stackIndex) && !lua_isnil(L, m_stackIndex))
    throw LuaException(
        "lua_isboolean( m_state->m_state, m_stackIndex ) || "
        "lua_isnil( m_state->m_state, m_stackIndex )");
  return lua_toboolean(L, m_stackIndex) != 0;
}

const void *LuaStackSlot::GetLuaPointer() const {
  return lua_topointer(m_state->m_state, m_stackIndex);
}

void LuaStackSlot::Push() const { lua_pushvalue(m_state->m_state, m_stackIndex); }
