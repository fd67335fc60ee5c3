#pragma once

#include <cstdlib>

namespace TestSupport {

// True in the sanitizer trees, whose tests run with Q47_CHECKED_TREE set: a
// long deterministic case runs a shorter form of itself there (fewer lanes,
// fewer rates), and the optimised tree runs it whole.
inline bool InCheckedTree() { return std::getenv("Q47_CHECKED_TREE") != nullptr; }

}  // namespace TestSupport
