/*
 * Formats printf-style texts and prints them to standard output while output is switched on. The
 * three variadic writers share WriteFormatted, which fills a stack buffer, passes it to the
 * virtual WriteText and, for WritePublish, then publishes a Log event. The switch is atomic and
 * read without the lock, which covers only the printing.
 */
#include "core/LogManager.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "core/EventKinds.h"
#include "core/Singleton.h"
#include "platform/Clock.h"

enum { kLogBufferSize = 8192 };

static void FormatInto(char (&buffer)[kLogBufferSize], const char* format, va_list args) {
  // A null format or a failed conversion gives an empty text; a longer text is cut to 8191
  // characters and its terminator.
  if (format == nullptr || std::vsnprintf(buffer, sizeof buffer, format, args) < 0) buffer[0] = '\0';
}

CLogManager::CLogManager() : m_outputEnabled(false) {}

CLogManager::~CLogManager() = default;

// The formatted text goes to the console (when output is on) and, for
// WritePublish, to the Log listeners.
static void WriteFormatted(CLogManager& log, bool header, bool publish, const char* format,
                           va_list args) {
  char buffer[kLogBufferSize];
  FormatInto(buffer, format, args);
  log.WriteText(buffer, header);
  // Runs once WriteText has returned and released the log's lock, so listeners are not called
  // under it.
  if (publish) CEventPublisher<CLogEvent>::Publish(CLogEvent(buffer), false);
}

void CLogManager::Write(const char* format, ...) {
  va_list args;
  va_start(args, format);
  WriteFormatted(*this, true, false, format, args);
  va_end(args);
}

void CLogManager::WriteWithoutHeader(const char* format, ...) {
  va_list args;
  va_start(args, format);
  WriteFormatted(*this, false, false, format, args);
  va_end(args);
}

void CLogManager::WritePublish(const char* format, ...) {
  va_list args;
  va_start(args, format);
  WriteFormatted(*this, true, true, format, args);
  va_end(args);
}

void CLogManager::WriteText(const char* text, bool header) {
  if (!m_outputEnabled) return;
  std::string line;
  if (header) {
    line = "Real Time:";
    line += Platform::LocalTimeText();
    line += text != nullptr ? text : "";
    // The printf below adds a third newline: one ends the text, two leave the empty lines.
    line += "\n\n";
  } else {
    line = text != nullptr ? text : "";
  }
  CScopedLock lock(m_lock);
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

void CLogManager::SetOutputEnabled(bool enabled) { m_outputEnabled = enabled; }

bool CLogManager::IsOutputEnabled() const { return m_outputEnabled; }

CLogManager* GetLogManagerInstance() { return GetSingleton<CLogManager>(); }
