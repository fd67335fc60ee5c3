// The C library's allocation functions, replaced in this test program so that
// a test can make them fail on the calling thread: the host's own lack of
// memory, met at any one of its allocations in turn, without the race of a
// real address-space limit. Blocks still come from the C library.
#ifndef Q47_TESTS_OUTOFMEMORY_FAILINGALLOCATION_H
#define Q47_TESTS_OUTOFMEMORY_FAILINGALLOCATION_H

namespace FailingAllocation {

// On the calling thread, the next `count` allocations succeed and every one
// after them fails, until Stop: memory used up.
void FailAfter(long count);
// As FailAfter, but only the one allocation after them fails: a large block
// refused where smaller ones still fit.
void FailOneAfter(long count);
// Allocations succeed again; answers whether any failed since FailAfter.
bool Stop();
// Blocks the calling thread allocated, less the blocks it freed.
long LiveBlocks();

}  // namespace FailingAllocation

#endif
