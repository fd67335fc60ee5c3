#pragma once

#include <cstddef>

namespace Platform {

// Has the C runtime give a large block back to the system as soon as it is
// freed, and the free space at the end of its heaps once it grows past a few
// megabytes. Left to itself it raises its bound for "large" to the largest
// block freed so far, after which such blocks come from its heaps, whose
// freed memory stays with the process: a 20 MB message read once would keep
// its memory for the rest of the run. Called once, at start.
void ReturnLargeBlocksWhenFreed();

// Gives the free space at the end of the C runtime's heaps back to the
// system now, however small: for when memory ran out, and what was freed
// since is room others need (the bound above keeps up to a few megabytes).
void ReturnFreeHeapEnd();

// The size from which a freed block goes straight back among the C
// runtime's free space, where it joins its neighbours and the heap's free
// end: smaller ones stay in a cache of the thread that freed them, for
// its next block of that size, and hold their place in the heap.
constexpr size_t kSmallestUncachedBlock = 1040;

// The size of the system's large pages, where it has them.
constexpr size_t kLargePageSize = 2 << 20;

// A block of `size` bytes (a multiple of kLargePageSize) straight from the
// system, in large pages where it gives them: filled at once, it costs one
// page fault for each large page rather than for each small one, which is
// most of what filling fresh memory costs. nullptr when there is no room.
void* MapLargeBlock(size_t size) noexcept;
// Gives a block MapLargeBlock made back to the system.
void UnmapLargeBlock(void* block, size_t size) noexcept;

}  // namespace Platform
