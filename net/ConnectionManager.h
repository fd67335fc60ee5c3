#pragma once

#include <cstdint>

#include "core/threads/WorkerFallback.h"

// Starts and stops the network as a whole: the socket library once, and the
// packet manager's worker with its period, resend timeout and retry limit.
// Init and Shutdown are serialised by one process-wide lock. While the
// system refuses to start the worker, frames poll and resend in its place
// until it can start (CWorkerFallback).
class CConnectionManager {
 public:
  CConnectionManager();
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
  // Whether the system refused to start the worker: the frames poll.
  bool IsWorkerRefused() const { return m_fallback.IsRefused(); }
  // While the worker is refused: its start tried again, once a second at
  // most, for a script that polls by itself.
  void RetryRefusedWorker() { m_fallback.RetryWhenDue(); }

 private:
  // The lock held.
  void StartWorker();
  void RetryWorker();

  bool m_initialised = false;
  uint32_t m_periodMs = 0, m_resendTimeoutMs = 0, m_retryLimit = 0;
  CWorkerFallback m_fallback;
};

CConnectionManager* GetConnectionManagerInstance();
