#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace irr {
class IrrlichtDevice;
namespace video {
class ITexture;
}
}  // namespace irr

class CCriticalSection;
class CColor;
class CGuiManager;
struct CGuiEvent;

// What the GUI needs of the 3D engine that draws it: the device and its
// window, its textures, the screen size, the mouse, the lock every call into
// the 3D engine holds, and the run loop's queue. The graphics engine
// implements it, so that the GUI includes nothing of the graphics engine (as
// the 3D engine's own GUI needs only a driver and a file system). Fonts come
// from the device's GUI environment and the time from the engine clock.
class IGuiHost {
 public:
  // Null while no device exists.
  virtual irr::IrrlichtDevice* GetDevice() const = 0;
  // The texture of a file along the search paths (loaded once); null when
  // there is none or no device.
  virtual irr::video::ITexture* GetTexture(const std::string& name) = 0;
  // The screen size in pixels that screen fractions refer to.
  virtual int32_t GetScreenWidth() const = 0;
  virtual int32_t GetScreenHeight() const = 0;
  // The mouse in screen fractions.
  virtual void GetMousePosition(float& x, float& y) = 0;
  virtual void SetMousePosition(float x, float y) = 0;
  virtual void SetMouseCursorVisible(bool visible) = 0;
  // The window's caption, which the GUI's window functions read and set.
  virtual std::string GetWindowCaption() = 0;
  virtual void SetWindowCaption(const std::string& caption) = 0;
  virtual CCriticalSection& GetLock() = 0;
  // The colour the screen is cleared to, which GUI files keep.
  virtual CColor GetBackColor() = 0;
  virtual void SetBackColor(const CColor& color) = 0;
  // While a run loop runs, a Gui event published under the lock, or work
  // that must follow the events queued so far, waits in its queue; false
  // when none runs, and the caller publishes or works at once.
  virtual bool QueueGuiEvent(const CGuiEvent& event) = 0;
  // The Gui events of the id that wait in that queue go unpublished: its
  // control has gone, and nothing for its id may follow its controlDestroyed.
  virtual void DropQueuedGuiEvents(int32_t id) = 0;
  virtual bool QueueAfterInput(std::function<void()> action) = 0;
  // The GUI manager of the host's device.
  virtual CGuiManager& GetGuiManager() = 0;

 protected:
  ~IGuiHost() = default;
};

// The host that the 3D engine offers, made on first use; the GUI's own
// global calls reach it here. Throws a CQ47Error when no engine has offered
// one (a program built without the graphics engine).
IGuiHost* GetGuiHostInstance();
// Called once by the engine that implements the host, before main: the
// accessor that makes the host on first use, and the one that only finds it.
void SetGuiHostProvider(IGuiHost* (*provider)(), IGuiHost* (*finder)());
// The lock of what the GUI keeps outside any device (the key maps): the
// host's, or, in a program that links no 3D engine (a key map file fuzzer),
// one of the same rank of its own.
CCriticalSection& GetGuiHostLock();
// The same lock for a teardown, which never makes the host: null while the
// 3D engine does not exist (not yet, or no longer), when no call into it can
// hold the lock either.
CCriticalSection* FindGuiHostLock();
