// Output targets of the text dump: a C stream, or the debugger output for
// the target name "@".
#ifndef LuaTextOutput_h
#define LuaTextOutput_h

#include <cstdio>

class LuaTextOutput {
public:
  LuaTextOutput() : m_file(nullptr), m_ownFile(false) {}
  // Writes to a stream the caller keeps open and closes.
  explicit LuaTextOutput(FILE *file) : m_file(file), m_ownFile(false) {}
  virtual ~LuaTextOutput();

  virtual bool Open(const char *fileName);
  virtual void Close();
  virtual void Print(const char *format, ...);
  // n tab characters (n below 500; more are capped there).
  void Indent(int n);

protected:
  FILE *m_file;
  bool m_ownFile;
};

class LuaDebugTextOutput : public LuaTextOutput {
public:
  bool Open(const char *fileName) override;
  void Close() override;
  void Print(const char *format, ...) override;
};

#endif
