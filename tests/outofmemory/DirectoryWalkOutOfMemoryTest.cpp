// Folder walks that find no memory for a name part-way (a load's search
// paths list every folder on them) close the folders they opened: each one
// lost would hold a descriptor for the rest of the process.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <vector>

#include "AllocationSweep.h"
#include "platform/DirectoryTree.h"
#include "platform/FileSystem.h"
#include "support/TempDirectoryTest.h"

namespace {

class DirectoryWalkOutOfMemory : public TempDirectoryTest {
 protected:
  void MakeTree() {
    for (const char* name : {"tree/a.txt", "tree/b.txt", "tree/sub/c.txt", "tree/sub/deeper/d.txt"}) WriteFile(name);
  }
  // Runs `walk` with each of its allocations failing in turn, the tree made
  // anew before each run; no descriptor stays open after any of them.
  void FailEachAllocationOf(const std::function<void()>& walk) {
    const long open = OpenDescriptors();
    long succeeding = 0;
    bool failed = true;
    while (failed) {
      MakeTree();
      FailingAllocation::FailOneAfter(succeeding);
      try {
        walk();
      } catch (const std::bad_alloc&) {
      }
      failed = FailingAllocation::Stop();
      ASSERT_EQ(OpenDescriptors(), open) << "after " << succeeding << " allocations";
      ++succeeding;
    }
    EXPECT_GT(succeeding, 1);
  }
};

}  // namespace

TEST_F(DirectoryWalkOutOfMemory, AListingClosesItsFolder) {
  std::vector<Platform::DirectoryEntry> entries;
  FailEachAllocationOf([&] { Platform::ListDirectory(Path("tree"), entries); });
  EXPECT_EQ(entries.size(), 5u);  // a.txt, b.txt, sub, "." and ".."
}

TEST_F(DirectoryWalkOutOfMemory, ARemovalClosesEveryFolderOfTheTree) {
  FailEachAllocationOf([&] { Platform::RemoveDirectoryTree(Path("tree")); });
  EXPECT_FALSE(std::filesystem::exists(Path("tree")));
}
