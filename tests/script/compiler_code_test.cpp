// The code the compiler emits for the language's changes: instruction
// numbers, operands, constants and the upvalue closing of loop exits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lua.h"
#include "lobject.h"
#include "lopcodes.h"
#include "lstate.h"
#include "ldebug.h"

// (prototypes and values are packed records: the checks compare copies of
// their fields, never references into them)

namespace {

// Compiles short Lua snippets and inspects the instructions, operands and constants of the
// resulting prototypes; the snippets are never run. Source reaches lua_load through a reader that
// hands it over in one piece, and compile() takes the prototype from the closure lua_load leaves
// on the stack. A later compile() in the same test puts its closure above the earlier one, so
// earlier prototypes stay valid. Where an instruction takes a register or a constant, an operand
// of MAXSTACK or more means constant number operand minus MAXSTACK, and a smaller one a register.
struct UnitReader {
  std::u16string text;
  bool done = false;
};

const void *readUnits(lua_State *, void *ud, size_t *size) {
  auto *r = static_cast<UnitReader *>(ud);
  if (r->done) {
    *size = 0;
    return nullptr;
  }
  // The second call finds the flag set and returns null with size 0, which tells lua_load that the
  // source has ended. The size counts char16_t units, not bytes, and the text stays owned by the
  // reader struct, which must therefore outlive the load.
  r->done = true;
  *size = r->text.size();
  return r->text.data();
}

class CompilerCode : public ::testing::Test {
 protected:
  void SetUp() override { L = lua_open(); }
  void TearDown() override { lua_close(L); }

  // compiles `source' and returns the main function's prototype, which stays
  // on the stack (and alive) until the test ends
  const Proto *compile(const std::string &source) {
    UnitReader r;
    // Each byte becomes one unit of the same value, with no UTF-8 decoding. Going through unsigned
    // char keeps byte 0xE9 as 0x00E9; a signed char would be extended to 0xFFE9.
    for (unsigned char c : source) r.text.push_back(static_cast<char16_t>(c));
    int status = lua_load(L, readUnits, &r, "=test");
    EXPECT_EQ(status, 0) << (status ? lua_tostring(L, -1) : "");
    // EXPECT_EQ records the failure but carries on, so null is what tells the caller that there is
    // no prototype to read.
    if (status != 0) return nullptr;
    return clvalue(L->top - 1)->l.p;
  }

  // The list includes the RETURN that ends the function, so the expected sequences end in
  // OP_RETURN too.
  static std::vector<int> opcodes(const Proto *p) {
    std::vector<int> ops;
    for (int i = 0; i < p->sizecode; i++) ops.push_back(GET_OPCODE(p->code[i]));
    return ops;
  }

  lua_State *L = nullptr;
};

TEST_F(CompilerCode, InstructionNumbersAndNamesFollowTheFormat) {
  const struct { int op; const char *name; } table[] = {
    {OP_MOVE, "MOVE"}, {OP_DIV, "DIV"}, {OP_BAND, "BAND"}, {OP_BOR, "BOR"},
    {OP_SHL, "SHL"}, {OP_SHR, "SHR"}, {OP_POW, "POW"}, {OP_JMP, "JMP"},
    {OP_CALL, "CALL"}, {OP_RETURN, "RETURN"}, {OP_CLOSURE, "CLOSURE"},
  };
  // Runs parallel to the table above: entry i here is the number that entry i there must have, for
  // example 16 for OP_BAND at index 2. Both lists must grow together.
  const int numbers[] = {0, 15, 16, 17, 18, 19, 20, 24, 29, 31, 38};
  for (size_t i = 0; i < sizeof(numbers) / sizeof(numbers[0]); i++) {
    EXPECT_EQ(table[i].op, numbers[i]);
    EXPECT_STREQ(luaP_opnames[table[i].op], table[i].name);
  }
  EXPECT_EQ(NUM_OPCODES, 39);
}

TEST_F(CompilerCode, BinaryOperatorsBecomeOneInstructionEach) {
  const struct { const char *op; int number; } table[] = {
    {"+", 12}, {"-", 13}, {"*", 14}, {"/", 15}, {"&", 16},
    {"|", 17}, {"<<", 18}, {">>", 19}, {"^", 20},
  };
  for (const auto &c : table) {
    const Proto *p = compile(std::string("local a, b; local c = a ") + c.op + " b");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->sizecode, 3) << c.op; // LOADNIL, the operator, RETURN
    Instruction i = p->code[1];
    EXPECT_EQ(GET_OPCODE(i), c.number) << c.op;
    // The locals a, b and c take registers 0, 1 and 2, so the operator writes straight into c
    // without a temporary or a MOVE.
    EXPECT_EQ(GETARG_A(i), 2);
    EXPECT_EQ(GETARG_B(i), 0);
    EXPECT_EQ(GETARG_C(i), 1);
  }
}

TEST_F(CompilerCode, BitwiseAndOfConstantsTakesBothAsConstantOperands) {
  const Proto *p = compile("local a = 6 & 3");
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(opcodes(p), (std::vector<int>{OP_BAND, OP_RETURN}));
  Instruction i = p->code[0];
  // These stop the test on failure because a register operand would give a negative index into the
  // constants below.
  ASSERT_GE(GETARG_B(i), MAXSTACK);
  ASSERT_GE(GETARG_C(i), MAXSTACK);
  EXPECT_EQ(lua_Number(nvalue(&p->k[GETARG_B(i) - MAXSTACK])), 6);
  EXPECT_EQ(lua_Number(nvalue(&p->k[GETARG_C(i) - MAXSTACK])), 3);
}

TEST_F(CompilerCode, OnlyUnaryMinusOfANumberIsFolded) {
  const Proto *p = compile("local a = -5");
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(opcodes(p), (std::vector<int>{OP_LOADK, OP_RETURN}));
  // OP_LOADK's Bx is a plain constant index, without the MAXSTACK offset that the B and C operands
  // carry.
  EXPECT_EQ(lua_Number(nvalue(&p->k[GETARG_Bx(p->code[0])])), -5);

  p = compile("local a = 1 + 2");
  ASSERT_EQ(opcodes(p), (std::vector<int>{OP_ADD, OP_RETURN}));
}

TEST_F(CompilerCode, GreaterThanExchangesTheOperands) {
  const Proto *p = compile("local x, y; local z = x > y");
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(GET_OPCODE(p->code[1]), OP_LT);
  // In a comparison A is the outcome tested for, not a destination register: x > y is compiled as
  // y < x being true.
  EXPECT_EQ(GETARG_A(p->code[1]), 1);
  EXPECT_EQ(GETARG_B(p->code[1]), 1); // y
  EXPECT_EQ(GETARG_C(p->code[1]), 0); // x
  p = compile("local x, y; local z = x >= y");
  ASSERT_EQ(GET_OPCODE(p->code[1]), OP_LE);
  EXPECT_EQ(GETARG_B(p->code[1]), 1);
}

TEST_F(CompilerCode, PowerIsRightAndShiftLeftAssociative) {
  // a ^ (b ^ c): the inner power comes first and reads b
  const Proto *p = compile("local a, b, c; local d = a ^ b ^ c");
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(opcodes(p), (std::vector<int>{OP_LOADNIL, OP_POW, OP_POW, OP_RETURN}));
  EXPECT_EQ(GETARG_B(p->code[1]), 1);
  EXPECT_EQ(GETARG_C(p->code[1]), 2);
  // (a << b) << c: the first shift reads a
  p = compile("local a, b, c; local d = a << b << c");
  ASSERT_EQ(opcodes(p), (std::vector<int>{OP_LOADNIL, OP_SHL, OP_SHL, OP_RETURN}));
  EXPECT_EQ(GETARG_B(p->code[1]), 0);
  EXPECT_EQ(GETARG_C(p->code[1]), 1);
  // a * (b & c)
  p = compile("local a, b, c; local d = a * b & c");
  ASSERT_EQ(opcodes(p), (std::vector<int>{OP_LOADNIL, OP_BAND, OP_MUL, OP_RETURN}));
}

TEST_F(CompilerCode, EqualWideStringsShareOneConstantApartFromNarrowOnes) {
  const Proto *p = compile("local a, b, c = L\"abc\", L\"abc\", \"abc\"");
  ASSERT_NE(p, nullptr);
  // Three literals give two constants. They are numbered in order of first use, so the wide string
  // is 0 and the narrow one 1.
  ASSERT_EQ(p->sizek, 2);
  EXPECT_EQ(ttype(&p->k[0]), LUA_TWSTRING);
  EXPECT_EQ(ttype(&p->k[1]), LUA_TSTRING);
  EXPECT_EQ(size_t(tsvalue(&p->k[0])->tsv.len), 3u);
  EXPECT_EQ(getwstr(tsvalue(&p->k[0]))[2], u'c');
}

TEST_F(CompilerCode, ConstantsBeyondIndex261GoThroughARegister) {
  std::string src = "local x = 0 ";
  // The initial 0 takes constant index 0 and each number i takes index i, since the local x needs
  // no name constant. Thus 261 is the last one usable as an operand, and 262 to 270 need a LOADK
  // first.
  for (int i = 1; i <= 270; i++) src += "x = x + " + std::to_string(i) + " ";
  const Proto *p = compile(src);
  ASSERT_NE(p, nullptr);
  int viaRegister = 0;
  // Starting at 1 keeps the look at the preceding instruction within the code array.
  for (int pc = 1; pc < p->sizecode; pc++) {
    Instruction i = p->code[pc];
    if (GET_OPCODE(i) != OP_ADD) continue;
    if (GETARG_C(i) >= MAXSTACK) {
      EXPECT_LE(GETARG_C(i) - MAXSTACK, 261);
    } else {
      ASSERT_EQ(GET_OPCODE(p->code[pc - 1]), OP_LOADK);
      EXPECT_GT(GETARG_Bx(p->code[pc - 1]), 261);
      viaRegister++;
    }
  }
  // Without this the test would also pass if no constant had ever taken the register path.
  EXPECT_GT(viaRegister, 0);
}

TEST_F(CompilerCode, TableSizeHintsSetTheNewTableOperands) {
  // The first hint is for the hash part (operand C), the second for the array part (operand B). C
  // is the rounded-down base-2 logarithm plus one, so 5 gives 3 and 0 stays 0. The float byte 13
  // is 5 times 2 to the power 1, that is 10. Where hint and counted fields differ, the larger
  // wins: hint 2 with four items gives 4.
  const struct { const char *src; int b; int c; } table[] = {
    {"local t = {& 100}", 0, 7},          // 128 hash slots
    {"local t = {& 0 & 10}", 13, 0},      // array of 10 (float byte 13)
    {"local t = {1, 2, 3; x = 1}", 3, 1}, // counted fields
    {"local t = {& 1 & 2 1, 2, 3, 4}", 4, 1},
    {"local t = {& 5 x = 1, y = 2}", 0, 3},
    {"local t = {}", 0, 0},
  };
  for (const auto &c : table) {
    const Proto *p = compile(c.src);
    ASSERT_NE(p, nullptr) << c.src;
    ASSERT_EQ(GET_OPCODE(p->code[0]), OP_NEWTABLE) << c.src;
    EXPECT_EQ(GETARG_B(p->code[0]), c.b) << c.src;
    EXPECT_EQ(GETARG_C(p->code[0]), c.c) << c.src;
  }
}

// the position of the first instruction `op' at or after `from'
static int find(const Proto *p, int op, int from = 0) {
  for (int pc = from; pc < p->sizecode; pc++)
    if (GET_OPCODE(p->code[pc]) == op) return pc;
  // No instruction has position -1, so callers can use it to show that an opcode is absent, and
  // must rule it out before indexing.
  return -1;
}

TEST_F(CompilerCode, ContinueClosesCapturedLoopLocalsAndJumpsToTheLoopStep) {
  const Proto *p = compile(
      "for i = 1, 3 do local x = i; f = function() return x end; continue end");
  ASSERT_NE(p, nullptr);
  int close = find(p, OP_CLOSE);
  ASSERT_GE(close, 0);
  EXPECT_EQ(GETARG_A(p->code[close]), 3); // the locals of the loop body
  ASSERT_EQ(GET_OPCODE(p->code[close + 1]), OP_JMP);
  // A jump's offset counts from the instruction after it. The jump is at close + 1, so the base is
  // close + 2.
  int target = close + 2 + GETARG_sBx(p->code[close + 1]);
  EXPECT_EQ(GET_OPCODE(p->code[target]), OP_FORLOOP);

  // nothing captured: a bare jump
  p = compile("for i = 1, 3 do local x = i; continue end");
  EXPECT_EQ(find(p, OP_CLOSE), -1);
}

TEST_F(CompilerCode, BreakAndContinueWithALevelTargetTheOuterLoop) {
  const Proto *p = compile(
      "for i = 1, 2 do local y = i; g = function() return y end\n"
      "  while true do continue 2 end end");
  ASSERT_NE(p, nullptr);
  int close = find(p, OP_CLOSE);
  ASSERT_GE(close, 0);
  // The inner while loop has no locals, so the register closed is that of y, just above the three
  // the numeric loop uses.
  EXPECT_EQ(GETARG_A(p->code[close]), 3); // the outer loop's body
  ASSERT_EQ(GET_OPCODE(p->code[close + 1]), OP_JMP);
  int target = close + 2 + GETARG_sBx(p->code[close + 1]);
  EXPECT_EQ(GET_OPCODE(p->code[target]), OP_FORLOOP);

  // the loops' conditions move behind their bodies: the break is the third jump
  p = compile("while x do while y do break 2 end end z = 1");
  ASSERT_EQ(opcodes(p)[2], OP_JMP);
  // The jump sits at position 2, so its offset counts from 3.
  int after = 3 + GETARG_sBx(p->code[2]);
  ASSERT_LT(after + 1, p->sizecode);
  EXPECT_EQ(GET_OPCODE(p->code[after]), OP_LOADK); // z = 1, after both loops
  EXPECT_EQ(GET_OPCODE(p->code[after + 1]), OP_SETGLOBAL);
}

TEST_F(CompilerCode, EveryCompiledFunctionPassesTheVerifier) {
  // Because the chunk is only compiled, globals such as f, a and b need not exist.
  const Proto *p = compile(
      "local t = {& 4 & 4 1, 2, f(), x = L\"w\"}\n"
      "for k, v in pairs(t) do if v then continue end end\n"
      "local function r(n, ...) if n > 0 then return r(n - 1, arg) end return n end\n"
      "repeat local a = 1 << 2 | 3 & 4 >> 1 until a or b and c\n"
      "while x do break end\n"
      "return r(3), t:m(1), (\"s\" .. 1 .. 2)");
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(luaG_checkcode(p));
  // Only r is a nested function. It has a prototype of its own, which gets its own check.
  ASSERT_EQ(p->sizep, 1);
  EXPECT_TRUE(luaG_checkcode(p->p[0]));
}

} // namespace
