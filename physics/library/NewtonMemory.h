#pragma once

// Bullet's memory. Bullet takes its blocks through its aligned allocator and
// uses what it gets unchecked (its objects are built into the block in
// place): the library gives it, from the start of the program on, an
// allocator that throws std::bad_alloc when the C library has no memory
// left, so that a creation fails as any other allocation of the library does.

struct NewtonBlock;

// While one lives on a thread, the blocks that Bullet takes on that thread
// are noted. Left by an exception, it frees those still held: what Bullet's
// half-built objects had taken, which no destructor reaches. Left otherwise,
// it forgets them. Only around the making of objects that nothing outside it
// holds yet, and declared before their owners, so that the owners free what
// they hold first; scopes nest.
class NewtonAllocationScope {
 public:
  NewtonAllocationScope();
  ~NewtonAllocationScope();
  NewtonAllocationScope(const NewtonAllocationScope&) = delete;
  NewtonAllocationScope& operator=(const NewtonAllocationScope&) = delete;

  void Note(NewtonBlock* block);
  void Forget(NewtonBlock* block);

 private:
  NewtonAllocationScope* m_outer;
  NewtonBlock* m_blocks = nullptr;
  int m_exceptions;
};
