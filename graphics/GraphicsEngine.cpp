#include "graphics/GraphicsEngine.h"

#include "host/Singleton.h"

CGraphicsEngine::CGraphicsEngine() = default;

CGraphicsEngine::~CGraphicsEngine() = default;

void CGraphicsEngine::SetLoggingEnabled(bool enabled) {}

uint32_t CGraphicsEngine::GetTime() {
  CScopedLock lock(m_lock);
  return m_time;
}

void CGraphicsEngine::SetTime(uint32_t milliseconds) {
  CScopedLock lock(m_lock);
  m_time = milliseconds;
}

float CGraphicsEngine::GetTimerSpeed() {
  CScopedLock lock(m_lock);
  return m_timerSpeed;
}

void CGraphicsEngine::SetTimerSpeed(float speed) {
  CScopedLock lock(m_lock);
  m_timerSpeed = speed;
}

void CGraphicsEngine::SetMousePosition(float x, float y) {}

void CGraphicsEngine::SetScreenSize(int32_t width, int32_t height) {
  m_screenWidth.store(width);
  m_screenHeight.store(height);
}

CGraphicsEngine* GetGraphicsEngineInstance() { return GetSingleton<CGraphicsEngine>(); }
