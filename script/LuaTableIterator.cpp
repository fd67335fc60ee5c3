/*
 * Walks a table with lua_next, keeping the current pair in two handles: the constructor takes the
 * first step itself, so a fresh iterator is either on a pair or done, and Next, GetKey and
 * GetValue throw once it is done.
 */
#include "LuaTableIterator.h"

#include "LuaState.h"

using Q47Lua::LuaException;

LuaTableIterator::LuaTableIterator(LuaHandle &tableObj)
    : m_tableObj(&tableObj),
      m_keyObj(tableObj.GetState()),
      m_valueObj(tableObj.GetState()),
      m_isDone(false) {
  if (!tableObj.IsTable()) throw LuaException("tableObj.IsTable()");
  m_isDone = !Step();
}

bool LuaTableIterator::Next() {
  if (m_isDone) throw LuaException("IsValid()");
  m_isDone = !Step();
  return !m_isDone;
}

LuaHandle &LuaTableIterator::GetKey() {
  if (m_isDone) throw LuaException("IsValid()");
  return m_keyObj;
}

LuaHandle &LuaTableIterator::GetValue() {
  if (m_isDone) throw LuaException("IsValid()");
  return m_valueObj;
}

// The traversal of lua_next: array part in index order, then the hash part.
bool LuaTableIterator::Step() {
  LuaState *state = m_tableObj->GetState();
  lua_State *L = state->m_state;
  m_tableObj->Push();
  m_keyObj.Push();
  if (!lua_next(L, -2)) {
    // At the end lua_next has removed the key, so only the table is left to pop.
    lua_pop(L, 1);
    return false;
  }
  m_keyObj = LuaStackSlot(state, -2);
  m_valueObj = LuaStackSlot(state, -1);
  lua_pop(L, 3);
  return true;
}
