/*
 * Exercises the C++ objects that hold or read Lua values: handles, stack slots and the table
 * iterator. Lifetime tests enter a value in a weak table with Watch, force a collection, and ask
 * Watched whether it survived. InList walks a wrapper's linked list to show which state a handle
 * is attached to. Native functions registered for scripts create handles on coroutine wrappers and
 * pass results back through process-wide variables, which the tests using them reset.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ScriptTestSupport.h"
#include "lstate.h"
#include "ltable.h"

namespace {

using Q47Lua::LuaException;

// Turns the outcome of an operation into text that can be compared. The message is copied into a
// string while the exception still exists, and the marker returned when nothing was thrown equals
// none of the expected conditions. Exceptions of other types pass through to the test framework.
std::string ThrownText(const std::function<void()> &operation) {
  try {
    operation();
  } catch (const LuaException &e) {
    return e.GetMessage();
  }
  return "(nothing thrown)";
}

// Whether the registry's weak-valued table "watch" still holds a value at key.
bool Watched(lua_State *L, const char *key) {
  // Watch must have run before on the same Lua universe, since it creates the table that the
  // second lua_rawget indexes. Both pushed values are popped, so the stack ends as it began.
  lua_pushstring(L, "watch");
  lua_rawget(L, LUA_REGISTRYINDEX);
  lua_pushstring(L, key);
  lua_rawget(L, -2);
  bool present = !lua_isnil(L, -1);
  lua_pop(L, 2);
  return present;
}

// Stores the handle's value under key in the registry table "watch", creating that table on first
// use. The values are held weakly, so watching something does not keep it alive and only the
// handle under test decides its fate.
void Watch(lua_State *L, const LuaHandle &value, const char *key) {
  lua_pushstring(L, "watch");
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_newtable(L);
    lua_pushstring(L, "__mode");
    lua_pushstring(L, "v");
    lua_rawset(L, -3);
    lua_setmetatable(L, -2);
    // The registry receives a copy of the reference, which leaves the table on top of the stack
    // just as when it was already there.
    lua_pushstring(L, "watch");
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
  }
  lua_pushstring(L, key);
  value.Push();
  // Push places the value on the stack of the handle's own state. For a coroutine's handle that is
  // a different stack from L, and lua_rawset below needs key and value together on L.
  if (value.GetState()->m_state != L) lua_xmove(value.GetState()->m_state, L, 1);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

// Memory in use is above a threshold of zero, so Lua collects at once instead of waiting for more
// allocation.
void FullCollection(lua_State *L) { lua_setgcthreshold(L, 0); }

// Compares addresses, not values, between the two sentinels. The sentinels belong to the wrapper
// and are not handles, so an empty list has the head pointing straight at the tail.
bool InList(LuaState *state, const LuaHandle *handle) {
  for (LuaHandleLink *l = state->m_headSentinel.m_next; l != &state->m_tailSentinel; l = l->m_next)
    if (l == handle) return true;
  return false;
}

}  // namespace

// Every failed check of the handle layer names the condition that failed.
TEST(LuaHandle, ExceptionTexts) {
  StateFixture f;
  LuaState *s = f.state();
  lua_State *L = f.L();
  // A default-constructed handle belongs to no state, which is what the m_state cases need.
  LuaHandle detached;
  LuaHandle number(s);
  number.AssignInteger(s, 3);
  LuaHandle text(s);
  text.AssignString(s, "abc");
  LuaHandle table(s);
  table.AssignNewTable(s);
  LuaHandle emptyTable(s);
  emptyTable.AssignNewTable(s);

  struct Case {
    const char *text;
    std::function<void()> operation;
  };
  // The texts are compared character by character, so rewording a condition in the handle layer,
  // or just changing its spacing, fails here. One of them is an expanded macro, (((o)->tt) == 5).
  const std::vector<Case> cases = {
      {"state", [&] { LuaHandle h(static_cast<LuaState *>(nullptr)); }},
      {"state", [&] { LuaHandle h(detached); }},
      {"state", [&] { LuaHandle h(s); h = detached; }},
      {"state", [&] { LuaHandle h(s); h.AssignInteger(nullptr, 1); }},
      {"state", [&] { LuaHandle h(s); h.AssignNil(nullptr); }},
      {"obj", [&] { LuaHandle h(s, static_cast<const TObject *>(nullptr)); }},
      {"m_state", [&] { detached.IsNil(); }},
      {"m_state", [&] { detached.IsTable(); }},
      {"m_state", [&] { detached.ToPointer(); }},
      {"m_state", [&] { detached.Push(); }},
      {"m_state", [&] { detached.GetMetaTable(); }},
      {"m_state", [&] { detached.SetMetaTable(table); }},
      {"m_state", [&] { detached.GetN(); }},
      {"m_state", [&] { detached.CreateTable("x"); }},
      {"m_state", [&] { detached.GetByName("x"); }},
      {"m_state", [&] { detached.GetByIndex(1); }},
      {"m_state", [&] { detached.RegisterClosure("x", nullptr, 0); }},
      {"m_state", [&] { detached.GetBoolean(); }},
      {"m_state && IsInteger()", [&] { text.GetInteger(); }},
      {"m_state && IsInteger()", [&] { detached.GetInteger(); }},
      {"m_state && IsNumber()", [&] { text.GetNumber(); }},
      {"m_state && IsString()", [&] { number.GetString(); }},
      {"m_state && IsWString()", [&] { text.GetWString(); }},
      {"m_state && (IsString() || IsWString())", [&] { number.StrLen(); }},
      {"m_state && IsUserData()", [&] { table.GetUserData(); }},
      {"m_state && IsBoolean() || IsNil()", [&] { number.GetBoolean(); }},
      {"m_state && IsTable()", [&] { number.SetNil("x"); }},
      {"m_state && IsTable()", [&] { number.SetInteger("x", 1); }},
      {"m_state && IsTable()", [&] { number.SetInteger(1, 1); }},
      {"m_state && IsTable()", [&] { number.SetNumber("x", 1); }},
      {"m_state && IsTable()", [&] { text.SetString("x", "y"); }},
      {"m_state && IsTable()", [&] { text.SetString(1, "y"); }},
      {"m_state && IsTable()", [&] { detached.SetObject("x", table); }},
      {"m_state && IsTable()", [&] { number.SetObject(1, table); }},
      {"(((o)->tt) == 5)", [&] { number.GetByIndex(1); }},
      {"tableObj.IsTable()", [&] { LuaTableIterator it(number); }},
      {"IsValid()", [&] { LuaTableIterator it(emptyTable); it.Next(); }},
      {"IsValid()", [&] { LuaTableIterator it(emptyTable); it.GetKey(); }},
      {"str", [&] { lua_newtable(L); LuaStackSlot(s, -1).GetString(); }},
      {"str", [&] { lua_pushwliteral(L, "w"); LuaStackSlot(s, -1).GetString(); }},
      {"lua_isuserdata( m_state->m_state, m_stackIndex )",
       [&] { lua_pushnumber(L, 1); LuaStackSlot(s, -1).GetUserData(); }},
      {"lua_isboolean( m_state->m_state, m_stackIndex ) || lua_isnil( m_state->m_state, m_stackIndex )",
       [&] { lua_pushnumber(L, 1); LuaStackSlot(s, -1).GetBoolean(); }},
  };
  for (size_t i = 0; i < cases.size(); i++) {
    // Some operations push a value before they throw. Restoring the top keeps those leftovers from
    // piling up over the cases.
    int top = lua_gettop(L);
    EXPECT_EQ(ThrownText(cases[i].operation), cases[i].text) << "case " << i;
    lua_settop(L, top);
  }
}

TEST(LuaHandle, ValueLivesExactlyAsLongAsTheHandle) {
  StateFixture f;
  lua_State *L = f.L();
  // The handle is on the heap so that it can end before the state does.
  auto *handle = new LuaHandle(f.state());
  handle->AssignNewTable(f.state());
  handle->SetInteger("x", 5);
  Watch(L, *handle, "t");
  // Repeated rounds show that the handle protects its value in each collection, not just the first
  // one.
  for (int i = 0; i < 3; i++) FullCollection(L);
  ASSERT_TRUE(Watched(L, "t"));
  EXPECT_EQ(handle->GetByName("x").GetInteger(), 5);
  delete handle;
  FullCollection(L);
  EXPECT_FALSE(Watched(L, "t"));
}

// Handles of a coroutine wrapper protect their values while the wrapper
// exists; after it is gone, the script-held thread must not lead the
// collector to the freed wrapper.
TEST(LuaHandle, CoroutineWrapperHandlesAndLifetime) {
  StateFixture f;
  lua_State *L = f.L();
  LuaState *co = LuaState::CreateThread(f.state());
  ASSERT_NE(co, nullptr);
  // The thread leads back to its wrapper; after Destroy the same lookup must find nothing.
  EXPECT_EQ(LuaState::CastState(co->m_state), co);
  {
    LuaHandle value(co);
    value.AssignString(co, "only-in-a-coroutine-handle");
    Watch(L, value, "s");
    LuaHandle table(co);
    table.AssignNewTable(co);
    Watch(L, table, "t");
    FullCollection(L);
    EXPECT_TRUE(Watched(L, "t"));
  }
  // The block has ended and its handles with it, so the living wrapper no longer protects the
  // table.
  FullCollection(L);
  EXPECT_FALSE(Watched(L, "t"));

  // A script keeps the coroutine's thread reachable past its wrapper.
  co->m_threadObj.Push();
  lua_pushstring(L, "keep");
  lua_insert(L, -2);
  lua_settable(L, LUA_GLOBALSINDEX);
  // Destroy frees the wrapper, so the raw thread pointer has to be read first.
  lua_State *thread = co->m_state;
  LuaState::Destroy(co);
  EXPECT_EQ(LuaState::CastState(thread), nullptr);
  // The collector still visits the thread through the global keep, and would follow any link to
  // the freed wrapper that remained.
  FullCollection(L);
  FullCollection(L);
}

TEST(LuaHandle, CopyAndAssignmentFollowTheSourceState) {
  // Declared before the handles and therefore destroyed after them, so both states outlive
  // everything linked into their lists.
  StateFixture a, b;
  LuaHandle source(a.state());
  source.AssignInteger(a.state(), 7);
  LuaHandle target(b.state());
  target.AssignInteger(b.state(), 1);
  ASSERT_TRUE(InList(b.state(), &target));
  LuaHandle copy(source);
  // Assignment takes over the value and also the state: target leaves b's list and joins a's.
  // Staying in b's list would have the wrong collector protect the value.
  target = copy;
  EXPECT_EQ(target.GetState(), a.state());
  EXPECT_TRUE(InList(a.state(), &target));
  EXPECT_FALSE(InList(b.state(), &target));
  EXPECT_EQ(target.GetInteger(), 7);

  // Assign operations move the handle to the state they are given.
  target.AssignNil(b.state());
  EXPECT_TRUE(InList(b.state(), &target));
  EXPECT_FALSE(InList(a.state(), &target));
  // A detached handle given no state stays detached.
  LuaHandle detached;
  // An attached handle given a null state throws instead, as the "state" cases of ExceptionTexts
  // show.
  detached.AssignNil(nullptr);
  EXPECT_EQ(detached.GetState(), nullptr);
}

TEST(LuaHandle, GetByNameCreatesNoString) {
  StateFixture f;
  LuaHandle globals = f.state()->GetGlobals();
  // This counts the strings in Lua's shared string table. A lookup that interned its name would
  // raise it by one, even for a key that does not exist.
  auto before = G(f.L())->strt.nuse;
  EXPECT_TRUE(globals.GetByName("a_name_never_made_before_9137").IsNil());
  EXPECT_EQ(G(f.L())->strt.nuse, before);
  ASSERT_EQ(RunScript(f.L(), "known = 12"), "");
  EXPECT_EQ(globals.GetByName("known").GetInteger(), 12);
  EXPECT_TRUE(globals.GetByName("print").IsCFunction());
}

TEST(LuaHandle, ConvertingReaders) {
  StateFixture f;
  LuaState *s = f.state();
  LuaHandle h(s);
  h.AssignString(s, "42.9");
  // The fraction is cut off, not rounded: 42.9 becomes 42.
  EXPECT_EQ(h.ToInteger(), 42);
  const LuaWChar seven[] = {u'7', 0};
  h.AssignWString(s, seven);
  EXPECT_TRUE(h.IsWString());
  EXPECT_EQ(h.ToInteger(), 7);
  // Length is counted in wide units, so the single character gives 1 and not its two bytes.
  EXPECT_EQ(h.StrLen(), 1u);
  h.AssignNewTable(s);
  EXPECT_EQ(h.ToInteger(), 0);
  EXPECT_EQ(h.ToString(), nullptr);

  ASSERT_EQ(RunScript(f.L(), "point_one = 0.1"), "");
  LuaHandle n = s->GetGlobal("point_one");
  EXPECT_STREQ(n.ToString(), "0.1");
  // A number handle is not a string, which is why GetString on one throws in ExceptionTexts.
  // Passing here means that ToString replaced the handle's own number with its text.
  EXPECT_TRUE(n.IsString());
  EXPECT_EQ(n.ToStrLen(), 3u);

  h.AssignString(s, nullptr);
  EXPECT_TRUE(h.IsNil());
  EXPECT_FALSE(h.GetBoolean());
}

TEST(LuaHandle, NewTableSizes) {
  StateFixture f;
  LuaState *s = f.state();
  LuaHandle h(s);
  h.AssignNewTable(s, 3, 4);
  Table *t = hvalue(h.GetTObject());
  // The array part gets exactly the size asked for, while the hash part is a power of two: asking
  // for 4 gives 8 nodes.
  EXPECT_EQ(t->sizearray, 3);
  EXPECT_EQ(sizenode(t), 8);
  // With no hash entries requested, the table points at the shared dummy node instead of
  // allocating one of its own.
  h.AssignNewTable(s, 0, 0);
  Node *node = hvalue(h.GetTObject())->node; /* a packed field: compared as a copy */
  EXPECT_EQ(node, G(f.L())->dummynode);
  LuaHandle made = s->GetGlobals().CreateTable("made", 2, 3);
  EXPECT_EQ(sizenode(hvalue(made.GetTObject())), 8);
  EXPECT_TRUE(s->GetGlobal("made").IsTable());
}

TEST(LuaTableIterator, ArrayPartThenHashPart) {
  StateFixture f;
  LuaState *s = f.state();
  ASSERT_EQ(RunScript(f.L(), "t = {10, 20, x = 1}"), "");
  LuaHandle t = s->GetGlobal("t");
  std::vector<std::string> keys;
  LuaTableIterator it(t);
  for (; it.IsValid(); it.Next()) {
    LuaHandle &key = it.GetKey();
    keys.push_back(key.IsNumber() ? "#" + std::to_string(key.GetInteger()) : key.GetString());
  }
  // Array keys come in index order, then the hash part. A single named key keeps the expected list
  // definite, since several would follow in hash order.
  EXPECT_EQ(keys, (std::vector<std::string>{"#1", "#2", "x"}));
  // Once the end is reached, a further step is an error and does not start over.
  EXPECT_THROW(it.Next(), LuaException);
}

TEST(LuaHandle, TableWritesUseAssignmentAndReadsAreRaw) {
  StateFixture f;
  LuaState *s = f.state();
  ASSERT_EQ(RunScript(f.L(),
                      "log = {} proxy = setmetatable({}, {__newindex = function(t, k, v)"
                      " table.insert(log, k) rawset(t, k, v) end,"
                      " __index = function() return 'from-index' end})"),
            "");
  LuaHandle proxy = s->GetGlobal("proxy");
  proxy.SetInteger("a", 1).SetString(2, "two").SetNumber("c", 2.5).SetObject("d", proxy);
  // The key already exists in the raw table, so this write does not reach __newindex. That is why
  // the log below holds a only once.
  proxy.SetNil("a");
  ASSERT_EQ(RunScript(f.L(), "assert(table.concat(log, ',') == 'a,2,c,d')"), "");
  // A read that honoured __index would have returned 'from-index' here.
  EXPECT_TRUE(proxy.GetByName("missing").IsNil());
  EXPECT_TRUE(proxy.GetByIndex(9).IsNil());
  EXPECT_STREQ(proxy.GetByIndex(2).GetString(), "two");
  EXPECT_EQ(proxy.GetByName("c").GetNumber(), 2.5);
}

TEST(LuaHandle, MetatablesAndCount) {
  StateFixture f;
  LuaState *s = f.state();
  LuaHandle mt(s);
  mt.AssignNewTable(s);
  mt.SetString("tag", "numbers");
  LuaHandle number(s);
  number.AssignInteger(s, 1);
  number.SetMetaTable(mt);
  EXPECT_STREQ(number.GetMetaTable().GetByName("tag").GetString(), "numbers");
  LuaHandle t(s);
  t.AssignNewTable(s);
  // A new table already reports a metatable before one has been set on it.
  EXPECT_TRUE(t.GetMetaTable().IsTable());
  t.SetMetaTable(mt);
  EXPECT_EQ(t.GetMetaTable().ToPointer(), mt.ToPointer());
  ASSERT_EQ(RunScript(f.L(), "withn = {n = 2.9} sparse = {1, 2, nil, [10] = 1}"), "");
  // A numeric field n decides the count, cut to an integer: 2.9 gives 2.
  EXPECT_EQ(s->GetGlobal("withn").GetN(), 2);
  // Without a field n the largest numeric key counts, so the gap from 3 to 9 does not end the
  // search.
  EXPECT_EQ(s->GetGlobal("sparse").GetN(), 10);
}

namespace {

// Adds up all its arguments and returns the total and their number. The count is taken before the
// results are pushed, because they go on the same stack and would be counted too.
int Sum(LuaState *state) {
  lua_State *L = state->m_state;
  int n = lua_gettop(L);
  lua_Number total = 0;
  for (int i = 1; i <= n; i++) total += LuaStackSlot(state, i).GetNumber();
  lua_pushnumber(L, total);
  lua_pushnumber(L, n);
  return 2;
}

// Holds raw pointers that own nothing: the test that lets KeepTable run must delete the handles
// and empty the list.
std::vector<LuaHandle *> g_kept;

// Keeps a handle on a fresh table attached to the calling thread's wrapper.
int KeepTable(LuaState *state) {
  auto *handle = new LuaHandle(state);
  handle->AssignNewTable(state);
  // The mark allows the test to recognise this very table after the coroutine is gone.
  handle->SetString("mark", LuaStackSlot(state, 1).GetString());
  g_kept.push_back(handle);
  return 0;
}

// Owns a handle attached to the wrapper of the thread that made it; the
// userdata that carries it frees it when finalised.
struct HandleHolder {
  LuaHandle value;
};
// Lives as long as the process, so a test sets it to zero before it counts.
int g_holdersFreed = 0;

int FreeHolder(lua_State *L) {
  auto **slot = static_cast<HandleHolder **>(lua_touserdata(L, 1));
  // Deleting the holder runs the handle's destructor, which must unlink it from its list in the
  // middle of a collection.
  delete *slot;
  *slot = nullptr;
  g_holdersFreed++;
  return 0;
}

// Returns a userdata that carries just a pointer to a holder on the C++ heap. Lua frees the
// userdata block by itself but knows nothing of the holder, so the metatable's __gc function has
// to delete it.
int MakeHolder(LuaState *state) {
  lua_State *L = state->m_state;
  auto *holder = new HandleHolder{LuaHandle(state)};
  holder->value.AssignNewTable(state);
  *static_cast<HandleHolder **>(lua_newuserdata(L, sizeof(HandleHolder *))) = holder;
  lua_newtable(L);
  lua_pushstring(L, "__gc");
  lua_pushcfunction(L, FreeHolder);
  lua_rawset(L, -3);
  lua_setmetatable(L, -2);
  return 1;
}

}  // namespace

TEST(LuaHandle, RegisteredFunctionsFromScriptsAndCoroutines) {
  StateFixture f;
  LuaState *s = f.state();
  LuaHandle globals = s->GetGlobals();
  globals.Register("Sum", Sum);
  globals.Register("KeepTable", KeepTable);
  EXPECT_TRUE(s->GetGlobal("Sum").IsCFunction());
  ASSERT_EQ(RunScript(f.L(), "local t, n = Sum(1, 2, 3.5) assert(t == 6.5 and n == 3)"), "");

  // From a coroutine the script created: the function gets a wrapper of that
  // coroutine, reads its own arguments and yields across nothing.
  ASSERT_EQ(RunScript(f.L(),
                      "co = coroutine.create(function(a, b)"
                      "  local t, n = Sum(a, b) coroutine.yield(t, n)"
                      "  KeepTable('kept') return 'done' end)"
                      "local ok, t, n = coroutine.resume(co, 4, 5)"
                      "assert(ok and t == 9 and n == 2, tostring(t))"
                      "local ok2, r = coroutine.resume(co)"
                      "assert(ok2 and r == 'done', tostring(r))"),
            "");
  ASSERT_EQ(g_kept.size(), 1u);
  LuaHandle *kept = g_kept[0];
  // The handle was made inside the coroutine, so it is attached to that thread's wrapper and not
  // to the main one.
  EXPECT_NE(kept->GetState(), s);
  EXPECT_EQ(LuaState::CastState(kept->GetState()->m_state), kept->GetState());

  // The collection that frees the coroutine takes its wrapper too, and the
  // handle it still carried keeps its value on the universe wrapper.
  ASSERT_EQ(RunScript(f.L(), "co = nil"), "");
  FullCollection(f.L());
  // The handle has moved to the main wrapper's list. Left where it was, it would point at a freed
  // wrapper.
  EXPECT_EQ(kept->GetState(), s);
  EXPECT_TRUE(InList(s, kept));
  EXPECT_STREQ(kept->GetByName("mark").GetString(), "kept");
  // The handle must go while its state still exists; f is destroyed at the end of the test.
  delete kept;
  g_kept.clear();
}

TEST(LuaStackSlot, Reads) {
  StateFixture f;
  LuaState *s = f.state();
  lua_State *L = f.L();
  lua_pushnumber(L, 12);
  lua_pushboolean(L, 1);
  lua_pushnil(L);
  int x = 0;
  lua_pushlightuserdata(L, &x);
  LuaStackSlot number(s, 1);
  // Reading the number as a string converts the stack slot itself, so the handle taken from slot 1
  // below holds a string.
  EXPECT_STREQ(number.GetString(), "12");
  EXPECT_TRUE(LuaStackSlot(s, 2).GetBoolean());
  EXPECT_FALSE(LuaStackSlot(s, 3).GetBoolean());
  EXPECT_EQ(LuaStackSlot(s, 4).GetUserData(), &x);
  EXPECT_TRUE(LuaStackSlot(s, 5).IsNone());
  LuaHandle fromSlot(LuaStackSlot(s, 1));
  EXPECT_TRUE(fromSlot.IsString());
  // Four values were pushed, so the nil lands at index 5 and becomes the new top.
  EXPECT_EQ(s->PushNil().GetIndex(), 5);
  // A position above the top holds no value, whatever an earlier push left there.
  lua_newtable(L);
  lua_pop(L, 1);
  EXPECT_TRUE(LuaHandle(s, 6).IsNil());
  LuaHandle assigned(s);
  assigned = LuaStackSlot(s, 6);
  EXPECT_TRUE(assigned.IsNil());
}

// An object that only a dropped coroutine's stack reaches is finalised in the
// collection that frees the coroutine; the handle it owns, taken on that
// coroutine's wrapper, must then unlink without the freed thread record.
TEST(LuaHandle, HandleOfAFinalisedObjectOutlivesItsCoroutine) {
  StateFixture f;
  f.state()->GetGlobals().Register("MakeHolder", MakeHolder);
  g_holdersFreed = 0;
  // The holder is a local of a suspended function, so only the coroutine's stack reaches it.
  // Clearing co makes the thread and the userdata garbage together.
  ASSERT_EQ(RunScript(f.L(),
                      "co = coroutine.create(function() local h = MakeHolder() coroutine.yield() end)"
                      "assert(coroutine.resume(co))"
                      "co = nil"),
            "");
  FullCollection(f.L());
  EXPECT_EQ(g_holdersFreed, 1);
  // The list is empty, so the finalised holder left no handle linked to the main wrapper.
  EXPECT_EQ(f.state()->m_headSentinel.m_next, &f.state()->m_tailSentinel);
  // A second pass would run into any link still leading to the freed thread or handle.
  FullCollection(f.L());
}
