#include "net/ConnectionManager.h"

#include "core/Q47Error.h"
#include "core/Singleton.h"
#include "core/threads/CriticalSection.h"
#include "net/NetClock.h"
#include "net/NetPacketManager.h"

namespace {

CCriticalSection& NetworkLock() {
  static CCriticalSection* lock = new CCriticalSection(ELockRank::kNetwork);
  return *lock;
}

}  // namespace

CConnectionManager::~CConnectionManager() = default;

bool CConnectionManager::Init(uint32_t periodMs, uint32_t resendTimeoutMs, uint32_t retryLimit,
                              bool throwOnFailure) {
  CScopedLock lock(NetworkLock());
  if (!m_initialised) m_initialised = Net_Init();
  if (m_initialised) GetNetPacketManager()->Start(periodMs, resendTimeoutMs, retryLimit);
  if (!m_initialised && throwOnFailure)
    throw CQ47Error("[CConnectionManager::Init] Failed to intialise the network device.");
  return m_initialised;
}

void CConnectionManager::Shutdown() {
  CScopedLock lock(NetworkLock());
  if (m_initialised) {
    GetNetPacketManager()->Stop();
    Net_Shutdown();
  }
  m_initialised = false;
}

bool CConnectionManager::IsInitialised() const {
  CScopedLock lock(NetworkLock());
  return m_initialised;
}

CConnectionManager* GetConnectionManagerInstance() { return GetSingleton<CConnectionManager>(); }
