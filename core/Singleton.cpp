#include "core/Singleton.h"

#include <list>
#include <memory>
#include <mutex>

// Never destroyed, so that it is still there for singletons first used while
// static objects are torn down.
static std::list<SingletonDestroyerBase*>& Destroyers() {
  static auto* destroyers = new std::list<SingletonDestroyerBase*>;
  return *destroyers;
}

// Two threads may each make a singleton of their own at once (the network's
// worker its banned list while a script starts the graphics): the list they
// both join is guarded. Held for the list alone, never around a destroyer.
static std::mutex& DestroyersLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

bool RegisterSingletonDestroyer(SingletonDestroyerBase* destroyer) {
  CSingletonRegistration registration{std::unique_ptr<SingletonDestroyerBase>(destroyer)};
  registration.Join();
  return true;
}

CSingletonRegistration::CSingletonRegistration(std::unique_ptr<SingletonDestroyerBase> destroyer) {
  // What Join takes, made here if this is the process's first registration.
  Destroyers();
  DestroyersLock();
  m_entry.push_back(destroyer.get());
  destroyer.release();
}

CSingletonRegistration::~CSingletonRegistration() {
  for (SingletonDestroyerBase* destroyer : m_entry) delete destroyer;
}

void CSingletonRegistration::Join() noexcept {
  SingletonDestroyerBase* destroyer = m_entry.front();
  std::lock_guard<std::mutex> guard(DestroyersLock());
  std::list<SingletonDestroyerBase*>& destroyers = Destroyers();
  auto it = destroyers.begin();
  while (it != destroyers.end() && (*it)->Longevity() <= destroyer->Longevity()) ++it;
  destroyers.splice(it, m_entry);
}

void DestroySingletons() {
  std::list<SingletonDestroyerBase*>& destroyers = Destroyers();
  std::unique_lock<std::mutex> lock(DestroyersLock());
  for (auto it = destroyers.begin(); it != destroyers.end();) {
    SingletonDestroyerBase* destroyer = *it;
    // A destroyer may make a singleton, which registers itself.
    lock.unlock();
    destroyer->Destroy();
    delete destroyer;
    lock.lock();
    it = destroyers.erase(it);
  }
  // Left over only by a destroyer registered, during the walk, before the one
  // being run.
  std::list<SingletonDestroyerBase*> left;
  left.swap(destroyers);
  lock.unlock();
  for (SingletonDestroyerBase* destroyer : left) {
    destroyer->Destroy();
    delete destroyer;
  }
}

unsigned GetSingletonDestroyerCount() {
  std::lock_guard<std::mutex> guard(DestroyersLock());
  return static_cast<unsigned>(Destroyers().size());
}
