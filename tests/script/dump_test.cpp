/*
 * Runs short scripts that dump Lua values as text and compares the resulting file with the
 * expected bytes. Run puts the file's path into the script and executes it, the script writes the
 * dump, and Output reads the file back. A dump to a path starts the file anew, so a test that
 * dumps several times compares just the latest text. Some tests capture debugger output instead,
 * pass an open Lua file, or call the state's dump methods directly from C++.
 */
#include <gtest/gtest.h>

#include <string>

#include "ScriptTestSupport.h"

using Q47Lua::LuaException;

namespace {

class DumpTest : public ::testing::Test {
protected:
  // A file left by an aborted run would otherwise be read by Output as if the current script had
  // written it.
  void SetUp() override { std::remove(m_path.c_str()); }
  void TearDown() override { std::remove(m_path.c_str()); }

  // Runs script text in which PATH stands for the dump file's name.
  std::string Run(std::string code) {
    // The search restarts at the beginning after each replacement, so the loop ends only if the
    // temporary path does not itself contain PATH. The path goes between single quotes unescaped,
    // so it must hold no quote or backslash either.
    for (size_t at; (at = code.find("PATH")) != std::string::npos;)
      code.replace(at, 4, "'" + m_path + "'");
    return RunScript(m_f.L(), code.c_str());
  }
  std::string Output() const { return ReadWholeFile(m_path); }

  StateFixture m_f;
  std::string m_path = TempPath("dump.txt");
};

}  // namespace

TEST_F(DumpTest, DebuggerTargetWithArrayAndHashParts) {
  DebugCapture capture;
  ASSERT_EQ(Run("LuaDumpObject('@', 't', {1, 2, 3, x = 4})"), "");
  // A space after the last array entry's comma marks the change to the named entries. The
  // outermost closing brace is followed by two blank lines.
  EXPECT_EQ(capture.Text(), "t = \r\n{\r\n\t1,\r\n\t2,\r\n\t3, \r\n\tx = 4,\r\n}\r\n\r\n\r\n");
}

TEST_F(DumpTest, NestedTablesMatchTheFixture) {
  // The raw literal hands the backslashes to Lua, where \200 is a decimal escape: one byte of
  // value 200, not the 128 that C++ would make of it.
  ASSERT_EQ(Run(R"(data = {
      "one", 2, true,
      name = "box", ["a b"] = 1, ["1a"] = 2, ["end"] = true,
      nested = { x = 1, y = { 5, 6 }, z = "q\"\\\200\t\n" },
      solo = { [1] = "only" },
    })"),
            "");
  LuaHandle data = m_f.state()->GetGlobal("data");
  LuaHandle wide(m_f.state());
  wide.AssignWString(m_f.state(), u"\u4e2d");
  data.SetObject("wide", wide);
  ASSERT_EQ(Run("LuaDumpFile(PATH, 'data', data)"), "");
  std::string fixture = ReadWholeFile(TestSupport::DataPath("script/fixtures/dump_nested.txt"));
  // Without this check an empty fixture would match a dump that wrote nothing.
  ASSERT_FALSE(fixture.empty());
  EXPECT_EQ(Output(), fixture);
}

TEST_F(DumpTest, FunctionsAndUserdataOnlyWithWriteAll) {
  ASSERT_EQ(Run("t = {f = function() end, n = 1}"), "");
  ASSERT_EQ(Run("LuaDumpObject(PATH, 't', t)"), "");
  EXPECT_EQ(Output(), "t = \r\n{\r\n\tn = 1,\r\n}\r\n\r\n\r\n");
  // The arguments after the value are sorting, starting level, inline maximum and write-all. Only
  // the last differs in effect from the call above.
  ASSERT_EQ(Run("LuaDumpObject(PATH, 't', t, true, 0, -1, true)"), "");
  EXPECT_EQ(Output(),
            "t = \r\n{\r\n-- f = '!!!FUNCTION!!! =test 1'\r\n,\r\n\tn = 1,\r\n}\r\n\r\n\r\n");
  ASSERT_EQ(Run("LuaDumpObject(PATH, 'f', t.f, true, 0, -1, true)"), "");
  EXPECT_EQ(Output(), "-- f = '!!!FUNCTION!!! =test 1'\r\n");
}

TEST_F(DumpTest, FlatLevelAndInlineMaximum) {
  ASSERT_EQ(Run("LuaDumpObject(PATH, 't', {1, 2, x = 3}, true, -1)"), "");
  // At level -1 the braces, tabs and commas are dropped and each entry gets a line of its own.
  EXPECT_EQ(Output(), " t = 1\r\n2\r\nx = 3\r\n");
  // Entries whose level reaches the maximum are written inline.
  ASSERT_EQ(Run("LuaDumpObject(PATH, 't', {1, 2, x = 3}, true, 0, 1)"), "");
  // The table is at level 0 and its entries at level 1, which reaches the maximum of 1, so
  // everything lands on one line.
  EXPECT_EQ(Output(), "t = { 1, 2,  x = 3,}\r\n");
  // A level beyond any real nesting still counts on for nested tables.
  ASSERT_EQ(Run("LuaDumpObject(PATH, 't', {{1}}, true, 2147483647, 2)"), "");
  // The starting level is the largest int, so adding one for the inner table must not wrap to a
  // negative level. The 15 characters compared reach just past the inner table's first value.
  EXPECT_EQ(Output().substr(0, 15), " t = { 1 = { 1 ");
}

TEST_F(DumpTest, GlobalsWithoutTheGlobalsTable) {
  ASSERT_EQ(Run("myvalue = 5 other = _G LuaDumpGlobals(PATH)"), "");
  std::string text = Output();
  EXPECT_NE(text.find("myvalue = 5\r\n"), std::string::npos);
  EXPECT_EQ(text.find("_G = "), std::string::npos);
  // This key is a second name for the globals table, so its absence shows that the table itself is
  // skipped and not just the key _G.
  EXPECT_EQ(text.find("other = "), std::string::npos);
  EXPECT_NE(text.find("math = \r\n{"), std::string::npos);
}

// A table reached again inside itself is left out, as an entry that cannot
// be written, instead of being written without end.
TEST_F(DumpTest, TablesHoldingThemselvesAreWrittenOnce) {
  ASSERT_EQ(Run("t = {1, 2, x = {}} t.x.back = t t.self = t LuaDumpObject(PATH, 't', t)"), "");
  // Only the entries that lead back to t disappear: self is gone, while x stays as an empty table
  // because back was all it held.
  EXPECT_EQ(Output(), "t = \r\n{\r\n\t1,\r\n\t2, \r\n\tx = \r\n\t{\r\n\t},\r\n}\r\n\r\n\r\n");
  ASSERT_EQ(Run("holder = {g = _G, n = 1} LuaDumpGlobals(PATH)"), "");
  EXPECT_NE(Output().find("holder = \r\n{\r\n\tn = 1,\r\n}\r\n"), std::string::npos);
}

TEST_F(DumpTest, FormattedWriteTakesOverATable) {
  ASSERT_EQ(Run(R"(
    local mt = {FormattedWrite = function(out, t, alpha, level, max, writeAll, addresses)
      LuaFilePrint(out, "<%s:%d:%s>", t.name, level, tostring(alpha))
      LuaFileIndent(out, 2)
      LuaFilePrint(out, "end")
    end}
    obj = setmetatable({name = "custom"}, mt)
    LuaDumpObject(PATH, 'obj', obj))"),
            "");
  // The dump writes the name and the line end; the function supplies the rest, with two tabs from
  // LuaFileIndent between its prints.
  EXPECT_EQ(Output(), "obj = <custom:0:true>\t\tend\r\n");
  // LuaFilePrint formats by itself, not through whatever the global string table holds now.
  ASSERT_EQ(Run("local keep = string string = nil LuaDumpObject(PATH, 'obj', obj) string = keep"), "");
  EXPECT_EQ(Output(), "obj = <custom:0:true>\t\tend\r\n");
  // Indentation stops below 500 tabs, whatever count a script asks for.
  ASSERT_EQ(Run("getmetatable(obj).FormattedWrite = function(out) LuaFileIndent(out, 2147483647) end "
                "LuaDumpObject(PATH, 'obj', obj)"),
            "");
  EXPECT_EQ(Output(), "obj = " + std::string(499, '\t') + "\r\n");
  // Counts and maxima far beyond any integer are held at its ends.
  ASSERT_EQ(Run("getmetatable(obj).FormattedWrite = function(out) LuaFileIndent(out, 1e300) "
                "LuaFileIndent(out, 0/0) LuaFileIndent(out, -1e300) end "
                "LuaDumpObject(PATH, 'obj', obj, true, 0, 1e300)"),
            "");
  // The first call alone gives the 499 tabs; NaN and the huge negative count add none.
  EXPECT_EQ(Output(), "obj = " + std::string(499, '\t') + "\r\n");
  ASSERT_EQ(Run("LuaDumpObject(PATH, 'n', 5, true, 0, 0/0)"), "");
  EXPECT_EQ(Output(), " n = 5");  // NaN is a maximum of 0
  // Only the output a FormattedWrite call received is accepted.
  int x;
  lua_pushstring(m_f.L(), "fake");
  lua_pushlightuserdata(m_f.L(), &x);
  lua_settable(m_f.L(), LUA_GLOBALSINDEX);
  EXPECT_NE(Run("LuaFilePrint(fake, 'x')"), "");
  EXPECT_NE(Run("LuaFileIndent(fake, 1)"), "");

  ASSERT_EQ(Run("bad = setmetatable({}, {FormattedWrite = function() error('no') end})"), "");
  DebugCapture capture;
  lua_State *L = m_f.L();
  std::string code = "LuaDumpObject('" + m_path + "', 'bad', bad)";
  // The error raised in FormattedWrite leaves lua_pcall as a C++ exception instead of a status, so
  // the chunk is loaded and called here rather than through Run.
  ASSERT_EQ(luaL_loadbuffer(L, code.c_str(), code.size(), "=test"), 0);
  try {
    lua_pcall(L, 0, 0, 0);
    ADD_FAILURE() << "no exception";
  } catch (const LuaException &e) {
    EXPECT_STREQ(e.GetMessage(), "err == 0");
  }
  // The exception skipped the normal return of lua_pcall, so the stack is emptied by hand.
  lua_settop(L, 0);
}

TEST_F(DumpTest, StreamTargetsMustBeFiles) {
  // The script closes the file so that buffered bytes are on disk before Output reads them.
  ASSERT_EQ(Run("local f = io.open(PATH, 'wb') LuaDumpObject(f, 'k', 5) f:close()"), "");
  EXPECT_EQ(Output(), "k = 5\r\n");
  lua_State *L = m_f.L();
  lua_pushstring(L, "ud");
  // A plain userdata without the metatable of Lua files must be refused before its bytes are used
  // as a stream.
  lua_newuserdata(L, 8);
  lua_settable(L, LUA_GLOBALSINDEX);
  EXPECT_NE(Run("LuaDumpObject(ud, 'k', 5)").find("file expected"), std::string::npos);
  EXPECT_NE(Run("LuaDumpGlobals(ud)").find("file expected"), std::string::npos);
  EXPECT_NE(Run("local f = io.open(PATH, 'wb') f:close() LuaDumpObject(f, 'k', 5)"), "");
}

TEST_F(DumpTest, FileClosedDuringTheDumpIsNotWrittenAnyMore) {
  // The closing FormattedWrite opens another file at once: the C library
  // tends to hand it the closed stream's memory.
  std::string other = TempPath("dump_other.txt");
  std::string code = R"(
    local f = io.open(PATH, 'wb')
    local closer = setmetatable({}, {FormattedWrite = function(out)
      LuaFilePrint(out, 'c')
      f:close()
      g = io.open(OTHER, 'wb')
    end})
    local ok, err = pcall(LUADUMP, f, 't', {a = closer, b = 1, c = {d = 2}})
    g:close()
    assert(not ok and string.find(err, 'closed file'), err))";
  code.replace(code.find("OTHER"), 5, "'" + other + "'");
  // Entries are sorted, so a closes the file while b is still to be written. The second form
  // ignores the name and table it is passed and dumps globals holding the same closer.
  for (const char *call : {"LuaDumpObject", "function(f) t = {a = closer, b = 1} LuaDumpGlobals(f) end"}) {
    std::string run = code;
    run.replace(run.find("LUADUMP"), 7, call);
    ASSERT_EQ(Run(run), "") << call;
    // Anything written through the closed stream could have ended up in this file.
    EXPECT_EQ(ReadWholeFile(other), "") << call;
  }
  std::remove(other.c_str());
}

TEST_F(DumpTest, DeepNestingIsAScriptErrorNotAStackOverflow) {
  ASSERT_EQ(Run("local t = {} for i = 1, 20000 do t = {t} end "
                "local ok, err = pcall(LuaDumpObject, PATH, 't', t) "
                "assert(not ok and string.find(err, 'nested too deeply'), err)"),
            "");
  // Nesting of ordinary depth is written whole.
  ASSERT_EQ(Run("local t = 'x' for i = 1, 50 do t = {t} end LuaDumpObject(PATH, 't', t, true, -1)"), "");
  // The string sits inside 50 tables, so finding it shows that the dump reached the bottom.
  EXPECT_NE(Output().find("\"x\""), std::string::npos);
}

TEST_F(DumpTest, HostFormsAndFailures) {
  LuaState *s = m_f.state();
  LuaHandle nil(s);
  EXPECT_FALSE(s->DumpObject(m_path.c_str(), "n", nil));
  // The file is created even though the nil value makes the call fail.
  EXPECT_TRUE(std::ifstream(m_path).good());
  EXPECT_EQ(Output(), "");
  EXPECT_FALSE(s->DumpObject("/nonexistent/dir/x", "n", nil));
  EXPECT_FALSE(s->DumpGlobals("/nonexistent/dir/x"));

  // Arguments left out are nil, not what a previous call left in their slots.
  ASSERT_EQ(Run("local function f(a, b, c) end f(1, 'k', {1}) LuaDumpObject(PATH)"), "");
  EXPECT_EQ(Output(), "");

  // Keys of different kinds outside the array part cannot be sorted.
  EXPECT_NE(Run("LuaDumpObject(PATH, 't', {[1] = 1, x = 2})"), "");
  // Table addresses on request.
  LuaHandle t(s);
  t.AssignNewTable(s);
  t.SetInteger("a", 1);
  ASSERT_TRUE(s->DumpObject(m_path.c_str(), "t", t,
                            LuaState::DUMP_ALPHABETICAL | LuaState::DUMP_WRITETABLEPOINTERS));
  // Four leading characters, up to 16 hex digits, the line end and the terminator need 23 bytes,
  // so 32 are enough.
  char address[32];
  std::snprintf(address, sizeof(address), "{ --%8llx\r\n",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(t.ToPointer())));
  EXPECT_EQ(Output(), std::string("t = \r\n") + address + "\r\n\ta = 1,\r\n}\r\n\r\n\r\n");
}
