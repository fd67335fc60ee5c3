// Output targets of the text dump: a C stream, or the debugger output for
// the target name "@".
#ifndef LuaTextOutput_h
#define LuaTextOutput_h

#include <cstdio>

#include "platform/FileBeside.h"

class LuaTextOutput {
public:
  LuaTextOutput() : m_file(nullptr), m_ownFile(false) {}
  // Writes to a stream the caller keeps open and closes.
  explicit LuaTextOutput(FILE *file) : m_file(file), m_ownFile(false) {}
  virtual ~LuaTextOutput();

  // A file is written beside the one it replaces and takes its place at
  // Close, only once every write reached it (Platform::CFileBeside): a dump
  // that fails, or ends in an error, leaves the old file as it was. A pipe
  // or a device at the name is refused, never opened.
  virtual bool Open(const char *fileName);
  // False when a write failed or the file could not take its place.
  virtual bool Close();
  virtual void Print(const char *format, ...);
  // n tab characters (n below 500; more are capped there).
  void Indent(int n);

protected:
  FILE *m_file;
  bool m_ownFile;
  Platform::CFileBeside m_beside;
};

class LuaDebugTextOutput : public LuaTextOutput {
public:
  bool Open(const char *fileName) override;
  bool Close() override;
  void Print(const char *format, ...) override;
};

#endif
