#pragma once

#include <gtest/gtest.h>

#include "support/ScratchFolder.h"

// A test with a fresh folder of its own (Path, WriteFile, ReadFile, m_root),
// removed with its contents when the test ends.
class TempDirectoryTest : public ::testing::Test, protected TestSupport::CScratchFolder {};
