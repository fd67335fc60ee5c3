/*
 * Formats printf-style messages into a fixed stack buffer and prints them to standard output, with
 * or without a time header, while output is enabled. The variadic writers share one formatter and
 * one printing routine; one of them also publishes the text as an event.
 */
#include "host/LogManager.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "events/EventKinds.h"
#include "host/Singleton.h"
#include "platform/Clock.h"

enum { kLogBufferSize = 8192 };

static void FormatInto(char (&buffer)[kLogBufferSize], const char* format, va_list args) {
  // Longer text is cut to 8191 characters plus the terminator; a null format or a formatting error
  // gives an empty string.
  if (format == nullptr || std::vsnprintf(buffer, sizeof buffer, format, args) < 0) buffer[0] = '\0';
}

CLogManager::CLogManager() : m_outputEnabled(false) {}

CLogManager::~CLogManager() = default;

void CLogManager::Write(const char* format, ...) {
  char buffer[kLogBufferSize];
  va_list args;
  va_start(args, format);
  FormatInto(buffer, format, args);
  va_end(args);
  WriteText(buffer, true);
}

void CLogManager::WriteWithoutHeader(const char* format, ...) {
  char buffer[kLogBufferSize];
  va_list args;
  va_start(args, format);
  FormatInto(buffer, format, args);
  va_end(args);
  WriteText(buffer, false);
}

void CLogManager::WritePublish(const char* format, ...) {
  char buffer[kLogBufferSize];
  va_list args;
  va_start(args, format);
  FormatInto(buffer, format, args);
  va_end(args);
  WriteText(buffer, true);
  // Published even while output is disabled, and after WriteText has released its lock, so a
  // handler may log in turn.
  CEventPublisher<CLogEvent>::Publish(CLogEvent(buffer), false);
}

void CLogManager::WriteText(const char* text, bool header) {
  if (!m_outputEnabled) return;
  std::string line;
  if (header) {
    line = "Real Time:";
    line += Platform::LocalTimeText();
    line += text != nullptr ? text : "";
    line += "\n\n";
  } else {
    line = text != nullptr ? text : "";
  }
  // The line is built before this point, so the lock covers only printing and keeps lines from
  // different threads apart.
  CScopedLock lock(m_lock);
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

void CLogManager::SetOutputEnabled(bool enabled) { m_outputEnabled = enabled; }

bool CLogManager::IsOutputEnabled() const { return m_outputEnabled; }

CLogManager* GetLogManagerInstance() { return GetSingleton<CLogManager>(); }
