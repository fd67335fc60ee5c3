/*
** Names and properties of the virtual machine's instructions.
*/
#include "lopcodes.h"

const char *const luaP_opnames[NUM_OPCODES] = {
  "MOVE",     "LOADK",    "LOADBOOL", "LOADNIL",  "GETUPVAL", "GETGLOBAL",
  "GETTABLE", "SETGLOBAL", "SETUPVAL", "SETTABLE", "NEWTABLE", "SELF",
  "ADD",      "SUB",      "MUL",      "DIV",      "BAND",     "BOR",
  "SHL",      "SHR",      "POW",      "UNM",      "NOT",      "CONCAT",
  "JMP",      "EQ",       "LT",       "LE",       "TEST",     "CALL",
  "TAILCALL", "RETURN",   "FORLOOP",  "TFORLOOP", "TFORPREP", "SETLIST",
  "SETLISTO", "CLOSE",    "CLOSURE"
};

#define opmode(t, b, bk, ck, sa, k, m) \
  static_cast<unsigned char>(((t) << OpModeT) | ((b) << OpModeBreg) | \
                             ((bk) << OpModeBrk) | ((ck) << OpModeCrk) | \
                             ((sa) << OpModesetA) | ((k) << OpModeK) | (m))

const unsigned char luaP_opmodes[NUM_OPCODES] = {
  /*     T  B Bk Ck sA  K  mode           opcode */
  opmode(0, 1, 0, 0, 1, 0, iABC),  /* OP_MOVE */
  opmode(0, 0, 0, 0, 1, 1, iABx),  /* OP_LOADK */
  opmode(0, 0, 0, 0, 1, 0, iABC),  /* OP_LOADBOOL */
  opmode(0, 1, 0, 0, 1, 0, iABC),  /* OP_LOADNIL */
  opmode(0, 0, 0, 0, 1, 0, iABC),  /* OP_GETUPVAL */
  opmode(0, 0, 0, 0, 1, 1, iABx),  /* OP_GETGLOBAL */
  opmode(0, 1, 0, 1, 1, 0, iABC),  /* OP_GETTABLE */
  opmode(0, 0, 0, 0, 0, 1, iABx),  /* OP_SETGLOBAL */
  opmode(0, 0, 0, 0, 0, 0, iABC),  /* OP_SETUPVAL */
  opmode(0, 0, 1, 1, 0, 0, iABC),  /* OP_SETTABLE */
  opmode(0, 0, 0, 0, 1, 0, iABC),  /* OP_NEWTABLE */
  opmode(0, 1, 0, 1, 1, 0, iABC),  /* OP_SELF */
  opmode(0, 0, 1, 1, 1, 0, iABC),  /* OP_ADD */
  opmode(0, 0, 1, 1, 1, 0, iABC),  /* OP_SUB */
  opmode(0, 0, 1, 1, 1, 0, iABC),  /* OP_MUL */
  opmode(0, 0, 1, 1, 1, 0, iABC),  /* OP_DIV */
  opmode(0, 0, 1, 1, 1, 0, iABC),  /* OP_BAND */
  opmode(0, 0, 1, 1, 1, 0, iABC),  /* OP_BOR */
  opmode(0, 0, 1, 1, 1, 0, iABC),  /* OP_SHL */
  opmode(0, 0, 1, 1, 1, 0, iABC),  /* OP_SHR */
  opmode(0, 0, 1, 1, 1, 0, iABC),  /* OP_POW */
  opmode(0, 1, 0, 0, 1, 0, iABC),  /* OP_UNM */
  opmode(0, 1, 0, 0, 1, 0, iABC),  /* OP_NOT */
  opmode(0, 1, 0, 1, 1, 0, iABC),  /* OP_CONCAT */
  opmode(0, 0, 0, 0, 0, 0, iAsBx), /* OP_JMP */
  opmode(1, 0, 1, 1, 0, 0, iABC),  /* OP_EQ */
  opmode(1, 0, 1, 1, 0, 0, iABC),  /* OP_LT */
  opmode(1, 0, 1, 1, 0, 0, iABC),  /* OP_LE */
  opmode(1, 1, 0, 0, 1, 0, iABC),  /* OP_TEST */
  opmode(0, 0, 0, 0, 0, 0, iABC),  /* OP_CALL */
  opmode(0, 0, 0, 0, 0, 0, iABC),  /* OP_TAILCALL */
  opmode(0, 0, 0, 0, 0, 0, iABC),  /* OP_RETURN */
  opmode(0, 0, 0, 0, 0, 0, iAsBx), /* OP_FORLOOP */
  opmode(1, 0, 0, 0, 0, 0, iABC),  /* OP_TFORLOOP */
  opmode(0, 0, 0, 0, 0, 0, iAsBx), /* OP_TFORPREP */
  opmode(0, 0, 0, 0, 0, 0, iABx),  /* OP_SETLIST */
  opmode(0, 0, 0, 0, 0, 0, iABx),  /* OP_SETLISTO */
  opmode(0, 0, 0, 0, 0, 0, iABC),  /* OP_CLOSE */
  opmode(0, 0, 0, 0, 1, 0, iABx)   /* OP_CLOSURE */
};

/* identity for the instruction set; a variant reads as its instruction */
#define ID8(n) (n), (n) + 1, (n) + 2, (n) + 3, (n) + 4, (n) + 5, (n) + 6, (n) + 7
const unsigned char luaP_baseops[1 << SIZE_OP] = {
  ID8(0), ID8(8), ID8(16), ID8(24), 32, 33, 34, 35, 36, 37, 38,
  OP_ADD, OP_SUB, OP_MUL, OP_DIV, /* OPQ_ADDRR .. OPQ_DIVRR */
  OP_ADD, OP_SUB, OP_MUL, OP_DIV, /* OPQ_ADDRK .. OPQ_DIVRK */
  OP_GETTABLE, OP_GETTABLE,       /* OPQ_GETFIELD, OPQ_GETINDEX */
  OP_SETTABLE, OP_SELF,           /* OPQ_SETFIELD, OPQ_SELFK */
  OP_EQ, OP_LT, OP_LE,            /* OPQ_EQRR .. OPQ_LERR */
  OP_EQ, OP_LT, OP_LE,            /* OPQ_EQRK .. OPQ_LERK */
  OP_ADD, OP_SUB, OP_MUL, OP_DIV, /* OPQ_ADDKR .. OPQ_DIVKR */
  OP_SETTABLE,                    /* OPQ_SETINDEX */
  OP_LT, OP_LE                    /* OPQ_LTKR, OPQ_LEKR */
};
#undef ID8
static_assert(OPQ_LAST == 64, "the table above lists every variant");
