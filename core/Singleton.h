#pragma once

#include <atomic>
#include <memory>
#include <mutex>

// The process-wide engines and services exist once and are created on first
// use. Creating one registers a destroyer in one process-wide list, kept in
// ascending longevity (equal longevities in order of registration); at the end
// of an ordinary run main destroys them by walking that list from its front,
// so with every destroyer reporting longevity 0 the oldest singleton goes
// first.

class SingletonDestroyerBase {
 public:
  virtual ~SingletonDestroyerBase() = default;
  // Destroys the singleton this destroyer stands for; false when there was
  // none.
  virtual bool Destroy() = 0;
  virtual int Longevity() const { return 0; }
};

// Takes ownership of the destroyer (deleting it if the insertion fails) and
// inserts it before the first entry of greater longevity. Always true.
bool RegisterSingletonDestroyer(SingletonDestroyerBase* destroyer);

// The walk main makes: each destroyer's Destroy, then the destroyer is deleted
// and its entry removed. Singletons first used during the walk (from another
// singleton's destructor) are appended and destroyed by the same walk.
void DestroySingletons();

// Number of destroyers in the list.
unsigned GetSingletonDestroyerCount();

// The one instance pointer of singleton class T, null until first use and
// again after its destroyer ran. Atomic: any thread may look an engine up
// (a script thread's modules as they end) while another makes it.
template <class T>
struct SingletonInstance {
  static inline std::atomic<T*> pointer{nullptr};
  // Held only while T is being made. One per class, so that a thread making
  // one singleton never waits behind the making of another: a constructor may
  // itself make other singletons, or take locks that a thread first asking
  // for some other singleton holds. Constant-initialised, so it is there for
  // singletons made while static objects are built.
  static inline std::mutex creation;
};

template <class T>
class SingletonDestroyer : public SingletonDestroyerBase {
 public:
  bool Destroy() override {
    T* instance = SingletonInstance<T>::pointer.load();
    if (instance == nullptr) return false;
    delete instance;
    SingletonInstance<T>::pointer.store(nullptr);
    return true;
  }
};

// The existing instance, or null; makes nothing.
template <class T>
T* FindSingleton() {
  return SingletonInstance<T>::pointer.load(std::memory_order_acquire);
}

// The accessor every singleton's Get...Instance function is made of: creates
// the instance with its default construction on first use and registers its
// destroyer. A constructor that throws leaves neither instance nor destroyer.
// Threads that ask for the same singleton for the first time at once get the
// one instance: one of them makes it while the others wait. A constructor must
// therefore not take a lock that a caller may hold while it asks (the world
// manager's accessor takes the world lock first), nor wait for another thread
// that asks for the same singleton.
template <class T>
T* GetSingleton() {
  if (T* instance = FindSingleton<T>()) return instance;
  std::lock_guard<std::mutex> making(SingletonInstance<T>::creation);
  T* instance = SingletonInstance<T>::pointer.load(std::memory_order_relaxed);
  if (instance == nullptr) {
    std::unique_ptr<T> made(new T());
    // Registered before anyone can see it: what a thread makes after it has
    // seen this instance is then destroyed after it, as it was made after.
    RegisterSingletonDestroyer(new SingletonDestroyer<T>());
    instance = made.release();
    SingletonInstance<T>::pointer.store(instance, std::memory_order_release);
  }
  return instance;
}
