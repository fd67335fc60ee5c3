#pragma once

#include <cstdint>

// Starts and stops the network as a whole: the socket library once, and the
// packet manager's worker with its period, resend timeout and retry limit.
// Init and Shutdown are serialised by one process-wide lock.
class CConnectionManager {
 public:
  CConnectionManager() = default;
  virtual ~CConnectionManager();
  CConnectionManager(const CConnectionManager&) = delete;
  CConnectionManager& operator=(const CConnectionManager&) = delete;

  // Starts the library when it is not yet started, then (re)starts the
  // worker with these values. The initialised flag; with throwOnFailure a
  // failure throws instead.
  bool Init(uint32_t periodMs, uint32_t resendTimeoutMs, uint32_t retryLimit, bool throwOnFailure);
  // Stops the worker (waiting for its step to end) and the library. The
  // polled sockets and pending packets stay for a later Init.
  void Shutdown();
  bool IsInitialised() const;

 private:
  bool m_initialised = false;
};

CConnectionManager* GetConnectionManagerInstance();
