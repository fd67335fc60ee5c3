/*
 * Covers URL rewriting, parameter splitting, starting a program and the message box answers. The
 * URL cases run from a table through one loop, and separate tests probe the size limit and the
 * refusals. The shell test starts a real process, so it polls for the file that the command writes
 * instead of expecting it at once.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/MessageBox.h"
#include "platform/Shell.h"
#include "platform/Url.h"
#include "support/ScratchFolder.h"
#include "support/Wait.h"

namespace {

using Platform::CanonicalizeUrl;

TEST(Url, EncodesDecodesAndResolvesPaths) {
  struct Case {
    std::string input;
    uint32_t flags;
    // Expected text after rewriting. In "50% off" the percent sign stays and the space becomes
    // %20, giving "50%%20off". The last case passes a length of 7 because its result contains a
    // zero byte, at which a plain literal would end.
    std::string expected;
  } cases[] = {
      {"http://a.b/x y.html", 0, "http://a.b/x%20y.html"},
      {"http://a.b/<\"q\">?a=1&b={2}|\\^`", 0, "http://a.b/%3C%22q%22%3E?a=1&b=%7B2%7D%7C%5C%5E%60"},
      {"50% off\t\x7f\xe9", 0, "50%%20off%09%7F%E9"},
      {"http://a.b/c/./d/../e.html#top", 0, "http://a.b/c/e.html#top"},
      {"http://a.b/../../x?p=../q", 0, "http://a.b/x?p=../q"},
      {"http://a.b/c/..", 0, "http://a.b/"},
      {"relative/../kept", 0, "relative/../kept"},
      {"http://a.b/x%20y%3c%3E%zz%4", Platform::kUrlDecode | Platform::kUrlNoEncode, "http://a.b/x y<>%zz%4"},
      {"a%2e%2e%2Fb%00c", Platform::kUrlDecode | Platform::kUrlNoEncode, std::string("a../b\0c", 7)},
  };
  for (const Case& c : cases) {
    // Starts non-empty, so a result that was appended instead of assigned would show.
    std::string out = "unchanged";
    ASSERT_TRUE(CanonicalizeUrl(c.input, c.flags, 8192, out)) << c.input;
    EXPECT_EQ(out, c.expected) << c.input;
  }
}

TEST(Url, ResultMustFitTheBufferWithItsTerminator) {
  std::string out = "unchanged";
  // 8191 characters and the terminator fill the 8192 exactly; one character more does not fit.
  EXPECT_TRUE(CanonicalizeUrl(std::string(8191, 'a'), 0, 8192, out));
  EXPECT_FALSE(CanonicalizeUrl(std::string(8192, 'a'), 0, 8192, out));
  // Each space becomes %20, so 3000 characters turn into 9000: the limit applies to the result,
  // not to the input.
  EXPECT_FALSE(CanonicalizeUrl(std::string(3000, ' '), 0, 8192, out));  // grows threefold
  // Still the size from the first call, because the two refused calls left the output alone.
  EXPECT_EQ(out.size(), 8191u);
}

TEST(Shell, SplitsParametersLikeACommandLine) {
  using V = std::vector<std::string>;
  // Quotes group words, a backslash before a quote makes it literal, and an empty pair of quotes
  // still counts as a parameter.
  EXPECT_EQ(Platform::SplitParameters("  a  \"b c\" d\\\"e \"\" "), (V{"a", "b c", "d\"e", ""}));
  EXPECT_EQ(Platform::SplitParameters(""), V{});
}

TEST(Shell, RunsAnExecutableInTheGivenDirectoryAndRefusesTheRest) {
  TestSupport::CScratchFolder dir;
  // With sh -c, the first argument after the command text becomes $0. The output therefore shows
  // that the quoted parameter arrived whole, and the relative out.txt that the given directory was
  // used.
  EXPECT_TRUE(Platform::ShellExecute("open", "sh", "-c \"echo $0 > out.txt\" \"it ran\"", dir.m_root));
  // The command runs in a process of its own.
  EXPECT_TRUE(TestSupport::WaitUntil([&] { return dir.ReadFile("out.txt") == "it ran\n"; }))
      << "the command wrote \"" << dir.ReadFile("out.txt") << "\"";
  EXPECT_FALSE(Platform::ShellExecute("open", "sh", "", dir.Path("missing")));
  EXPECT_FALSE(Platform::ShellExecute("print", "sh", "", ""));
  EXPECT_FALSE(Platform::ShellExecute("open", "", "", ""));
}

TEST(MessageBoxStandIn, AnswersAsIfClosedWithEscape) {
  testing::internal::CaptureStderr();
  // Yes/No offers no cancel answer, so No takes its place.
  EXPECT_EQ(Platform::MessageBox("Quit?", "Game", Platform::kMessageBoxYesNo), Platform::kAnswerNo);
  EXPECT_EQ(Platform::MessageBox("t", "c", Platform::kMessageBoxYesNoCancel), Platform::kAnswerCancel);
  EXPECT_EQ(Platform::MessageBox("t", "c", Platform::kMessageBoxOkCancel), Platform::kAnswerCancel);
  EXPECT_EQ(Platform::MessageBox("t", "c", Platform::kMessageBoxRetryCancel), Platform::kAnswerCancel);
  // The percent sign must come out as text and not be read as a format.
  EXPECT_EQ(Platform::MessageBox("100%", "Done", Platform::kMessageBoxOk), Platform::kAnswerOk);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.substr(0, 12), "Game: Quit?\n");
  EXPECT_NE(err.find("Done: 100%\n"), std::string::npos);
}

}  // namespace
