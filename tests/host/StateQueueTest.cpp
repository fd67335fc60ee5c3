/*
 * Drives the static CStateQueue with states that write their run and their deletion into the
 * fixture's list, while LogCapture collects the queue's log lines. A state's body may queue more
 * states during RunAll, which is how the tests build nested orders. The queue outlives a test, so
 * it is cleared before and after each one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "core/Q47Error.h"
#include "host/script/StateQueue.h"

namespace {

// A state that records its run (with the queue's current name at that time)
// and its deletion, and runs an optional body.
class RecordingState : public CState {
 public:
  RecordingState(const std::string& name, std::vector<std::string>& events, std::function<void()> body = nullptr)
      : m_name(name), m_events(events), m_body(std::move(body)) {}
  ~RecordingState() override { m_events.push_back("deleted " + m_name); }
  const char* GetName() const override { return m_name.c_str(); }
  void Run() override {
    m_events.push_back("run " + m_name + " as " + CStateQueue::GetCurrentName());
    if (m_body) m_body();
  }

 private:
  std::string m_name;
  std::vector<std::string>& m_events;
  std::function<void()> m_body;
};

class StateQueueTest : public ::testing::Test {
 protected:
  void SetUp() override { CStateQueue::Clear(); }
  // Deletes states still queued while the events list exists, since their destructors write to it.
  void TearDown() override { CStateQueue::Clear(); }

  // The caller passes the result to Queue, and the queue deletes it after its run or in Clear.
  CState* State(const std::string& name, std::function<void()> body = nullptr) {
    return new RecordingState(name, events, std::move(body));
  }

  LogCapture log;
  std::vector<std::string> events;
};

TEST_F(StateQueueTest, StatesQueuedWhileOneRunsFollowItInTheOrderQueued) {
  CStateQueue::Queue(State("A", [this] {
    // B and C are queued while A runs, so both go ahead of D, in that order. B1 is queued while B
    // runs and so goes ahead of C, though C was queued earlier.
    CStateQueue::Queue(State("B", [this] { CStateQueue::Queue(State("B1")); }));
    CStateQueue::Queue(State("C"));
  }));
  CStateQueue::Queue(State("D"));
  EXPECT_EQ(CStateQueue::GetCurrentName(), "");

  CStateQueue::RunAll();

  const std::vector<std::string> expected = {"run A as A", "deleted A", "run B as B", "deleted B",
                                             "run B1 as B1", "deleted B1", "run C as C", "deleted C",
                                             "run D as D", "deleted D"};
  EXPECT_EQ(events, expected);
  EXPECT_EQ(CStateQueue::GetCurrentName(), "");
}

TEST_F(StateQueueTest, EachRunIsFramedByItsLogLines) {
  CStateQueue::Queue(State("A", [this] { CStateQueue::Queue(State("B")); }));
  CStateQueue::RunAll();
  // B is queued from A's body, so its Queueing line falls between A's Entering and Exiting lines.
  const std::vector<std::string> expected = {"Queueing [A] state...", "Entering [A] state...",
                                             "Queueing [B] state...", "Exiting [A] state",
                                             "Entering [B] state...", "Exiting [B] state"};
  EXPECT_EQ(log.Lines(), expected);
}

TEST_F(StateQueueTest, AnEmptyQueueReturnsAtOnce) {
  CStateQueue::RunAll();
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(StateQueueTest, AnErrorLeavesTheFailedStateAndTheRestQueued) {
  CStateQueue::Queue(State("fails", [] { throw CQ47Error("[Test] state failed"); }));
  CStateQueue::Queue(State("waits"));
  EXPECT_THROW(CStateQueue::RunAll(), CQ47Error);

  // No deletion yet: a state that throws stays in the queue with those behind it, until Clear
  // deletes them from the front.
  EXPECT_EQ(events, std::vector<std::string>{"run fails as fails"});
  EXPECT_EQ(log.Lines().back(), "Entering [fails] state...");

  CStateQueue::Clear();
  EXPECT_EQ(events, (std::vector<std::string>{"run fails as fails", "deleted fails", "deleted waits"}));
  EXPECT_EQ(CStateQueue::GetCurrentName(), "");
}

}  // namespace
