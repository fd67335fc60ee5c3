// Image files (screenshots) written beside the file they replace.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <string>

#include "graphics/textures/ImageFile.h"
#include "support/OpenWatch.h"
#include "support/TempDirectoryTest.h"

using namespace irr;

namespace {

using ImageFileTest = TempDirectoryTest;

// The picture is written through the file made beside the old one, never
// opened again by its name: another program may have put a pipe (which an
// open for writing waits on) or a link there meanwhile.
TEST_F(ImageFileTest, ThePictureIsWrittenThroughTheFileMadeBesideTheOldOne) {
  IrrlichtDevice* device = createDevice(video::EDT_NULL);
  ASSERT_NE(device, nullptr);
  video::IVideoDriver* driver = device->getVideoDriver();
  video::IImage* image = driver->createImage(video::ECF_R8G8B8, core::dimension2d<u32>(4, 4));
  ASSERT_NE(image, nullptr);
  image->fill(video::SColor(255, 10, 20, 30));
  for (const char* name : {"shot.png", "shot.bmp"}) {
    SCOPED_TRACE(name);
    WriteFile(name, "older");
    bool written = false;
    const int opens = TestSupport::CountOpens(m_root, std::string(name) + ".saving",
                                              [&] { written = WriteImageFile(driver, image, Path(name)); });
    EXPECT_TRUE(written);
    EXPECT_EQ(opens, 1);
    const std::string picture = ReadFile(name);
    EXPECT_TRUE(picture.substr(0, 4) == "\x89PNG" || picture.substr(0, 2) == "BM") << picture.substr(0, 8);
  }
  image->drop();
  device->drop();
}

}  // namespace
