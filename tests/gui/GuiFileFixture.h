#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "GuiTestSupport.h"

namespace GuiTest {

inline const std::string kHeader = "Q47GUI\nVersion{\n\t-Version 1010\n}\n";

// A GUI on the null device and a temporary folder for its files.
class GuiFileFixture : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    std::string pattern = (std::filesystem::path(::testing::TempDir()) / "q47gui-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    GuiFixture::TearDown();
  }
  std::string Path(const std::string& name) { return dir + "/" + name; }
  void WriteFile(const std::string& name, const std::string& text) { std::ofstream(Path(name), std::ios::binary) << text; }
  std::string ReadFile(const std::string& name) {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::string dir;
};

}  // namespace GuiTest
