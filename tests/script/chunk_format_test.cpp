// Compiled chunks: the bytes the writer produces, round trips, and the
// reader's answers to damaged and hostile input.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lua.h"
#include "lobject.h"
#include "lopcodes.h"
#include "lstate.h"

namespace {

// Feeds source text or compiled bytes to lua_load and checks what comes back: the loaded function,
// its dumped bytes, or the error message. An Input carries one load's data to readInput, and
// collect gathers what lua_dump writes, so a chunk can go from source to bytes and back.
// ChunkBuilder writes records by hand where a test needs damage or the other byte order. The
// fixture's helpers work on the top of the stack: a load leaves its function there, and dumpTop
// and topProto read it from there.
struct Input {
  std::u16string units; // source text
  std::string bytes;    // a compiled chunk
  bool binary = false;
  // Set once the data has been handed over, so an Input serves a single load and each load needs a
  // fresh one.
  bool done = false;
};

// Gives the whole input in one piece on the first call, then a null pointer with size 0, which
// tells lua_load that the input has ended.
const void *readInput(lua_State *, void *ud, size_t *size) {
  auto *in = static_cast<Input *>(ud);
  if (in->done) {
    *size = 0;
    return nullptr;
  }
  in->done = true;
  if (in->binary) {
    *size = in->bytes.size();
    return in->bytes.data();
  }
  *size = in->units.size();
  // For text the size counts 16-bit units, while for a chunk it counts bytes.
  return in->units.data();
}

int collect(lua_State *, const void *p, size_t size, void *ud) {
  static_cast<std::string *>(ud)->append(static_cast<const char *>(p), size);
  return 0;
}

// Writes chunks by hand, in either byte order.
class ChunkBuilder {
 public:
  // Writes the 12-byte header: ten signature bytes, the version byte 0x50 at index 10, and a
  // byte-order flag, 1 for little-endian and 0 for big-endian.
  explicit ChunkBuilder(bool bigEndian = false) : m_big(bigEndian) {
    m_bytes = std::string("\x1bQ47Script\x50", 11);
    m_bytes += static_cast<char>(bigEndian ? 0 : 1);
  }
  ChunkBuilder &byte(int b) {
    m_bytes += static_cast<char>(b);
    return *this;
  }
  ChunkBuilder &int32(uint32_t v) { return word(&v, 4); }
  ChunkBuilder &number(double d) { return word(&d, 8); }
  // The stored length includes the terminator: "=x" goes out as 3, then the two complemented
  // characters, then 0xff, which is the complement of the closing zero.
  ChunkBuilder &str(const std::string &s) {
    int32(static_cast<uint32_t>(s.size() + 1));
    for (char c : s) m_bytes += static_cast<char>(~c);
    m_bytes += '\xff';
    return *this;
  }
  // Here the length counts 16-bit units, terminator included. The units pass through word() and so
  // follow the chosen byte order; the terminator is the same in both orders.
  ChunkBuilder &wstr(const std::u16string &s) {
    int32(static_cast<uint32_t>(s.size() + 1));
    for (char16_t u : s) {
      char16_t c = static_cast<char16_t>(~u);
      word(&c, 2);
    }
    m_bytes += "\xff\xff";
    return *this;
  }
  // a function record's fields up to its line table
  ChunkBuilder &head(const char *source, int nups, int params, int stack) {
    // A null source writes length 0, meaning absent. An empty string would differ, being written
    // as length 1 and a terminator.
    if (source) str(source); else int32(0);
    // The caller must go on with the remaining fields in this order: lines, locals, upvalue names,
    // constants, nested functions, code.
    return int32(0).byte(nups).byte(params).byte(0).byte(stack);
  }
  ChunkBuilder &code(const std::vector<Instruction> &code) {
    int32(static_cast<uint32_t>(code.size()));
    for (Instruction i : code) int32(i);
    return *this;
  }
  const std::string &bytes() const { return m_bytes; }

 private:
  // Copies the value's bytes as the host holds them, or reversed for a big-endian chunk, which
  // relies on a little-endian host. With m_big set, the value 2, held as 02 00 00 00, is written
  // as 00 00 00 02.
  ChunkBuilder &word(const void *p, size_t n) {
    const char *c = static_cast<const char *>(p);
    for (size_t i = 0; i < n; i++) m_bytes += c[m_big ? n - 1 - i : i];
    return *this;
  }
  bool m_big;
  std::string m_bytes;
};

// B holds the number of results plus one, so B = 1 returns nothing.
const Instruction RETURN0 = CREATE_ABC(OP_RETURN, 0, 1, 0);

class ChunkFormat : public ::testing::Test {
 protected:
  void SetUp() override { L = lua_open(); }
  void TearDown() override { lua_close(L); }

  // loads source text; the function stays on the stack
  void loadSource(const std::string &source) {
    Input in;
    // Going through unsigned char keeps bytes above 0x7F from being sign-extended: 0xE9 becomes
    // 0x00E9, not 0xFFE9.
    for (unsigned char c : source) in.units.push_back(static_cast<char16_t>(c));
    ASSERT_EQ(lua_load(L, readInput, &in, "=src"), 0) << lua_tostring(L, -1);
  }

  // The function stays on the stack, so a test can dump it again or call it afterwards.
  std::string dumpTop() {
    std::string out;
    EXPECT_EQ(lua_dump(L, collect, &out), 1);
    return out;
  }

  // loads a chunk's bytes: empty on success (the function stays on the
  // stack), else the error message (popped)
  std::string loadBytes(const std::string &bytes) {
    Input in;
    in.bytes = bytes;
    in.binary = true;
    if (lua_load(L, readInput, &in, "=chunk") == 0) return "";
    // The message is copied before the pop, since the state no longer has to keep the string alive
    // after it.
    std::string msg = lua_tostring(L, -1);
    lua_pop(L, 1);
    return msg;
  }

  // Valid only while a Lua function is on top of the stack. The pointer is borrowed from that
  // function and must not outlive it.
  const Proto *topProto() { return clvalue(L->top - 1)->l.p; }

  lua_State *L = nullptr;
};

TEST_F(ChunkFormat, HeaderAndCodeWordsOfASmallFunction) {
  loadSource("local a = 6 & 3");
  const Proto *p = topProto();
  std::string bytes = dumpTop();
  ASSERT_GE(bytes.size(), 12u);
  EXPECT_EQ(bytes.substr(0, 12), std::string("\x1bQ47Script\x50\x01", 12));
  // the code is the main record's last field: its count, then its words
  ASSERT_EQ(p->sizecode, 2);
  // Twelve bytes cover the count and the two code words, four bytes each.
  std::string tail(bytes.end() - 12, bytes.end());
  uint32_t words[3];
  std::memcpy(words, tail.data(), 12);
  EXPECT_EQ(words[0], 2u);
  // The opcode sits in the low six bits of a word, hence the mask 0x3F.
  EXPECT_EQ(words[1] & 0x3F, 16u); // BAND
  EXPECT_EQ(words[1], p->code[0]);
  EXPECT_EQ(words[2], RETURN0);
  // the chunk name, complemented, right after the header
  EXPECT_EQ(bytes.substr(12, 4), std::string("\x05\0\0\0", 4));
  // The length 5 is four characters plus the terminator; '=' is 0x3D, whose complement is 0xC2.
  EXPECT_EQ(bytes.substr(16, 5), std::string("\xc2\x8c\x8d\x9c\xff", 5)); // "=src"
}

// The interpreter runs some instructions as variants of their own: the
// chunk has the compiler's opcodes, before and after the function ran, and
// reads back to the same bytes.
TEST_F(ChunkFormat, InstructionsDumpWithTheirOwnOpcodes) {
  loadSource("local t = {f = 2}; local a, b = 3, 4\n"
             "local r = a + b; r = r - 1; r = r * t.f; r = r / 2; r = t[1] or r\n"
             "return r + t.f\n");
  const Proto *p = topProto();
  // Only the first ten instructions are pinned down; the test and jumps that `or` produces come
  // after them.
  std::vector<int> expected = {OP_NEWTABLE, OP_SETTABLE, OP_LOADK, OP_LOADK, OP_ADD, OP_SUB,
                               OP_GETTABLE, OP_MUL, OP_DIV, OP_GETTABLE};
  std::vector<int> opcodes;
  for (int i = 0; i < p->sizecode && opcodes.size() < expected.size(); i++)
    opcodes.push_back(GET_OPCODE(p->code[i]));
  EXPECT_EQ(opcodes, expected);
  std::string before = dumpTop();
  // the code words are the last field: each carries an opcode of the format
  ASSERT_GE(before.size(), 4u * (p->sizecode + 1));
  // Because the code ends the chunk, its first word lies four bytes per instruction before the
  // end.
  const char *words = before.data() + before.size() - 4 * p->sizecode;
  for (int i = 0; i < p->sizecode; i++) {
    uint32_t w;
    std::memcpy(&w, words + 4 * i, 4);
    EXPECT_LT(static_cast<int>(w & 0x3F), NUM_OPCODES) << "word " << i;
    EXPECT_EQ(static_cast<int>(w & 0x3F), static_cast<int>(GET_OPCODE(p->code[i])));
    EXPECT_EQ(w >> 6, p->code[i] >> 6) << "operands of word " << i;
  }
  // The call consumes the function it runs, so a copy is called and the original remains to be
  // dumped again.
  lua_pushvalue(L, -1);
  ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0) << lua_tostring(L, -1);
  // r goes 3 + 4 = 7, then 6, 12 and 6; t[1] is nil, so r stays 6, and adding t.f gives 8.
  EXPECT_EQ(lua_tonumber(L, -1), 8);
  lua_pop(L, 1);
  EXPECT_EQ(dumpTop(), before);
  ASSERT_EQ(loadBytes(before), "");
  EXPECT_EQ(dumpTop(), before);
  ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0) << lua_tostring(L, -1);
  EXPECT_EQ(lua_tonumber(L, -1), 8);
}

TEST_F(ChunkFormat, StringsAreStoredComplemented) {
  loadSource("return 'abc', L\"A\\x263A\"");
  std::string bytes = dumpTop();
  EXPECT_NE(bytes.find(std::string("\x04\0\0\0\x9e\x9d\x9c\xff", 8)), std::string::npos);
  // Three units with the terminator: 0x0041 becomes 0xFFBE and 0x263A becomes 0xD9C5, each stored
  // low byte first.
  EXPECT_NE(bytes.find(std::string("\x03\0\0\0\xbe\xff\xc5\xd9\xff\xff", 10)), std::string::npos);
}

TEST_F(ChunkFormat, RoundTripKeepsEveryConstantKind) {
  // Both strings have a zero in the middle, so a reader or writer that stopped at the first zero
  // would lose their last character.
  loadSource("local t = {} t.x = nil\n"
             "local s, w, n = 'a\\0b', L\"\\x263A\\0z\", -1.25\n"
             "local f = function(x) return function() return x, s end end\n"
             "return s, w, n");
  std::string first = dumpTop();
  ASSERT_EQ(loadBytes(first), "");
  const Proto *p = topProto();
  bool nilSeen = false, narrowSeen = false, wideSeen = false, numberSeen = false;
  for (int i = 0; i < p->sizek; i++) {
    const TObject *o = &p->k[i];
    if (ttisnil(o)) nilSeen = true;
    if (ttisstring(o) && tsvalue(o)->tsv.len == 3 && std::memcmp(svalue(o), "a\0b", 3) == 0)
      narrowSeen = true;
    if (ttiswstring(o) && tsvalue(o)->tsv.len == 3 && getwstr(tsvalue(o))[0] == 0x263A &&
        getwstr(tsvalue(o))[1] == 0 && getwstr(tsvalue(o))[2] == u'z')
      wideSeen = true;
    if (ttisnumber(o) && nvalue(o) == -1.25) numberSeen = true;
  }
  EXPECT_TRUE(nilSeen && narrowSeen && wideSeen && numberSeen);
  ASSERT_EQ(p->sizep, 1);
  ASSERT_EQ(p->p[0]->sizep, 1);
  const TString *nested = p->p[0]->source, *parent = p->source;
  // Compares pointers, not text: the nested function must share the very string object of its
  // parent.
  EXPECT_EQ(nested, parent); // written absent, taken from the parent
  EXPECT_EQ(dumpTop(), first);
}

TEST_F(ChunkFormat, HeaderErrors) {
  loadSource("return 1");
  std::string good = dumpTop();
  std::string v51 = good, v40 = good, sig = good;
  // Index 10 is the version byte, with the major number in the high four bits and the minor in the
  // low four: 0x51 reads as 5.1.
  v51[10] = '\x51';
  v40[10] = '\x40';
  // The leading escape byte is left intact, so the input is still taken for a chunk and fails on
  // its signature.
  sig[5] = 'X';
  EXPECT_EQ(loadBytes(v51), "chunk too new: read version 5.1; expected at most 5.0");
  EXPECT_EQ(loadBytes(v40), "chunk too old: read version 4.0; expected at least 5.0");
  EXPECT_EQ(loadBytes(sig), "bad signature in chunk");
  EXPECT_EQ(loadBytes(good.substr(0, 10)), "unexpected end of file in chunk");
}

TEST_F(ChunkFormat, EveryTruncationIsAnEndOfFileError) {
  loadSource("local t = {1, 'two', L\"three\"} return function(a, ...) return t, a end");
  std::string good = dumpTop();
  // Starts at 1 because the escape byte has to be present for the input to count as a chunk at
  // all.
  for (size_t n = 1; n < good.size(); n++)
    EXPECT_EQ(loadBytes(good.substr(0, n)), "unexpected end of file in chunk") << n;
  EXPECT_EQ(loadBytes(good), "");
}

TEST_F(ChunkFormat, DamagedRecordsAreRejected) {
  // Builds a record that is sound apart from the code and stack size under test. Its one constant,
  // index 0, is the number 1, so LOADK of constant 1 is out of range and GETGLOBAL of constant 0
  // finds no string.
  auto withCode = [](const std::vector<Instruction> &code, int stack = 2) {
    ChunkBuilder b;
    b.head("=x", 0, 0, stack).int32(0).int32(0).int32(0);
    b.int32(1).byte(LUA_TNUMBER).number(1); // one constant
    b.int32(0);                             // no nested functions
    return b.code(code).bytes();
  };
  // An empty message marks a chunk that must load. Jump operands are biased by MAXARG_sBx and
  // count from the next instruction: the JMP at index 1 with MAXARG_sBx - 2 goes to 2 - 2 = 0,
  // back to the TFORLOOP, while MAXARG_sBx + 5 leaves the function.
  const struct { std::string bytes; const char *message; } table[] = {
    {withCode({RETURN0}), ""},
    {withCode({}), "bad code in chunk"},
    {withCode({CREATE_ABC(OP_MOVE, 0, 1, 0)}), "bad code in chunk"},           // no RETURN
    {withCode({CREATE_ABx(OP_JMP, 0, MAXARG_sBx + 5), RETURN0}), "bad code in chunk"},
    {withCode({CREATE_ABC(OP_MOVE, 7, 0, 0), RETURN0}), "bad code in chunk"},  // register
    {withCode({CREATE_ABx(OP_LOADK, 0, 1), RETURN0}), "bad code in chunk"},    // constant
    {withCode({CREATE_ABx(OP_GETGLOBAL, 0, 0), RETURN0}), "bad code in chunk"}, // not a name
    {withCode({CREATE_ABC(OP_GETUPVAL, 0, 0, 0), RETURN0}), "bad code in chunk"},
    {withCode({CREATE_ABC(50, 0, 0, 0), RETURN0}), "bad code in chunk"},       // no such op
    // numbers the interpreter gives its own variants of instructions
    {withCode({CREATE_ABC(NUM_OPCODES, 0, 0, 0), RETURN0}), "bad code in chunk"},
    {withCode({CREATE_ABC(OPQ_GETFIELD, 0, 0, MAXSTACK), RETURN0}), "bad code in chunk"},
    {withCode({RETURN0}, 251), "bad code in chunk"},
    // the generic-for step's results land above its variables: with C = 4
    // they reach register 11 of a 10-register frame
    {withCode({CREATE_ABC(OP_TFORLOOP, 0, 0, 2), CREATE_ABx(OP_JMP, 0, MAXARG_sBx - 2), RETURN0}, 10),
     ""},
    {withCode({CREATE_ABC(OP_TFORLOOP, 0, 0, 4), CREATE_ABx(OP_JMP, 0, MAXARG_sBx - 2), RETURN0}, 10),
     "bad code in chunk"},
    {withCode({CREATE_ABx(OP_TFORPREP, 0, MAXARG_sBx + 1000), RETURN0}, 4), "bad code in chunk"},
    {withCode({CREATE_ABx(OP_TFORPREP, 0, MAXARG_sBx - 5), RETURN0}, 4), "bad code in chunk"},
    {withCode({CREATE_ABx(OP_TFORPREP, 0, MAXARG_sBx), RETURN0}, 4), ""},
    {ChunkBuilder().head("=x", 0, 0, 2).int32(0xFFFFFFFF).bytes(), "bad integer in chunk"},
    {ChunkBuilder().head("=x", 1, 0, 2).int32(0).int32(0).int32(2).str("u").str("v").bytes(),
     "bad nupvalues in chunk: read 2; expected 1"},
    {ChunkBuilder().head("=x", 0, 0, 2).int32(0).int32(0).int32(0).int32(1).byte(5).bytes(),
     "bad constant type (5) in chunk"},
    {ChunkBuilder().head("=x", 0, 0, 2).int32(0).int32(0).int32(0).int32(1).byte(4).int32(0)
         .bytes(), "bad code in chunk"},                                       // absent string
    {ChunkBuilder().head("=x", 0, 0, 2).int32(0).int32(1).int32(0).bytes(),
     "bad code in chunk"},                                                     // absent name
  };
  for (const auto &c : table)
    EXPECT_EQ(loadBytes(c.bytes), c.message);
}

TEST_F(ChunkFormat, MainFunctionWithUpvaluesIsRejected) {
  // the chunk becomes a closure without upvalues, which GETUPVAL would overrun
  ChunkBuilder b;
  // Declares one upvalue but lists no upvalue names. GETUPVAL 0 is therefore within the declared
  // count, and the rejection has to come from the main function having an upvalue at all.
  b.head("=x", 1, 0, 2).int32(0).int32(0).int32(0).int32(0).int32(0);
  b.code({CREATE_ABC(OP_GETUPVAL, 0, 0, 0), CREATE_ABC(OP_RETURN, 0, 2, 0)});
  EXPECT_EQ(loadBytes(b.bytes()), "bad code in chunk");
}

TEST_F(ChunkFormat, HugeCountsEndInAnErrorWithoutHugeAllocations) {
  // 0x7FFFFFFF is the largest positive 32-bit integer, so these counts get past the check that
  // answers 0xFFFFFFFF with "bad integer". The data stops right behind the huge count or soon
  // after, and the reader must notice that instead of failing on memory for the announced size.
  const std::string cases[] = {
    ChunkBuilder().head("=x", 0, 0, 2).int32(0x7FFFFFFF).int32(1).bytes(),       // lines
    ChunkBuilder().head("=x", 0, 0, 2).int32(0).int32(0x7FFFFFFF).bytes(),       // locals
    ChunkBuilder().head("=x", 0, 0, 2).int32(0).int32(0).int32(0).int32(0x7FFFFFFF).bytes(),
    ChunkBuilder().head("=x", 0, 0, 2).int32(0).int32(0).int32(0).int32(1).byte(4)
        .int32(0xFFFFFFFF).bytes(),                                               // string
    ChunkBuilder().head("=x", 0, 0, 2).int32(0).int32(0).int32(0).int32(1).byte(9)
        .int32(0xFFFFFFFF).bytes(),                                               // wide string
    ChunkBuilder().head("=x", 0, 0, 2).int32(0).int32(0).int32(0).int32(0)
        .int32(0x7FFFFFFF).bytes(),                                               // functions
    ChunkBuilder().head("=x", 0, 0, 2).int32(0).int32(0).int32(0).int32(0).int32(0)
        .int32(0x7FFFFFFF).bytes(),                                               // code
    ChunkBuilder().int32(0xFFFFFFF0).bytes(),                                     // source
  };
  for (const auto &bytes : cases)
    EXPECT_EQ(loadBytes(bytes), "unexpected end of file in chunk");
}

TEST_F(ChunkFormat, DeeplyNestedFunctionsAreRejectedWithoutExhaustingTheStack) {
  ChunkBuilder b;
  // Each record announces one nested function, so the next record is read as its child before any
  // code is reached. At 32 bytes a record, that makes 100000 levels from about 3.2 MB.
  for (int i = 0; i < 100000; i++)
    b.head(nullptr, 0, 0, 2).int32(0).int32(0).int32(0).int32(0).int32(1);
  // The input also ends too early, so getting this message and not the end-of-file one shows that
  // the nesting limit is met first.
  EXPECT_EQ(loadBytes(b.bytes()), "bad code in chunk");
}

TEST_F(ChunkFormat, ChunkOfTheOtherByteOrderLoadsAndRuns) {
  ChunkBuilder b(true);
  // After the head come three line entries, one for each of the three instructions below.
  b.head("=big", 0, 0, 3).int32(3).int32(1).int32(1).int32(1);
  b.int32(0).int32(0);
  b.int32(2).byte(LUA_TNUMBER).number(2.5).byte(LUA_TWSTRING).wstr(u"A\u263A");
  b.int32(0);
  // Loads the two constants into registers 0 and 1 and returns both: B = 3 stands for two results.
  b.code({CREATE_ABx(OP_LOADK, 0, 0), CREATE_ABx(OP_LOADK, 1, 1),
          CREATE_ABC(OP_RETURN, 0, 3, 0)});
  ASSERT_EQ(loadBytes(b.bytes()), "");
  ASSERT_EQ(lua_pcall(L, 0, 2, 0), 0) << lua_tostring(L, -1);
  EXPECT_EQ(lua_tonumber(L, -2), 2.5);
  ASSERT_EQ(lua_type(L, -1), LUA_TWSTRING);
  const LuaWChar *w = lua_towstring(L, -1);
  EXPECT_EQ(w[0], u'A');
  EXPECT_EQ(w[1], u'\u263A');
  // The length excludes the terminator, so the stored count of 3 comes back as 2.
  EXPECT_EQ(lua_strlen(L, -1), 2u);
}

TEST_F(ChunkFormat, SourceTextStartingWithEscapeIsTakenForACompiledChunk) {
  Input in;
  // `binary` stays false, so these are handed over as 16-bit units. The complaint about a
  // signature, not about syntax, shows that the first unit alone chose the chunk reader.
  in.units = u"\x1bQ47Script";
  EXPECT_NE(lua_load(L, readInput, &in, "=units"), 0);
  EXPECT_STREQ(lua_tostring(L, -1), "bad signature in units");
}

} // namespace
