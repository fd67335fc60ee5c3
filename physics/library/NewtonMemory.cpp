#include "physics/library/NewtonMemory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <new>

// In front of every block handed to Bullet.
struct NewtonBlock {
  void* base;  // what the C library gave
  NewtonAllocationScope* scope;
  NewtonBlock* previous;
  NewtonBlock* next;
};

namespace {

thread_local NewtonAllocationScope* t_scope = nullptr;

void* AllocateForBullet(size_t size, int alignment) {
  size_t align = alignment > 16 ? static_cast<size_t>(alignment) : 16;
  // A power of two, as Bullet asks for.
  if ((align & (align - 1)) != 0) align = 16;
  const size_t extra = sizeof(NewtonBlock) + align - 1;
  if (size > SIZE_MAX - extra) throw std::bad_alloc();
  void* base = std::malloc(size + extra);
  if (!base) throw std::bad_alloc();
  const uintptr_t start = (reinterpret_cast<uintptr_t>(base) + sizeof(NewtonBlock) + align - 1) & ~(align - 1);
  NewtonBlock* block = reinterpret_cast<NewtonBlock*>(start) - 1;
  block->base = base;
  block->scope = nullptr;
  block->previous = block->next = nullptr;
  if (t_scope) t_scope->Note(block);
  return reinterpret_cast<void*>(start);
}

void FreeForBullet(void* memory) {
  if (!memory) return;
  NewtonBlock* block = static_cast<NewtonBlock*>(memory) - 1;
  if (block->scope) block->scope->Forget(block);
  std::free(block->base);
}

// Before main: no block of Bullet's may come from its own allocator and go
// back to this one. The world's creation uses this file, which keeps it in
// every program that makes worlds.
[[maybe_unused]] const bool s_installed = [] {
  btAlignedAllocSetCustomAligned(&AllocateForBullet, &FreeForBullet);
  return true;
}();

}  // namespace

NewtonAllocationScope::NewtonAllocationScope() : m_outer(t_scope), m_exceptions(std::uncaught_exceptions()) {
  t_scope = this;
}

NewtonAllocationScope::~NewtonAllocationScope() {
  t_scope = m_outer;
  const bool failed = std::uncaught_exceptions() > m_exceptions;
  while (NewtonBlock* block = m_blocks) {
    Forget(block);
    if (failed) std::free(block->base);
  }
}

void NewtonAllocationScope::Note(NewtonBlock* block) {
  block->scope = this;
  block->previous = nullptr;
  block->next = m_blocks;
  if (m_blocks) m_blocks->previous = block;
  m_blocks = block;
}

void NewtonAllocationScope::Forget(NewtonBlock* block) {
  if (block->previous)
    block->previous->next = block->next;
  else
    m_blocks = block->next;
  if (block->next) block->next->previous = block->previous;
  block->scope = nullptr;
  block->previous = block->next = nullptr;
}
