// LuaStackSlot: a view of one stack position of a LuaState. It keeps nothing
// alive; it is valid while that position holds the value meant.
#ifndef LuaStackSlot_h
#define LuaStackSlot_h

#include "lua.h"
#include "LuaException.h"

class LuaState;

class LuaStackSlot {
public:
  LuaStackSlot(LuaState *state, int stackIndex) : m_state(state), m_stackIndex(stackIndex) {}

  LuaState *GetState() const { return m_state; }
  int GetIndex() const { return m_stackIndex; }
  lua_State *GetCState() const;

  int GetType() const;
  const char *GetTypeName() const;
  bool IsNone() const;
  bool IsNil() const;
  bool IsBoolean() const;
  bool IsNumber() const;
  bool IsString() const;
  bool IsWString() const;
  bool IsTable() const;
  bool IsFunction() const;
  bool IsCFunction() const;
  bool IsUserData() const;
  bool IsLightUserData() const;

  lua_Number GetNumber() const;
  int GetInteger() const;
  // Throws "str" when the value is neither a string nor a number.
  const char *GetString() const;
  const LuaWChar *GetWString() const;
  size_t StrLen() const;
  lua_CFunction GetCFunction() const;
  // Throws unless the value is a (full or light) userdata.
  void *GetUserData() const;
  // Throws unless the value is a boolean or nil.
  bool GetBoolean() const;
  const void *GetLuaPointer() const;

  void Push() const;

  LuaState *m_state;
  int m_stackIndex;
};

#endif
