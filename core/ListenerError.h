#pragma once

#include "core/Q47Error.h"

// An error of a script listener that its _OnError handler did not take, as it
// leaves the publication. A caller of the publishing call gets it as any
// other error; a thread that published on its own account (an engine's
// worker) has no caller to hand it to, and ends the program with it
// (EndProgramWithError).
class CListenerError : public CQ47Error {
 public:
  // A copy: publishes no Error event again.
  explicit CListenerError(const CQ47Error& error) : CQ47Error(error) {}
};

// Ends the program as an error no handler took ends it: the text in the log
// when it can be written, "ERROR: text" on standard error, exit code 3. Needs
// no memory of its own.
[[noreturn]] void EndProgramWithError(const char* text);
