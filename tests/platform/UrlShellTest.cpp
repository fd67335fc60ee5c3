#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/MessageBox.h"
#include "platform/Shell.h"
#include "platform/Url.h"

namespace {

using Platform::CanonicalizeUrl;

TEST(Url, EncodesDecodesAndResolvesPaths) {
  struct Case {
    std::string input;
    uint32_t flags;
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
    std::string out = "unchanged";
    ASSERT_TRUE(CanonicalizeUrl(c.input, c.flags, 8192, out)) << c.input;
    EXPECT_EQ(out, c.expected) << c.input;
  }
}

TEST(Url, ResultMustFitTheBufferWithItsTerminator) {
  std::string out = "unchanged";
  EXPECT_TRUE(CanonicalizeUrl(std::string(8191, 'a'), 0, 8192, out));
  EXPECT_FALSE(CanonicalizeUrl(std::string(8192, 'a'), 0, 8192, out));
  EXPECT_FALSE(CanonicalizeUrl(std::string(3000, ' '), 0, 8192, out));  // grows threefold
  EXPECT_EQ(out.size(), 8191u);
}

TEST(Shell, SplitsParametersLikeACommandLine) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Platform::SplitParameters("  a  \"b c\" d\\\"e \"\" "), (V{"a", "b c", "d\"e", ""}));
  EXPECT_EQ(Platform::SplitParameters(""), V{});
}

TEST(Shell, RunsAnExecutableInTheGivenDirectoryAndRefusesTheRest) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "q47-shell-test";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(Platform::ShellExecute("open", "sh", "-c \"echo $0 > out.txt\" \"it ran\"", dir.string()));
  std::string text;
  for (int i = 0; i < 500 && text.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(dir / "out.txt");
    std::getline(in, text);
  }
  EXPECT_EQ(text, "it ran");
  EXPECT_FALSE(Platform::ShellExecute("open", "sh", "", (dir / "missing").string()));
  EXPECT_FALSE(Platform::ShellExecute("print", "sh", "", ""));
  EXPECT_FALSE(Platform::ShellExecute("open", "", "", ""));
  std::filesystem::remove_all(dir);
}

TEST(MessageBoxStandIn, AnswersAsIfClosedWithEscape) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(Platform::MessageBox("Quit?", "Game", Platform::kMessageBoxYesNo), Platform::kAnswerNo);
  EXPECT_EQ(Platform::MessageBox("t", "c", Platform::kMessageBoxYesNoCancel), Platform::kAnswerCancel);
  EXPECT_EQ(Platform::MessageBox("t", "c", Platform::kMessageBoxOkCancel), Platform::kAnswerCancel);
  EXPECT_EQ(Platform::MessageBox("t", "c", Platform::kMessageBoxRetryCancel), Platform::kAnswerCancel);
  EXPECT_EQ(Platform::MessageBox("100%", "Done", Platform::kMessageBoxOk), Platform::kAnswerOk);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.substr(0, 12), "Game: Quit?\n");
  EXPECT_NE(err.find("Done: 100%\n"), std::string::npos);
}

}  // namespace
