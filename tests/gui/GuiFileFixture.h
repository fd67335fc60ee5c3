#pragma once

#include <string>

#include "GuiTestSupport.h"

namespace GuiTest {

inline const std::string kHeader = "Q47GUI\nVersion{\n\t-Version 1010\n}\n";

// The file fixture itself is GuiFileFixture in GuiTestSupport.h.

}  // namespace GuiTest
