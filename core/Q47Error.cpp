#include "core/Q47Error.h"

#include <cstdarg>
#include <cstdio>

#include "core/EventPublisher.h"

enum { kErrorBufferSize = 8192 };

// An Error listener whose own work fails raises a new error while the first is
// still being published; publishing that one again would recurse until the
// stack ran out. Errors raised on a thread during its Error publication are
// therefore thrown but not published.
static thread_local bool t_publishingError = false;

CQ47Error::CQ47Error() : m_handlerFlag(false) {}

CQ47Error::CQ47Error(const char* message) { Assign(message, true); }

CQ47Error::CQ47Error(const std::string& message) { Assign(message.c_str(), true); }

CQ47Error::CQ47Error(const char* message, bool handlerFlag) { Assign(message, handlerFlag); }

std::string CQ47Error::Format(const char* format, ...) {
  char buffer[kErrorBufferSize];
  va_list args;
  va_start(args, format);
  if (format == nullptr || std::vsnprintf(buffer, sizeof buffer, format, args) < 0) buffer[0] = '\0';
  va_end(args);
  return buffer;
}

void CQ47Error::Assign(const char* message, bool handlerFlag) {
  m_message = message != nullptr ? message : "";
  m_handlerFlag = handlerFlag;
  if (t_publishingError) return;
  t_publishingError = true;
  // The builder throws the error whatever the listeners do; a listener's own
  // failure must not take its place.
  try {
    CEventPublisher<CQ47Error>::Publish(*this, false);
  } catch (...) {
  }
  t_publishingError = false;
}
