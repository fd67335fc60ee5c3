// Files written beside older ones while the host's allocations fail at each
// position in turn: every write leaves the old file or the new one whole,
// nothing beside it, and no file open. A new file left behind by a write
// that ran out of memory would hold one of the hundred names a write of that
// file may use, and once all were held every write of it failed.
#include <gtest/gtest.h>

#include <irrlicht.h>

#include <filesystem>
#include <new>
#include <set>
#include <string>

#include "AllocationSweep.h"
#include "graphics/textures/ImageFile.h"
#include "host/script/ScriptManager.h"
#include "support/TempDirectoryTest.h"

namespace {

// Runs a chunk of script; the engines' errors and the host's own lack of
// memory end it, which is what the rounds cause.
bool RunChunk(const std::string& code) {
  try {
    // The leading "=" makes Lua show the rest of the chunk name as it stands in its messages.
    GetScriptManagerInstance()->RunScriptBuffer(code.data(), code.size(), "=test");
    return true;
  } catch (...) {
    return false;
  }
}

// Lists files and folders alike by their path below the root. A set compares equal whatever order
// the directory is walked in, but it holds names only, so the tests check contents separately.
std::set<std::string> FilesUnder(const std::string& root) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    names.insert(std::filesystem::relative(entry.path(), root).string());
  return names;
}

class SaveOutOfMemory : public TempDirectoryTest {};

}  // namespace

TEST_F(SaveOutOfMemory, ALightsSavesLeaveTheOldFileOrTheNewOneAndNothingBeside) {
  for (const char* mode : {"TEXT", "BINARY"}) {
    SCOPED_TRACE(mode);
    // Each chunk starts with this line, as it is compiled on its own. Its variables are globals,
    // like the light, which later chunks use again.
    const std::string head = "folder, mode = '" + m_root + "', '" + mode + "'\n";
    // On disk a red light, in memory a blue one.
    const std::string redOnDisk = head +
                                  "q47graphics:setEntityDiffuseColor(light, 0, '1 0 0 1')\n"
                                  "assert(q47world:save(folder, 'w', 'world.dat', mode))\n"
                                  "assert(q47world:saveEntity(light, folder .. '/light.dat', mode))\n"
                                  "q47graphics:setEntityDiffuseColor(light, 0, '0 0 1 1')\n";
    ASSERT_TRUE(RunChunk(head + "q47world:unload()\nlight = q47world:createLight()\nq47world:addLight(light)\n" +
                         redOnDisk));
    // Taken after a full save of both kinds, so the set already holds each name that a finished
    // save leaves.
    const std::set<std::string> files = FilesUnder(m_root);
    // Each save has its own pcall, so an error that the first one raises there does not keep the
    // second from running.
    const std::string saves = head +
                              "pcall(function() q47world:save(folder, 'w', 'world.dat', mode) end)\n"
                              "pcall(function() q47world:saveEntity(light, folder .. '/light.dat', mode) end)\n";
    // Loads both files back, so a torn one fails here. The copy gets an id of its own and is
    // deleted before redOnDisk saves again, which puts red on disk and blue in memory for the next
    // round.
    const std::string check = head +
                              "local red, blue = '1.00 0.00 0.00 1.00', '0.00 0.00 1.00 1.00'\n"
                              "assert(q47world:load(folder, 'w', 'world.dat'))\n"
                              "local c = q47graphics:getEntityDiffuseColor(light, 0)\n"
                              "assert(c == red or c == blue)\n"
                              "local copy = q47world:loadLight(folder .. '/light.dat', "
                              "'6ba7b810-9dad-11d1-80b4-00c04fd430c8')\n"
                              "c = q47graphics:getEntityDiffuseColor(copy, 0)\n"
                              "assert(c == red or c == blue)\n"
                              "q47world:deleteEntity(copy)\n" +
                              redOnDisk;
    bool failed = true;
    // Round 0 fails the first allocation, round 1 the second, and so on. If the saves made five,
    // rounds 0 to 4 would each fail one and round 5, with none failing, would end the loop.
    for (long succeeding = 0; failed; ++succeeding) {
      FailingAllocation::FailOneAfter(succeeding);
      // The result is not looked at: the failure may end the chunk itself, even before a save
      // starts.
      RunChunk(saves);
      // Stopped before the checks, which allocate memory themselves.
      failed = FailingAllocation::Stop();
      ASSERT_EQ(files, FilesUnder(m_root)) << "after " << succeeding << " allocations";
      ASSERT_TRUE(RunChunk(check)) << "after " << succeeding << " allocations";
    }
  }
  RunChunk("q47world:unload()");
}

TEST_F(SaveOutOfMemory, AFileCompressedOverAnOlderOneLeavesOneOfThemAndNothingBeside) {
  WriteFile("input.txt", std::string(20000, 'q'));
  const auto compressTo = [&](const std::string& output) {
    return "pcall(function() q47crypto:compressFileZLIB('" + Path("input.txt") + "', '" + Path(output) +
           "') end)\n";
  };
  // Compressed with nothing failing, this is the reference that a finished write of the same input
  // must equal byte for byte.
  ASSERT_TRUE(RunChunk(compressTo("whole.z")));
  const std::string whole = ReadFile("whole.z");
  // Plain text that differs from the compressed bytes, so the two outcomes can be told apart.
  WriteFile("packed.z", "the older output");
  const std::set<std::string> files = FilesUnder(m_root);
  const std::string compress = compressTo("packed.z");
  bool failed = true;
  for (long succeeding = 0; failed; ++succeeding) {
    FailingAllocation::FailOneAfter(succeeding);
    RunChunk(compress);
    failed = FailingAllocation::Stop();
    ASSERT_EQ(files, FilesUnder(m_root)) << "after " << succeeding << " allocations";
    const std::string output = ReadFile("packed.z");
    // The older text is written only once, before the loop; after a round that puts the new file
    // in place, later rounds replace that one.
    ASSERT_TRUE(output == "the older output" || output == whole) << "after " << succeeding << " allocations";
  }
}

TEST_F(SaveOutOfMemory, AnImageWrittenOverAnOlderOneLeavesOneOfThemAndNothingBeside) {
  // The null driver needs no window or display, yet still creates and writes images.
  irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
  ASSERT_NE(nullptr, device);
  irr::video::IVideoDriver* driver = device->getVideoDriver();
  irr::video::IImage* image =
      driver->createImage(irr::video::ECF_R8G8B8, irr::core::dimension2d<irr::u32>(64, 48));
  ASSERT_NE(nullptr, image);
  image->fill(irr::video::SColor(255, 200, 100, 50));
  ASSERT_TRUE(WriteImageFile(driver, image, Path("whole.bmp")));
  const std::string whole = ReadFile("whole.bmp");
  WriteFile("shot.bmp", "the older picture");
  const std::set<std::string> files = FilesUnder(m_root);
  const std::string shot = Path("shot.bmp");
  // Counted once the device exists and the reference is written, so descriptors the device keeps
  // open are part of the baseline.
  const long open = OpenDescriptors();
  bool failed = true;
  for (long succeeding = 0; failed; ++succeeding) {
    FailingAllocation::FailOneAfter(succeeding);
    // Running out of memory may surface as std::bad_alloc or be handled inside the call, so the
    // result is ignored. An exception of another type would fail the test.
    try {
      WriteImageFile(driver, image, shot);
    } catch (const std::bad_alloc&) {
    }
    failed = FailingAllocation::Stop();
    ASSERT_EQ(files, FilesUnder(m_root)) << "after " << succeeding << " allocations";
    const std::string output = ReadFile("shot.bmp");
    ASSERT_TRUE(output == "the older picture" || output == whole) << "after " << succeeding << " allocations";
    ASSERT_EQ(open, OpenDescriptors()) << "after " << succeeding << " allocations";
  }
  // createImage and createDevice each hand the caller a reference, given back here with the image
  // before its device.
  image->drop();
  device->drop();
}
