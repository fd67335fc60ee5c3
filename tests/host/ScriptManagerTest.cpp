/*
 * Drives a script manager through calls, failures, loading and teardown, and compares what the
 * host gets with what the script sees. A failing call passes through several stages: the error may
 * be printed on standard error, is logged, may be offered to a script function named after the
 * failed one with "_OnError" added, and is thrown to the host as a CQ47Error unless that handler
 * returns true. The fixture captures the log, registers host functions that throw, and offers
 * helpers that run code and fetch globals. Several tests also compare the height of the Lua stack
 * before and after, since a failure must not leave values behind. Others record which Lua thread a
 * call ran on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "LogCapture.h"
#include "support/TempDirectoryTest.h"
#include "core/EventKinds.h"
#include "core/Q47Error.h"
#include "core/threads/StateLocks.h"
#include "host/script/ScriptManager.h"

namespace {

// The registered functions are plain function pointers and carry no object, so CallInner finds the
// manager here. SetUp sets it and TearDown clears it, while the manager still exists.
CScriptManager* g_manager = nullptr;

// The three kinds of exception take different routes: this one is offered to the script's handler.
int ThrowFlaggedError(LuaState*) { throw CQ47Error("[Test] host failure"); }
// The false keeps the error from the handler, even from one that would answer true.
int ThrowUnflaggedError(LuaState*) { throw CQ47Error("[Test] not for handlers", false); }
// Treated as an error of the script: its text gets the "[LUA ERROR f]" prefix.
int ThrowHandleCheck(LuaState*) { throw Q47Lua::LuaException("m_state"); }
// A plain native function's std::bad_alloc passes the script's protected
// calls as the host's own; the state's functions (LuaState) raise the
// script's memory error in its place, as the modules' functions do.
int ThrowOutOfMemory(lua_State*) { throw std::bad_alloc(); }
int StateFunctionOutOfMemory(LuaState*) { throw std::bad_alloc(); }
// A host function that calls back into the script, as the forEach functions do.
int CallInner(LuaState*) {
  // Nothing is caught here, so a failure in inner leaves as a CQ47Error and travels out through
  // the script function that called this one.
  g_manager->CallFunction("inner");
  return 0;
}

// Keeps the texts of published errors in the order they arrive. Create it before the failing call,
// or it misses them.
struct ManagerErrorRecorder : CEventListener<CQ47Error> {
  ManagerErrorRecorder() : CEventListener<CQ47Error>(true, 0) {}
  bool OnEvent(const CQ47Error& error) override {
    messages.push_back(error.what());
    return false;
  }
  std::vector<std::string> messages;
};

class ScriptManagerTest : public TempDirectoryTest {
 protected:
  void SetUp() override {
    TempDirectoryTest::SetUp();
    g_manager = &manager;
    LuaHandle globals = manager.GetLuaState()->GetGlobals();
    globals.Register("throwFlagged", ThrowFlaggedError);
    globals.Register("throwUnflagged", ThrowUnflaggedError);
    globals.Register("throwHandleCheck", ThrowHandleCheck);
    globals.RegisterClosure("throwOutOfMemory", ThrowOutOfMemory, 0);
    globals.Register("stateFunctionOutOfMemory", StateFunctionOutOfMemory);
    globals.Register("callInner", CallInner);
  }
  void TearDown() override {
    g_manager = nullptr;
    TempDirectoryTest::TearDown();
  }

  void Run(const std::string& code) { ASSERT_TRUE(manager.RunScriptBuffer(code.data(), code.size(), "=test")); }
  LuaHandle Global(const char* name) { return manager.GetLuaState()->GetGlobal(name); }
  int Top() { return lua_gettop(manager.GetLuaState()->GetCState()); }

  // The text of the CQ47Error the call throws, or "(none)".
  template <class... T>
  std::string CallError(const char* name, T&&... arguments) {
    // Catches CQ47Error and nothing else; any other exception leaves the helper and fails the
    // test.
    try {
      manager.CallFunction(name, std::forward<T>(arguments)...);
    } catch (const CQ47Error& error) {
      return error.what();
    }
    return "(none)";
  }

  LogCapture log;
  CScriptManager manager;
};

// --- the call and its arguments ------------------------------------------------------

TEST_F(ScriptManagerTest, EveryCallPassesSevenArgumentsInTheirPlaces) {
  // A function with "..." gets its arguments in the table "arg", whose n counts nils too. That
  // shows that seven were passed even when the last ones are nil.
  Run("function f(...) got = arg end");
  LuaState* state = manager.GetLuaState();
  LuaHandle handle(state);
  handle.AssignString(state, "from a handle");

  // One value for each kind of argument. 4294967295u must arrive as that positive number and -1 as
  // -1, so the two cannot share one signed 32-bit path; the null string becomes nil.
  manager.CallFunction("f", "text", static_cast<const char*>(nullptr), 4294967295u, -1, 2.5f, true, handle);
  LuaHandle got = Global("got");
  EXPECT_EQ(got.GetByName("n").GetInteger(), 7);
  EXPECT_STREQ(got.GetByIndex(1).GetString(), "text");
  EXPECT_TRUE(got.GetByIndex(2).IsNil());
  EXPECT_EQ(got.GetByIndex(3).GetNumber(), 4294967295.0);
  EXPECT_EQ(got.GetByIndex(4).GetNumber(), -1.0);
  EXPECT_EQ(got.GetByIndex(5).GetNumber(), 2.5);
  EXPECT_TRUE(got.GetByIndex(6).GetBoolean());
  EXPECT_STREQ(got.GetByIndex(7).GetString(), "from a handle");

  manager.CallFunction("f", "a", "b");
  // The call stored a new table in the global, so the handle has to be fetched again; the old one
  // still refers to the first call's arguments.
  got = Global("got");
  EXPECT_EQ(got.GetByName("n").GetInteger(), 7);
  EXPECT_STREQ(got.GetByIndex(2).GetString(), "b");
  EXPECT_TRUE(got.GetByIndex(3).IsNil());

  manager.CallFunction("f");
  EXPECT_EQ(Global("got").GetByName("n").GetInteger(), 7);
}

TEST_F(ScriptManagerTest, BooleanResultIsTheTruthOfTheFirstResultAndUntouchedWithoutAFunction) {
  struct Case {
    const char* code;
    bool preset;
    bool expected;
  };
  // Truth is the script language's: 0 and '' are true, nil, false and no result at all are false,
  // and further results do not count. The preset is the opposite of the expected value where a
  // function runs, and equal to it where g is not a function. A callable table does not count as a
  // function.
  const Case cases[] = {
      {"function g() end", true, false},
      {"function g() return 0 end", false, true},
      {"function g() return '' end", false, true},
      {"function g() return nil end", true, false},
      {"function g() return false, true end", true, false},
      {"function g() return 1, false end", false, true},
      {"g = 5", true, true},
      {"g = 5", false, false},
      {"g = setmetatable({}, {__call = function() return true end})", false, false},
      {"g = nil", true, true},
  };
  for (const Case& c : cases) {
    Run(c.code);
    bool result = c.preset;
    // A bool variable in last place receives the result instead of being passed on as an argument.
    manager.CallFunction("g", result);
    EXPECT_EQ(result, c.expected) << c.code;
    bool locked = c.preset;
    manager.CallFunctionLocked("g", locked);
    EXPECT_EQ(locked, c.expected) << c.code;
  }
  // Calling a name that holds no function is quiet: nothing is logged and nothing thrown.
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ScriptManagerTest, ABoolVariablePassedAsACopyIsAnArgument) {
  Run("function f(a, b) got = b end");
  bool flag = true;
  // bool(flag) is a temporary, which cannot take a result, so it goes to the script as the second
  // argument. Passing flag itself would make it the output and leave b nil.
  manager.CallFunction("f", "x", bool(flag));
  EXPECT_TRUE(Global("got").GetBoolean());
}

// --- failures and their handlers --------------------------------------------------------

TEST_F(ScriptManagerTest, UnhandledScriptErrorIsPrintedLoggedOfferedAndThrown) {
  Run("function f() error('boom') end");
  ManagerErrorRecorder errors;
  testing::internal::CaptureStderr();
  EXPECT_EQ(CallError("f"), "[LUA ERROR f]:test:1: boom");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[SCRIPT ERROR] test:1: boom\n");
  // The second line appears although no f_OnError exists, so it does not prove that a handler ran.
  const std::vector<std::string> expected = {
      "[LUA ERROR f]:test:1: boom", "[CScriptManager::handleError] Calling error handler f_OnError:test:1: boom"};
  EXPECT_EQ(log.Lines(), expected);
  EXPECT_EQ(errors.messages, std::vector<std::string>{"[LUA ERROR f]:test:1: boom"});
}

TEST_F(ScriptManagerTest, HandlerReturningTrueEndsTheMatterAndLeavesTheResult) {
  Run("function f() error('boom') end\n"
      "function f_OnError(message) seen = message return true end");
  // Preset to true, the opposite of what a missing result would give, to show that a handled
  // failure does not write to it.
  bool result = true;
  testing::internal::CaptureStderr();
  manager.CallFunction("f", result);
  // The text is dropped; the capture merely keeps the expected report out of the test's own
  // output.
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(result);
  EXPECT_STREQ(Global("seen").GetString(), "test:1: boom");
}

TEST_F(ScriptManagerTest, AFailingHandlerIsRoutedUnderItsOwnName) {
  Run("function f() error('boom') end\n"
      "function f_OnError(message) error('handler broke') end");
  ManagerErrorRecorder errors;
  testing::internal::CaptureStderr();
  // The host gets the error of f, not the one its handler raised on top of it.
  EXPECT_EQ(CallError("f"), "[LUA ERROR f]:test:1: boom");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[SCRIPT ERROR] test:1: boom\n[SCRIPT ERROR] test:2: handler broke\n");
  const std::vector<std::string> expected = {
      "[LUA ERROR f]:test:1: boom",
      "[CScriptManager::handleError] Calling error handler f_OnError:test:1: boom",
      "[LUA ERROR f_OnError]:test:2: handler broke",
      "[CScriptManager::handleError] Calling error handler f_OnError_OnError:test:2: handler broke"};
  EXPECT_EQ(log.Lines(), expected);
  // The handler's error comes first because the error of f is published after its handler was
  // tried and did not settle it.
  const std::vector<std::string> published = {"[LUA ERROR f_OnError]:test:2: handler broke",
                                              "[LUA ERROR f]:test:1: boom"};
  EXPECT_EQ(errors.messages, published);
}

TEST_F(ScriptManagerTest, HostExceptionsInsideTheCallAreRoutedByTheirKind) {
  struct Case {
    const char* thrower;
    bool handlerAnswers;
    const char* thrown;     // "(none)" when handled
    const char* offered;    // what the handler saw, "" when it was not asked
    const char* firstLine;  // the call layer's log line
    const char* printed = "";  // on standard error: a script error's report
  };
  // The first log line shows the route. "[ERROR in f]" marks a host error, which is thrown with
  // its own text; "[LUA ERROR f]" marks one treated as the script's, which is thrown with that
  // prefix while the handler sees the bare text. The last case differs from throwOutOfMemory in
  // the printed report, because there the script state itself raises the error.
  const Case cases[] = {
      {"throwFlagged", false, "[Test] host failure", "[Test] host failure", "[ERROR in f]:[Test] host failure"},
      {"throwFlagged", true, "(none)", "[Test] host failure", "[ERROR in f]:[Test] host failure"},
      {"throwUnflagged", true, "[Test] not for handlers", "", "[ERROR in f]:[Test] not for handlers"},
      {"throwHandleCheck", false, "[LUA ERROR f]:m_state", "m_state", "[LUA ERROR f]:m_state"},
      {"throwHandleCheck", true, "(none)", "m_state", "[LUA ERROR f]:m_state"},
      {"throwOutOfMemory", false, "[LUA ERROR f]:not enough memory", "not enough memory",
       "[LUA ERROR f]:not enough memory"},
      {"throwOutOfMemory", true, "(none)", "not enough memory", "[LUA ERROR f]:not enough memory"},
      {"stateFunctionOutOfMemory", false, "[LUA ERROR f]:not enough memory", "not enough memory",
       "[LUA ERROR f]:not enough memory", "[SCRIPT ERROR] not enough memory\n"},
  };
  for (const Case& c : cases) {
    // Resets seen before each case, so an empty text afterwards means that the handler was not
    // asked. The handler reads the global answer when it runs, so one body serves both answers.
    Run(std::string("seen = '' answer = ") + (c.handlerAnswers ? "true" : "false") +
        "\nfunction f() " + c.thrower + "() end\n"
        "function f_OnError(message) seen = message return answer end");
    // Drops the lines of earlier cases, so that front() below is this call's first line.
    log.Clear();
    // A C++ exception thrown out of a script call skips the usual clean-up of the stack, so the
    // height is compared for each route.
    const int top = Top();
    testing::internal::CaptureStderr();
    EXPECT_EQ(CallError("f"), c.thrown) << c.thrower;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.printed) << c.thrower;
    EXPECT_STREQ(Global("seen").GetString(), c.offered) << c.thrower;
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines().front(), c.firstLine) << c.thrower;
    EXPECT_EQ(Top(), top) << c.thrower;
  }
}

TEST_F(ScriptManagerTest, NestedCallErrorReachesTheOuterCallUnwrapped) {
  Run("function inner() error('inner failed') end\n"
      "function outer() callInner() end\n"
      "function outer_OnError(message) seen = message end");
  testing::internal::CaptureStderr();
  // The inner failure already carries its prefix and the outer call adds none. outer_OnError saw
  // it but returned nothing, which is not true, so the error still reaches the host.
  EXPECT_EQ(CallError("outer"), "[LUA ERROR inner]:test:1: inner failed");
  testing::internal::GetCapturedStderr();
  EXPECT_STREQ(Global("seen").GetString(), "[LUA ERROR inner]:test:1: inner failed");
  EXPECT_NE(std::find(log.Lines().begin(), log.Lines().end(),
                      "[ERROR in outer]:[LUA ERROR inner]:test:1: inner failed"),
            log.Lines().end());
}

TEST_F(ScriptManagerTest, AnErrorValueWithoutTextGivesTheEmptyText) {
  Run("function f() error({}) end");
  testing::internal::CaptureStderr();
  // A table has no text to show, so the prefix is followed by nothing instead of the call failing
  // in a second way.
  EXPECT_EQ(CallError("f"), "[LUA ERROR f]:");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[SCRIPT ERROR] \n");
}

TEST_F(ScriptManagerTest, AThousandFailingCallsLeaveTheStackAsItWas) {
  Run("function scriptError() error('boom') end\n"
      "function handled() error('boom') end\n"
      "function handled_OnError() return true end\n"
      "function hostError() throwFlagged() end\n"
      "function handleCheck() throwHandleCheck() end\n"
      "function works() return true end\n"
      "notAFunction = 1");
  const char* const failing[] = {"scriptError", "handled", "hostError", "handleCheck", "notAFunction"};
  const int top = Top();
  testing::internal::CaptureStderr();
  // The five names take turns, so each runs 200 times. Checking after every call names the one
  // that left something behind; a single slot lost per call would otherwise show up much later as
  // a full stack.
  for (int i = 0; i < 1000; ++i) {
    const char* name = failing[i % 5];
    try {
      // The variable takes the result, so the script gets just "argument" and i. notAFunction ends
      // without an exception, which is why the catch is not expected to run each time.
      bool result = false;
      manager.CallFunction(name, "argument", i, result);
    } catch (const CQ47Error&) {
    }
    ASSERT_EQ(Top(), top) << "after call " << i << " of " << name;
  }
  testing::internal::GetCapturedStderr();
  // After all the failures an ordinary call must still work and return its value.
  bool result = false;
  manager.CallFunction("works", result);
  EXPECT_TRUE(result);
  EXPECT_EQ(Top(), top);
}

// Host code calling in from outside the state's scripts (LoadFile,
// RunScriptBuffer, CallFunctionLocked, an entry) never runs on the stack of
// the state's main thread, which the state's own scripts use meanwhile
// without the lock; a plain CallFunction (the state's own thread calling
// OnStateRun or OnThreadRun) and RunOwnFile (its file's top level) do. Inside an entry every call runs on the
// entry's script thread, and two host threads inside the state at once (one
// of them waiting inside with the lock let go, as a call that enters another
// state does) run on script threads of their own.
lua_State* g_ranOn = nullptr;
// Keeps the Lua thread on which the script called this function; the test compares it with the
// main thread and with the entry's.
int RecordRunningThread(LuaState* state) {
  g_ranOn = state->GetCState();
  return 0;
}

TEST_F(ScriptManagerTest, CallsFromOutsideTheStateRunOnScriptThreadsOfTheirOwn) {
  manager.GetLuaState()->GetGlobals().Register("recordThread", RecordRunningThread);
  Run("function f() recordThread() end");
  WriteFile("entered.q47script", "recordThread()");
  lua_State* main = manager.GetLuaState()->GetCState();
  const std::string buffer = "recordThread()";
  bool result = false;
  // Three ways into the state as callables, run first from outside and later inside an entry,
  // where the same calls must give a different answer.
  const struct {
    const char* way;
    std::function<void()> call;
  } outside[] = {
      {"LoadFile", [&] { EXPECT_TRUE(manager.LoadFile(Path("entered.q47script"))); }},
      {"RunScriptBuffer", [&] { EXPECT_TRUE(manager.RunScriptBuffer(buffer.data(), buffer.size(), "=entered")); }},
      {"CallFunctionLocked", [&] { manager.CallFunctionLocked("f", result); }},
  };
  for (const auto& way : outside) {
    // Cleared before each call, so that a thread recorded earlier cannot pass for this one's.
    g_ranOn = nullptr;
    way.call();
    EXPECT_NE(g_ranOn, nullptr) << way.way;
    EXPECT_NE(g_ranOn, main) << way.way;
  }
  g_ranOn = nullptr;
  manager.CallFunction("f");
  EXPECT_EQ(g_ranOn, main);
  // So does the state's own file, run as its run function is.
  g_ranOn = nullptr;
  EXPECT_TRUE(manager.RunOwnFile(Path("entered.q47script")));
  EXPECT_EQ(g_ranOn, main);

  // Stays open until the test ends, so every call this thread makes from here on is inside the
  // entry.
  CScriptManager::CEntry entry(manager);
  lua_State* entered = manager.GetCallState()->GetCState();
  EXPECT_NE(entered, main);
  for (const auto& way : outside) {
    g_ranOn = nullptr;
    way.call();
    EXPECT_EQ(g_ranOn, entered) << way.way;
  }
  g_ranOn = nullptr;
  manager.CallFunction("f");
  EXPECT_EQ(g_ranOn, entered);

  lua_State* other = nullptr;
  {
    // Lets go of the state's lock while this thread waits in join. Without it the other thread
    // could not enter, and both would wait for each other for ever. The block ends after the join.
    CStateLocksReleased letGo;
    std::thread([&] {
      CScriptManager::CEntry inside(manager);
      manager.CallFunction("f");
      // Plain variables are enough here: join makes the other thread's writes visible before they
      // are read.
      other = g_ranOn;
    }).join();
  }
  EXPECT_NE(other, nullptr);
  EXPECT_NE(other, entered);
  EXPECT_NE(other, main);
}

// --- loading ----------------------------------------------------------------------------

TEST_F(ScriptManagerTest, ANameWithoutExtensionFallsBackToTheCompiledChunk) {
  // The script compiles the chunk itself with string.dump, so the file suits the Lua library under
  // test. 'wb' keeps its bytes unchanged.
  Run("local f = assert(io.open('" + Path("chunk.q47script.q47bin") + "', 'wb'))\n"
      "f:write(string.dump(loadstring('loaded = \"compiled\"')))\n"
      "f:close()");
  EXPECT_TRUE(manager.LoadFile(Path("chunk")));
  EXPECT_STREQ(Global("loaded").GetString(), "compiled");

  // With both files present the source wins, so a compiled chunk left over from before does not
  // hide an edited script.
  WriteFile("chunk.q47script", "loaded = 'source'");
  EXPECT_TRUE(manager.LoadFile(Path("chunk")));
  EXPECT_STREQ(Global("loaded").GetString(), "source");
}

TEST_F(ScriptManagerTest, AMissingScriptIsLoggedAndNotAnError) {
  // The compiled file lies where the search for the bare name "other" would find it, but a name
  // that brings its own extension gets no such fallback. Being empty, it would set nothing if it
  // were loaded.
  WriteFile("other.q47script.q47bin", "");
  const std::string withExtension = Path("other.lua");
  EXPECT_FALSE(manager.LoadFile(withExtension));
  EXPECT_FALSE(manager.LoadFile(Path("missing")));
  // The log gives the name as the caller passed it, without the extensions tried.
  const std::vector<std::string> expected = {
      "[CScriptManager::LoadFile] Failed to find file:" + withExtension,
      "[CScriptManager::LoadFile] Failed to find file:" + Path("missing")};
  EXPECT_EQ(log.Lines(), expected);
}

TEST_F(ScriptManagerTest, LoadFailuresThrowTheirTextsAndLeaveTheStackAsItWas) {
  // A script error is thrown with its message. For a host exception the text names the file
  // instead, and the exception's own words are not in it. The expected texts are std::string
  // because they contain the path of the temporary directory.
  struct Case {
    const char* file;
    const char* source;
    std::string thrown;
    std::string lastLine;
  };
  const std::string runtime = Path("runtime.q47script");
  const std::string host = Path("host.q47script");
  const std::string table = Path("table.q47script");
  const Case cases[] = {
      {"runtime.q47script", "error('bad')", "[LUA ERROR]:" + runtime + ":1: bad",
       "[CScriptManager::LoadFile] Failed to load:" + runtime + "," + runtime + ":1: bad"},
      {"host.q47script", "throwFlagged()", "[LUA ERROR] Loading:" + host,
       "[CScriptManager::LoadFile] Error calling script entry: " + host},
      {"table.q47script", "error({})", "[LUA ERROR]:", "[CScriptManager::LoadFile] Failed to load:" + table + ","},
  };
  const int top = Top();
  for (const Case& c : cases) {
    WriteFile(c.file, c.source);
    log.Clear();
    try {
      manager.LoadFile(Path(c.file));
      // Reached when nothing was thrown; without it a script that loaded by mistake would pass.
      ADD_FAILURE() << c.file << " loaded";
    } catch (const CQ47Error& error) {
      EXPECT_EQ(error.what(), c.thrown);
    }
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines().back(), c.lastLine);
    EXPECT_EQ(Top(), top) << c.file;
  }
  // A chunk that ran, even into an error, is reported as loaded first.
  WriteFile("again.q47script", "error('bad')");
  log.Clear();
  EXPECT_THROW(manager.LoadFile(Path("again.q47script")), CQ47Error);
  // The opposite end of the log from the cases above: the failure is the last line, the "Loaded"
  // line the first.
  EXPECT_EQ(log.Lines().front(), "[CScriptManager::LoadFile] Loaded script: " + Path("again.q47script"));

  WriteFile("syntax.q47script", "x = = 1");
  try {
    manager.LoadFile(Path("syntax.q47script"));
    ADD_FAILURE() << "syntax error loaded";
  } catch (const CQ47Error& error) {
    // rfind from position 0 returns 0 when the text begins with the given string. Just the
    // beginning is compared, since the rest is the Lua parser's wording.
    EXPECT_EQ(std::string(error.what()).rfind("[LUA ERROR] Syntax error:" + Path("syntax.q47script"), 0), 0u)
        << error.what();
  }
  EXPECT_EQ(Top(), top);
}

TEST_F(ScriptManagerTest, ScriptBufferFailuresThrowTheirTexts) {
  const std::string syntax = "x = = 1";
  try {
    manager.RunScriptBuffer(syntax.data(), syntax.size(), "=buffer");
    ADD_FAILURE();
  } catch (const CQ47Error& error) {
    // Lua leaves out the leading "=" of a chunk name, so "=buffer" shows as "buffer:1:".
    EXPECT_EQ(std::string(error.what()).rfind("[LUA ERROR] Syntax error in script buffer:buffer:1:", 0), 0u)
        << error.what();
  }
  const std::string failing = "error('bad')";
  try {
    manager.RunScriptBuffer(failing.data(), failing.size(), "=buffer");
    ADD_FAILURE();
  } catch (const CQ47Error& error) {
    EXPECT_STREQ(error.what(), "[LUA ERROR]:buffer:1: bad");
  }
  EXPECT_EQ(log.Lines().back(), "[CScriptManager::RunScriptBuffer] Failed to load script buffer:buffer:1: bad");
}

// --- teardown -------------------------------------------------------------------------------

std::vector<std::string> g_finalizerResults;
// Stores the text in a C++ vector, because the script state is gone when the test looks at it.
int RecordFinalizerResult(LuaState* state) {
  const char* text = lua_tostring(state->GetCState(), 1);
  g_finalizerResults.push_back(text != nullptr ? text : "");
  return 0;
}

// Finalizers run while the script state closes, after the module objects are
// gone: a module function called from one must refuse, not run on freed
// memory.
TEST(ScriptManagerTeardown, FinalizersRunningAtCloseCannotReachFreedModules) {
  LogCapture log;
  g_finalizerResults.clear();
  // On the heap rather than in the fixture, so that the delete below picks the moment the state
  // closes and the results can be checked afterwards.
  auto* manager = new CScriptManager();
  manager->GetLuaState()->GetGlobals().Register("record", RecordFinalizerResult);
  // newproxy(true) makes a userdata with a metatable of its own, where __gc can be set. The global
  // keep holds on to it, so the finalizer waits until the state closes. The extra parentheses
  // around pcall cut its results down to the success flag.
  const std::string code =
      "keep = newproxy(true)\n"
      "getmetatable(keep).__gc = function()\n"
      "  record(tostring((pcall(q47app.getAppName, q47app))))\n"
      "  record(tostring((pcall(q47state.getName, q47state))))\n"
      "end";
  ASSERT_TRUE(manager->RunScriptBuffer(code.data(), code.size(), "=test"));
  delete manager;
  // "false" means that the module function raised an error instead of running. A finalizer that
  // never ran would leave the vector empty and fail the test too.
  EXPECT_EQ(g_finalizerResults, (std::vector<std::string>{"false", "false"}));
}

}  // namespace
