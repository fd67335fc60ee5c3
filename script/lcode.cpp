/*
** Code generator: emits instructions for the parser, manages registers,
** constants and the jump lists of conditional code.
*/
#include <stdlib.h>

#include "lua.h"

#include "lcode.h"
#include "ldebug.h"
#include "ldo.h"
#include "llex.h"
#include "lmem.h"
#include "lobject.h"
#include "lopcodes.h"
#include "lparser.h"
#include "ltable.h"

// Emits instructions for expressions as late as possible: an expdesc says where a value is, or
// which instruction will make it, and the discharge functions choose a register when one is
// needed. Conditions are kept as two lists of unresolved jumps, `t' for true and `f' for false,
// linked through the jumps' own offset fields. Jumps to the next instruction wait in fs->jpc until
// luaK_code writes that instruction. Temporary registers form a stack topped by fs->freereg, so
// they must be freed in the reverse order of their reservation.
#define hasjumps(e) ((e)->t != (e)->f)

void luaK_nil(FuncState *fs, int from, int n) {
  Instruction *previous;
  // A jump landing here would skip the previous LOADNIL, so widening that instruction would leave
  // the new registers unset on that path.
  if (fs->pc > fs->lasttarget && /* no jumps to current position? */
      GET_OPCODE(*(previous = &fs->f->code[fs->pc - 1])) == OP_LOADNIL) {
    int pfrom = GETARG_A(*previous);
    int pto = GETARG_B(*previous);
    // With a previous range of 2 to 3, a request for from = 4, n = 2 passes (4 <= 3 + 1) and
    // widens it to 2 to 5. A request starting at 5 would leave a gap and gets its own instruction.
    if (pfrom <= from && from <= pto + 1) { /* can connect both? */
      if (from + n - 1 > pto)
        SETARG_B(*previous, from + n - 1);
      return;
    }
  }
  luaK_codeABC(fs, OP_LOADNIL, from, from + n - 1, 0); /* else no optimization */
}

int luaK_jump(FuncState *fs) {
  int jpc = fs->jpc; /* save list of jumps to here */
  // Emptied before the emission, or luaK_code would bind the waiting jumps to this new jump. They
  // are chained behind it instead, and so go straight to wherever it is finally sent.
  fs->jpc = NO_JUMP;
  int j = luaK_codeAsBx(fs, OP_JMP, 0, NO_JUMP);
  luaK_concat(fs, &j, jpc); /* keep them on hold */
  return j;
}

static int luaK_condjump(FuncState *fs, OpCode op, int A, int B, int C) {
  luaK_codeABC(fs, op, A, B, C);
  return luaK_jump(fs);
}

static void luaK_fixjump(FuncState *fs, int pc, int dest) {
  Instruction *jmp = &fs->f->code[pc];
  // Offsets count from the instruction after the jump: a jump at 10 with destination 15 stores 4.
  int offset = dest - (pc + 1);
  lua_assert(dest != NO_JUMP);
  if (abs(offset) > MAXARG_sBx)
    luaX_syntaxerror(fs->ls, "control structure too long");
  SETARG_sBx(*jmp, offset);
}

/*
** returns current `pc' and marks it as a jump target (to avoid wrong
** optimizations with consecutive instructions not in the same basic block).
*/
int luaK_getlabel(FuncState *fs) {
  fs->lasttarget = fs->pc;
  return fs->pc;
}

static int luaK_getjump(FuncState *fs, int pc) {
  int offset = GETARG_sBx(fs->f->code[pc]);
  if (offset == NO_JUMP) /* point to itself represents end of list */
    return NO_JUMP;      /* end of list */
  return (pc + 1) + offset; /* turn offset into absolute position */
}

// Finds the instruction that decides whether the jump at `pc' is taken. A conditional jump is a
// pair, the test and then the OP_JMP, so it is the one before; an unconditional jump is its own
// control.
static Instruction *getjumpcontrol(FuncState *fs, int pc) {
  Instruction *pi = &fs->f->code[pc];
  if (pc >= 1 && testOpMode(GET_OPCODE(*(pi - 1)), OpModeT))
    return pi - 1;
  return pi;
}

/*
** check whether list has any jump that do not produce a value
** (or produce an inverted value)
*/
static int need_value(FuncState *fs, int list, int cond) {
  for (; list != NO_JUMP; list = luaK_getjump(fs, list)) {
    Instruction i = *getjumpcontrol(fs, list);
    // Only an OP_TEST can hand on the tested value, and only if it jumps on the wanted truth.
    // After a comparison there is no value in a register, so a boolean must be loaded.
    if (GET_OPCODE(i) != OP_TEST || GETARG_C(i) != cond) return 1;
  }
  return 0; /* not found */
}

// Completes an OP_TEST emitted with NO_REG as its A. With a real `reg' the tested value is copied
// there when the jump is taken; with NO_REG the tested register becomes its own destination and
// nothing else changes.
static void patchtestreg(Instruction *i, int reg) {
  if (reg == NO_REG) reg = GETARG_B(*i);
  SETARG_A(*i, reg);
}

// Resolves a whole list, choosing each jump's destination by its control: tests that jump on true
// go to `ttarget', tests that jump on false to `ftarget', and the rest to `dtarget'.
static void luaK_patchlistaux(FuncState *fs, int list, int ttarget, int treg,
                              int ftarget, int freg, int dtarget) {
  while (list != NO_JUMP) {
    // Read first, since luaK_fixjump overwrites the offset that holds the link.
    int next = luaK_getjump(fs, list);
    Instruction *i = getjumpcontrol(fs, list);
    if (GET_OPCODE(*i) != OP_TEST) {
      lua_assert(dtarget != NO_JUMP);
      luaK_fixjump(fs, list, dtarget); /* jump to default target */
    } else if (GETARG_C(*i)) {
      lua_assert(ttarget != NO_JUMP);
      patchtestreg(i, treg);
      luaK_fixjump(fs, list, ttarget);
    } else {
      lua_assert(ftarget != NO_JUMP);
      patchtestreg(i, freg);
      luaK_fixjump(fs, list, ftarget);
    }
    list = next;
  }
}

static void luaK_dischargejpc(FuncState *fs) {
  luaK_patchlistaux(fs, fs->jpc, fs->pc, NO_REG, fs->pc, NO_REG, fs->pc);
  fs->jpc = NO_JUMP;
}

void luaK_patchlist(FuncState *fs, int list, int target) {
  if (target == fs->pc) {
    luaK_patchtohere(fs, list);
  } else {
    // Only backward targets are patched at once; jumps to the current position go through fs->jpc.
    lua_assert(target < fs->pc);
    luaK_patchlistaux(fs, list, target, NO_REG, target, NO_REG, target);
  }
}

void luaK_patchtohere(FuncState *fs, int list) {
  // Marks the position even though the jumps are not yet patched, so that luaK_nil does not merge
  // across it.
  luaK_getlabel(fs);
  luaK_concat(fs, &fs->jpc, list);
}

void luaK_concat(FuncState *fs, int *l1, int l2) {
  if (l2 == NO_JUMP) return;
  if (*l1 == NO_JUMP) {
    *l1 = l2;
  } else {
    int list = *l1;
    int next;
    while ((next = luaK_getjump(fs, list)) != NO_JUMP) /* find last element */
      list = next;
    // The link is stored as an ordinary jump offset, so `l2' becomes the tail of the list and
    // `*l1' keeps its head.
    luaK_fixjump(fs, list, l2);
  }
}

void luaK_checkstack(FuncState *fs, int n) {
  int newstack = fs->freereg + n;
  if (newstack > fs->f->maxstacksize) {
    // Tested before the size is narrowed to a byte. The recorded maximum only grows; freeing
    // registers does not lower it.
    if (newstack >= MAXSTACK)
      luaX_syntaxerror(fs->ls, "function or expression too complex");
    fs->f->maxstacksize = cast(lu_byte, newstack);
  }
}

void luaK_reserveregs(FuncState *fs, int n) {
  luaK_checkstack(fs, n);
  fs->freereg += n;
}

static void freereg(FuncState *fs, int reg) {
  // Registers of active locals stay reserved, and operands from MAXSTACK up are constants, not
  // registers. With freereg at 6, only register 5 can be freed next.
  if (reg >= fs->nactvar && reg < MAXSTACK) {
    fs->freereg--;
    lua_assert(reg == fs->freereg);
  }
}

static void freeexp(FuncState *fs, expdesc *e) {
  if (e->k == VNONRELOC)
    freereg(fs, e->info);
}

/* the index of `v' in the constant table, found by the key `k' */
static int addk(FuncState *fs, TObject *k, TObject *v) {
  // fs->h maps a constant to its index in f->k, so a repeated constant shares one entry.
  const TObject *idx = luaH_get(fs->h, k);
  if (ttisnumber(idx)) {
    lua_assert(luaO_rawequalObj(&fs->f->k[cast(int, nvalue(idx))], v));
    return cast(int, nvalue(idx));
  }
  /* constant not found; create a new entry */
  Proto *f = fs->f;
  // The size before growth marks where the fresh slots begin; they are set to nil so that none
  // stays uninitialised.
  int oldsize = f->sizek;
  luaM_growvector(fs->L, f->k, fs->nk, f->sizek, TObject, MAXARG_Bx,
                  "constant table overflow");
  while (oldsize < f->sizek) setnilvalue(&f->k[oldsize++]);
  setobj2n(&f->k[fs->nk], v);
  setnvalue(luaH_set(fs->L, fs->h, k), cast(lua_Number, fs->nk));
  return fs->nk++;
}

int luaK_stringK(FuncState *fs, TString *s) {
  TObject o;
  setsvalue(&o, s);
  return addk(fs, &o, &o);
}

int luaK_wstringK(FuncState *fs, TString *s) {
  TObject o;
  setwsvalue(&o, s);
  return addk(fs, &o, &o);
}

int luaK_numberK(FuncState *fs, lua_Number r) {
  TObject o;
  setnumvalue(&o, r);
  return addk(fs, &o, &o);
}

static int nil_constant(FuncState *fs) {
  TObject k, v;
  setnilvalue(&v);
  sethvalue(&k, fs->h); /* cannot use nil as key; instead use table itself */
  return addk(fs, &k, &v);
}

void luaK_setcallreturns(FuncState *fs, expdesc *e, int nresults) {
  if (e->k == VCALL) { /* expression is an open function call? */
    // C holds the count plus one: one result is stored as 2, and LUA_MULTRET (-1) as 0.
    SETARG_C(getcode(fs, e), nresults + 1);
    if (nresults == 1) { /* `regular' expression? */
      e->k = VNONRELOC;
      // A call leaves its first result in its own A register, so the value is already in place.
      e->info = GETARG_A(getcode(fs, e));
    }
  }
}

// Turns a variable or open call into a value. Loads are emitted with 0 as their A, and the
// expression stays VRELOCABLE until discharge2reg fills in the real register.
void luaK_dischargevars(FuncState *fs, expdesc *e) {
  switch (e->k) {
    case VLOCAL: {
      e->k = VNONRELOC;
      break;
    }
    case VUPVAL: {
      e->info = luaK_codeABC(fs, OP_GETUPVAL, 0, e->info, 0);
      e->k = VRELOCABLE;
      break;
    }
    case VGLOBAL: {
      e->info = luaK_codeABx(fs, OP_GETGLOBAL, 0, e->info);
      e->k = VRELOCABLE;
      break;
    }
    case VINDEXED: {
      // The key was placed above the table, so it is freed first. Both are released before the
      // result gets a register, which lets the result reuse theirs.
      freereg(fs, e->aux);
      freereg(fs, e->info);
      e->info = luaK_codeABC(fs, OP_GETTABLE, 0, e->info, e->aux);
      e->k = VRELOCABLE;
      break;
    }
    case VCALL: {
      luaK_setcallreturns(fs, e, 1);
      break;
    }
    default:
      break; /* there is one value available (somewhere) */
  }
}

static int code_label(FuncState *fs, int A, int b, int jump) {
  luaK_getlabel(fs); /* those instructions may be jump targets */
  return luaK_codeABC(fs, OP_LOADBOOL, A, b, jump);
}

static void discharge2reg(FuncState *fs, expdesc *e, int reg) {
  luaK_dischargevars(fs, e);
  switch (e->k) {
    case VNIL: {
      luaK_nil(fs, reg, 1);
      break;
    }
    case VFALSE:
    case VTRUE: {
      luaK_codeABC(fs, OP_LOADBOOL, reg, e->k == VTRUE, 0);
      break;
    }
    case VK: {
      luaK_codeABx(fs, OP_LOADK, reg, e->info);
      break;
    }
    case VRELOCABLE: {
      Instruction *pc = &getcode(fs, e);
      SETARG_A(*pc, reg);
      break;
    }
    case VNONRELOC: {
      if (reg != e->info)
        luaK_codeABC(fs, OP_MOVE, reg, e->info, 0);
      break;
    }
    default: {
      lua_assert(e->k == VVOID || e->k == VJMP);
      // A pending comparison has no value to move yet; its kind stays VJMP so that luaK_exp2reg
      // can finish it.
      return; /* nothing to do... */
    }
  }
  e->info = reg;
  e->k = VNONRELOC;
}

static void discharge2anyreg(FuncState *fs, expdesc *e) {
  if (e->k != VNONRELOC) {
    luaK_reserveregs(fs, 1);
    discharge2reg(fs, e, fs->freereg - 1);
  }
}

// Puts the final value in `reg', whichever path produced it. For `a < b' into register 3 the code
// is the comparison, its jump, LOADBOOL 3 0 1 and LOADBOOL 3 1 0: a false comparison falls into
// the first load, which skips the second, and a true one jumps to the second.
static void luaK_exp2reg(FuncState *fs, expdesc *e, int reg) {
  discharge2reg(fs, e, reg);
  if (e->k == VJMP)
    luaK_concat(fs, &e->t, e->info); /* put this jump in `t' list */
  if (hasjumps(e)) {
    int p_f = NO_JUMP; /* position of an eventual LOAD false */
    int p_t = NO_JUMP; /* position of an eventual LOAD true */
    if (need_value(fs, e->t, 1) || need_value(fs, e->f, 0)) {
      int fj = NO_JUMP; /* first jump (over LOAD ops.) */
      // A value that falls through is already in `reg' and must pass over the two loads. A
      // comparison has no such value and has to fall into the load of false.
      if (e->k != VJMP)
        fj = luaK_jump(fs);
      p_f = code_label(fs, reg, 0, 1);
      p_t = code_label(fs, reg, 1, 0);
      luaK_patchtohere(fs, fj);
    }
    int final = luaK_getlabel(fs); /* position after whole expression */
    // Tests that jump on false copy their value to `reg' and go to the end; the other jumps in the
    // list go to the load of false. The `t' list is treated the same way with the truths
    // exchanged.
    luaK_patchlistaux(fs, e->f, p_f, NO_REG, final, reg, p_f);
    luaK_patchlistaux(fs, e->t, final, reg, p_t, NO_REG, p_t);
  }
  e->f = e->t = NO_JUMP;
  e->info = reg;
  e->k = VNONRELOC;
}

void luaK_exp2nextreg(FuncState *fs, expdesc *e) {
  luaK_dischargevars(fs, e);
  // Freed before the reservation so that a temporary on top is reused: a value in register 5 with
  // freereg at 6 gets 5 again, and no MOVE is emitted.
  freeexp(fs, e);
  luaK_reserveregs(fs, 1);
  luaK_exp2reg(fs, e, fs->freereg - 1);
}

int luaK_exp2anyreg(FuncState *fs, expdesc *e) {
  luaK_dischargevars(fs, e);
  if (e->k == VNONRELOC) {
    if (!hasjumps(e)) return e->info; /* exp is already in a register */
    // Merging the jumps writes to the register, which would change the variable if it were a
    // local's; a local is therefore copied to a new register.
    if (e->info >= fs->nactvar) {     /* reg. is not a local? */
      luaK_exp2reg(fs, e, e->info);   /* put value on it */
      return e->info;
    }
  }
  luaK_exp2nextreg(fs, e); /* default */
  return e->info;
}

void luaK_exp2val(FuncState *fs, expdesc *e) {
  if (hasjumps(e))
    luaK_exp2anyreg(fs, e);
  else
    luaK_dischargevars(fs, e);
}

// Returns an operand in the joint numbering of registers and constants: values below MAXSTACK are
// registers, and constant 3 is MAXSTACK + 3.
int luaK_exp2RK(FuncState *fs, expdesc *e) {
  luaK_exp2val(fs, e);
  switch (e->k) {
    case VNIL: {
      // Tested with fs->nk, the highest index the nil constant could get if it has to be added.
      if (fs->nk + MAXSTACK <= MAXARG_C) { /* constant fit in argC? */
        e->info = nil_constant(fs);
        e->k = VK;
        return e->info + MAXSTACK;
      }
      break;
    }
    case VK: {
      if (e->info + MAXSTACK <= MAXARG_C) /* constant fit in argC? */
        return e->info + MAXSTACK;
      break;
    }
    default:
      break;
  }
  /* not a constant in the right range: put it in a register */
  return luaK_exp2anyreg(fs, e);
}

void luaK_storevar(FuncState *fs, expdesc *var, expdesc *exp) {
  switch (var->k) {
    case VLOCAL: {
      // The value is built directly in the variable's register, so its temporary is given up
      // first. The return avoids freeing it a second time below.
      freeexp(fs, exp);
      luaK_exp2reg(fs, exp, var->info);
      return;
    }
    case VUPVAL: {
      int e = luaK_exp2anyreg(fs, exp);
      luaK_codeABC(fs, OP_SETUPVAL, e, var->info, 0);
      break;
    }
    case VGLOBAL: {
      int e = luaK_exp2anyreg(fs, exp);
      luaK_codeABx(fs, OP_SETGLOBAL, e, var->info);
      break;
    }
    case VINDEXED: {
      int e = luaK_exp2RK(fs, exp);
      luaK_codeABC(fs, OP_SETTABLE, var->info, var->aux, e);
      break;
    }
    default: {
      lua_assert(0); /* invalid var kind to store */
      break;
    }
  }
  freeexp(fs, exp);
}

void luaK_self(FuncState *fs, expdesc *e, expdesc *key) {
  luaK_exp2anyreg(fs, e);
  // Freed before `func' is chosen, so the object's temporary can be reused. OP_SELF fills two
  // registers, the method in `func' and the object above it, and both are reserved before the key
  // can take one.
  freeexp(fs, e);
  int func = fs->freereg;
  luaK_reserveregs(fs, 2);
  luaK_codeABC(fs, OP_SELF, func, e->info, luaK_exp2RK(fs, key));
  freeexp(fs, key);
  e->info = func;
  e->k = VNONRELOC;
}

static void luaK_invertjump(FuncState *fs, expdesc *e) {
  Instruction *pc = getjumpcontrol(fs, e->info);
  lua_assert(testOpMode(GET_OPCODE(*pc), OpModeT) && GET_OPCODE(*pc) != OP_TEST);
  // A comparison's A is the outcome it jumps on, so flipping it reverses the jump. OP_TEST is
  // excluded because its A is a register.
  SETARG_A(*pc, !(GETARG_A(*pc)));
}

// Emits a jump taken when the truth of `e' equals `cond', and returns its position.
static int jumponcond(FuncState *fs, expdesc *e, int cond) {
  if (e->k == VRELOCABLE) {
    Instruction ie = getcode(fs, e);
    if (GET_OPCODE(ie) == OP_NOT) {
      // Tests the operand of the NOT with the condition reversed, which saves an instruction. This
      // relies on the NOT being the last one emitted.
      fs->pc--; /* remove previous OP_NOT */
      return luaK_condjump(fs, OP_TEST, NO_REG, GETARG_B(ie), !cond);
    }
    /* else go through */
  }
  discharge2anyreg(fs, e);
  freeexp(fs, e);
  return luaK_condjump(fs, OP_TEST, NO_REG, e->info, cond);
}

// Makes control fall through when `e' is true and adds the jump for the false case to e->f.
void luaK_goiftrue(FuncState *fs, expdesc *e) {
  int pc; /* pc of last jump */
  luaK_dischargevars(fs, e);
  switch (e->k) {
    case VK:
    case VTRUE: {
      pc = NO_JUMP; /* always true; do nothing */
      break;
    }
    case VFALSE: {
      pc = luaK_jump(fs); /* always jump */
      break;
    }
    case VJMP: {
      // A comparison jumps when it holds; here it must jump when it fails.
      luaK_invertjump(fs, e);
      pc = e->info;
      break;
    }
    // Nil belongs here and not with false: an untested jump ends at the load of false, so `nil and
    // x' would give false instead of nil.
    default: {
      pc = jumponcond(fs, e, 0);
      break;
    }
  }
  luaK_concat(fs, &e->f, pc); /* insert last jump in `f' list */
}

void luaK_goiffalse(FuncState *fs, expdesc *e) {
  int pc; /* pc of last jump */
  luaK_dischargevars(fs, e);
  switch (e->k) {
    case VNIL:
    case VFALSE: {
      pc = NO_JUMP; /* always false; do nothing */
      break;
    }
    case VTRUE: {
      pc = luaK_jump(fs); /* always jump */
      break;
    }
    case VJMP: {
      pc = e->info;
      break;
    }
    // Constants are tested here rather than treated as true, since `5 or x' must give 5 and an
    // untested jump would give true.
    default: {
      pc = jumponcond(fs, e, 1);
      break;
    }
  }
  luaK_concat(fs, &e->t, pc); /* insert last jump in `t' list */
}

static void codenot(FuncState *fs, expdesc *e) {
  luaK_dischargevars(fs, e);
  switch (e->k) {
    case VNIL:
    case VFALSE: {
      e->k = VTRUE;
      break;
    }
    case VK:
    case VTRUE: {
      e->k = VFALSE;
      break;
    }
    case VJMP: {
      luaK_invertjump(fs, e);
      break;
    }
    case VRELOCABLE:
    case VNONRELOC: {
      discharge2anyreg(fs, e);
      freeexp(fs, e);
      e->info = luaK_codeABC(fs, OP_NOT, 0, e->info, 0);
      e->k = VRELOCABLE;
      break;
    }
    default: {
      lua_assert(0); /* cannot happen */
      break;
    }
  }
  /* interchange true and false lists */
  int temp = e->f;
  // What jumped for a false operand now jumps for a true result. The tests in the swapped lists no
  // longer match the truth need_value looks for, so a boolean is loaded and not the operand
  // itself.
  e->f = e->t;
  e->t = temp;
}

// `t' must already be in a register, as its info is later used as the table operand.
void luaK_indexed(FuncState *fs, expdesc *t, expdesc *k) {
  t->aux = luaK_exp2RK(fs, k);
  t->k = VINDEXED;
}

void luaK_prefix(FuncState *fs, UnOpr op, expdesc *e) {
  if (op == OPR_MINUS) {
    luaK_exp2val(fs, e);
    // Negating a numeric constant is done here: `-5' becomes a constant of its own and no OP_UNM
    // is emitted.
    if (e->k == VK && ttisnumber(&fs->f->k[e->info])) {
      e->info = luaK_numberK(fs, -nvalue(&fs->f->k[e->info]));
    } else {
      luaK_exp2anyreg(fs, e);
      freeexp(fs, e);
      e->info = luaK_codeABC(fs, OP_UNM, 0, e->info, 0);
      e->k = VRELOCABLE;
    }
  } else { /* op == NOT */
    codenot(fs, e);
  }
}

// Must run after the first operand is parsed and before any code of the second, since it fixes
// where the first one lives or where its jumps go.
void luaK_infix(FuncState *fs, BinOpr op, expdesc *v) {
  switch (op) {
    case OPR_AND: {
      luaK_goiftrue(fs, v);
      // True jumps land at the start of the second operand; false ones stay in v->f and leave the
      // whole expression.
      luaK_patchtohere(fs, v->t);
      v->t = NO_JUMP;
      break;
    }
    case OPR_OR: {
      luaK_goiffalse(fs, v);
      luaK_patchtohere(fs, v->f);
      v->f = NO_JUMP;
      break;
    }
    case OPR_CONCAT: {
      luaK_exp2nextreg(fs, v); /* operand must be on the `stack' */
      break;
    }
    default: {
      luaK_exp2RK(fs, v);
      break;
    }
  }
}

static void codebinop(FuncState *fs, expdesc *res, BinOpr op, int o1, int o2) {
  if (op <= OPR_POW) { /* arithmetic or bitwise operator? */
    OpCode opc = cast(OpCode, (op - OPR_ADD) + OP_ADD); /* ORDER OP */
    res->info = luaK_codeABC(fs, opc, 0, o1, o2);
    res->k = VRELOCABLE;
  } else { /* test operator */
    // Indexed from OPR_NE, so the order must match the operators': NE and EQ share OP_EQ and
    // differ in `cond', while `a > b' is emitted as `b < a'.
    static const OpCode ops[] = {OP_EQ, OP_EQ, OP_LT, OP_LE, OP_LT, OP_LE};
    int cond = 1;
    if (op >= OPR_GT) { /* `>' or `>='? */
      int temp = o1;    /* exchange args and replace by `<' or `<=' */
      o1 = o2;
      o2 = temp;
    } else if (op == OPR_NE) {
      cond = 0;
    }
    res->info = luaK_condjump(fs, ops[op - OPR_NE], cond, o1, o2);
    res->k = VJMP;
  }
}

void luaK_posfix(FuncState *fs, BinOpr op, expdesc *e1, expdesc *e2) {
  switch (op) {
    case OPR_AND: {
      lua_assert(e1->t == NO_JUMP); /* list must be closed */
      luaK_dischargevars(fs, e2);
      // A false first operand and a false second one leave by the same list; the rest of the
      // result is the second operand's.
      luaK_concat(fs, &e1->f, e2->f);
      e1->k = e2->k;
      e1->info = e2->info;
      e1->aux = e2->aux;
      e1->t = e2->t;
      break;
    }
    case OPR_OR: {
      lua_assert(e1->f == NO_JUMP); /* list must be closed */
      luaK_dischargevars(fs, e2);
      luaK_concat(fs, &e1->t, e2->t);
      e1->k = e2->k;
      e1->info = e2->info;
      e1->aux = e2->aux;
      e1->f = e2->f;
      break;
    }
    case OPR_CONCAT: {
      luaK_exp2val(fs, e2);
      // Concatenation groups to the right, so `a..b..c' in registers 3, 4 and 5 first gives a
      // CONCAT of 4 to 5. Lowering its B to 3 joins all three in one instruction.
      if (e2->k == VRELOCABLE && GET_OPCODE(getcode(fs, e2)) == OP_CONCAT) {
        lua_assert(e1->info == GETARG_B(getcode(fs, e2)) - 1);
        freeexp(fs, e1);
        SETARG_B(getcode(fs, e2), e1->info);
        e1->k = e2->k;
        e1->info = e2->info;
      } else {
        luaK_exp2nextreg(fs, e2);
        freeexp(fs, e2);
        freeexp(fs, e1);
        e1->info = luaK_codeABC(fs, OP_CONCAT, 0, e1->info, e2->info);
        e1->k = VRELOCABLE;
      }
      break;
    }
    default: {
      // After luaK_infix the first operand is already a register or a constant in range, so this
      // only fetches its number and emits nothing.
      int o1 = luaK_exp2RK(fs, e1);
      int o2 = luaK_exp2RK(fs, e2);
      // The second operand was reserved later and has to be freed first.
      freeexp(fs, e2);
      freeexp(fs, e1);
      codebinop(fs, e1, op, o1, o2);
    }
  }
}

// Changes the line of the last instruction emitted, so one must exist.
void luaK_fixline(FuncState *fs, int line) {
  fs->f->lineinfo[fs->pc - 1] = line;
}

int luaK_code(FuncState *fs, Instruction i, int line) {
  Proto *f = fs->f;
  // Waiting jumps are bound to the current pc, the very place the new instruction takes; after the
  // increment they would miss it.
  luaK_dischargejpc(fs); /* `pc' will change */
  /* put new instruction in code array */
  luaM_growvector(fs->L, f->code, fs->pc, f->sizecode, Instruction, MAX_INT,
                  "code size overflow");
  f->code[fs->pc] = i;
  /* save corresponding line information */
  luaM_growvector(fs->L, f->lineinfo, fs->pc, f->sizelineinfo, int, MAX_INT,
                  "code size overflow");
  f->lineinfo[fs->pc] = line;
  return fs->pc++;
}

int luaK_codeABC(FuncState *fs, OpCode o, int a, int b, int c) {
  lua_assert(getOpMode(o) == iABC);
  return luaK_code(fs, CREATE_ABC(o, a, b, c), fs->ls->lastline);
}

int luaK_codeABx(FuncState *fs, OpCode o, int a, unsigned int bc) {
  lua_assert(getOpMode(o) == iABx || getOpMode(o) == iAsBx);
  return luaK_code(fs, CREATE_ABx(o, a, bc), fs->ls->lastline);
}
