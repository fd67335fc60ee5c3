/*
 * Checks that building an error from a text publishes it to listeners at once, and what the log
 * prints and publishes. Both recorders subscribe through their base constructor, so a recorder
 * must be built before the error or log write it is meant to see. The log tests share one
 * CLogManager instance whose output switch starts off; the fixture destroys it after a test, so
 * the next one starts from that state.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/EventKinds.h"
#include "core/LogManager.h"
#include "core/Q47Error.h"
#include "core/Singleton.h"

namespace {

// The two vectors grow together, so one index describes the same error in both. The text is copied
// into a string because the error may be a temporary that is gone when the test looks.
struct ErrorRecorder : CEventListener<CQ47Error> {
  ErrorRecorder() : CEventListener<CQ47Error>(true, 0) {}
  bool OnEvent(const CQ47Error& error) override {
    messages.push_back(error.what());
    flags.push_back(error.GetHandlerFlag());
    return true;
  }
  std::vector<std::string> messages;
  std::vector<bool> flags;
};

struct LogRecorder : CEventListener<CLogEvent> {
  LogRecorder() : CEventListener<CLogEvent>(true, 0) {}
  bool OnEvent(const CLogEvent& event) override {
    texts.push_back(event.text);
    return false;
  }
  std::vector<std::string> texts;
};

TEST(Q47Error, BuildingFromATextPublishesOnceAndCopiesDoNot) {
  ErrorRecorder recorder;
  try {
    try {
      throw CQ47Error("[CWorldMap::GetUnit] Unit %s not found in %d maps.", "abc", 11);
    } catch (CQ47Error& error) {
      EXPECT_STREQ(error.what(), "[CWorldMap::GetUnit] Unit abc not found in 11 maps.");
      EXPECT_TRUE(error.GetHandlerFlag());
      // A bare throw passes on the same object, so no text constructor runs and nothing is
      // published a second time.
      throw;
    }
  } catch (CQ47Error& error) {
    CQ47Error copy(error);
    EXPECT_STREQ(copy.what(), error.what());
  }
  EXPECT_EQ(recorder.messages,
            std::vector<std::string>{"[CWorldMap::GetUnit] Unit abc not found in 11 maps."});

  CQ47Error withFlag("plain", false);
  EXPECT_FALSE(withFlag.GetHandlerFlag());
  // A false handler flag does not hold back publication: the second entry comes from the "plain"
  // error.
  EXPECT_EQ(recorder.flags, (std::vector<bool>{true, false}));

  CQ47Error empty;  // the record of the Error kind: publishes nothing
  EXPECT_STREQ(empty.what(), "");
  EXPECT_FALSE(empty.GetHandlerFlag());
  EXPECT_EQ(recorder.messages.size(), 2u);
}

TEST(Q47Error, APlainMessageIsNeverReadAsAFormat) {
  ErrorRecorder recorder;
  const std::string untrusted = "100% %s %n %d done";
  EXPECT_STREQ(CQ47Error(untrusted.c_str()).what(), "100% %s %n %d done");
  EXPECT_STREQ(CQ47Error(untrusted).what(), "100% %s %n %d done");
  // Here the text is an argument, so its percent signs must survive the one formatting pass;
  // formatting the result again would read %s and %n as conversions.
  EXPECT_STREQ(CQ47Error("%s", untrusted.c_str()).what(), "100% %s %n %d done");
  EXPECT_STREQ(CQ47Error(untrusted.c_str(), true).what(), "100% %s %n %d done");
  EXPECT_EQ(recorder.messages.size(), 4u);
}

TEST(Q47Error, LongFormattedTextsAreCutAtTheBuffer) {
  std::string longText(20000, 'x');
  CQ47Error error("[Test] %s", longText.c_str());
  // The full text would be 7 + 20000 characters; 8191 of them and the terminating null fill 8192
  // bytes.
  EXPECT_EQ(std::string(error.what()).size(), 8191u);
  EXPECT_EQ(CQ47Error(longText).what(), longText);  // a plain message is kept whole
}

TEST(Q47Error, DisabledErrorKindPublishesNothing) {
  ErrorRecorder recorder;
  CEventPublisher<CQ47Error>::SetEnabled(false);
  CQ47Error quiet("quiet");
  // The switch belongs to the event kind, not to the recorder, so it must be turned on again or
  // later tests would record nothing.
  CEventPublisher<CQ47Error>::SetEnabled(true);
  EXPECT_TRUE(recorder.messages.empty());
}

// An Error listener that itself fails: the error it raises is not published
// again (that would never end), and the first error is still built whole.
TEST(Q47Error, ErrorsRaisedByErrorListenersDoNotRecurse) {
  struct Failing : CEventListener<CQ47Error> {
    Failing() : CEventListener<CQ47Error>(true, 0) {}
    bool OnEvent(const CQ47Error& error) override {
      ++calls;
      throw CQ47Error("[Handler] failed on %s", error.what());
    }
    int calls = 0;
  } failing;
  // Registered after the failing listener with the same 0. Were it called first, it would already
  // hold "first" when the exception ends the publication.
  ErrorRecorder recorder;
  CQ47Error error("first");
  EXPECT_STREQ(error.what(), "first");
  EXPECT_EQ(failing.calls, 1);
  EXPECT_TRUE(recorder.messages.empty());  // the failure left the publication
  // A second error reaches the listener again, so the block on nested publishing is lifted even
  // when a listener leaves by an exception.
  CQ47Error second("second");
  EXPECT_EQ(failing.calls, 2);
}

class LogTest : public ::testing::Test {
 protected:
  // Without this, output enabled by one test would still be on in the next.
  void TearDown() override { DestroySingletons(); }
  std::string Capture(const std::function<void(CLogManager&)>& write) {
    testing::internal::CaptureStdout();
    write(*GetLogManagerInstance());
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(LogTest, OutputIsOffAtStart) {
  CLogManager* log = GetLogManagerInstance();
  EXPECT_EQ(GetLogManagerInstance(), log);
  EXPECT_FALSE(log->IsOutputEnabled());
  EXPECT_EQ(Capture([](CLogManager& log) {
              log.Write("hidden %d", 1);
              log.WriteWithoutHeader("hidden");
            }),
            "");
}

TEST_F(LogTest, LinesWithAndWithoutHeader) {
  GetLogManagerInstance()->SetOutputEnabled(true);
  EXPECT_EQ(Capture([](CLogManager& log) { log.WriteWithoutHeader("Entering [%s] state...", "main"); }),
            "Entering [main] state...\n");
  std::string line = Capture([](CLogManager& log) { log.Write("value %d", 7); });
  ASSERT_EQ(line.rfind("Real Time:", 0), 0u) << line;
  size_t dateEnd = line.find('\n');
  // ctime gives 24 characters before its newline, so after the 10 of "Real Time:" the newline sits
  // at index 34.
  EXPECT_EQ(dateEnd, std::string("Real Time:").size() + 24);  // ctime form
  EXPECT_EQ(line.substr(dateEnd + 1), "value 7\n\n\n");
  EXPECT_EQ(Capture([](CLogManager& log) { log.WriteText("50% %s", false); }), "50% %s\n");
}

TEST_F(LogTest, WritePublishReachesLogListenersEvenWhenOutputIsOff) {
  LogRecorder recorder;
  EXPECT_EQ(Capture([](CLogManager& log) { log.WritePublish("[ERROR in %s]:%s", "OnStateRun", "boom"); }),
            "");
  EXPECT_EQ(recorder.texts, std::vector<std::string>{"[ERROR in OnStateRun]:boom"});
  GetLogManagerInstance()->SetOutputEnabled(true);
  std::string printed = Capture([](CLogManager& log) { log.WritePublish("%s", "shown"); });
  // The leading newline in the search is the end of the header line, so the text must start right
  // below it.
  EXPECT_NE(printed.find("\nshown\n\n\n"), std::string::npos);
  EXPECT_EQ(recorder.texts.back(), "shown");
  // Write prints but sends no event: the count stays at the two WritePublish calls.
  Capture([](CLogManager& log) { log.Write("not published"); });
  EXPECT_EQ(recorder.texts.size(), 2u);
}

}  // namespace
