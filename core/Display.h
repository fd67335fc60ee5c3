#pragma once

#include <cstdint>

// The window as code below the engines reaches it: its size, its pointer and
// the 3D engine's own log. The graphics engine provides it; this layer only
// knows that it may.
class CDisplay {
 public:
  virtual int32_t GetScreenWidth() = 0;
  virtual int32_t GetScreenHeight() = 0;
  virtual void SetMousePosition(float x, float y) = 0;
  virtual void SetLoggingEnabled(bool enabled) = 0;

 protected:
  ~CDisplay() = default;
};

// The graphics layer installs the function that finds (and, as its own
// getter does, creates) the display, when its code is part of the program.
using DisplaySource = CDisplay* (*)();
void SetDisplaySource(DisplaySource source);
// The display, or null in a program without graphics.
CDisplay* GetDisplay();
