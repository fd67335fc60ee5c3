#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <unordered_set>

#include "core/threads/WorkerFallback.h"
#include "platform/Thread.h"

class CSound;

// The one thread that keeps the queues of all playing streams filled: every
// refill period it refills each listed stream whose buffers have played, and
// with no stream listed it sleeps until one is. A thread of its own per stream
// would wake fifty times a second each.
//
// Its lock is held through each pass over the streams, so that when Stop
// returns no refill of that sound runs or will run. It is taken after the
// sound lock and holds no other while a refill runs.
//
// While the system refuses to start the thread, frames refill the streams
// until it can start (CWorkerFallback).
class CStreamRefiller {
 public:
  CStreamRefiller();
  ~CStreamRefiller();
  CStreamRefiller(const CStreamRefiller&) = delete;
  CStreamRefiller& operator=(const CStreamRefiller&) = delete;

  // Lists a playing stream; its first refill comes within one period. A
  // stream whose refill ended by itself (played to its end without looping)
  // stays unlisted until Stop forgets that.
  void Start(CSound* sound);
  // Unlists the sound and forgets that its refill ended.
  void Stop(CSound* sound);
  // Ends the thread; a later Start begins another.
  void Shutdown();

  static constexpr int kPeriodMs = 20;

 private:
  // Runs until Shutdown moves the generation past its own.
  void Run(unsigned generation);
  // One refill of every listed stream; the lock held.
  void RefillPass();
  // The lock held: starts the thread, or leaves the refills to the frames.
  void StartThread();

  std::mutex m_lock;
  std::condition_variable m_changed;
  std::unordered_set<CSound*> m_streams;
  std::unordered_set<CSound*> m_ended;
  unsigned m_generation = 0;
  std::unique_ptr<Platform::Thread> m_thread;
  // Last: frames reach the rest.
  CWorkerFallback m_fallback;
};
