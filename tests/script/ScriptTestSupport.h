// Helpers shared by the handle-layer tests: running script text, capturing
// the debugger output, reading files.
#ifndef Q47_TESTS_SCRIPT_SCRIPTTESTSUPPORT_H
#define Q47_TESTS_SCRIPT_SCRIPTTESTSUPPORT_H

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "lauxlib.h"
#include "LuaState.h"
#include "support/ScratchFolder.h"
#include "support/TestFiles.h"

inline std::string ReadWholeFile(const std::string &path) { return TestSupport::ReadFile(path); }

inline std::string TempPath(const std::string &name) { return TestSupport::ScratchPath(name); }

// Runs script text on L; returns the error message, or "" on success.
inline std::string RunScript(lua_State *L, const char *code) {
  LuaStackTopGuard guard(L);
  if (luaL_loadbuffer(L, code, std::strlen(code), "=test") != 0 || lua_pcall(L, 0, 0, 0) != 0) {
    const char *message = lua_tostring(L, -1);
    return message ? message : "(non-string error)";
  }
  return "";
}

// Sends the debugger output to a file for the lifetime of this object.
class DebugCapture {
public:
  DebugCapture() : m_path(TempPath("debug_output")) {
    std::remove(m_path.c_str());
    setenv("Q47_DEBUG_OUTPUT", m_path.c_str(), 1);
  }
  ~DebugCapture() {
    unsetenv("Q47_DEBUG_OUTPUT");
    std::remove(m_path.c_str());
  }
  std::string Text() const { return ReadWholeFile(m_path); }

private:
  std::string m_path;
};

// A universe for one test, destroyed with it.
class StateFixture {
public:
  explicit StateFixture(bool libraries = true, bool multithreaded = false)
      : m_state(LuaState::Create(libraries, multithreaded)) {}
  ~StateFixture() { LuaState::Destroy(m_state); }
  LuaState *state() const { return m_state; }
  lua_State *L() const { return m_state->m_state; }

private:
  LuaState *m_state;
};

#endif
