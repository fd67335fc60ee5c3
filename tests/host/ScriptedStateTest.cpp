/*
 * Runs two CScriptedState objects against Lua functions named OnStateRun_ plus the state's name,
 * one that returns and one that raises an error. A listener collects the CStateEvent sent around
 * the run, so the order of the events can be compared at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogCapture.h"
#include "core/EventKinds.h"
#include "core/Q47Error.h"
#include "host/script/ScriptManager.h"
#include "host/script/ScriptedState.h"
#include "core/Singleton.h"

namespace {

struct StateEventRecorder : CEventListener<CStateEvent> {
  StateEventRecorder() : CEventListener<CStateEvent>(true, 0) {}
  bool OnEvent(const CStateEvent& event) override {
    events.push_back(event.name + (event.running ? " running" : " stopped"));
    return false;
  }
  std::vector<std::string> events;
};

// A failed ASSERT returns from this helper alone; the calling test goes on.
void RunScript(const std::string& code) {
  ASSERT_TRUE(GetScriptManagerInstance()->RunScriptBuffer(code.data(), code.size(), "=test"));
}

TEST(ScriptedState, ARunIsFramedByStateEventsUnlessItFails) {
  LogCapture log;
  StateEventRecorder recorder;
  RunScript("function OnStateRun_framed() ran = true end\n"
      "function OnStateRun_failing() error('failed') end");

  CScriptedState framed("framed");
  framed.Run();
  EXPECT_TRUE(GetScriptManagerInstance()->GetLuaState()->GetGlobal("ran").GetBoolean());

  CScriptedState failing("failing");
  testing::internal::CaptureStderr();
  EXPECT_THROW(failing.Run(), CQ47Error);
  testing::internal::GetCapturedStderr();

  // "failing" has no stopped entry: the script error leaves Run as a CQ47Error before that event
  // is sent.
  const std::vector<std::string> expected = {"framed running", "framed stopped", "failing running"};
  EXPECT_EQ(recorder.events, expected);
  SingletonDestroyer<CScriptManager>().Destroy();
}

}  // namespace
