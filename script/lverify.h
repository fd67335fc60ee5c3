/*
** Code verifier and symbolic execution of prototypes.
** luaG_checkcode (declared in ldebug.h) checks every prototype read from a
** compiled chunk; the debug interface uses luaG_symbexec to find the
** instruction that last set a register, for naming values in messages.
*/
#ifndef lverify_h
#define lverify_h

#include "lobject.h"

/*
** Runs the verifier over instructions 0 to lastpc - 1 and returns the last
** instruction before lastpc that set register `reg' (the final RETURN when
** none did); returns 0 when the code fails the verifier. With lastpc equal
** to the code size and reg NO_REG it checks the whole prototype.
*/
Instruction luaG_symbexec(const Proto *pt, int lastpc, int reg);

#endif
