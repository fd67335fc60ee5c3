#include "FailingAllocation.h"

#include <malloc.h>
#include <stdlib.h>

#include <cerrno>
#include <cstddef>

// The C library's own functions, under the names it exports them by.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);
}

namespace {

// Plain values only: the allocation functions run before any constructor,
// and on every thread.
thread_local long t_succeeding = -1;  // allocations left before they fail; -1: none fails
thread_local bool t_once = false;     // only the first of them fails
thread_local bool t_failed = false;
thread_local long t_live = 0;

bool Refused() {
  if (t_succeeding < 0) return false;
  if (t_succeeding > 0) {
    --t_succeeding;
    return false;
  }
  t_failed = true;
  if (t_once) t_succeeding = -1;
  errno = ENOMEM;
  return true;
}

void* Counted(void* block) {
  if (block != nullptr) ++t_live;
  return block;
}

}  // namespace

namespace FailingAllocation {

void FailAfter(long count) {
  t_failed = false;
  t_once = false;
  t_succeeding = count;
}

void FailOneAfter(long count) {
  FailAfter(count);
  t_once = true;
}

bool Stop() {
  t_succeeding = -1;
  return t_failed;
}

long LiveBlocks() { return t_live; }

}  // namespace FailingAllocation

extern "C" {

void* malloc(size_t size) noexcept { return Refused() ? nullptr : Counted(__libc_malloc(size)); }

void* calloc(size_t count, size_t size) noexcept { return Refused() ? nullptr : Counted(__libc_calloc(count, size)); }

void* realloc(void* block, size_t size) noexcept {
  if (block == nullptr) return malloc(size);
  if (size == 0) {
    free(block);
    return nullptr;
  }
  return Refused() ? nullptr : __libc_realloc(block, size);
}

void* memalign(size_t alignment, size_t size) noexcept {
  return Refused() ? nullptr : Counted(__libc_memalign(alignment, size));
}

void* aligned_alloc(size_t alignment, size_t size) noexcept { return memalign(alignment, size); }

int posix_memalign(void** block, size_t alignment, size_t size) noexcept {
  void* made = memalign(alignment, size);
  if (made == nullptr) return ENOMEM;
  *block = made;
  return 0;
}

void free(void* block) noexcept {
  if (block == nullptr) return;
  --t_live;
  __libc_free(block);
}

}  // extern "C"
