#include "core/Singleton.h"

#include <list>

// Never destroyed, so that it is still there for singletons first used while
// static objects are torn down.
static std::list<SingletonDestroyerBase*>& Destroyers() {
  static auto* destroyers = new std::list<SingletonDestroyerBase*>;
  return *destroyers;
}

bool RegisterSingletonDestroyer(SingletonDestroyerBase* destroyer) {
  std::list<SingletonDestroyerBase*>& destroyers = Destroyers();
  auto it = destroyers.begin();
  while (it != destroyers.end() && (*it)->Longevity() <= destroyer->Longevity()) ++it;
  destroyers.insert(it, destroyer);
  return true;
}

void DestroySingletons() {
  std::list<SingletonDestroyerBase*>& destroyers = Destroyers();
  for (auto it = destroyers.begin(); it != destroyers.end();) {
    SingletonDestroyerBase* destroyer = *it;
    destroyer->Destroy();
    delete destroyer;
    it = destroyers.erase(it);
  }
  // Left over only by a destroyer registered, during the walk, before the one
  // being run.
  for (SingletonDestroyerBase* destroyer : destroyers) {
    destroyer->Destroy();
    delete destroyer;
  }
  destroyers.clear();
}

unsigned GetSingletonDestroyerCount() { return static_cast<unsigned>(Destroyers().size()); }
