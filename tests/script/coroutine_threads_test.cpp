// Coroutines of one universe reached by code of other threads: a thread
// that waits lets others into the universe, so another thread's script may
// resume, wrap or ask the status of a coroutine at any point where the
// universe lock is let go. Such a resume either takes the coroutine whole
// or is refused, and a refused one leaves the coroutine's stack as it was.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LuaState.h"
#include "RuntimeTestSupport.h"
#include "lstate.h"

namespace {

// Returns the number of its arguments, then the arguments: a frame that lost
// values while the call was in progress shows it.
int CountArguments(lua_State *L) {
  int n = lua_gettop(L);
  lua_pushnumber(L, n);
  lua_insert(L, 1);
  return n + 1;
}

// A lock pair that runs another thread's script (the global `poke', on a
// thread of its own) each time the universe lock is let go for good while
// armed: every point where another thread could get in, taken by one. A
// script arms it with `arm()' inside the coroutine under test and disarms
// it with `disarm()', whose own call lets the lock go unpoked.
struct PokingLock {
  int depth = 0;
  bool armed = false;
  bool poking = false;
  lua_State *runner = nullptr;
  lua_State *poker = nullptr;
  std::string failures;  // errors of the poke itself
};

PokingLock *TheLock(lua_State *L) {
  return static_cast<PokingLock *>(lua_touserdata(L, lua_upvalueindex(1)));
}

int Arm(lua_State *L) {
  TheLock(L)->armed = true;
  return 0;
}

int Disarm(lua_State *L) { return 0; }

void PokeLock(void *ud) { static_cast<PokingLock *>(ud)->depth++; }

void PokeUnlock(void *ud) {
  auto *lock = static_cast<PokingLock *>(ud);
  if (--lock->depth != 0 || lock->poking) return;
  lua_State *runner = lock->runner;
  if (runner->ci != runner->base_ci && (runner->ci->state & CI_C) && clvalue(runner->base - 1)->c.f == Disarm) {
    lock->armed = false;
    return;
  }
  // A resume is over once its results are on the resumer's frame, and
  // another thread may take a suspended coroutine from then on: the pokes
  // come while the runner's innermost frame, that of coroutine.resume (its
  // coroutine below the arguments) or of a wrapped coroutine, holds neither
  // arguments nor results.
  if (!lock->armed || runner->ci == runner->base_ci || !(runner->ci->state & CI_C)) return;
  if (runner->top - runner->base > (ttisthread(runner->base) ? 1 : 0)) return;
  lock->poking = true;
  lua_State *P = lock->poker;
  lua_pushstring(P, "poke");
  lua_gettable(P, LUA_GLOBALSINDEX);
  if (lua_pcall(P, 0, 0, 0) != 0) {
    lock->failures += lua_tostring(P, -1);
    lua_pop(P, 1);
  }
  lock->poking = false;
}

// Tries every coroutine (resume and status) and wrapped function (a call)
// in `targets', recording what it got; `odd' lists anything but a refusal.
const char *const kPoke =
    "pokes, odd = 0, {}\n"
    "targets = {}\n"
    "local function refused(m)\n"
    "  return string.find(m, 'cannot resume non%-suspended coroutine$') or\n"
    "         string.find(m, 'cannot resume dead coroutine$')\n"
    "end\n"
    "function poke()\n"
    "  for _, t in ipairs(targets) do\n"
    "    local ok, m\n"
    "    if type(t) == 'thread' then\n"
    "      ok, m = coroutine.resume(t, 'poke')\n"
    "      local status = coroutine.status(t)\n"
    "      if status ~= 'suspended' and status ~= 'dead' then table.insert(odd, 'status ' .. status) end\n"
    "    else\n"
    "      ok, m = pcall(t, 'poke')\n"
    "    end\n"
    "    pokes = pokes + 1\n"
    "    if ok or not refused(tostring(m)) then table.insert(odd, tostring(ok) .. ' ' .. tostring(m)) end\n"
    "  end\n"
    "end\n"
    "function show(...)\n"
    "  local s = ''\n"
    "  for i = 1, arg.n do s = s .. (i > 1 and ' ' or '') .. tostring(arg[i]) end\n"
    "  return s\n"
    "end\n";

struct PokeCase {
  const char *name;
  const char *script;  // sets the global `result'
};

// Each case's script runs alone and then with pokes at every let-go while
// the coroutine runs; `result' must be the same, and every poke refused.
const PokeCase kPokeCases[] = {
  {"a coroutine waiting in a call",
   "co = coroutine.create(function(a, b) arm() local z = 'zed' local n, x, y = count(a, b) return b, z, n, x, y end)\n"
   "targets = {co}\n"
   "local r = {coroutine.resume(co, 'r', 'bee')} disarm()\n"
   "result = show(unpack(r)) .. ' ' .. coroutine.status(co)\n"},
  {"a coroutine yielding and resumed again",
   "co = coroutine.create(function(a) arm() local y = coroutine.yield(a, 'up') arm()\n"
   "  local n, x = count(y) return n, x end)\n"
   "targets = {co}\n"
   "local r1 = {coroutine.resume(co, 'a')} disarm()\n"
   "local r2 = {coroutine.resume(co, 'down')} disarm()\n"
   "result = show(unpack(r1)) .. ' / ' .. show(unpack(r2)) .. ' ' .. coroutine.status(co)\n"},
  {"a coroutine raising an error",
   "co = coroutine.create(function(a) arm() local n = count(a) error('failed ' .. n, 0) end)\n"
   "targets = {co}\n"
   "local r = {coroutine.resume(co, 'x')} disarm()\n"
   "result = show(unpack(r)) .. ' ' .. coroutine.status(co)\n"},
  {"a coroutine resuming another",
   "co = coroutine.create(function(a) arm()\n"
   "  inner = coroutine.create(function(x) targets[2] = inner local n, y = count(x) return n, y end)\n"
   "  local ok, n, x = coroutine.resume(inner, a) return ok, n, x end)\n"
   "targets = {co}\n"
   "local r = {coroutine.resume(co, 'r')} disarm()\n"
   "result = show(unpack(r))\n"},
  {"a wrapped coroutine",
   "w = coroutine.wrap(function(a, b) arm() local n, x = count(a) local y = coroutine.yield(n, x) arm()\n"
   "  return b, y end)\n"
   "targets = {w}\n"
   "local r1 = {w('r', 'bee')} disarm()\n"
   "local r2 = {w('again')} disarm()\n"
   "result = show(unpack(r1)) .. ' / ' .. show(unpack(r2))\n"},
  {"a wrapped coroutine raising an error",
   "w = coroutine.wrap(function() arm() count() error('inside', 0) end)\n"
   "targets = {w}\n"
   "local r = {pcall(w)} disarm()\n"
   "result = show(unpack(r))\n"},
};

// Pops the top value into the global `name'.
void SetGlobal(lua_State *L, const char *name) {
  lua_pushstring(L, name);
  lua_insert(L, -2);
  lua_settable(L, LUA_GLOBALSINDEX);
}

std::string GlobalText(lua_State *L, const char *name) {
  lua_pushstring(L, name);
  lua_gettable(L, LUA_GLOBALSINDEX);
  const char *text = lua_tostring(L, -1);
  std::string result = text != nullptr ? text : "(not a string)";
  lua_pop(L, 1);
  return result;
}

// Runs a case's script; with `poking', pokes at every let-go while armed.
std::string RunPokeCase(const PokeCase &c, bool poking, int *pokes, std::string *odd) {
  RawState s;
  lua_State *L = s.L;
  PokingLock lock;
  lock.runner = L;
  lock.poker = lua_newthread(L);
  SetGlobal(L, "poker");  // keeps the poking thread alive
  for (auto [name, f] : {std::pair<const char *, lua_CFunction>{"arm", Arm}, {"disarm", Disarm}}) {
    lua_pushlightuserdata(L, &lock);
    lua_pushcclosure(L, f, 1);
    SetGlobal(L, name);
  }
  lua_register(L, "count", CountArguments);
  EXPECT_EQ(s.Run(kPoke), "");
  if (poking) lua_setlockfunctions(L, PokeLock, PokeUnlock, &lock);
  EXPECT_EQ(s.Run(c.script), "") << c.name;
  lua_setlockfunctions(L, nullptr, nullptr, nullptr);
  EXPECT_EQ(lock.failures, "") << c.name;
  std::string result = GlobalText(L, "result");
  *pokes = static_cast<int>(s.Number("pokes"));
  EXPECT_EQ(s.Run("odd = table.concat(odd, '; ')"), "");
  *odd = GlobalText(L, "odd");
  return result;
}

}  // namespace

TEST(CoroutineHandOver, AnotherThreadsPokesAtEveryLetGoLeaveTheCoroutineAsAlone) {
  for (const PokeCase &c : kPokeCases) {
    int pokes = 0;
    std::string odd;
    const std::string alone = RunPokeCase(c, false, &pokes, &odd);
    ASSERT_EQ(pokes, 0) << c.name;
    const std::string poked = RunPokeCase(c, true, &pokes, &odd);
    EXPECT_EQ(poked, alone) << c.name;
    EXPECT_GT(pokes, 0) << c.name;
    EXPECT_EQ(odd, "") << c.name;
  }
}

namespace {

// A native function's call that waits until the test lets it go: the
// calling thread is then inside the call with the universe lock let go. A
// call on the test's own thread (a poke that took the coroutine) is counted
// and passes at once.
struct CallGate {
  std::mutex mutex;
  std::condition_variable changed;
  int entered = 0;
  int released = 0;
  int strays = 0;
  const std::thread::id tester = std::this_thread::get_id();

  void Pass() {
    std::unique_lock<std::mutex> lock(mutex);
    if (std::this_thread::get_id() == tester) {
      ++strays;
      return;
    }
    const int mine = ++entered;
    changed.notify_all();
    changed.wait(lock, [&] { return released >= mine; });
  }
  void AwaitEntered(int count) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return entered >= count; });
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex);
    ++released;
    changed.notify_all();
  }
};

CallGate *GateOf(lua_State *L) { return static_cast<CallGate *>(lua_touserdata(L, lua_upvalueindex(1))); }

// `block(...)': waits at the gate, then answers as CountArguments.
int WaitAtGate(lua_State *L) {
  GateOf(L)->Pass();
  return CountArguments(L);
}

// `yieldblock(...)': yields its arguments, and waits at the gate before its
// thread leaves the interpreter.
int YieldAndWaitAtGate(lua_State *L) {
  CallGate *gate = GateOf(L);
  const int n = lua_yield(L, lua_gettop(L));
  gate->Pass();
  return n;
}

// Runs script text on thread T of a universe; "" or the error.
std::string RunOn(lua_State *T, const char *code) {
  if (luaL_loadbuffer(T, code, std::strlen(code), "=thread") != 0 || lua_pcall(T, 0, 0, 0) != 0) {
    std::string error = lua_tostring(T, -1);
    lua_pop(T, 1);
    return error;
  }
  return "";
}

}  // namespace

// A coroutine that one thread runs, stopped in a native call and then in a
// yield on its way out of the interpreter: another thread's resume is
// refused both times, and the first thread's resumes get what they would
// alone.
TEST(CoroutineThreads, AResumeFromAnotherThreadOfACoroutineRunningThereIsRefused) {
  LuaState *state = LuaState::Create(true, true);
  ASSERT_NE(state, nullptr);
  lua_State *L = state->m_state;
  CallGate gate;
  for (auto [name, f] : {std::pair<const char *, lua_CFunction>{"block", WaitAtGate}, {"yieldblock", YieldAndWaitAtGate}}) {
    lua_pushlightuserdata(L, &gate);
    lua_pushcclosure(L, f, 1);
    SetGlobal(L, name);
  }
  ASSERT_EQ(RunOn(L, kPoke), "");
  lua_State *runner = lua_newthread(L);  // both kept on L's stack
  lua_State *poker = lua_newthread(L);
  std::string ran;
  std::thread running([&] {
    ran = RunOn(runner,
                "co = coroutine.create(function(a, b) local z = 'zed' local n, x, y = block(a, b)\n"
                "  local c = yieldblock(n, x) return b, z, c end)\n"
                "targets = {co}\n"
                "local r1 = {coroutine.resume(co, 'r', 'bee')}\n"
                "local r2 = {coroutine.resume(co, 'sea')}\n"
                "result = show(unpack(r1)) .. ' / ' .. show(unpack(r2))\n");
  });
  for (int stop = 1; stop <= 2; stop++) {
    gate.AwaitEntered(stop);
    EXPECT_EQ(RunOn(poker, "poke()"), "");
    gate.Release();
  }
  running.join();
  EXPECT_EQ(gate.strays, 0);
  EXPECT_EQ(ran, "");
  EXPECT_EQ(GlobalText(L, "result"), "true 2 r / true bee zed sea");
  EXPECT_EQ(RunOn(L, "odd = table.concat(odd, '; ')"), "");
  EXPECT_EQ(GlobalText(L, "odd"), "");
  lua_pushstring(L, "pokes");
  lua_gettable(L, LUA_GLOBALSINDEX);
  EXPECT_EQ(lua_tonumber(L, -1), 2);
  LuaState::Destroy(state);
}

// Threads race to resume the same coroutines: fresh ones that return or
// raise, and one generator that yields. Each resume takes a coroutine whole
// (its results are its own, its arguments the resumer's) or is refused.
TEST(CoroutineThreads, ThreadsRacingForOneCoroutineEachGetAWholeResumeOrARefusal) {
  LuaState *state = LuaState::Create(true, true);
  ASSERT_NE(state, nullptr);
  lua_State *L = state->m_state;
  const int kThreads = 4;
  ASSERT_EQ(RunOn(L,
                  "cos = {}\n"
                  "for i = 1, 300 do\n"
                  "  cos[i] = coroutine.create(function(x)\n"
                  "    local s = tostring(x)\n"
                  "    if math.mod(i, 2) == 0 then return 'got ' .. s, x end\n"
                  "    error('failed ' .. s, 0)\n"
                  "  end)\n"
                  "end\n"
                  "gen = coroutine.create(function()\n"
                  "  local i = 0\n"
                  "  while true do i = i + 1 coroutine.yield(i, tostring(i)) end\n"
                  "end)\n"
                  "results = {}\n"
                  "local function refused(m)\n"
                  "  return m == 'cannot resume non-suspended coroutine' or m == 'cannot resume dead coroutine'\n"
                  "end\n"
                  "function race(me)\n"
                  "  local took, yields, odd = {}, {}, {}\n"  // each thread's own tables
                  "  for i = 1, table.getn(cos) do\n"
                  "    local ok, a, b = coroutine.resume(cos[i], me)\n"
                  "    if ok and a == 'got ' .. tostring(me) and b == me then table.insert(took, i)\n"
                  "    elseif not ok and a == 'failed ' .. tostring(me) then table.insert(took, i)\n"
                  "    elseif ok or not refused(a) then table.insert(odd, tostring(a)) end\n"
                  "    ok, a, b = coroutine.resume(gen)\n"
                  "    if ok and b == tostring(a) then table.insert(yields, a)\n"
                  "    elseif ok or a ~= 'cannot resume non-suspended coroutine' then table.insert(odd, tostring(a)) end\n"
                  "  end\n"
                  "  results[me] = {took = took, yields = yields, odd = odd}\n"
                  "end\n"),
            "");
  std::vector<lua_State *> racers;
  for (int i = 0; i < kThreads; i++) racers.push_back(lua_newthread(L));  // kept on L's stack
  std::vector<std::string> errors(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; i++) {
    threads.emplace_back([&, i] {
      const std::string code = "race(" + std::to_string(i + 1) + ")";
      errors[i] = RunOn(racers[i], code.c_str());
    });
  }
  for (std::thread &thread : threads) thread.join();
  for (const std::string &error : errors) EXPECT_EQ(error, "");
  ASSERT_EQ(RunOn(L,
                  "local taken, yields = {}, {}\n"
                  "odd = {}\n"
                  "for _, r in ipairs(results) do\n"
                  "  for _, i in ipairs(r.took) do taken[i] = (taken[i] or 0) + 1 end\n"
                  "  for _, y in ipairs(r.yields) do table.insert(yields, y) end\n"
                  "  for _, m in ipairs(r.odd) do table.insert(odd, m) end\n"
                  "end\n"
                  "for i = 1, table.getn(cos) do\n"
                  "  if taken[i] ~= 1 then table.insert(odd, 'coroutine ' .. i .. ' taken ' .. tostring(taken[i])) end\n"
                  "end\n"
                  "table.sort(yields)\n"
                  "for i = 1, table.getn(yields) do\n"
                  "  if yields[i] ~= i then table.insert(odd, 'yield ' .. i .. ' was ' .. yields[i]) break end\n"
                  "end\n"
                  "odd = table.concat(odd, '; ')\n"
                  "yielded = table.getn(yields)\n"),
            "");
  EXPECT_EQ(GlobalText(L, "odd"), "");
  lua_pushstring(L, "yielded");
  lua_gettable(L, LUA_GLOBALSINDEX);
  EXPECT_GT(lua_tonumber(L, -1), 0);
  LuaState::Destroy(state);
}
