#pragma once

#include <atomic>

#include "core/threads/CriticalSection.h"

// The process-wide console log. Lines go to standard output only while output
// is enabled, which it is not when the log is created. Texts that did not come
// from the program go through "%s", never as the format itself.
class CLogManager {
 public:
  CLogManager();
  virtual ~CLogManager();
  CLogManager(const CLogManager&) = delete;
  CLogManager& operator=(const CLogManager&) = delete;

  // printf-style, formatted into 8192 bytes; with the "Real Time:" header.
  void Write(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void WriteWithoutHeader(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // As Write, then hands the text (without header) to the Log listeners,
  // whether or not output is enabled.
  void WritePublish(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // With the header the line is "Real Time:", the local time in ctime form,
  // the text and two empty lines; without it the text alone. Printed, as one
  // line under the log's lock, only while output is enabled.
  virtual void WriteText(const char* text, bool header);

  void SetOutputEnabled(bool enabled);
  bool IsOutputEnabled() const;

 private:
  std::atomic<bool> m_outputEnabled;
  CCriticalSection m_lock{ELockRank::kLog};
};

CLogManager* GetLogManagerInstance();
