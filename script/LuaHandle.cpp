/*
 * Lets C++ code hold script values outside the interpreter's stack. A handle keeps a copy of the
 * value and sits in a doubly linked list of its state; the collector walks that list through
 * MarkList, so a held object survives for as long as the handle is linked. Linking, unlinking and
 * changes of a linked value happen under the universe lock, which the methods named Unlocked leave
 * to their caller. Reads go straight to the table, while writes push key and value and pass
 * through StoreTopPair. Misuse, such as a missing state or a wrong type, throws LuaException.
 */
#include "LuaHandle.h"

#include <cstring>
#include <new>

#include "LuaStackSlot.h"
#include "LuaState.h"
#include "ldo.h"
#include "lgc.h"
#include "lobject.h"
#include "lstate.h"
#include "lstring.h"
#include "ltable.h"

using Q47Lua::LuaException;

namespace {

const TObject kNilObject = {LUA_TNIL, {nullptr}};

// Stack slots are touched only under the universe lock: a collection that
// another native thread runs traverses (and may shrink) every stack.

// The value at a stack index (pseudo-indices included). A position above
// the top is nil: a native function reading an argument the script left out
// must not see what an earlier call left in that slot.
TObject ReadIndex(lua_State *L, int index) {
  LuaLockGuard lock(L);
  if (lua_type(L, index) == LUA_TNONE) return kNilObject;
  lua_pushvalue(L, index);
  TObject value = *(L->top - 1);
  lua_pop(L, 1);
  return value;
}

// Pushes a copy of `obj` on L's stack; the push grows the stack as every
// API push does.
inline void PushObject(lua_State *L, const TObject *obj) {
  LuaLockGuard lock(L);
  lua_pushnil(L);
  *(L->top - 1) = *obj;
}

// The interned narrow string with these bytes, or null when the universe has
// never made it (looked up without creating it).
TString *FindInternedString(lua_State *L, const char *str, size_t len) {
  // This must stay the same hash as the interpreter's string table uses, or strings that exist are
  // not found. From 32 bytes on it skips bytes: a length of 64 gives a step of 3.
  unsigned int h = static_cast<unsigned int>(len);
  size_t step = (len >> 5) + 1;
  for (size_t l1 = len; l1 >= step; l1 -= step)
    h = h ^ ((h << 5) + (h >> 2) + static_cast<unsigned char>(str[l1 - 1]));
  stringtable *strt = &G(L)->strt;
  for (GCObject *o = strt->hash[h & (strt->size - 1)]; o != nullptr; o = o->gch.next) {
    TString *ts = gcotots(o);
    if (ts->tsv.tt == LUA_TSTRING && ts->tsv.len == len && std::memcmp(str, getstr(ts), len) == 0)
      return ts;
  }
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Linking

// A handle holds every number as a double, the one form its readers (and
// plug-ins built against this header) know.
static TObject HeldForm(const TObject &value) {
  if (!ttisint(&value)) return value;
  TObject number;
  setnvalue(&number, nvalue(&value));
  return number;
}

// The collector reads handle lists from whichever native thread starts a
// collection, always under the universe lock; list changes take that lock
// too, so they never overlap a collection (it is recursive, and costs one
// test in a universe without lock callbacks).
void LuaHandle::LinkUnlocked(LuaState *state, const TObject &value) {
  // The handle must be in no list yet. It goes in right behind the head sentinel, and head->m_next
  // is overwritten last, since the line before still needs the old neighbour.
  m_state = state;
  m_object = HeldForm(value);
  LuaHandleLink *head = &state->m_headSentinel;
  m_next = head->m_next;
  m_prev = head;
  head->m_next->m_prev = this;
  head->m_next = this;
}

void LuaHandle::UnlinkUnlocked() {
  // A null m_next marks a handle that is in no list, so a second call changes no links.
  if (m_state && m_next) {
    m_prev->m_next = m_next;
    m_next->m_prev = m_prev;
    m_next = m_prev = nullptr;
  }
  m_object = kNilObject;
}

void LuaHandle::Link(LuaState *state, const TObject &value) {
  LuaLockGuard guard(state->m_state);
  LinkUnlocked(state, value);
}

// The mark hook may read the value of a linked handle at any time. The links
// themselves are read under the lock too: another native thread linking or
// unlinking a neighbour rewrites them.
void LuaHandle::Store(const TObject &value) {
  if (m_state) {
    LuaLockGuard guard(m_state->m_state);
    m_object = HeldForm(value);
  } else {
    m_object = HeldForm(value);
  }
}

// m_state stays set afterwards. The lock is reached through it, so a state that goes away must
// first have its handles detached by MoveList, or their destructors would use a dead state.
void LuaHandle::Unlink() {
  if (m_state) {
    LuaLockGuard guard(m_state->m_state);
    UnlinkUnlocked();
  }
  m_object = kNilObject;
}

// The caller must hold the universe lock, as the walk takes none. The links between the sentinels
// belong to handles, which makes the cast valid.
void LuaHandle::MarkList(GCState *st, LuaHandleLink *head, LuaHandleLink *tail) {
  for (LuaHandleLink *link = head->m_next; link && link != tail; link = link->m_next) {
    TObject *o = &static_cast<LuaHandle *>(link)->m_object;
    if (iscollectable(o) && !ismarked(gcvalue(o))) luaC_markobject(st, gcvalue(o));
  }
}

// Empties the list from the front, under the caller's lock. With a null newState the handles end
// up holding nil and no state. newState must not own this same list: handles relinked at its front
// would come round again without end.
void LuaHandle::MoveList(LuaHandleLink *head, LuaHandleLink *tail, LuaState *newState) {
  while (head->m_next != tail) {
    LuaHandle *handle = static_cast<LuaHandle *>(head->m_next);
    TObject value = handle->m_object;
    handle->UnlinkUnlocked();
    if (!newState) {
      handle->m_state = nullptr;
      continue;
    }
    handle->LinkUnlocked(newState, value);
  }
}

// Attaches to `state` for one of the Assign operations: a handle already on
// that state stays where it is.
void LuaHandle::AttachFor(LuaState *state) {
  if (!state) throw LuaException("state");
  // On the same state a linked handle also keeps its old value until the caller overwrites it.
  // Otherwise it leaves its old list and joins the new one holding nil.
  if (state == m_state) {
    LuaLockGuard guard(state->m_state);
    if (m_next) return;
  }
  Unlink();
  m_state = nullptr;
  Link(state, kNilObject);
}

// ---------------------------------------------------------------------------
// Construction, assignment, destruction

LuaHandle::LuaHandle() : LuaHandleLink{nullptr, nullptr}, m_state(nullptr), m_object(kNilObject) {}

LuaHandle::LuaHandle(LuaState *state)
    : LuaHandleLink{nullptr, nullptr}, m_state(nullptr), m_object(kNilObject) {
  if (!state) throw LuaException("state");
  Link(state, kNilObject);
}

LuaHandle::LuaHandle(LuaState *state, int stackIndex)
    : LuaHandleLink{nullptr, nullptr}, m_state(nullptr), m_object(kNilObject) {
  if (!state) throw LuaException("state");
  Link(state, ReadIndex(state->m_state, stackIndex));
}

LuaHandle::LuaHandle(LuaState *state, const TObject *obj)
    : LuaHandleLink{nullptr, nullptr}, m_state(nullptr), m_object(kNilObject) {
  if (!obj) throw LuaException("obj");
  if (!state) throw LuaException("state");
  Link(state, *obj);
}

LuaHandle::LuaHandle(const LuaHandle &src)
    : LuaHandleLink{nullptr, nullptr}, m_state(nullptr), m_object(kNilObject) {
  // A handle without a state can be neither copied nor assigned from: both throw. A
  // default-constructed handle first has to be given content by an assignment or one of the Assign
  // methods.
  if (!src.m_state) throw LuaException("state");
  Link(src.m_state, src.m_object);
}

LuaHandle::LuaHandle(const LuaStackSlot &slot) : LuaHandle(slot.m_state, slot.m_stackIndex) {}

LuaHandle &LuaHandle::operator=(const LuaHandle &src) {
  if (this == &src) return *this;
  if (!src.m_state) throw LuaException("state");
  TObject value = src.m_object;
  Unlink();
  Link(src.m_state, value);
  return *this;
}

LuaHandle &LuaHandle::operator=(const LuaStackSlot &slot) {
  if (!slot.m_state) throw LuaException("state");
  TObject value = ReadIndex(slot.m_state->m_state, slot.m_stackIndex);
  Unlink();
  Link(slot.m_state, value);
  return *this;
}

LuaHandle::~LuaHandle() { Unlink(); }

// ---------------------------------------------------------------------------
// Assignment of new content

LuaHandle &LuaHandle::AssignNil(LuaState *state) {
  if (!state) {
    if (m_state) throw LuaException("state");
    m_object = kNilObject;
    return *this;
  }
  AttachFor(state);
  Store(kNilObject);
  return *this;
}

LuaHandle &LuaHandle::AssignInteger(LuaState *state, int value) {
  AttachFor(state);
  TObject number;
  setnvalue(&number, static_cast<lua_Number>(value));
  Store(number);
  return *this;
}

LuaHandle &LuaHandle::AssignString(LuaState *state, const char *value) {
  AttachFor(state);
  lua_State *L = state->m_state;
  // The lock spans push, copy and pop. The handle must hold the string before the pop, which takes
  // away its place on the stack and could otherwise leave it to a collection.
  LuaLockGuard lock(L);
  PushStringOrNil(L, value);
  m_object = *(L->top - 1);
  lua_pop(L, 1);
  return *this;
}

LuaHandle &LuaHandle::AssignWString(LuaState *state, const LuaWChar *value) {
  AttachFor(state);
  lua_State *L = state->m_state;
  LuaLockGuard lock(L);
  lua_pushwstring(L, value);
  m_object = *(L->top - 1);
  lua_pop(L, 1);
  return *this;
}

LuaHandle &LuaHandle::AssignNewTable(LuaState *state, int narray, int nhash) {
  AttachFor(state);
  lua_State *L = state->m_state;
  // luaH_new takes the logarithm of the hash size: 5 entries give a log2 of 2, plus 1 makes 3,
  // thus 8 slots. A count of 0 or less passes 0.
  int lgHash = nhash > 0 ? luaO_log2(static_cast<unsigned int>(nhash)) + 1 : 0;
  LuaLockGuard lock(L);
  sethvalue(&m_object, luaH_new(L, narray, lgHash));
  return *this;
}

LuaHandle &LuaHandle::AssignObject(LuaState *state, const TObject *value) {
  AttachFor(state);
  Store(value ? *value : kNilObject);
  return *this;
}

// ---------------------------------------------------------------------------
// Type tests and getters

#define REQUIRE_STATE() \
  if (!m_state) throw LuaException("m_state")

bool LuaHandle::IsNil() const { REQUIRE_STATE(); return ttype(&m_object) == LUA_TNIL; }
bool LuaHandle::IsBoolean() const { REQUIRE_STATE(); return ttype(&m_object) == LUA_TBOOLEAN; }
bool LuaHandle::IsNumber() const { REQUIRE_STATE(); return ttype(&m_object) == LUA_TNUMBER; }
// Held numbers are doubles, so this is the same test as IsNumber and 2.5 passes; GetInteger does
// the conversion.
bool LuaHandle::IsInteger() const { REQUIRE_STATE(); return ttype(&m_object) == LUA_TNUMBER; }
bool LuaHandle::IsString() const { REQUIRE_STATE(); return ttype(&m_object) == LUA_TSTRING; }
bool LuaHandle::IsWString() const { REQUIRE_STATE(); return ttype(&m_object) == LUA_TWSTRING; }
bool LuaHandle::IsTable() const { REQUIRE_STATE(); return ttype(&m_object) == LUA_TTABLE; }
bool LuaHandle::IsFunction() const { REQUIRE_STATE(); return ttype(&m_object) == LUA_TFUNCTION; }
bool LuaHandle::IsCFunction() const {
  REQUIRE_STATE();
  return ttype(&m_object) == LUA_TFUNCTION && clvalue(&m_object)->c.isC;
}
bool LuaHandle::IsUserData() const {
  REQUIRE_STATE();
  return ttype(&m_object) == LUA_TUSERDATA || ttype(&m_object) == LUA_TLIGHTUSERDATA;
}

int LuaHandle::GetInteger() const {
  if (!m_state || !IsInteger()) throw LuaException("m_state && IsInteger()");
  return luaO_numbertoint(nvalue(&m_object));
}

lua_Number LuaHandle::GetNumber() const {
  if (!m_state || !IsNumber()) throw LuaException("m_state && IsNumber()");
  return nvalue(&m_object);
}

// The pointer leads into the script's own string and is valid while something, such as this
// handle, keeps that string alive.
const char *LuaHandle::GetString() const {
  if (!m_state || !IsString()) throw LuaException("m_state && IsString()");
  return svalue(&m_object);
}

const LuaWChar *LuaHandle::GetWString() const {
  if (!m_state || !IsWString()) throw LuaException("m_state && IsWString()");
  return wsvalue(&m_object);
}

size_t LuaHandle::StrLen() const {
  if (!m_state || !(IsString() || IsWString()))
    throw LuaException("m_state && (IsString() || IsWString())");
  return tsvalue(&m_object)->tsv.len;
}

void *LuaHandle::GetUserData() const {
  if (!m_state || !IsUserData()) throw LuaException("m_state && IsUserData()");
  if (ttype(&m_object) == LUA_TLIGHTUSERDATA) return pvalue(&m_object);
  // A full userdata's block starts right behind its header, so adding 1 steps over one header.
  return uvalue(&m_object) + 1;
}

bool LuaHandle::GetBoolean() const {
  REQUIRE_STATE();
  if (!IsBoolean() && !IsNil()) throw LuaException("m_state && IsBoolean() || IsNil()");
  return !l_isfalse(&m_object);
}

// The address serves as identity: the dump recognises a table it is already writing by it.
// Strings, numbers, booleans and nil give null.
const void *LuaHandle::ToPointer() const {
  REQUIRE_STATE();
  switch (ttype(&m_object)) {
    case LUA_TLIGHTUSERDATA:
    case LUA_TUSERDATA: return GetUserData();
    case LUA_TTABLE: return hvalue(&m_object);
    case LUA_TFUNCTION: return clvalue(&m_object);
    default: return nullptr;
  }
}

// ---------------------------------------------------------------------------
// Converting readers

int LuaHandle::ToInteger() const {
  REQUIRE_STATE();
  lua_Number n = 0;
  switch (ttype(&m_object)) {
    case LUA_TNUMBER: n = nvalue(&m_object); break;
    case LUA_TSTRING:
      if (!luaO_str2d(svalue(&m_object), &n)) n = 0;
      break;
    case LUA_TWSTRING:
      // Host code's own lack of memory: the state may be running elsewhere.
      switch (luaO_wstr2d(wsvalue(&m_object), &n)) {
        case -1: throw std::bad_alloc();
        case 0: n = 0; break;
        default: break;
      }
      break;
    default: break;
  }
  return luaO_numbertoint(n);
}

// A number is converted in place: lua_tostring rewrites the stack slot, and the copy back makes
// the handle itself hold a string. IsNumber is therefore false afterwards, and the returned text
// lives on with the handle. Types other than numbers and narrow strings give null.
const char *LuaHandle::ToString() {
  REQUIRE_STATE();
  lua_State *L = m_state->m_state;
  if (ttype(&m_object) == LUA_TNUMBER) {
    LuaLockGuard lock(L);
    PushObject(L, &m_object);
    lua_tostring(L, -1);
    m_object = *(L->top - 1);
    lua_pop(L, 1);
  }
  return ttype(&m_object) == LUA_TSTRING ? svalue(&m_object) : nullptr;
}

size_t LuaHandle::ToStrLen() {
  REQUIRE_STATE();
  ToString();
  int t = ttype(&m_object);
  return (t == LUA_TSTRING || t == LUA_TWSTRING) ? tsvalue(&m_object)->tsv.len : 0;
}

// ---------------------------------------------------------------------------
// Stack and metatables

LuaStackSlot LuaHandle::Push() const {
  REQUIRE_STATE();
  lua_State *L = m_state->m_state;
  LuaLockGuard lock(L);
  PushObject(L, &m_object);
  return LuaStackSlot(m_state, lua_gettop(L));
}

LuaHandle LuaHandle::GetMetaTable() const {
  REQUIRE_STATE();
  lua_State *L = m_state->m_state;
  PushObject(L, &m_object);
  lua_getmetatable(L, -1);
  LuaHandle result(m_state, -1);
  lua_pop(L, 2);
  return result;
}

void LuaHandle::SetMetaTable(const LuaHandle &metaTable) {
  REQUIRE_STATE();
  lua_State *L = m_state->m_state;
  PushObject(L, &m_object);
  PushObject(L, metaTable.GetTObject());
  // A zero result means that the value takes no metatable of its own; the default for its whole
  // type is then set, which touches other values of that type too. The first call used up the
  // metatable, so it is pushed again.
  if (!lua_setmetatable(L, -2)) {
    PushObject(L, metaTable.GetTObject());
    lua_setdefaultmetatable(L, ttype(&m_object));
  }
  lua_pop(L, 1);
}

int LuaHandle::GetN() const {
  REQUIRE_STATE();
  lua_State *L = m_state->m_state;
  PushObject(L, &m_object);
  int n = lua_getn(L, -1);
  lua_pop(L, 1);
  return n;
}

// ---------------------------------------------------------------------------
// Table reads: raw, without creating anything

LuaHandle LuaHandle::GetByName(const char *key) const {
  REQUIRE_STATE();
  LuaHandle result(m_state);
  // A value that is no table reads as nil, so lookups can be chained, as DumpObject does with a
  // metatable that may be nil. GetByIndex throws instead.
  if (ttype(&m_object) != LUA_TTABLE || !key) return result;
  LuaLockGuard lock(m_state->m_state);
  // String keys are interned, so a name not found among the interned strings is in no table, and
  // the answer is nil without allocating a string.
  TString *ts = FindInternedString(m_state->m_state, key, std::strlen(key));
  if (ts) result.m_object = HeldForm(*luaH_getstr(hvalue(&m_object), ts));
  return result;
}

LuaHandle LuaHandle::GetByIndex(int key) const {
  REQUIRE_STATE();
  if (ttype(&m_object) != LUA_TTABLE) throw LuaException("(((o)->tt) == 5)");
  LuaHandle result(m_state);
  LuaLockGuard lock(m_state->m_state);
  result.m_object = HeldForm(*luaH_getnum(hvalue(&m_object), key));
  return result;
}

// ---------------------------------------------------------------------------
// Table writes: through the interpreter's assignment, so __newindex applies

void LuaHandle::RequireTable() const {
  // The setters call this before pushing anything, so that a throw leaves the stack as it was.
  if (!m_state || ttype(&m_object) != LUA_TTABLE) throw LuaException("m_state && IsTable()");
}

// Expects the key and, on top of it, the value. The stack goes from key, value to key, value,
// table and then to table, key, value; lua_settable takes the pair and the pop takes the table.
void LuaHandle::StoreTopPair() {
  lua_State *L = m_state->m_state;
  PushObject(L, &m_object);
  lua_insert(L, -3);
  lua_settable(L, -3);
  lua_pop(L, 1);
}

LuaHandle &LuaHandle::SetNil(const char *key) {
  RequireTable();
  lua_State *L = m_state->m_state;
  lua_pushstring(L, key);
  lua_pushnil(L);
  StoreTopPair();
  return *this;
}

LuaHandle &LuaHandle::SetInteger(const char *key, int value) {
  return SetNumber(key, static_cast<lua_Number>(value));
}

LuaHandle &LuaHandle::SetInteger(int key, int value) {
  RequireTable();
  lua_State *L = m_state->m_state;
  lua_pushnumber(L, key);
  lua_pushnumber(L, value);
  StoreTopPair();
  return *this;
}

LuaHandle &LuaHandle::SetNumber(const char *key, lua_Number value) {
  RequireTable();
  lua_State *L = m_state->m_state;
  lua_pushstring(L, key);
  lua_pushnumber(L, value);
  StoreTopPair();
  return *this;
}

LuaHandle &LuaHandle::SetString(const char *key, const char *value) {
  RequireTable();
  lua_State *L = m_state->m_state;
  lua_pushstring(L, key);
  PushStringOrNil(L, value);
  StoreTopPair();
  return *this;
}

LuaHandle &LuaHandle::SetString(int key, const char *value) {
  RequireTable();
  lua_State *L = m_state->m_state;
  lua_pushnumber(L, key);
  PushStringOrNil(L, value);
  StoreTopPair();
  return *this;
}

LuaHandle &LuaHandle::SetObject(const char *key, const LuaHandle &value) {
  RequireTable();
  lua_State *L = m_state->m_state;
  lua_pushstring(L, key);
  PushObject(L, value.GetTObject());
  StoreTopPair();
  return *this;
}

LuaHandle &LuaHandle::SetObject(int key, const LuaHandle &value) {
  RequireTable();
  lua_State *L = m_state->m_state;
  lua_pushnumber(L, key);
  PushObject(L, value.GetTObject());
  StoreTopPair();
  return *this;
}

// ---------------------------------------------------------------------------
// Creation and registration

LuaHandle LuaHandle::CreateTable(const char *key, int narray, int lgHashSize) {
  // lgHashSize is already the base 2 logarithm, 3 for 8 slots, unlike the entry count that
  // AssignNewTable takes.
  REQUIRE_STATE();
  lua_State *L = m_state->m_state;
  LuaHandle table(m_state);
  {
    LuaLockGuard lock(L);
    sethvalue(&table.m_object, luaH_new(L, narray, lgHashSize));
  }
  // Pushing the key may start a collection while the new table is not yet on the stack; the handle
  // keeps it alive.
  lua_pushstring(L, key);
  PushObject(L, &table.m_object);
  StoreTopPair();
  return table;
}

void LuaHandle::RegisterClosure(const char *name, lua_CFunction function, int nupvalues) {
  REQUIRE_STATE();
  lua_State *L = m_state->m_state;
  // Takes the topmost nupvalues stack values into the closure. The name is pushed after it and
  // moved below, to give the key, value order StoreTopPair needs.
  lua_pushcclosure(L, function, nupvalues);
  lua_pushstring(L, name);
  lua_insert(L, -2);
  StoreTopPair();
}

namespace {

int DispatchStateFunction(lua_State *L) {
  LuaStateFunction function;
  // The upvalue holds the bytes of the function pointer as Register wrote them. They are copied
  // because a function pointer has no portable conversion to and from void *.
  std::memcpy(&function, lua_touserdata(L, lua_upvalueindex(1)), sizeof(function));
  LuaState *state = LuaState::CastOrBorrowState(L);
  // No memory for the wrapper of the script's coroutine: its memory error.
  if (state == nullptr) luaD_throw(L, LUA_ERRMEM);
  // Just bad_alloc is translated. luaD_throw stands outside the handler, so the caught exception
  // is released before control leaves; it does not return, hence no return statement follows.
  try {
    return function(state);
  } catch (const std::bad_alloc &) {
  }
  // The function's own C++ objects found no memory: the script's memory
  // error too, which its pcall catches, as for the modules' functions.
  luaD_throw(L, LUA_ERRMEM);
}

}  // namespace

void LuaHandle::Register(const char *name, LuaStateFunction function) {
  REQUIRE_STATE();
  lua_State *L = m_state->m_state;
  // The block stays on the stack until RegisterClosure takes it as the one upvalue, which then
  // keeps it alive as long as the function.
  std::memcpy(lua_newuserdata(L, sizeof(function)), &function, sizeof(function));
  RegisterClosure(name, DispatchStateFunction, 1);
}
