// LuaHandle: one script value held on behalf of native code. Every attached
// handle is linked into its LuaState's handle list, which the collector's
// mark hook walks, so the value lives as long as the handle does.
#ifndef LuaHandle_h
#define LuaHandle_h

#include "lua.h"
#include "lobject.h"
#include "LuaException.h"

class LuaState;
class LuaStackSlot;

// A native function callable from scripts once registered with
// LuaHandle::Register; it gets the LuaState of the calling thread and returns
// its number of results.
typedef int (*LuaStateFunction)(LuaState *state);

// The list links come first in a handle, so a LuaState's two sentinels (of
// this type) can stand in the list as if they were handles.
struct LuaHandleLink {
  LuaHandleLink *m_next;
  LuaHandleLink *m_prev;
};

class LuaHandle : public LuaHandleLink {
public:
  LuaHandle();
  explicit LuaHandle(LuaState *state);
  LuaHandle(LuaState *state, int stackIndex);
  LuaHandle(LuaState *state, const TObject *obj);
  LuaHandle(const LuaHandle &src);
  LuaHandle(const LuaStackSlot &slot);
  LuaHandle &operator=(const LuaHandle &src);
  LuaHandle &operator=(const LuaStackSlot &slot);
  ~LuaHandle();

  LuaState *GetState() const { return m_state; }
  const TObject *GetTObject() const { return &m_object; }
  // The type number of the value (LUA_TNIL for a detached handle).
  int Type() const { return ttype(&m_object); }

  LuaHandle &AssignNil(LuaState *state);
  LuaHandle &AssignInteger(LuaState *state, int value);
  LuaHandle &AssignString(LuaState *state, const char *value);
  LuaHandle &AssignWString(LuaState *state, const LuaWChar *value);
  LuaHandle &AssignNewTable(LuaState *state, int narray = 0, int nhash = 0);
  LuaHandle &AssignObject(LuaState *state, const TObject *value);

  bool IsNil() const;
  bool IsBoolean() const;
  bool IsNumber() const;
  bool IsInteger() const;
  bool IsString() const;
  bool IsWString() const;
  bool IsTable() const;
  bool IsFunction() const;
  bool IsCFunction() const;
  bool IsUserData() const;

  int GetInteger() const;
  lua_Number GetNumber() const;
  const char *GetString() const;
  const LuaWChar *GetWString() const;
  size_t StrLen() const;
  void *GetUserData() const;
  bool GetBoolean() const;
  const void *ToPointer() const;

  int ToInteger() const;
  const char *ToString();
  size_t ToStrLen();

  LuaStackSlot Push() const;
  LuaHandle GetMetaTable() const;
  void SetMetaTable(const LuaHandle &metaTable);
  int GetN() const;

  LuaHandle GetByName(const char *key) const;
  LuaHandle GetByIndex(int key) const;

  LuaHandle &SetNil(const char *key);
  LuaHandle &SetInteger(const char *key, int value);
  LuaHandle &SetInteger(int key, int value);
  LuaHandle &SetNumber(const char *key, lua_Number value);
  LuaHandle &SetString(const char *key, const char *value);
  LuaHandle &SetString(int key, const char *value);
  LuaHandle &SetObject(const char *key, const LuaHandle &value);
  LuaHandle &SetObject(int key, const LuaHandle &value);

  LuaHandle CreateTable(const char *key, int narray = 0, int lgHashSize = 0);
  void RegisterClosure(const char *name, lua_CFunction function, int nupvalues);
  void Register(const char *name, LuaStateFunction function);

  // Marks the values of every handle in the list between the two sentinels
  // (the collector's mark hook calls this with the universe lock held).
  static void MarkList(struct GCState *st, LuaHandleLink *head, LuaHandleLink *tail);
  // Moves every handle of one list to the front of another, re-attaching it
  // to `newState`, or detaching it when that is null (used when a borrowed
  // thread wrapper goes away; the caller holds the universe lock).
  static void MoveList(LuaHandleLink *head, LuaHandleLink *tail, LuaState *newState);

private:
  void Link(LuaState *state, const TObject &value);
  void Unlink();
  void LinkUnlocked(LuaState *state, const TObject &value);
  void UnlinkUnlocked();
  void Store(const TObject &value);
  void AttachFor(LuaState *state);
  void RequireTable() const;
  // Stores `value` (on top of the stack) at the key on top-1, then pops both.
  void StoreTopPair();

  LuaState *m_state;
  TObject m_object;
};

#endif
