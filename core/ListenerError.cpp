/*
 * Reports a last error text and ends the process.
 */
#include "core/ListenerError.h"

#include <cstdio>
#include <cstdlib>

#include "core/LogManager.h"
#include "platform/MessageBox.h"

[[noreturn]] void EndProgramWithError(const char* text) {
  try {
    GetLogManagerInstance()->Write("%s", text);
  } catch (...) {
  }
  Platform::MessageBox(text, "ERROR", Platform::kMessageBoxOk);
  // std::_Exit runs no destructors or exit handlers and may leave buffered output unwritten.
  std::fflush(nullptr);
  std::_Exit(3);
}
