#pragma once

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

// Takes ownership of the destroyer and inserts it before the first entry of
// greater longevity. Always true.
bool RegisterSingletonDestroyer(SingletonDestroyerBase* destroyer);

// The walk main makes: each destroyer's Destroy, then the destroyer is deleted
// and its entry removed. Singletons first used during the walk (from another
// singleton's destructor) are appended and destroyed by the same walk.
void DestroySingletons();

// Number of destroyers in the list.
unsigned GetSingletonDestroyerCount();

// The one instance pointer of singleton class T, null until first use and
// again after its destroyer ran.
template <class T>
struct SingletonInstance {
  static inline T* pointer = nullptr;
};

template <class T>
class SingletonDestroyer : public SingletonDestroyerBase {
 public:
  bool Destroy() override {
    T* instance = SingletonInstance<T>::pointer;
    if (instance == nullptr) return false;
    delete instance;
    SingletonInstance<T>::pointer = nullptr;
    return true;
  }
};

// The accessor every singleton's Get...Instance function is made of: creates
// the instance with its default construction on first use and registers its
// destroyer. A constructor that throws leaves neither instance nor destroyer.
// Takes no lock: a singleton must not be created for the first time from two
// threads at once.
template <class T>
T* GetSingleton() {
  T*& instance = SingletonInstance<T>::pointer;
  if (instance == nullptr) {
    instance = new T();
    RegisterSingletonDestroyer(new SingletonDestroyer<T>());
  }
  return instance;
}
