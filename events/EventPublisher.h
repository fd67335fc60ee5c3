#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <thread>
#include <vector>

#include "host/threads/CriticalSection.h"

// One publish/subscribe registry per event kind. A kind is its record type:
// CEventListener<TEvent> is the base of every listener of the kind and
// CEventPublisher<TEvent> its process-wide registry, made only of static
// members. Publication is synchronous on the publisher's thread.

template <class TEvent>
class CEventPublisher;

template <class TEvent>
class CEventListener {
 public:
  // With subscribe set, the new listener registers itself at once.
  explicit CEventListener(bool subscribe = false, int priority = 0) : m_subscribe(subscribe) {
    if (subscribe) CEventPublisher<TEvent>::Add(this, priority);
  }
  // A copy keeps the flag but is not registered.
  CEventListener(const CEventListener& other) : m_subscribe(other.m_subscribe) {}
  CEventListener& operator=(const CEventListener& other) {
    m_subscribe = other.m_subscribe;
    return *this;
  }
  virtual ~CEventListener() { Detach(); }

  // Leaves the registry and waits until calls of this listener running on
  // other threads have returned; afterwards nothing calls it any more. The
  // destructor does this too, but by then the derived part is gone: a listener
  // that other threads may be calling detaches at the start of its own
  // destructor. Calls on the detaching thread itself (a listener that deletes
  // itself in its handler) are not waited for. Do not detach while holding a
  // lock the handler takes.
  void Detach() { CEventPublisher<TEvent>::Detach(this); }

  // handled tells whether an earlier listener of this publication handled the
  // event; the default ignores it.
  virtual bool HandleEvent(const TEvent& event, bool handled) { return OnEvent(event); }
  // Whether this listener handled the event.
  virtual bool OnEvent(const TEvent& event) { return false; }

  bool GetSubscribeFlag() const { return m_subscribe; }

 private:
  bool m_subscribe;
};

template <class TEvent>
class CEventPublisher {
 public:
  using Listener = CEventListener<TEvent>;

  // Inserts before the first entry of strictly higher priority, so equal
  // priorities keep subscription order. A registered listener is left as it
  // is, priority included.
  static void Add(Listener* listener, int priority) {
    Registry& registry = Get();
    CScopedLock lock(registry.lock);
    auto it = registry.entries.begin();
    for (; it != registry.entries.end(); ++it)
      if (it->listener == listener) return;
    for (it = registry.entries.begin(); it != registry.entries.end(); ++it)
      if (it->priority > priority) break;
    registry.entries.insert(it, Entry{listener, priority, registry.nextSerial++});
    ++registry.count;
  }

  // Not registered: nothing happens. A call of the listener already running on
  // another thread is not waited for (the listener's destructor does wait).
  static void Remove(Listener* listener) {
    Registry& registry = Get();
    CScopedLock lock(registry.lock);
    RemoveLocked(registry, listener);
  }

  // Changes the stored value without moving the entry: the dispatch order stays,
  // only listeners added later are placed against the new value.
  static void SetPriority(Listener* listener, int priority) {
    Registry& registry = Get();
    CScopedLock lock(registry.lock);
    for (Entry& entry : registry.entries)
      if (entry.listener == listener) {
        entry.priority = priority;
        return;
      }
  }

  // Calls every listener registered when the publication began and still
  // registered when its turn comes, in dispatch order, with the lock released
  // around each call. Returns whether any listener handled the event. Without
  // force, a disabled kind drops the publication.
  static bool Publish(const TEvent& event, bool force) {
    Registry& registry = Get();
    if (!force && !registry.enabled.load()) return false;
    CScopedLock lock(registry.lock);
    if (registry.count == 0) return false;
    const std::vector<Entry> snapshot(registry.entries.begin(), registry.entries.end());
    bool handled = false;
    for (const Entry& planned : snapshot) {
      // By registration number, not address: a listener freed earlier in
      // this publication may have left its address to one added since.
      if (!IsSerialRegisteredLocked(registry, planned.serial)) continue;
      registry.calls.push_back(Call{planned.listener, std::this_thread::get_id()});
      registry.dispatching.store(true);
      lock.Unlock();
      bool result;
      try {
        result = planned.listener->HandleEvent(event, handled);
      } catch (...) {
        lock.Lock();
        EndCall(registry, planned.listener);
        throw;
      }
      lock.Lock();
      EndCall(registry, planned.listener);
      handled = result || handled;
    }
    return handled;
  }

  static void SetEnabled(bool enabled) {
    Registry& registry = Get();
    CScopedLock lock(registry.lock);
    registry.enabled.store(enabled);
  }
  static bool IsEnabled() { return Get().enabled.load(); }
  // True while a listener of this kind is being called. One flag per kind, not
  // per thread or nesting level: the first listener call to return clears it.
  static bool IsDispatching() { return Get().dispatching.load(); }

  static uint32_t GetCount() {
    Registry& registry = Get();
    CScopedLock lock(registry.lock);
    return registry.count;
  }
  static bool IsRegistered(const Listener* listener) {
    Registry& registry = Get();
    CScopedLock lock(registry.lock);
    return IsRegisteredLocked(registry, listener);
  }
  // The registered listeners' priorities in dispatch order.
  static std::vector<int> GetPriorities() {
    Registry& registry = Get();
    CScopedLock lock(registry.lock);
    std::vector<int> priorities;
    for (const Entry& entry : registry.entries) priorities.push_back(entry.priority);
    return priorities;
  }

 private:
  friend class CEventListener<TEvent>;

  struct Entry {
    Listener* listener;
    int priority;
    uint64_t serial;  // registration number, never reused
  };
  struct Call {
    const Listener* listener;
    std::thread::id thread;
  };
  struct Registry {
    std::list<Entry> entries;
    uint32_t count = 0;
    uint64_t nextSerial = 1;
    CCriticalSection lock{ELockRank::kEventRegistry};
    std::atomic<bool> enabled{true};
    std::atomic<bool> dispatching{false};
    std::vector<Call> calls;  // listener calls in progress
    std::condition_variable_any callEnded;
  };

  // Built on first use and never destroyed, so that listeners living in
  // static storage may still leave it while the program ends.
  static Registry& Get() {
    static Registry* registry = new Registry;
    return *registry;
  }

  static bool IsRegisteredLocked(Registry& registry, const Listener* listener) {
    for (const Entry& entry : registry.entries)
      if (entry.listener == listener) return true;
    return false;
  }

  static bool IsSerialRegisteredLocked(Registry& registry, uint64_t serial) {
    for (const Entry& entry : registry.entries)
      if (entry.serial == serial) return true;
    return false;
  }

  static void RemoveLocked(Registry& registry, const Listener* listener) {
    for (auto it = registry.entries.begin(); it != registry.entries.end(); ++it)
      if (it->listener == listener) {
        registry.entries.erase(it);
        --registry.count;
        return;
      }
  }

  static void EndCall(Registry& registry, const Listener* listener) {
    registry.dispatching.store(false);
    for (auto it = registry.calls.begin(); it != registry.calls.end(); ++it)
      if (it->listener == listener && it->thread == std::this_thread::get_id()) {
        registry.calls.erase(it);
        break;
      }
    registry.callEnded.notify_all();
  }

  static bool IsCalledElsewhere(Registry& registry, const Listener* listener) {
    for (const Call& call : registry.calls)
      if (call.listener == listener && call.thread != std::this_thread::get_id()) return true;
    return false;
  }

  // A listener destroyed on one thread while another thread is calling it
  // would be used after its end, so detaching waits for such calls.
  static void Detach(const Listener* listener) {
    Registry& registry = Get();
    CScopedLock lock(registry.lock);
    RemoveLocked(registry, listener);
    while (IsCalledElsewhere(registry, listener)) registry.callEnded.wait(registry.lock);
  }
};
