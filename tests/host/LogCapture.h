#pragma once

#include <string>
#include <vector>

#include "core/LogManager.h"
#include "core/Singleton.h"

// Stands in for the process-wide log while it lives and keeps every text
// written to it, header or not.
class LogCapture {
 public:
  LogCapture() : m_saved(SingletonInstance<CLogManager>::pointer) { SingletonInstance<CLogManager>::pointer = &m_log; }
  ~LogCapture() { SingletonInstance<CLogManager>::pointer = m_saved; }

  const std::vector<std::string>& Lines() const { return m_log.lines; }
  void Clear() { m_log.lines.clear(); }

 private:
  struct RecordingLog : CLogManager {
    void WriteText(const char* text, bool) override { lines.push_back(text != nullptr ? text : ""); }
    std::vector<std::string> lines;
  };

  RecordingLog m_log;
  CLogManager* m_saved;
};
