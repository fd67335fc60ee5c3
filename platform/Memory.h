#pragma once

namespace Platform {

// Has the C runtime give a large block back to the system as soon as it is
// freed, and the free space at the end of its heaps once it grows past a few
// megabytes. Left to itself it raises its bound for "large" to the largest
// block freed so far, after which such blocks come from its heaps, whose
// freed memory stays with the process: a 20 MB message read once would keep
// its memory for the rest of the run. Called once, at start.
void ReturnLargeBlocksWhenFreed();

}  // namespace Platform
