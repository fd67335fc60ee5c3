#pragma once

#include <atomic>
#include <list>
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

// A destroyer's place in the list, taken in two steps: made (which may throw
// std::bad_alloc, leaving nothing) before its singleton is made, and joined
// to the list, which needs no memory, once the singleton stands. A singleton
// that is made is then always registered: none is ever made whole only to
// be destroyed again, by the thread that is making it, while its instance
// pointer is still null, so that its teardown would make it anew.
class CSingletonRegistration {
 public:
  explicit CSingletonRegistration(std::unique_ptr<SingletonDestroyerBase> destroyer);
  // Deletes the destroyer unless it joined the list.
  ~CSingletonRegistration();
  CSingletonRegistration(const CSingletonRegistration&) = delete;
  CSingletonRegistration& operator=(const CSingletonRegistration&) = delete;

  // Inserts the destroyer as RegisterSingletonDestroyer does. Once only.
  void Join() noexcept;

 private:
  std::list<SingletonDestroyerBase*> m_entry;
};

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
    CSingletonRegistration registration(std::make_unique<SingletonDestroyer<T>>());
    instance = new T();
    // Registered before anyone can see it: what a thread makes after it has
    // seen this instance is then destroyed after it, as it was made after.
    registration.Join();
    SingletonInstance<T>::pointer.store(instance, std::memory_order_release);
  }
  return instance;
}
