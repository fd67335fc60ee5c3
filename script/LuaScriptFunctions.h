// The script globals that LuaState::Init registers, each a LuaStateFunction.
#ifndef LuaScriptFunctions_h
#define LuaScriptFunctions_h

class LuaState;

int LuaImport_import(LuaState *state);
int LuaImport_DumpBinary(LuaState *state);
int LuaDump_DumpGlobals(LuaState *state);
int LuaDump_DumpObject(LuaState *state);
int LuaDump_FilePrint(LuaState *state);
int LuaDump_FileIndent(LuaState *state);

#endif
