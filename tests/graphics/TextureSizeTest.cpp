// Texture sizes on the software renderer, which fits every texture to powers
// of two no larger than its image: the original size stays the image's, or
// the size the texture was made with.
#include "GraphicsTestSupport.h"

using namespace GraphicsTest;
using namespace irr;

namespace {

using SoftwareTextureTest = SoftwareTest;

struct SizeCase {
  u32 width, height;
  const char* fitted;
  std::string Original() const { return std::to_string(width) + " " + std::to_string(height); }
};

}  // namespace

TEST_F(SoftwareTextureTest, OriginalSizeIsTheImageFiles) {
  const SizeCase cases[] = {{28, 28, "16 16"}, {256, 640, "256 512"}, {64, 32, "64 32"}};
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.Original());
    const std::string path = ScratchPath("image" + std::to_string(c.width) + "x" + std::to_string(c.height) + ".png");
    video::IImage* image = Driver()->createImage(video::ECF_A8R8G8B8, core::dimension2d<u32>(c.width, c.height));
    image->fill(video::SColor(255, 40, 80, 120));
    ASSERT_TRUE(Driver()->writeImageToFile(image, path.c_str()));
    image->drop();
    video::ITexture* texture = engine->GetTexture(path);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(c.fitted, engine->GetTextureSize(texture).ToString());
    EXPECT_EQ(c.Original(), engine->GetTextureOriginalSize(texture).ToString());
    EXPECT_EQ(c.Original(), engine->GetTextureOriginalSize(texture).ToString());
  }
  // Textures go with the cache; one loaded again is measured again.
  engine->ClearCache();
  EXPECT_EQ("28 28", engine->GetTextureOriginalSize(engine->GetTexture(ScratchPath("image28x28.png"))).ToString());
}

TEST_F(SoftwareTextureTest, OriginalSizeOfAMadeTextureIsTheSizeItWasMadeWith) {
  const SizeCase cases[] = {{28, 28, "16 16"}, {300, 20, "256 16"}};
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.Original());
    const std::string name = "made " + c.Original();
    ASSERT_TRUE(engine->CreateTexture(name, CPoint2f(static_cast<float>(c.width), static_cast<float>(c.height)), 3));
    video::ITexture* made = engine->GetTexture(name);
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(c.fitted, engine->GetTextureSize(made).ToString());
    EXPECT_EQ(c.Original(), engine->GetTextureOriginalSize(made).ToString());
  }
}
