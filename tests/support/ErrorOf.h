#pragma once

#include <string>

#include "core/Q47Error.h"

namespace TestSupport {

// The message of the CQ47Error that `action` throws, or "" when it throws none.
// Only for test programs that link the core layer.
template <class Action>
std::string ErrorOf(Action action) {
  try {
    action();
  } catch (const CQ47Error& error) {
    return error.what();
  }
  return std::string();
}

}  // namespace TestSupport
