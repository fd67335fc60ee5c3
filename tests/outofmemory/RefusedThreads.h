// The C library's pthread_create, replaced in this test program so that a
// test can have the system refuse new threads, as it does once no room is
// left for another thread's stack. Threads start as usual until asked.
#ifndef Q47_TESTS_OUTOFMEMORY_REFUSEDTHREADS_H
#define Q47_TESTS_OUTOFMEMORY_REFUSEDTHREADS_H

namespace RefusedThreads {

// From now on every new thread of the process is refused (EAGAIN), or none.
void Refuse(bool refused);
// How many were refused since the program began.
int CountRefused();

// Refuses new threads for its own lifetime.
struct Scope {
  Scope() { Refuse(true); }
  ~Scope() { Refuse(false); }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;
};

}  // namespace RefusedThreads

#endif
