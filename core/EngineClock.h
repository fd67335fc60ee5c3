#pragma once

#include <atomic>
#include <cstdint>

// The timer of the 3D device, as the engine clock reaches it. Each operation
// answers false, changing nothing, while no device exists.
class CDeviceTimer {
 public:
  virtual bool GetRealTime(uint32_t& milliseconds) = 0;
  virtual bool GetTime(uint32_t& milliseconds) = 0;
  virtual bool SetTime(uint32_t milliseconds) = 0;
  virtual bool Stop() = 0;
  virtual bool Start() = 0;
  virtual bool SetSpeed(float speed) = 0;
  virtual bool GetSpeed(float& speed) = 0;
  virtual bool IsStopped(bool& stopped) = 0;

 protected:
  ~CDeviceTimer() = default;
};

// The process's engine clock in milliseconds, which frames, Tick events and
// q47app's clock functions run on: the 3D device's timer while a device
// exists, else a clock of its own that stands still (time 0, speed 1.0,
// running) unless set. Neither needs the graphics engine to exist.
class CEngineClock {
 public:
  // The real time since the device started; 0 without a device.
  uint32_t GetRealTime();
  uint32_t GetTime();
  void SetTime(uint32_t milliseconds);
  void Stop();
  void Start();
  void SetSpeed(float speed);
  float GetSpeed();
  bool IsStopped();

  // The graphics engine hands over its device timer for its lifetime; null
  // takes it back.
  void SetDeviceTimer(CDeviceTimer* timer) { m_device = timer; }

 private:
  std::atomic<CDeviceTimer*> m_device{nullptr};
  std::atomic<uint32_t> m_time{0};
  std::atomic<float> m_speed{1.0f};
  std::atomic<bool> m_stopped{false};
};

CEngineClock& GetEngineClock();
