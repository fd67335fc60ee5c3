/*
 * Brings the socket library and the packet manager's worker up and down together under one lock.
 * Init stores the worker's settings and starts it through the fallback, which can call back into
 * RetryWorker to try the same settings again or tick the packet manager itself.
 */
#include "net/ConnectionManager.h"

#include "core/Q47Error.h"
#include "core/Singleton.h"
#include "core/threads/CriticalSection.h"
#include "net/NetClock.h"
#include "net/NetPacketManager.h"

namespace {

CCriticalSection& NetworkLock() {
  // Allocated once and never deleted, so the lock stays usable while other statics are destroyed
  // at exit.
  static CCriticalSection* lock = new CCriticalSection(ELockRank::kNetwork);
  return *lock;
}

}  // namespace

CConnectionManager::CConnectionManager()
    : m_fallback(
          "[WARNING] The network's worker thread cannot be started: frames, and q47net:checkAllConnections, poll "
          "the connections until it can.",
          [this] { RetryWorker(); },
          [] {
            if (NetPacketManager* manager = NetPacketManager::GetExisting()) manager->OnTick();
          }) {}

// Frames must not reach a manager that is going.
CConnectionManager::~CConnectionManager() { m_fallback.Detach(); }

bool CConnectionManager::Init(uint32_t periodMs, uint32_t resendTimeoutMs, uint32_t retryLimit,
                              bool throwOnFailure) {
  CScopedLock lock(NetworkLock());
  // A repeated Init skips the library and only starts the worker again with the new values.
  if (!m_initialised) m_initialised = Net_Init();
  if (m_initialised) {
    m_periodMs = periodMs;
    m_resendTimeoutMs = resendTimeoutMs;
    m_retryLimit = retryLimit;
    StartWorker();
  }
  // Only the library's failure counts here: a refused worker still gives true.
  if (!m_initialised && throwOnFailure)
    throw CQ47Error("[CConnectionManager::Init] Failed to intialise the network device.");
  return m_initialised;
}

void CConnectionManager::StartWorker() {
  // The values are read from the members when the start runs, so they must be stored beforehand.
  m_fallback.Start([this] { return GetNetPacketManager()->Start(m_periodMs, m_resendTimeoutMs, m_retryLimit); },
                   m_periodMs);
}

void CConnectionManager::RetryWorker() {
  CScopedLock lock(NetworkLock());
  // Checked under the lock, since a Shutdown or a successful start may have come first.
  if (m_initialised && !GetNetPacketManager()->HasWorker()) StartWorker();
}

void CConnectionManager::Shutdown() {
  CScopedLock lock(NetworkLock());
  m_fallback.Stopped();
  if (m_initialised) {
    // The worker ends before the library it uses is shut down.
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
