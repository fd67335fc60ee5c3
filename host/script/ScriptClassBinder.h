#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "script/LuaState.h"
#include "script/lauxlib.h"

// How script modules are made visible to scripts. Each module class gets a
// metatable global ("<class name>_MetaTable", whose "__index" is itself)
// holding one closure per script function, and its module object is boxed as
// a userdata global with that metatable, so that q47log:write("...") finds the
// closure through the metatable and passes the box as the first argument.
//
// A module's file lists its functions as one table of (script name, member
// function, text) rows; the dispatcher of each row is deduced from the member
// function's signature, and the reference in docs/api/ is written from the
// rows (tools/apidoc, whose README part says how a row's text is written):
//
//   static const ScriptFunction<q47log> functions[] = {
//       {"write", &q47log::write, "text: the line | | Writes the line to the log."},
//   };
//   BindScriptModule(state, object, "Q47::q47log", "q47log", functions,
//                    ScriptModuleText("Writes lines to the console log."));
//
// Parameter types a member function may take, with the one script type each
// accepts: integers (signed or unsigned, up to 32 bits) and floating point
// take a number; const char* and std::string take a string; const LuaWChar*
// takes a wide string; bool takes a boolean; LuaHandle takes any value, a
// missing one as nil. An integer takes the number as the runtime's
// libraries take theirs (luaL_numbertoint): truncated toward zero and held
// at the ends of a 32-bit int, or for an unsigned one of 32 bits that also
// take 2^31 to 2^32 - 1 whole; one narrower is then cut to its width, and
// not a number is refused. Results: void, bool, numbers, const char* (nil
// when null), std::string, const LuaWChar* and LuaHandle. Each conversion
// names, as kScriptType, the script type the reference gives for it, and
// its Check answers null for an argument it takes, else the detail of the
// argument error ("bad argument" for a script type it does not take).

class CScriptManager;

// The upvalue of every dispatcher closure: the member function to call and the
// one module object it may be called on. A script cannot forge a call on any
// other address: the object comes from here, never from the argument.
struct ScriptBoundMember {
  unsigned char member[16];  // the member function pointer's bytes
  void* object;              // the module object bound in this script state
  const void* box;           // the block of the module global's userdata
  const bool* modulesAlive;  // false once the state's module objects are freed
};

// Finds the module object from argument 1 (the module global's userdata, or a
// table whose "__object" is that userdata, or the module object's address as
// light userdata) and checks it is the one this closure is bound to;
// otherwise raises the script error and does not return.
const ScriptBoundMember& ScriptCheckObject(lua_State* L);
// From here on every module function of the state refuses to run. The script
// manager calls it before it frees its module objects: finalizers that run
// while the state closes may still call module functions.
void ScriptDetachModules(LuaState* state);
// The script thread whose call into a module function is running on this host
// thread (the innermost one), or null outside any. Module functions build
// their results on its stack: the state's main stack may be in use by
// another host thread at the same time.
lua_State* ScriptCallingThread();
// Marks L as the calling thread for the lifetime of the scope.
class ScriptCallerScope {
 public:
  explicit ScriptCallerScope(lua_State* L);
  ~ScriptCallerScope();
  ScriptCallerScope(const ScriptCallerScope&) = delete;
  ScriptCallerScope& operator=(const ScriptCallerScope&) = delete;

 private:
  lua_State* m_previous;
};
// Raises the script state's memory error ("not enough memory") on L: what a
// module function's std::bad_alloc becomes, so that it reaches scripts and
// hosts like the runtime's own allocation failures.
[[noreturn]] void ScriptMemoryError(lua_State* L);
// Raises the argument error for that position, with the detail given.
[[noreturn]] void ScriptArgumentError(lua_State* L, int index, const char* detail);
// The detail of the argument error for a script type a parameter does not
// take, and for a number an integer parameter cannot take.
extern const char* const kScriptBadArgument;
extern const char* const kScriptNoInteger;
// A number as an integer parameter of a module function takes it (see above;
// not a number gives 0), for module functions that take a number and read
// it as an integer themselves.
int32_t ScriptNumberToInt(lua_Number number);
uint32_t ScriptNumberToUnsigned(lua_Number number);
// Pushes a handle's value on L (nil when the handle is detached or belongs to
// another script state).
void ScriptPushHandle(lua_State* L, const LuaHandle& value);
// A handle on the argument at that position of L, nil when it is missing.
LuaHandle ScriptGetHandle(lua_State* L, int index);

// --- argument tests and conversions -------------------------------------------

template <class T, class Enable = void>
struct ScriptArgument;  // a parameter type that scripts cannot pass

// null when the argument at i has the script type `type', else the detail
// of the argument error
inline const char* ScriptCheckType(lua_State* L, int i, int type) {
  return lua_type(L, i) == type ? nullptr : kScriptBadArgument;
}

template <class T>
struct ScriptArgument<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static_assert(sizeof(T) <= sizeof(int32_t), "an integer parameter has 32 bits at most");
  static constexpr const char* kScriptType = "number";
  static const char* Check(lua_State* L, int i) {
    if (lua_type(L, i) != LUA_TNUMBER) return kScriptBadArgument;
    const lua_Number number = lua_tonumber(L, i);
    return number == number ? nullptr : kScriptNoInteger;
  }
  static T Get(lua_State* L, int i) {
    if constexpr (std::is_signed_v<T>)
      return static_cast<T>(ScriptNumberToInt(lua_tonumber(L, i)));
    else
      return static_cast<T>(ScriptNumberToUnsigned(lua_tonumber(L, i)));
  }
};

template <class T>
struct ScriptArgument<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static constexpr const char* kScriptType = "number";
  static const char* Check(lua_State* L, int i) { return ScriptCheckType(L, i, LUA_TNUMBER); }
  static T Get(lua_State* L, int i) { return static_cast<T>(lua_tonumber(L, i)); }
};

template <>
struct ScriptArgument<bool> {
  static constexpr const char* kScriptType = "boolean";
  static const char* Check(lua_State* L, int i) { return ScriptCheckType(L, i, LUA_TBOOLEAN); }
  static bool Get(lua_State* L, int i) { return lua_toboolean(L, i) != 0; }
};

template <>
struct ScriptArgument<const char*> {
  static constexpr const char* kScriptType = "string";
  static const char* Check(lua_State* L, int i) { return ScriptCheckType(L, i, LUA_TSTRING); }
  static const char* Get(lua_State* L, int i) { return lua_tostring(L, i); }
};

template <>
struct ScriptArgument<std::string> {
  static constexpr const char* kScriptType = "string";
  static const char* Check(lua_State* L, int i) { return ScriptCheckType(L, i, LUA_TSTRING); }
  static std::string Get(lua_State* L, int i) { return std::string(lua_tostring(L, i), lua_strlen(L, i)); }
};

template <>
struct ScriptArgument<const LuaWChar*> {
  static constexpr const char* kScriptType = "wide string";
  static const char* Check(lua_State* L, int i) { return ScriptCheckType(L, i, LUA_TWSTRING); }
  static const LuaWChar* Get(lua_State* L, int i) { return lua_towstring(L, i); }
};

template <>
struct ScriptArgument<LuaHandle> {
  static constexpr const char* kScriptType = "any";
  static const char* Check(lua_State*, int) { return nullptr; }
  static LuaHandle Get(lua_State* L, int i) { return ScriptGetHandle(L, i); }
};

// --- results ------------------------------------------------------------------

template <class T, class Enable = void>
struct ScriptResult;  // a result type that scripts cannot receive

template <class T>
struct ScriptResult<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
  static constexpr const char* kScriptType = "number";
  static void Push(lua_State* L, T value) { lua_pushnumber(L, static_cast<lua_Number>(value)); }
};

template <>
struct ScriptResult<bool> {
  static constexpr const char* kScriptType = "boolean";
  static void Push(lua_State* L, bool value) { lua_pushboolean(L, value); }
};

template <>
struct ScriptResult<const char*> {
  static constexpr const char* kScriptType = "string";
  static void Push(lua_State* L, const char* value) { PushStringOrNil(L, value); }
};

template <>
struct ScriptResult<std::string> {
  static constexpr const char* kScriptType = "string";
  static void Push(lua_State* L, const std::string& value) { lua_pushlstring(L, value.data(), value.size()); }
};

template <>
struct ScriptResult<const LuaWChar*> {
  static constexpr const char* kScriptType = "wide string";
  static void Push(lua_State* L, const LuaWChar* value) {
    if (value)
      lua_pushwstring(L, value);
    else
      lua_pushnil(L);
  }
};

template <>
struct ScriptResult<LuaHandle> {
  static constexpr const char* kScriptType = "any";
  static void Push(lua_State* L, const LuaHandle& value) { ScriptPushHandle(L, value); }
};

// --- call guards ------------------------------------------------------------------
//
// A module class may name a default-constructible type CallGuard: every call
// of its functions then holds one, from after the argument checks until the
// result is pushed. A module whose objects other script threads change and
// destroy (q47world's entities) names its lock's holder there, so that a
// lookup and the use that follows it are one step for other threads.
// Functions that call back into scripts or publish events are bound with
// ScriptOwnLocking instead: no engine lock may be held while a script runs,
// so they take the lock themselves around their lookups only.

struct ScriptOwnLocking {};

struct ScriptNoCallGuard {};

template <class C, class Enable = void>
struct ScriptCallGuardOf {
  using type = ScriptNoCallGuard;
};

template <class C>
struct ScriptCallGuardOf<C, std::void_t<typename C::CallGuard>> {
  using type = typename C::CallGuard;
};

// --- dispatchers ----------------------------------------------------------------

template <class Member, class Object, bool Guarded, class R, class... A>
struct ScriptDispatcherBody {
  static int Call(lua_State* L) {
    const ScriptBoundMember& bound = ScriptCheckObject(L);
    // Every argument is tested before any is converted: an argument error
    // leaves this frame before it holds anything that needs destroying.
    CheckArguments(L, std::index_sequence_for<A...>());
    Member member;
    std::memcpy(&member, bound.member, sizeof member);
    ScriptCallerScope caller(L);
    try {
      if constexpr (Guarded) {
        const typename ScriptCallGuardOf<std::remove_const_t<Object>>::type guard;
        return Invoke(L, static_cast<Object*>(bound.object), member, std::index_sequence_for<A...>());
      } else {
        return Invoke(L, static_cast<Object*>(bound.object), member, std::index_sequence_for<A...>());
      }
    } catch (const std::bad_alloc&) {
    }
    ScriptMemoryError(L);
  }

 private:
  template <size_t... I>
  static void CheckArguments(lua_State* L, std::index_sequence<I...>) {
    int bad = 0;
    const char* detail = nullptr;
    ((bad == 0 && (detail = ScriptArgument<std::decay_t<A>>::Check(L, static_cast<int>(I) + 2)) != nullptr
          ? (bad = static_cast<int>(I) + 2)
          : 0),
     ...);
    if (bad != 0) ScriptArgumentError(L, bad, detail);
  }

  template <size_t... I>
  static int Invoke(lua_State* L, Object* object, Member member, std::index_sequence<I...>) {
    if constexpr (std::is_void_v<R>) {
      (object->*member)(ScriptArgument<std::decay_t<A>>::Get(L, static_cast<int>(I) + 2)...);
      return 0;
    } else {
      ScriptResult<std::decay_t<R>>::Push(
          L, (object->*member)(ScriptArgument<std::decay_t<A>>::Get(L, static_cast<int>(I) + 2)...));
      return 1;
    }
  }
};

template <class Member, bool Guarded>
struct ScriptDispatcher;

template <class C, bool Guarded, class R, class... A>
struct ScriptDispatcher<R (C::*)(A...), Guarded> : ScriptDispatcherBody<R (C::*)(A...), C, Guarded, R, A...> {};

template <class C, bool Guarded, class R, class... A>
struct ScriptDispatcher<R (C::*)(A...) const, Guarded>
    : ScriptDispatcherBody<R (C::*)(A...) const, const C, Guarded, R, A...> {};

// --- rows and what the reference reads of them --------------------------------

// The script types of a member function's parameters (a null-terminated list)
// and of its result (null for none), as the conversions above name them.
template <class R, class... A>
struct ScriptSignatureTypes {
  static constexpr const char* arguments[] = {ScriptArgument<std::decay_t<A>>::kScriptType..., nullptr};
  static constexpr const char* result = ScriptResult<std::decay_t<R>>::kScriptType;
};

template <class... A>
struct ScriptSignatureTypes<void, A...> {
  static constexpr const char* arguments[] = {ScriptArgument<std::decay_t<A>>::kScriptType..., nullptr};
  static constexpr const char* result = nullptr;
};

// What every row holds, whatever its module class: the binding's part and
// the reference's part.
struct ScriptFunctionRow {
  const char* name;
  lua_CFunction dispatcher;
  unsigned char member[sizeof(ScriptBoundMember::member)];
  // "arguments | result | description" and optionally "| errors"; null while
  // unwritten. The format is described at the reference tool's parser.
  const char* text;
  const char* const* argumentTypes;
  const char* resultType;
};

// One (script name, member function, text) row of module class C; a
// ScriptOwnLocking() before the text binds it without C's call guard.
template <class C>
struct ScriptFunction : ScriptFunctionRow {
  template <class R, class... A>
  ScriptFunction(const char* scriptName, R (C::*function)(A...), const char* text = nullptr) {
    Set<true, R, A...>(scriptName, function, text);
  }
  template <class R, class... A>
  ScriptFunction(const char* scriptName, R (C::*function)(A...) const, const char* text = nullptr) {
    Set<true, R, A...>(scriptName, function, text);
  }
  template <class R, class... A>
  ScriptFunction(const char* scriptName, R (C::*function)(A...), ScriptOwnLocking, const char* text = nullptr) {
    Set<false, R, A...>(scriptName, function, text);
  }
  // A member function that the module class inherits.
  template <class B, class R, class... A,
            std::enable_if_t<std::is_base_of_v<B, C> && !std::is_same_v<B, C>, int> = 0>
  ScriptFunction(const char* scriptName, R (B::*function)(A...), const char* text = nullptr) {
    Set<true, R, A...>(scriptName, static_cast<R (C::*)(A...)>(function), text);
  }

 private:
  template <bool Guarded, class R, class... A, class Member>
  void Set(const char* scriptName, Member function, const char* rowText) {
    static_assert(sizeof(Member) <= sizeof(member), "member function pointer too large");
    name = scriptName;
    dispatcher = &ScriptDispatcher<Member, Guarded && !std::is_same_v<typename ScriptCallGuardOf<C>::type,
                                                                          ScriptNoCallGuard>>::Call;
    std::memset(member, 0, sizeof member);
    std::memcpy(member, &function, sizeof function);
    text = rowText;
    argumentTypes = ScriptSignatureTypes<R, A...>::arguments;
    resultType = ScriptSignatureTypes<R, A...>::result;
  }
};

// Marks a module whose rows do not all have their text yet: the reference
// check lets its rows without text pass. Removed once every row has one.
struct ScriptRowTextsPending {};

// What the reference says of a module as a whole: one paragraph (what the
// module is, its conventions), and whether its rows' texts are complete.
struct ScriptModuleText {
  ScriptModuleText() = default;
  explicit ScriptModuleText(const char* text) : paragraph(text) {}
  ScriptModuleText(const char* text, ScriptRowTextsPending) : paragraph(text), rowTextsPending(true) {}

  const char* paragraph = nullptr;
  bool rowTextsPending = false;
};

// Where the reference tool collects the modules bound into a script state.
// Reached through the state's registry, so that extension modules, which
// carry their own copy of this binding, report to it as well.
class ScriptModuleCatalog {
 public:
  virtual void AddModule(const char* globalName, const ScriptModuleText& text, const ScriptFunctionRow* const* rows,
                         size_t count) = 0;

 protected:
  ~ScriptModuleCatalog() = default;
};

// From here on every module bound into the state is also reported to the
// catalogue (null: no longer). Only the reference tool sets one.
void ScriptSetModuleCatalog(LuaState* state, ScriptModuleCatalog* catalog);

// Builds one module's metatable global and its boxed module global in one
// script state; lives only while the module is registered.
class ScriptClassBinder {
 public:
  // Creates the metatable global (class name + "_MetaTable", "__index" set
  // to itself) and the box of the module object.
  ScriptClassBinder(LuaState* state, void* object, const char* className);
  ScriptClassBinder(const ScriptClassBinder&) = delete;
  ScriptClassBinder& operator=(const ScriptClassBinder&) = delete;

  // Stores, under the row's script name, a closure of its dispatcher whose
  // one upvalue holds the member function and the bound object.
  void RegisterFunction(const ScriptFunctionRow& row);
  // A row of another class than the module's, bound to its own object: the
  // rows that a layer above adds to a module (q47graphics's list boxes
  // filled from the world).
  void RegisterFunction(const ScriptFunctionRow& row, void* object);
  // Gives the box the metatable and stores it as the module global.
  void BindObject(const char* globalName, const ScriptModuleText& text = ScriptModuleText());

 private:
  LuaState* m_state;
  void* m_object;
  LuaHandle m_metaTable;
  LuaHandle m_box;
  ScriptModuleCatalog* m_catalog;
  std::vector<const ScriptFunctionRow*> m_rows;  // kept only for a catalogue
};

// Registers one module: its metatable with every function of the table, then
// its module global.
template <class C, size_t N>
void BindScriptModule(LuaState* state, C* object, const char* className, const char* globalName,
                      const ScriptFunction<C> (&functions)[N], const ScriptModuleText& text = ScriptModuleText()) {
  ScriptClassBinder binder(state, static_cast<void*>(object), className);
  for (const ScriptFunction<C>& function : functions) binder.RegisterFunction(function);
  binder.BindObject(globalName, text);
}

// A module that offers no function yet.
template <class C>
void BindScriptModule(LuaState* state, C* object, const char* className, const char* globalName) {
  ScriptClassBinder binder(state, static_cast<void*>(object), className);
  binder.BindObject(globalName);
}

