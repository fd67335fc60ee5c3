#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <thread>
#include <vector>

#include "core/threads/CriticalSection.h"

// One publish/subscribe registry per event kind. A kind is its record type:
// CEventListener<TEvent> is the base of every listener of the kind and
// CEventPublisher<TEvent> its process-wide registry, made only of static
// members. Publication is synchronous on the publisher's thread.
//
// Adding, removing and the check that a listener of a publication's snapshot
// is still registered take constant time, whatever the number of listeners:
// a world registers one listener per entity with some kinds.

template <class TEvent>
class CEventPublisher;
template <class TEvent>
class CEventListener;

// One registration of a listener: its place in the dispatch order. A
// registration that ends keeps its record while a publication's snapshot
// still holds it, marked ended, and a listener registered again gets a new
// record: a snapshot therefore never mistakes a new registration (even of a
// listener at a freed one's address) for the one it copied.
template <class TEvent>
struct CEventRegistration {
  CEventListener<TEvent>* listener;  // null once the registration has ended
  int priority;
  CEventRegistration* previous = nullptr;
  CEventRegistration* next = nullptr;
  uint32_t holders = 1;  // the dispatch list while registered, and each snapshot holding it
};

template <class TEvent>
class CEventListener {
 public:
  // With subscribe set, the new listener registers itself at once, before any
  // part derived from it is made: a listener that another thread may call as
  // soon as it is registered passes false and calls Add at the end of its own
  // most derived constructor instead.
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
  friend class CEventPublisher<TEvent>;

  bool m_subscribe;
  // Guarded by the kind's lock; null while not registered.
  CEventRegistration<TEvent>* m_registration = nullptr;
};

template <class TEvent>
class CEventPublisher {
 public:
  using Listener = CEventListener<TEvent>;

  // Inserts before the first entry of strictly higher priority, so equal
  // priorities keep subscription order. A registered listener is left as it
  // is, priority included.
  static void Add(Listener* listener, int priority) {
    if (listener == nullptr) return;
    Registry& registry = Get();
    CScopedLock lock(registry.lock);
    if (listener->m_registration != nullptr) return;
    Entry* entry = new Entry{listener, priority};
    CatchUpLastOfPriority(registry);
    Link(registry, entry, registry.inversions == 0 ? FirstAboveInOrder(registry, priority)
                                                   : FirstAboveByWalk(registry, priority));
    listener->m_registration = entry;
    ++registry.count;
    if (registry.inversions == 0) NoteLastOfPriority(registry, entry);
  }

  // Not registered: nothing happens. A call of the listener already running on
  // another thread is not waited for (the listener's destructor does wait).
  // Allocates nothing: the end of a subscription removes its listener from
  // every kind.
  static void Remove(Listener* listener) {
    if (listener == nullptr) return;
    Registry* registry = Find();
    if (registry == nullptr) return;
    CScopedLock lock(registry->lock);
    RemoveLocked(*registry, listener);
  }

  // Changes the stored value without moving the entry: the dispatch order stays,
  // only listeners added later are placed against the new value.
  static void SetPriority(Listener* listener, int priority) {
    if (listener == nullptr) return;
    Registry& registry = Get();
    CScopedLock lock(registry.lock);
    Entry* entry = listener->m_registration;
    if (entry == nullptr || entry->priority == priority) return;
    CatchUpLastOfPriority(registry);
    const bool wasInOrder = registry.inversions == 0;
    if (wasInOrder) ForgetLastOfPriority(registry, entry);
    registry.inversions -= Descends(entry->previous, entry) + Descends(entry, entry->next);
    entry->priority = priority;
    registry.inversions += Descends(entry->previous, entry) + Descends(entry, entry->next);
    if (registry.inversions != 0) return;
    if (wasInOrder)
      NoteLastOfPriority(registry, entry);
    else
      RebuildLastOfPriority(registry);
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
    std::vector<Entry*> snapshot;
    snapshot.reserve(registry.count);
    for (Entry* entry = registry.first; entry != nullptr; entry = entry->next) {
      ++entry->holders;
      snapshot.push_back(entry);
    }
    bool handled = false;
    try {
      for (Entry* planned : snapshot) {
        // Ended since the snapshot was taken: by an earlier listener of this
        // publication or by another thread.
        Listener* listener = planned->listener;
        if (listener == nullptr) continue;
        registry.calls.push_back(Call{listener, std::this_thread::get_id()});
        registry.dispatching.store(true);
        lock.Unlock();
        bool result;
        try {
          result = listener->HandleEvent(event, handled);
        } catch (...) {
          lock.Lock();
          EndCall(registry, listener);
          throw;
        }
        lock.Lock();
        EndCall(registry, listener);
        handled = result || handled;
      }
    } catch (...) {
      ReleaseAll(snapshot);
      throw;
    }
    ReleaseAll(snapshot);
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
    return listener != nullptr && listener->m_registration != nullptr;
  }
  // The registered listeners' priorities in dispatch order.
  static std::vector<int> GetPriorities() {
    Registry& registry = Get();
    CScopedLock lock(registry.lock);
    std::vector<int> priorities;
    for (const Entry* entry = registry.first; entry != nullptr; entry = entry->next)
      priorities.push_back(entry->priority);
    return priorities;
  }

 private:
  friend class CEventListener<TEvent>;

  using Entry = CEventRegistration<TEvent>;
  struct Call {
    const Listener* listener;
    std::thread::id thread;
  };
  // The dispatch list is in priority order until SetPriority changes a value
  // against its neighbours. While it is in order, a new entry goes right
  // after the last entry of its priority or a lower one, which the last entry
  // of each priority in use tells; otherwise the list is walked, as the
  // insertion rule is written. Removing the entries out of order brings the
  // fast way back.
  struct Registry {
    Entry* first = nullptr;
    Entry* last = nullptr;
    uint32_t count = 0;
    size_t inversions = 0;                 // neighbours whose priorities descend
    std::map<int, Entry*> lastOfPriority;  // kept while inversions is 0
    bool lastOfPriorityStale = false;      // in order again since a removal: rebuilt when next needed
    CCriticalSection lock{ELockRank::kEventRegistry};
    std::atomic<bool> enabled{true};
    std::atomic<bool> dispatching{false};
    std::vector<Call> calls;  // listener calls in progress, on every thread
    size_t waiting = 0;       // threads waiting for one of them to end
    std::condition_variable_any callEnded;
  };

  // Built on first use and never destroyed, so that listeners living in
  // static storage may still leave it while the program ends. Find answers
  // null until then, building nothing: no listener can be in a registry not
  // yet built, and leaving one (a destructor's work) must not allocate.
  static std::atomic<Registry*>& Built() {
    static std::atomic<Registry*> built{nullptr};
    return built;
  }
  static Registry& Get() {
    if (Registry* registry = Find()) return *registry;
    static Registry* registry = [] {
      Registry* made = new Registry;
      Built().store(made, std::memory_order_release);
      return made;
    }();
    return *registry;
  }
  static Registry* Find() { return Built().load(std::memory_order_acquire); }

  static bool Descends(const Entry* earlier, const Entry* later) {
    return earlier != nullptr && later != nullptr && earlier->priority > later->priority;
  }

  // Where an entry of `priority` goes (null: at the end) in a list in order.
  static Entry* FirstAboveInOrder(Registry& registry, int priority) {
    auto above = registry.lastOfPriority.upper_bound(priority);
    if (above == registry.lastOfPriority.begin()) return registry.first;
    return (--above)->second->next;
  }
  static Entry* FirstAboveByWalk(Registry& registry, int priority) {
    Entry* entry = registry.first;
    while (entry != nullptr && entry->priority <= priority) entry = entry->next;
    return entry;
  }

  // Before `next`, or at the end for null. Placed before the first entry
  // above its priority, the entry descends from neither neighbour.
  static void Link(Registry& registry, Entry* entry, Entry* next) {
    entry->next = next;
    entry->previous = next != nullptr ? next->previous : registry.last;
    (entry->previous != nullptr ? entry->previous->next : registry.first) = entry;
    (next != nullptr ? next->previous : registry.last) = entry;
  }
  static void Unlink(Registry& registry, Entry* entry) {
    (entry->previous != nullptr ? entry->previous->next : registry.first) = entry->next;
    (entry->next != nullptr ? entry->next->previous : registry.last) = entry->previous;
    entry->previous = entry->next = nullptr;
  }

  static void NoteLastOfPriority(Registry& registry, Entry* entry) {
    if (entry->next == nullptr || entry->next->priority != entry->priority)
      registry.lastOfPriority[entry->priority] = entry;
  }
  // The entry leaves its priority's group (list in order).
  static void ForgetLastOfPriority(Registry& registry, Entry* entry) {
    auto found = registry.lastOfPriority.find(entry->priority);
    if (found == registry.lastOfPriority.end() || found->second != entry) return;
    if (entry->previous != nullptr && entry->previous->priority == entry->priority)
      found->second = entry->previous;
    else
      registry.lastOfPriority.erase(found);
  }
  static void RebuildLastOfPriority(Registry& registry) {
    registry.lastOfPriority.clear();
    for (Entry* entry = registry.first; entry != nullptr; entry = entry->next)
      registry.lastOfPriority[entry->priority] = entry;
    registry.lastOfPriorityStale = false;
  }
  // The map's nodes are allocated: a removal that brings the order back
  // leaves the rebuilding to the next change that may allocate.
  static void CatchUpLastOfPriority(Registry& registry) {
    if (registry.inversions == 0 && registry.lastOfPriorityStale) RebuildLastOfPriority(registry);
  }

  static void Release(Entry* entry) {
    if (--entry->holders == 0) delete entry;
  }
  static void ReleaseAll(const std::vector<Entry*>& snapshot) {
    for (Entry* entry : snapshot) Release(entry);
  }

  static void RemoveLocked(Registry& registry, Listener* listener) {
    Entry* entry = listener->m_registration;
    if (entry == nullptr) return;
    listener->m_registration = nullptr;
    const bool inOrder = registry.inversions == 0;
    Entry* previous = entry->previous;
    Entry* next = entry->next;
    if (inOrder && !registry.lastOfPriorityStale)
      ForgetLastOfPriority(registry, entry);
    else
      registry.inversions -= Descends(previous, entry) + Descends(entry, next);
    Unlink(registry, entry);
    --registry.count;
    entry->listener = nullptr;
    Release(entry);
    if (!inOrder) {
      registry.inversions += Descends(previous, next);
      if (registry.inversions == 0) registry.lastOfPriorityStale = true;
    }
  }

  static void EndCall(Registry& registry, const Listener* listener) {
    registry.dispatching.store(false);
    // Nested calls end first: the call to end is the latest of this thread.
    for (size_t i = registry.calls.size(); i-- > 0;)
      if (registry.calls[i].listener == listener && registry.calls[i].thread == std::this_thread::get_id()) {
        registry.calls.erase(registry.calls.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
    if (registry.waiting != 0) registry.callEnded.notify_all();
  }

  static bool IsCalledElsewhere(Registry& registry, const Listener* listener) {
    for (const Call& call : registry.calls)
      if (call.listener == listener && call.thread != std::this_thread::get_id()) return true;
    return false;
  }

  // A listener destroyed on one thread while another thread is calling it
  // would be used after its end, so detaching waits for such calls.
  static void Detach(Listener* listener) {
    Registry* found = Find();
    if (found == nullptr) return;
    Registry& registry = *found;
    CScopedLock lock(registry.lock);
    RemoveLocked(registry, listener);
    if (!IsCalledElsewhere(registry, listener)) return;
    ++registry.waiting;
    while (IsCalledElsewhere(registry, listener)) registry.callEnded.wait(registry.lock);
    --registry.waiting;
  }
};
