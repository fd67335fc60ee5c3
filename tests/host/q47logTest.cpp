/*
 * Runs two one-line scripts through a script manager and checks that each sets the log manager's
 * output flag, and that switching output on also brings up a graphics engine singleton that has no
 * device.
 */
#include <gtest/gtest.h>

#include <string>

#include "LogCapture.h"
#include "graphics/GraphicsEngine.h"
#include "host/script/ScriptManager.h"
#include "core/Singleton.h"

namespace {

TEST(q47log, SwitchingOutputSetsTheLogAndCreatesTheGraphicsEngineWithoutDevice) {
  LogCapture log;
  CScriptManager manager;
  // An engine left over from an earlier test would satisfy the creation check below by itself.
  SingletonDestroyer<CGraphicsEngine>().Destroy();

  const std::string on = "q47log:setOutputEnabled(true)";
  ASSERT_TRUE(manager.RunScriptBuffer(on.data(), on.size(), "=test"));
  EXPECT_TRUE(GetLogManagerInstance()->IsOutputEnabled());
  ASSERT_NE(FindSingleton<CGraphicsEngine>(), nullptr);
  EXPECT_FALSE(FindSingleton<CGraphicsEngine>()->HasDevice());

  const std::string off = "q47log:setOutputEnabled(false)";
  ASSERT_TRUE(manager.RunScriptBuffer(off.data(), off.size(), "=test"));
  EXPECT_FALSE(GetLogManagerInstance()->IsOutputEnabled());
  SingletonDestroyer<CGraphicsEngine>().Destroy();
}

}  // namespace
