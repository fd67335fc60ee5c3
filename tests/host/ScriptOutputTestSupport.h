#pragma once

#include <gtest/gtest.h>

#include <string>

#include "host/script/ScriptManager.h"

// Runs the code in the manager's state with a function `put` that collects
// its arguments, separated by blanks and each call ended by "|"; answers what
// was collected.
inline std::string RunCollectingPuts(CScriptManager& manager, const std::string& code) {
  const std::string wrapped = "out = ''\nfunction put(...) for i = 1, arg.n do out = out .. tostring(arg[i]) .. ' ' end "
                              "out = out .. '|' end\n" +
                              code;
  EXPECT_TRUE(manager.RunScriptBuffer(wrapped.data(), wrapped.size(), "=test"));
  return manager.GetLuaState()->GetGlobal("out").GetString();
}
