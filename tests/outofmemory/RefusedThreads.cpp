#include "RefusedThreads.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>

namespace {

using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

std::atomic<bool> g_refused{false};
std::atomic<int> g_count{0};
Create Find() { return reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create")); }
// Found before any test runs, where the search may need memory that a test
// has made fail; or by a thread started before then.
const Create g_create = Find();

}  // namespace

namespace RefusedThreads {

void Refuse(bool refused) { g_refused.store(refused); }

int CountRefused() { return g_count.load(); }

}  // namespace RefusedThreads

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*entry)(void*),
                              void* argument) noexcept {
  if (g_refused.load()) {
    ++g_count;
    return EAGAIN;
  }
  return (g_create != nullptr ? g_create : Find())(thread, attributes, entry, argument);
}
