#pragma once

#include <functional>

namespace TestSupport {

// Polls until the condition holds and answers true, or answers false once a
// bound far beyond any healthy wait has passed, so that a fault shows as a
// failed test naming what never happened rather than as a hang:
//   ASSERT_TRUE(WaitUntil([&] { return started.load(); })) << "the worker never started";
// The bound guards against hangs only; no test measures time with it.
bool WaitUntil(const std::function<bool()>& condition);

}  // namespace TestSupport
