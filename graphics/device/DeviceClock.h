#pragma once

#include "core/EngineClock.h"

class CGraphicsEngine;

// The 3D device's timer for the engine clock: each call holds the graphics
// lock, as every call into the 3D engine does.
class CDeviceClock : public CDeviceTimer {
 public:
  explicit CDeviceClock(CGraphicsEngine& engine) : m_engine(engine) {}
  virtual ~CDeviceClock() = default;

  bool GetRealTime(uint32_t& milliseconds) override;
  bool GetTime(uint32_t& milliseconds) override;
  bool SetTime(uint32_t milliseconds) override;
  bool Stop() override;
  bool Start() override;
  bool SetSpeed(float speed) override;
  bool GetSpeed(float& speed) override;
  bool IsStopped(bool& stopped) override;

 private:
  CGraphicsEngine& m_engine;
};
