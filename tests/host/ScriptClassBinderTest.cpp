/*
 * Binds the member functions of a C++ module to a script global and calls them from script code.
 * SetUp registers the functions and the global "test"; Evaluate then runs one expression in a
 * protected call and returns its value or error message as text, which the tables of cases
 * compare. The checks cover the conversion of arguments, the refusal of wrong arguments and wrong
 * objects, the stack a function works on, and the lifetime of the bound closures. A call counter
 * in the module shows whether a refused call got as far as the C++ function.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <string>

#include "LogCapture.h"
#include "core/Q47Error.h"
#include "host/script/ScriptClassBinder.h"
#include "host/script/ScriptManager.h"
#include "host/script/ScriptModule.h"

namespace {

// A module with one function per kind of parameter and result.
class TestModule : public Q47::CScriptModule {
 public:
  using CScriptModule::CScriptModule;

  // Counts its calls, as same does, so that a test can tell a refusal before the call from a
  // failure inside it.
  int twice(int value) {
    ++calls;
    return value * 2;
  }
  unsigned char narrow(unsigned char value) { return value; }
  // Hands back the converted value as it is; doubling it, as twice does, would overflow at the
  // ends of 32 bits.
  int same(int value) {
    ++calls;
    return value;
  }
  uint32_t bits(uint32_t value) { return value; }
  double widen(float value) { return value; }
  std::string join(const char* first, const std::string& second) { return first + second; }
  int wideLength(const LuaWChar* text) {
    int length = 0;
    while (text[length] != 0) ++length;
    return length;
  }
  bool negate(bool value) const { return !value; }
  LuaHandle echo(LuaHandle value) { return value; }
  const char* nothing() { return nullptr; }
  void exhaust() { throw std::bad_alloc(); }
  // What the stack that the module works on holds where the caller's second
  // argument is.
  std::string peek(const char*) {
    // In a call with a colon, slot 1 holds the module object, so the text the script passed is in
    // slot 2. If GetCallState gave another thread's stack, that text would not be there.
    lua_State* L = m_scriptManager->GetCallState()->GetCState();
    return lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "another stack";
  }

  int calls = 0;
};

// The members' order matters: the modules take a pointer to the manager, so they are declared
// after it and destroyed before it.
class ScriptClassBinderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static const ScriptFunction<TestModule> functions[] = {
        {"twice", &TestModule::twice},   {"narrow", &TestModule::narrow},
        {"widen", &TestModule::widen},   {"join", &TestModule::join},
        {"wideLength", &TestModule::wideLength}, {"negate", &TestModule::negate},
        {"echo", &TestModule::echo},     {"nothing", &TestModule::nothing},
        {"exhaust", &TestModule::exhaust}, {"peek", &TestModule::peek},
        {"same", &TestModule::same},     {"bits", &TestModule::bits},
    };
    BindScriptModule(manager.GetLuaState(), &module, "Q47::test", "test", functions);
    lua_State* L = manager.GetLuaState()->GetCState();
    // Bare addresses as light userdata let a script build a table with an __object of its choice.
    lua_pushstring(L, "moduleAddress");
    lua_pushlightuserdata(L, &module);
    lua_rawset(L, LUA_GLOBALSINDEX);
    // This object has the right class but was never bound, so it tells a check of identity from a
    // check of type.
    lua_pushstring(L, "otherAddress");
    lua_pushlightuserdata(L, &other);
    lua_rawset(L, LUA_GLOBALSINDEX);
  }

  // What the expression gives in a protected call: its value as text, or the
  // error message.
  std::string Evaluate(const std::string& expression) {
    // pcall gives a flag and then either the first result or the error message; the flag is
    // dropped and tostring makes text of the rest, so a nil result reads "nil". The value goes
    // through the global "result" because the locals end with the chunk.
    const std::string code = "local ok, value = pcall(function() return " + expression +
                             " end)\nresult = tostring(value)";
    EXPECT_TRUE(manager.RunScriptBuffer(code.data(), code.size(), "=test"));
    return manager.GetLuaState()->GetGlobal("result").GetString();
  }

  LogCapture log;
  CScriptManager manager;
  TestModule module{&manager};
  TestModule other{&manager};
};

TEST_F(ScriptClassBinderTest, ArgumentsOfTheRightTypeAreConverted) {
  // Fractions are cut, not rounded down: -2.7 becomes -2 and doubles to -4, where -3 would give
  // -6. Surplus arguments are ignored. 257 keeps its low byte, 1. In the last two cases the object
  // comes inside a table.
  struct Case {
    const char* expression;
    const char* expected;
  } const cases[] = {
      {"test:twice(21)", "42"},
      {"test:twice(-2.7)", "-4"},
      {"test:twice(1, 'more', {})", "2"},
      {"test:narrow(257)", "1"},
      {"test:widen(0.5)", "0.5"},
      {"test:join('a', 'b')", "ab"},
      {"test:wideLength(L\"wide\")", "4"},
      {"test:negate(false)", "true"},
      {"test:echo()", "nil"},
      {"type(test:echo({}))", "table"},
      {"test:nothing()", "nil"},
      {"test.twice({__object = moduleAddress}, 4)", "8"},
      {"test.twice({__object = test}, 5)", "10"},
  };
  for (const Case& c : cases) EXPECT_EQ(Evaluate(c.expression), c.expected) << c.expression;
}

// One rule for every integer a script gives, the libraries' own: truncated
// toward zero and held at the ends of 32 bits; an unsigned parameter also
// takes 2^31 to 2^32 - 1 whole; a narrower one is then cut to its width.
TEST_F(ScriptClassBinderTest, IntegersAreTruncatedAndHeldAtTheEndsOf32Bits) {
  // Two steps show in bits(-3e9): the number is held at -2147483648, and the same 32 bits read as
  // unsigned are 2147483648. bits(-1) is all ones, 4294967295, and narrow(-1) keeps the low eight
  // of them, 255.
  struct Case {
    const char* expression;
    const char* expected;
  } const cases[] = {
      {"test:same(3e9)", "2147483647"},       {"test:same(-3e9)", "-2147483648"},
      {"test:same(4294967296)", "2147483647"}, {"test:same(2.9)", "2"},
      {"test:same(-2.9)", "-2"},              {"test:same(2147483647.5)", "2147483647"},
      {"test:same(-2147483648.5)", "-2147483648"}, {"test:same(1e300)", "2147483647"},
      {"test:same(-1 / 0)", "-2147483648"},   {"test:bits(3e9)", "3000000000"},
      {"test:bits(-1)", "4294967295"},        {"test:bits(4294967296)", "4294967295"},
      {"test:bits(-3e9)", "2147483648"},      {"test:bits(2.9)", "2"},
      {"test:narrow(-1)", "255"},             {"test:narrow(1e300)", "255"},
  };
  for (const Case& c : cases) EXPECT_EQ(Evaluate(c.expression), c.expected) << c.expression;
  const int calls = module.calls;
  // 0 / 0 is not a number and has no nearer end to be held at, so it is refused. The message
  // counts arguments without the module object: the number is #1.
  const std::string message = Evaluate("test:same(0 / 0)");
  EXPECT_NE(message.find("bad argument #1 to `same' (number has no integer representation)"), std::string::npos)
      << message;
  EXPECT_EQ(module.calls, calls) << "a refused call runs nothing";
}

TEST_F(ScriptClassBinderTest, ArgumentsOfAnyOtherTypeAreRefused) {
  // The script language's own coercions do not apply: '21' is no number here, 1 no string, and
  // neither nil nor 0 a boolean. A missing argument is refused like a wrong one.
  const char* const refused[] = {
      "test:twice('21')", "test:twice()",          "test:join(1, 'b')",    "test:join('a')",
      "test:negate(nil)", "test:negate(0)",        "test:wideLength('narrow')", "test:widen(true)",
  };
  for (const char* expression : refused) {
    const std::string message = Evaluate(expression);
    EXPECT_NE(message.find("bad argument"), std::string::npos) << expression << ": " << message;
  }
  EXPECT_EQ(module.calls, 0);
}

TEST_F(ScriptClassBinderTest, OnlyThisModulesObjectIsAccepted) {
  // The texts follow the order of the checks: neither an object nor a table, a table without a
  // userdata __object, and a userdata that is some other object. A bare moduleAddress is refused
  // although the same address is accepted inside a table.
  struct Case {
    const char* expression;
    const char* text;
  } const cases[] = {
      {"test.twice(21)", "must be userdata or a table with a userdata member called __object"},
      {"test.twice(moduleAddress, 21)", "must be userdata or a table with a userdata member called __object"},
      {"test.twice({}, 21)", "The table does not have a userdata member called __object."},
      {"test.twice({__object = 1}, 21)", "The table does not have a userdata member called __object."},
      {"test.twice(q47log, 21)", "not the module object of this function"},
      {"test.twice(io.stdout, 21)", "not the module object of this function"},
      {"test.twice({__object = q47log}, 21)", "not the module object of this function"},
      {"test.twice({__object = otherAddress}, 21)", "not the module object of this function"},
      {"test.twice({__object = io.stdout}, 21)", "not the module object of this function"},
      {"q47log.write(test, 'x')", "not the module object of this function"},
  };
  for (const Case& c : cases) {
    const std::string message = Evaluate(c.expression);
    EXPECT_NE(message.find(c.text), std::string::npos) << c.expression << ": " << message;
  }
  EXPECT_EQ(module.calls, 0);
}

// Whatever thread calls, the module works on that thread's stack, and an
// allocation failure inside it is the script state's memory error.
TEST_F(ScriptClassBinderTest, ModuleFunctionsWorkOnTheCallersStack) {
  EXPECT_EQ(Evaluate("test:peek('main')"), "main");
  // The coroutine has a stack of its own; reading the main thread's instead would not find this
  // argument.
  EXPECT_EQ(Evaluate("coroutine.wrap(function() return test:peek('coroutine') end)()"), "coroutine");
  EXPECT_EQ(Evaluate("coroutine.wrap(function() return coroutine.wrap(function() "
                     "return test:peek('nested') end)() end)()"),
            "nested");
  // Outside any module call the state's own stack is used again.
  EXPECT_EQ(manager.GetCallState(), manager.GetLuaState());
  EXPECT_EQ(Evaluate("test:exhaust()"), "not enough memory");
  // coroutine.wrap raises the error again in the calling thread and puts the position there,
  // "test:1:", in front of the text.
  EXPECT_EQ(Evaluate("coroutine.wrap(function() return test:exhaust() end)()"), "test:1: not enough memory");
}

TEST_F(ScriptClassBinderTest, ClosuresStayInTheMetatableGlobalWhenTheModuleGlobalIsGone) {
  // The local keeps the module object alive through the collection while its global is gone.
  // rawget reads the closure straight from the metatable table, and calling it with saved as the
  // object gives 5 * 2 = 10.
  const std::string code =
      "local saved = test\n"
      "test = nil\n"
      "collectgarbage()\n"
      "local twice = rawget(_G['Q47::test_MetaTable'], 'twice')\n"
      "result = type(twice) .. ' ' .. twice(saved, 5)";
  ASSERT_TRUE(manager.RunScriptBuffer(code.data(), code.size(), "=test"));
  EXPECT_STREQ(manager.GetLuaState()->GetGlobal("result").GetString(), "function 10");
}

}  // namespace
