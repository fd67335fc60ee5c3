// Auxiliary library and library opening seen from native code: buffers of
// both kinds, references, table sizes, argument errors naming wide strings,
// the running functions and the registry records of luaopen_base.
#include <gtest/gtest.h>

#include <string>

#include "lauxlib.h"
#include "lualib.h"

namespace {

// Gives each test its own Lua state with the standard libraries open and an empty stack at the
// start, which the checks on absolute stack heights rely on.
class AuxLib : public ::testing::Test {
 protected:
  void SetUp() override {
    L = lua_open();
    luaopen_stdlibs(L);
  }
  void TearDown() override { lua_close(L); }

  // Runs a native function under protection and answers its error text.
  std::string ErrorOf(lua_CFunction f) {
    // The function is called from a chunk through the global probe, so that messages carry a
    // script position and a name. Called directly from C++ it would have neither.
    lua_pushcfunction(L, f);
    lua_setglobal_("probe");
    EXPECT_EQ(luaL_loadbuffer(L, "probe()", 7, "=test"), 0);
    int status = lua_pcall(L, 0, 0, 0);
    EXPECT_NE(status, 0);
    // lua_tostring gives null for an error value that is neither string nor number, and a
    // std::string cannot be built from null.
    std::string msg = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return msg;
  }

  // Stores the value on top of the stack as a global and pops it. The name is pushed last, but
  // lua_settable expects the key below the value, hence the lua_insert.
  void lua_setglobal_(const char *name) {
    lua_pushstring(L, name);
    lua_insert(L, -2);
    lua_settable(L, LUA_GLOBALSINDEX);
  }

  lua_State *L = nullptr;
};

std::u16string WideAt(lua_State *L, int idx) {
  const LuaWChar *s = lua_towstring(L, idx);
  // Building from pointer and length keeps embedded zeros. The conversion comes first, so the
  // length counts the units of the wide text.
  return s ? std::u16string(s, lua_strlen(L, idx)) : std::u16string();
}

TEST_F(AuxLib, NarrowBufferCollectsMoreThanItsArea) {
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  std::string expected;
  for (int i = 0; i < 3000; i++) {
    // Changing letters make a lost, doubled or swapped piece visible, which one repeated character
    // would hide.
    char c = (char)('a' + i % 26);
    luaL_putchar(&b, c);
    expected += c;
  }
  lua_pushstring(L, "-value-");
  // The value must be on top of the stack when it is added. The buffer may keep finished pieces
  // below it, so nothing else may be left there in between.
  luaL_addvalue(&b);
  expected += "-value-";
  std::string big(2000, 'z');
  lua_pushlstring(L, big.data(), big.size());
  luaL_addvalue(&b); /* larger than the area: a piece of its own */
  expected += big;
  lua_pushnumber(L, 12);
  luaL_addvalue(&b);
  expected += "12";
  luaL_pushresult(&b);
  // All the pieces were joined into the single result and none stayed on the stack.
  ASSERT_EQ(lua_gettop(L), 1);
  EXPECT_EQ(std::string(lua_tostring(L, -1), lua_strlen(L, -1)), expected);
}

TEST_F(AuxLib, WideBufferCollectsUnitsAndNumbers) {
  luaL_Buffer b;
  luaL_wbuffinit(L, &b);
  std::u16string expected;
  for (int i = 0; i < 700; i++) {
    // Values from 0x2600 up do not fit in a byte, so a detour through narrow characters would
    // change them.
    LuaWChar u = (LuaWChar)(0x2600 + i % 50);
    luaL_addlwstring(&b, &u, 1);
    expected += u;
  }
  luaL_addwstring(&b, u"\x263A end");
  expected += u"\x263A end";
  lua_pushnumber(L, 1.5);
  luaL_addvalue(&b); /* a number joins as its wide text */
  expected += u"1.5";
  std::u16string big(400, u'\xE9');
  lua_pushlwstring(L, big.data(), big.size());
  luaL_addvalue(&b);
  expected += big;
  lua_pushstring(L, "\x80n"); /* a narrow value widens by sign extension */
  luaL_addvalue(&b);
  // As a signed char 0x80 is -128, which in 16 bits is 0xFF80.
  expected += u"\xFF80n";
  luaL_pushresult(&b);
  ASSERT_EQ(lua_gettop(L), 1);
  EXPECT_EQ(lua_type(L, -1), LUA_TWSTRING);
  EXPECT_EQ(WideAt(L, -1), expected);
}

// Which kind of string comes out is fixed when the buffer is initialised, so it holds even when
// nothing was added.
TEST_F(AuxLib, EmptyBuffersKeepTheirKind) {
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  luaL_pushresult(&b);
  EXPECT_EQ(lua_type(L, -1), LUA_TSTRING);
  EXPECT_EQ(lua_strlen(L, -1), 0u);
  luaL_wbuffinit(L, &b);
  luaL_pushresult(&b);
  EXPECT_EQ(lua_type(L, -1), LUA_TWSTRING);
  EXPECT_EQ(lua_strlen(L, -1), 0u);
}

TEST_F(AuxLib, NarrowBufferTakesAWideValueNarrowed) {
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  luaL_addstring(&b, "a");
  lua_pushwstring(L, u"b\x263A");
  luaL_addvalue(&b);
  luaL_pushresult(&b);
  // Narrowing keeps the low byte of each unit: 0x263A becomes 0x3A, the colon.
  EXPECT_STREQ(lua_tostring(L, -1), "ab:");
}

TEST_F(AuxLib, ReferencesReuseFreedSlots) {
  lua_newtable(L);
  int t = lua_gettop(L);
  lua_pushstring(L, "one");
  // luaL_ref pops the value and returns the index in t under which it was stored.
  int r1 = luaL_ref(L, t);
  lua_pushstring(L, "two");
  int r2 = luaL_ref(L, t);
  EXPECT_GT(r1, 2); /* slots 1 and 2 are reserved */
  EXPECT_NE(r1, r2);
  lua_pushnil(L);
  // Nil gets this fixed reference and takes up no slot.
  EXPECT_EQ(luaL_ref(L, t), LUA_REFNIL);
  lua_rawgeti(L, t, r2);
  EXPECT_STREQ(lua_tostring(L, -1), "two");
  lua_pop(L, 1);
  luaL_unref(L, t, r1);
  lua_pushstring(L, "three");
  // The slot freed just before is handed out again, so a reference must not be used after
  // luaL_unref.
  EXPECT_EQ(luaL_ref(L, t), r1);
  lua_rawgeti(L, t, r1);
  EXPECT_STREQ(lua_tostring(L, -1), "three");
  // Only the last value read is left above the table.
  EXPECT_EQ(lua_gettop(L), t + 1);
}

TEST_F(AuxLib, SizesFollowFieldNThenTheSizesTable) {
  lua_newtable(L);
  for (int i = 1; i <= 4; i++) {
    lua_pushnumber(L, i);
    lua_rawseti(L, -2, i);
  }
  // With neither a field n nor a recorded size, the elements are counted.
  EXPECT_EQ(luaL_getn(L, -1), 4);
  luaL_setn(L, -1, 2); /* no field "n": recorded aside */
  EXPECT_EQ(luaL_getn(L, -1), 2);
  lua_pushstring(L, "n");
  lua_rawget(L, -2);
  EXPECT_TRUE(lua_isnil(L, -1));
  lua_pop(L, 1);
  lua_pushstring(L, "n");
  lua_pushnumber(L, 7);
  lua_rawset(L, -3);
  // The field n wins over the size of 2 recorded earlier.
  EXPECT_EQ(luaL_getn(L, -1), 7);
  luaL_setn(L, -1, 9); /* the field "n" is kept up to date */
  lua_pushstring(L, "n");
  lua_rawget(L, -2);
  EXPECT_EQ(lua_tonumber(L, -1), 9);
}

TEST_F(AuxLib, CheckLWStringConvertsANumberInPlace) {
  lua_pushnumber(L, 25);
  lua_pushcfunction(L, [](lua_State *L) -> int {
    size_t len = 0;
    const LuaWChar *s = luaL_checklwstring(L, 1, &len);
    // The length is in units, 2 for "25", and the type check shows that the argument slot itself
    // was converted. The result travels back as a boolean, because this function runs inside Lua.
    lua_pushboolean(L, len == 2 && s[0] == u'2' && s[1] == u'5' &&
                           lua_type(L, 1) == LUA_TWSTRING);
    return 1;
  });
  // The number was pushed first, but lua_pcall needs the function below its argument.
  lua_insert(L, -2);
  ASSERT_EQ(lua_pcall(L, 1, 1, 0), 0);
  EXPECT_TRUE(lua_toboolean(L, -1));
}

TEST_F(AuxLib, ArgumentErrorsNameWideStrings) {
  EXPECT_EQ(ErrorOf([](lua_State *L) -> int {
              // The chunk calls probe without arguments, so the function puts a value of the wrong
              // kind at index 1 itself.
              lua_pushwstring(L, u"w");
              lua_insert(L, 1);
              luaL_checkstring(L, 1);
              return 0;
            }),
            "test:1: bad argument #1 to `probe' (string expected, got wstring)");
  EXPECT_EQ(ErrorOf([](lua_State *L) -> int {
              lua_pushstring(L, "n");
              lua_insert(L, 1);
              luaL_checkwstring(L, 1);
              return 0;
            }),
            "test:1: bad argument #1 to `probe' (wstring expected, got string)");
  EXPECT_EQ(ErrorOf([](lua_State *L) -> int {
              // Argument 2 was not passed at all, which is different from passing nil.
              luaL_checkany(L, 2);
              return 0;
            }),
            "test:1: bad argument #2 to `probe' (value expected)");
  EXPECT_EQ(ErrorOf([](lua_State *L) -> int {
              return luaL_error(L, "plain %d", 5);
            }),
            "test:1: plain 5");
}

TEST_F(AuxLib, DoStringReportsThroughAlert) {
  ASSERT_EQ(lua_dostring(L, "x_from_dostring = 1 + 2"), 0);
  lua_pushstring(L, "x_from_dostring");
  lua_gettable(L, LUA_GLOBALSINDEX);
  EXPECT_EQ(lua_tonumber(L, -1), 3);
  lua_pop(L, 1);
  ASSERT_EQ(lua_dostring(L,
                         "_ALERT = function(m) alerted = m end"),
            0);
  // Level 0 keeps a script position from being put in front of the message.
  EXPECT_EQ(lua_dostring(L, "error('oops', 0)"), LUA_ERRRUN);
  EXPECT_EQ(lua_dostring(L, "return +"), LUA_ERRSYNTAX);
  lua_pushstring(L, "alerted");
  lua_gettable(L, LUA_GLOBALSINDEX);
  ASSERT_TRUE(lua_isstring(L, -1));
  // Each failure overwrites alerted, so the syntax error is the text that remains.
  EXPECT_NE(std::string(lua_tostring(L, -1)).find("unexpected symbol"), std::string::npos);
  lua_pop(L, 1);
  EXPECT_EQ(lua_gettop(L), 0);
  EXPECT_EQ(lua_dobuffer(L, "return 1, 2", 11, "=buffer"), 0);
  // A successful call leaves the chunk's results on the stack, here 1 and 2.
  EXPECT_EQ(lua_gettop(L), 2);
}

TEST_F(AuxLib, BaseRecordsEveryDefaultMetatable) {
  static const char *const keys[] = {"_nil",    "_boolean", "_lightuserdata", "_number",
                                     "_string", "_table",   "_function",      "_userdata",
                                     "_thread", "_wstring"};
  for (const char *key : keys) {
    lua_pushstring(L, key);
    lua_rawget(L, LUA_REGISTRYINDEX);
    EXPECT_EQ(lua_type(L, -1), LUA_TTABLE) << key;
    lua_pop(L, 1);
  }
  /* the string library replaced the default of strings after the record */
  lua_pushstring(L, "_table");
  lua_rawget(L, LUA_REGISTRYINDEX);
  lua_getdefaultmetatable(L, LUA_TTABLE);
  // Raw equality of tables means identity: the registry holds the default metatable itself, not a
  // copy.
  EXPECT_TRUE(lua_rawequal(L, -1, -2));
}

TEST_F(AuxLib, OpenLibKeepsTheStackBalanced) {
  static const luaL_reg funcs[] = {{"f", [](lua_State *L) -> int {
                                      lua_pushvalue(L, lua_upvalueindex(1));
                                      return 1;
                                    }},
                                   {nullptr, nullptr}};
  lua_pushstring(L, "upvalue");
  // Takes the one upvalue off the stack, shares it with the registered function and leaves the
  // library table in its place, so the height stays 1.
  luaL_openlib(L, "mylib", funcs, 1);
  ASSERT_EQ(lua_gettop(L), 1);
  EXPECT_EQ(lua_type(L, -1), LUA_TTABLE);
  lua_settop(L, 0);
  ASSERT_EQ(lua_dostring(L, "return mylib.f()"), 0);
  EXPECT_STREQ(lua_tostring(L, -1), "upvalue");
}

}  // namespace
