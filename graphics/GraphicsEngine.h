#pragma once

#include <atomic>
#include <cstdint>

#include "host/threads/CriticalSection.h"
#include "host/values/Color.h"
#include "host/values/ValueTypes.h"
#include <vector>

// The process-wide graphics engine. It exists before any 3D device does: the
// log, q47app's clock functions, q47events and the script event subscriber
// reach it whether or not a script has started graphics. Until a device
// exists its timer is a stopped virtual clock (time 0 and speed 1.0 unless
// set), its screen is 0 by 0 pixels and the cursor has nowhere to move.
class CGraphicsEngine {
 public:
  CGraphicsEngine();
  virtual ~CGraphicsEngine();
  CGraphicsEngine(const CGraphicsEngine&) = delete;
  CGraphicsEngine& operator=(const CGraphicsEngine&) = delete;

  // Whether a 3D device has been created.
  bool HasDevice() const { return false; }

  // Warnings from the device's logger, or none; nothing without a device.
  void SetLoggingEnabled(bool enabled);

  // The timer's virtual time in milliseconds: the clock of Tick records.
  uint32_t GetTime();
  void SetTime(uint32_t milliseconds);
  float GetTimerSpeed();
  void SetTimerSpeed(float speed);

  // x and y are fractions of the screen, 0 to 1.
  void SetMousePosition(float x, float y);

  // The configured screen size in pixels, read without the lock.
  int32_t GetScreenWidth() const { return m_screenWidth.load(); }
  int32_t GetScreenHeight() const { return m_screenHeight.load(); }
  void SetScreenSize(int32_t width, int32_t height);

  // Held around every call into the 3D engine.
  CCriticalSection& GetLock() { return m_lock; }

  // --- physics stand-ins: the body matrix and debug lines (GraphicsPhysicsStandIn.cpp) ---
  // Row vectors, translation in elements 12..14, rotation as the 3D engine
  // builds it from degrees, each basis row scaled by the scale.
  void GetTransformationMatrix(const CVector3f& position, const CVector3f& rotation, const CVector3f& scale,
                               float* matrix);
  // Without a device the line is only recorded.
  void Draw3DLine(const CVector3f& start, const CVector3f& end, const CColor& color);
  struct CRecordedLine {
    CVector3f start, end;
  };
  // The lines drawn since the last call, and forgets them.
  std::vector<CRecordedLine> TakeRecordedLines();
  // --- end of physics stand-ins ---

 private:
  CCriticalSection m_lock;
  uint32_t m_time = 0;
  float m_timerSpeed = 1.0f;
  std::atomic<int32_t> m_screenWidth{0};
  std::atomic<int32_t> m_screenHeight{0};
  std::vector<CRecordedLine> m_recordedLines;  // physics stand-in
};

// The singleton, created without a device on first use.
CGraphicsEngine* GetGraphicsEngineInstance();
