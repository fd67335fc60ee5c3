#pragma once

#include <atomic>
#include <cstdint>

#include "host/threads/CriticalSection.h"

class CVector3f;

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

  // Geometry in the 3D engine's conventions (degrees, its rotation matrix and box rules); no device needed.
  void GetLookAtRotations(CVector3f& out, const CVector3f& a, const CVector3f& b);
  void RotateVector(CVector3f& out, const CVector3f& point, const CVector3f& pivot, const CVector3f& rotation);
  void GetOrientation(CVector3f& out, const CVector3f& rotation);
  void GetOrientationCross(CVector3f& out, const CVector3f& rotation, const CVector3f& v);
  void LineClosestPoint(const CVector3f& start, const CVector3f& end, const CVector3f& point, CVector3f& out);
  void BoxExtendBox(CVector3f& min1, CVector3f& max1, const CVector3f& min2, const CVector3f& max2);
  void BoxExtendPoint(CVector3f& min, CVector3f& max, const CVector3f& point);
  void BoxGetCentre(const CVector3f& min, const CVector3f& max, CVector3f& out);
  void BoxGetExtents(const CVector3f& min, const CVector3f& max, CVector3f& out);
  bool BoxIntersectsBox(const CVector3f& min1, const CVector3f& max1, const CVector3f& min2, const CVector3f& max2);
  bool BoxIntersectsLine(const CVector3f& min, const CVector3f& max, const CVector3f& start, const CVector3f& end);
  bool BoxPointInside(const CVector3f& min, const CVector3f& max, const CVector3f& point);

 private:
  CCriticalSection m_lock;
  uint32_t m_time = 0;
  float m_timerSpeed = 1.0f;
  std::atomic<int32_t> m_screenWidth{0};
  std::atomic<int32_t> m_screenHeight{0};
};

// The singleton, created without a device on first use.
CGraphicsEngine* GetGraphicsEngineInstance();
