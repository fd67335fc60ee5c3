// Calls, protected calls, errors, host exceptions and coroutines.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "RuntimeTestSupport.h"
#include "lstate.h"

namespace {

// The host's own error type travels through the runtime unchanged.
struct HostError {
  std::string text;
};

int ThrowHostError(lua_State *L) {
  throw HostError{"from the host"};
}

// Puts a native frame between the script and the function that throws, so the exception has to
// cross both kinds.
int CallArgument(lua_State *L) { /* calls its first argument, unprotected */
  lua_pushvalue(L, 1);
  lua_call(L, 0, 0);
  return 0;
}

int RecurseInC(lua_State *L) { /* nests C calls until the runtime refuses */
  // The first copy is the function to call and the second its argument.
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_call(L, 1, 0);
  return 0;
}

// The call state of a thread at one moment, for comparing it before and after an exception.
struct ThreadSnapshot {
  int ci, nCcalls, allowhook, top, sizeCi;
  ptrdiff_t errfunc;
  void *errorJmp;
  StkId stackLast;
  GCObject *openupval;
};

ThreadSnapshot Snapshot(lua_State *L) {
  // The current call is stored as an offset from the base, since the array may be reallocated in
  // between and pointers into it would no longer compare.
  return {static_cast<int>(L->ci - L->base_ci), L->nCcalls, L->allowhook,
          lua_gettop(L), L->size_ci, L->errfunc, L->errorJmp, L->stack_last, L->openupval};
}

// Leaves out top, sizeCi and stackLast: a failed call leaves one value more on the stack, and the
// arrays may have grown meanwhile.
void ExpectSame(const ThreadSnapshot &a, const ThreadSnapshot &b) {
  EXPECT_EQ(a.ci, b.ci);
  EXPECT_EQ(a.nCcalls, b.nCcalls);
  EXPECT_EQ(a.allowhook, b.allowhook);
  EXPECT_EQ(a.errfunc, b.errfunc);
  EXPECT_EQ(a.errorJmp, b.errorJmp);
  EXPECT_EQ(a.openupval, b.openupval);
}

} // namespace

TEST(ScriptCalls, ProtectedCallCatchesAnErrorAndTheThreadStaysUsable) {
  RawState s;
  // The chunk is named "=test", so errors raised on its first line start with "test:1:".
  EXPECT_EQ(s.Run("error('boom')"), "test:1: boom");
  EXPECT_EQ(s.Run("x = 1 + 1"), "");
  EXPECT_EQ(s.Number("x"), 2);
  // a non-string error value arrives as it was raised
  lua_State *L = s.L;
  luaL_loadbuffer(L, "error({code = 7})", 17, "=t");
  EXPECT_EQ(lua_pcall(L, 0, 0, 0), LUA_ERRRUN);
  ASSERT_TRUE(lua_istable(L, -1));
  lua_pushstring(L, "code");
  // Replaces the key on top with its value; the error table is then at -2.
  lua_rawget(L, -2);
  EXPECT_EQ(lua_tonumber(L, -1), 7);
}

TEST(ScriptCalls, HostExceptionCrossesProtectedCallsUnchanged) {
  RawState s;
  lua_State *L = s.L;
  lua_register(L, "hostfail", ThrowHostError);
  lua_register(L, "callarg", CallArgument);
  const char *code =
    "local up = 1\n"
    "local function inner() local f = function() return up end; callarg(hostfail) end\n"
    "pcall(function() error('first') end)\n"
    "inner()\n";
  // Taken before loading, so the chunk itself is not counted in top.
  ThreadSnapshot before = Snapshot(L);
  luaL_loadbuffer(L, code, strlen(code), "=host");
  bool caught = false;
  try {
    // The exception must come out as a C++ exception and not as a status. On its way it passes
    // hostfail, callarg, inner and the chunk, and the local that inner captured must not stay an
    // open upvalue.
    lua_pcall(L, 0, 0, 0);
  } catch (const HostError &e) {
    caught = true;
    EXPECT_EQ(e.text, "from the host");
  }
  EXPECT_TRUE(caught);
  ThreadSnapshot after = Snapshot(L);
  ExpectSame(before, after);
  EXPECT_EQ(after.top, before.top + 1); /* as after a failed call: one value */
  lua_settop(L, before.top);
  // later calls and later errors work normally
  EXPECT_EQ(s.Run("y = 5"), "");
  EXPECT_EQ(s.Number("y"), 5);
  EXPECT_EQ(s.Run("error('again')"), "test:1: again");
}

TEST(ScriptCalls, HostExceptionLeavesACoroutineDead) {
  RawState s;
  lua_State *L = s.L;
  lua_register(L, "hostfail", ThrowHostError);
  lua_State *co = lua_newthread(L);
  luaL_loadbuffer(co, "coroutine.yield(1); hostfail()", 30, "=co");
  // A yield also returns 0. The coroutine now waits just before hostfail.
  EXPECT_EQ(lua_resume(co, 0), 0);
  // Removes the yielded 1, which would otherwise be left for the next resume.
  lua_settop(co, 0);
  EXPECT_THROW(lua_resume(co, 0), HostError);
  CallInfo *ci = co->ci, *base_ci = co->base_ci; /* packed fields: copies */
  int nCcalls = co->nCcalls;
  void *errorJmp = co->errorJmp;
  EXPECT_EQ(ci, base_ci);
  EXPECT_EQ(nCcalls, 0);
  EXPECT_EQ(errorJmp, nullptr);
  EXPECT_EQ(lua_gettop(co), 0); /* nothing left that a resume could call */
  // The coroutine is back at its base with an empty stack, so it is refused as dead and not
  // started again.
  EXPECT_EQ(lua_resume(co, 0), LUA_ERRRUN);
  EXPECT_STREQ(lua_tostring(co, -1), "cannot resume dead coroutine");
}

TEST(ScriptCalls, ScriptRecursionOverflowsTheCallInfoArray) {
  RawState s;
  // The addition after the inner call prevents a tail call, so each level keeps its own call
  // record until the array is full.
  EXPECT_EQ(s.Run("local function r() return 1 + r() end r()"),
            "test:1: stack overflow");
  // Copied because the records are packed and the macro would bind a reference to the field. It is
  // read after the overflow, when the size must be no more than 4096.
  int sizeCi = s.L->size_ci;
  EXPECT_LE(sizeCi, 4096);
  // A depth of 1000 must still work after the overflow, and each level adds 1.
  EXPECT_EQ(s.Run("local function r(n) if n == 0 then return 0 end return 1 + r(n - 1) end z = r(1000)"), "");
  EXPECT_EQ(s.Number("z"), 1000);
}

TEST(ScriptCalls, NestedCCallsStopAtTheCStackLimit) {
  RawState s;
  lua_State *L = s.L;
  lua_pushnil(L);
  lua_pushcclosure(L, RecurseInC, 1); /* its upvalue is nil: set it to itself */
  lua_pushvalue(L, -1);
  // Stores the copy as the closure's own upvalue and pops it, leaving the closure on top for the
  // call.
  lua_setupvalue(L, -2, 1);
  EXPECT_EQ(lua_pcall(L, 0, 0, 0), LUA_ERRRUN);
  EXPECT_STREQ(lua_tostring(L, -1), "C stack overflow");
  int nCcalls = L->nCcalls;
  // The nesting count must be wound back in full, or later calls would reach the limit early.
  EXPECT_EQ(nCcalls, 0);
  lua_settop(L, 0);
  EXPECT_EQ(s.Run("w = 3"), "");
}

TEST(ScriptCalls, ErrorInTheErrorHandlerGivesStatusFive) {
  RawState s;
  lua_State *L = s.L;
  lua_pushnumber(L, 1); /* not a function */
  luaL_loadbuffer(L, "error('x')", 10, "=t");
  // The last argument names stack index 1 as the error handler. Calling the number there fails in
  // turn, so the status is LUA_ERRERR and not LUA_ERRRUN.
  EXPECT_EQ(lua_pcall(L, 0, 0, 1), LUA_ERRERR);
  EXPECT_STREQ(lua_tostring(L, -1), "error in error handling");
}

TEST(ScriptCalls, CoroutineStatusAndResumeErrors) {
  RawState s;
  // Follows one coroutine through its life: 1 comes back as 2, 5 as 10, and then it is dead. A
  // coroutine resuming itself is refused, and so is a yield inside __index, because a native call
  // lies between it and the resume.
  const char *code =
    "local co = coroutine.create(function(a) local b = coroutine.yield(a + 1); return b * 2 end)\n"
    "local ok, v = coroutine.resume(co, 1); assert(ok and v == 2)\n"
    "assert(coroutine.status(co) == 'suspended')\n"
    "ok, v = coroutine.resume(co, 5); assert(ok and v == 10)\n"
    "assert(coroutine.status(co) == 'dead')\n"
    "ok, v = coroutine.resume(co); assert(not ok and v == 'cannot resume dead coroutine', v)\n"
    "local self\n"
    "self = coroutine.create(function() return coroutine.resume(self) end)\n"
    "ok, v, w = coroutine.resume(self)\n"
    "assert(ok and v == false and w == 'cannot resume non-suspended coroutine', tostring(w))\n"
    "local mt = setmetatable({}, {__index = function(t, k) return coroutine.yield(k) end})\n"
    "local c2 = coroutine.create(function() return mt.x end)\n"
    "ok, v = coroutine.resume(c2)\n"
    "assert(not ok and string.find(v, 'attempt to yield across metamethod/C%-call boundary'), v)\n";
  EXPECT_EQ(s.Run(code), "");
}

namespace {

int ReturnTwo(lua_State *L) {
  lua_pushnumber(L, 1);
  lua_pushnumber(L, 2);
  return 2;
}

} // namespace

TEST(ScriptCalls, ACFunctionBodyOfACoroutineRunsAndLeavesItsResults) {
  RawState s;
  lua_State *co = lua_newthread(s.L);
  lua_pushcfunction(co, ReturnTwo);
  // The body is native and never yields, so one resume runs it to the end and leaves 1 and 2 on
  // the coroutine's stack.
  ASSERT_EQ(lua_resume(co, 0), 0);
  CallInfo *ci = co->ci, *base_ci = co->base_ci; /* copied: the records are packed */
  EXPECT_EQ(ci, base_ci);
  ASSERT_EQ(lua_gettop(co), 2);
  EXPECT_EQ(lua_tonumber(co, 2), 2);
  // With the results gone nothing is left to call, and the next resume reports a dead coroutine.
  lua_settop(co, 0);
  ASSERT_EQ(lua_resume(co, 0), LUA_ERRRUN);
  EXPECT_STREQ(lua_tostring(co, -1), "cannot resume dead coroutine");
}

TEST(ScriptCalls, PushesGrowTheStackAndCheckstackHasALimit) {
  RawState s(false);
  lua_State *L = s.L;
  // Pushes without reserving room first, so the stack has to grow by itself.
  for (int i = 0; i < 1000; i++) lua_pushnumber(L, i);
  EXPECT_EQ(lua_gettop(L), 1000);
  EXPECT_EQ(lua_tonumber(L, 1000), 999);
  // 1000 values and 1048 more make 2048, which is accepted; one more is refused.
  EXPECT_EQ(lua_checkstack(L, 1048), 1);
  EXPECT_EQ(lua_checkstack(L, 1049), 0);
}

TEST(ScriptCalls, ResumesThatResumeAgainStopAtTheCStackLimit) {
  RawState s;
  const char *code =
    "local depth = 0\n"
    "local function f() depth = depth + 1; coroutine.wrap(f)() end\n"
    "local ok, msg = pcall(f)\n"
    "assert(not ok and string.find(msg, 'C stack overflow$'), msg)\n"
    "assert(depth == 201, depth)\n";
  // The first f runs directly under pcall and the other 200 each in a new coroutine, which makes a
  // depth of 201. The next resume is refused.
  EXPECT_EQ(s.Run(code), "");
  EXPECT_EQ(s.Run("local co = coroutine.wrap(function() return 1 end) r = co()"), "");
  EXPECT_EQ(s.Number("r"), 1);
  // a coroutine refused at the limit is left as it was
  const char *probe =
    "local probe = coroutine.create(function(x) return x end)\n"
    "local atlimit\n"
    "local function g()\n"
    "  local ok, m = coroutine.resume(coroutine.create(g))\n"
    "  if not ok and m == 'C stack overflow' and not atlimit then atlimit = {coroutine.resume(probe, 'deep')} end\n"
    "end\n"
    "g()\n"
    "assert(atlimit[1] == false and atlimit[2] == 'C stack overflow', tostring(atlimit[2]))\n"
    "local ok, v = coroutine.resume(probe, 'top')\n"
    "assert(ok and v == 'top', tostring(v))\n";
  // Only the deepest level tries the probe, where it is refused as well. The same probe then runs
  // normally from the top, so the refusal neither started nor killed it.
  EXPECT_EQ(s.Run(probe), "");
}

TEST(ScriptCalls, NativeCallsInsideResumesCountOnFromTheResumer) {
  RawState s;
  // each coroutine dives through protected calls and resumes another at the
  // bottom: counted from 0 in every coroutine, the native stack ran out
  const char *code =
    "local function dive(n)\n"
    "  if n > 0 then local ok, e = pcall(dive, n - 1); if not ok then error(e, 0) end; return end\n"
    "  local ok, e = coroutine.resume(coroutine.create(function() dive(150) end))\n"
    "  if not ok then error(e, 0) end\n"
    "end\n"
    "local ok, e = pcall(dive, 150)\n"
    "assert(not ok and e == 'C stack overflow', tostring(e))\n"
    // a coroutine resumed deep inside calls still yields and is resumed again
    "local co = coroutine.create(function(a) local b = coroutine.yield(a) return b end)\n"
    "local r\n"
    "local function deep(n) if n > 0 then assert(pcall(deep, n - 1)) else r = {coroutine.resume(co, 1)} end end\n"
    "deep(150)\n"
    "assert(r[1] and r[2] == 1, tostring(r[2]))\n"
    "local ok2, v = coroutine.resume(co, 2)\n"
    "assert(ok2 and v == 2 and coroutine.status(co) == 'dead', tostring(v))\n";
  // 150 nested protected calls fit, as deep(150) shows. The second 150 run in a coroutine resumed
  // at the bottom of the first, so the limit is met only if the count carries on from the resumer.
  EXPECT_EQ(s.Run(code), "");
  int nCcalls = s.L->nCcalls;
  EXPECT_EQ(nCcalls, 0);
}

namespace {

// Leaves by throwing an int, since a panic function that returns lets Lua end the process.
int ThrowingPanic(lua_State *) { throw -1; }

} // namespace

TEST(ScriptCalls, AThrowingPanicFunctionLeavesTheThreadAtItsBase) {
  RawState s;
  lua_State *L = s.L;
  lua_atpanic(L, ThrowingPanic);
  luaL_loadbuffer(L, "local function f() error('unprotected') end f()", 47, "=p");
  // No protected call surrounds this one, so the error goes to the panic function and its
  // exception reaches the test.
  EXPECT_THROW(lua_call(L, 0, 0), int);
  CallInfo *ci = L->ci, *base_ci = L->base_ci;
  int nCcalls = L->nCcalls;
  // The frames of the chunk and of f must be gone, although no protected call unwound them.
  EXPECT_EQ(ci, base_ci);
  EXPECT_EQ(nCcalls, 0);
  lua_settop(L, 0);
  EXPECT_EQ(s.Run("v = 9"), "");
  EXPECT_EQ(s.Number("v"), 9);
}

namespace {

// Suspends the running coroutine from inside the count hook and passes no values out.
void YieldingHook(lua_State *L, lua_Debug *ar) {
  if (ar->event == LUA_HOOKCOUNT) lua_yield(L, 0);
}

} // namespace

TEST(ScriptCalls, AHookThatYieldsSuspendsTheCoroutineBeforeTheInstruction) {
  RawState s;
  lua_State *L = s.L;
  lua_State *co = lua_newthread(L);
  const char *code = "local n = 0 for i = 1, 10 do n = n + i end total = n";
  // Loaded onto the coroutine's own stack, where the first resume finds it as the body.
  ASSERT_EQ(luaL_loadbuffer(co, code, strlen(code), "=hooked"), 0);
  // Calls the hook after every 5 instructions.
  lua_sethook(co, YieldingHook, LUA_MASKCOUNT, 5);
  int resumes = 0;
  int status;
  // Status 0 means either a yield or the end. A finished coroutine is back at its base call
  // record, and that ends the loop.
  while ((status = lua_resume(co, 0)) == 0 && co->ci != co->base_ci) {
    resumes++;
    // Stops the test if the hook kept yielding at the same instruction without progress.
    ASSERT_LT(resumes, 1000);
  }
  EXPECT_EQ(status, 0);
  EXPECT_GT(resumes, 3);
  // The sum of 1 to 10. An instruction skipped or run twice around a yield would be likely to
  // change it. The coroutine shares its globals with the main thread, so the result can be read
  // there.
  EXPECT_EQ(s.Number("total"), 55);
}
