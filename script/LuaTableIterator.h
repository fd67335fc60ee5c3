// LuaTableIterator: walks the table a LuaHandle holds, array part first, then
// the hash part, into key and value handles.
#ifndef LuaTableIterator_h
#define LuaTableIterator_h

#include "LuaHandle.h"

class LuaTableIterator {
public:
  explicit LuaTableIterator(LuaHandle &tableObj);

  // One step; returns whether a pair was found. Throws "IsValid()" when the
  // walk had already ended.
  bool Next();
  bool IsValid() const { return !m_isDone; }
  LuaHandle &GetKey();
  LuaHandle &GetValue();

private:
  bool Step();

  LuaHandle *m_tableObj;
  // Declared key first: the value is destroyed before the key.
  LuaHandle m_keyObj;
  LuaHandle m_valueObj;
  bool m_isDone;
};

#endif
