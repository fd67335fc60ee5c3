#include <gtest/gtest.h>

#include "lua.h"

// The public header fixes the wide-character unit at 16 bits on every platform.
TEST(ScriptHeader, WideUnitIsSixteenBits) {
  EXPECT_EQ(sizeof(LuaWChar), 2u);
  EXPECT_EQ(LUA_REGISTRYINDEX, -10000);
  EXPECT_EQ(LUA_GLOBALSINDEX, -10001);
}
