// The system skin's state on the null driver: activation and what it copies,
// deactivation, the GUI alpha, images and the "Skin{" record.
#include "GuiTestSupport.h"
#include "gui/ScreenUnits.h"
#include "gui/controls/GuiTabControl.h"
#include "gui/skin/GuiSkin.h"

#include <limits>

using namespace GuiTest;
using namespace irr;
using namespace irr::gui;
using GraphicsTest::ErrorOf;

namespace {

// Start of a text-form file with a placeholder for the version, so that one string can serve files
// of different versions.
const std::string kSkinHeader = "Q47GUI\nVersion{\n\t-Version %VERSION%\n}\n";

// Adds shortcuts for writing a GUI file by hand, putting a named texture into the driver's cache
// and reaching the skin from both sides. Settings() is the manager's own skin record and
// Installed() is what the engine draws with; the two can differ, and several tests depend on that.
class GuiSkinTest : public GuiFileFixture {
 protected:
  // A file of that version whose "Gui{" record holds `body`.
  void WriteGui(const std::string& name, int version, const std::string& body) {
    std::string header = kSkinHeader;
    // 9 is the length of the placeholder, so version 1010 turns the line into "-Version 1010".
    header.replace(header.find("%VERSION%"), 9, std::to_string(version));
    WriteFile(name, header + "Gui{\n" + body + "\n}\n");
  }
  // A texture in the null driver's cache under that name.
  video::ITexture* Texture(const std::string& name) {
    video::IImage* image = Driver()->createImage(video::ECF_A8R8G8B8, core::dimension2d<u32>(16, 16));
    video::ITexture* texture = Driver()->addTexture(name.c_str(), image);
    // createImage hands over a reference that the caller must drop. The texture is returned
    // without one, because the driver's cache owns it.
    image->drop();
    return texture;
  }
  CGuiSkinSettings& Settings() { return gui->GetSkin(); }
  IGUISkin* Installed() { return env->getSkin(); }
};

// The engine's standard skin as a fresh one has it, with every alpha 255.
IGUISkin* StandardSkin(IGUIEnvironment* env) {
  // The new skin comes with a reference for the caller, who has to drop it.
  IGUISkin* skin = env->createSkin(EGST_WINDOWS_METALLIC);
  for (int i = 0; i < EGDC_COUNT; ++i) {
    video::SColor c = skin->getColor(static_cast<EGUI_DEFAULT_COLOR>(i));
    // Activation makes the GUI opaque, so the reference skin needs alpha 255 as well or the
    // colours would differ in that byte alone.
    c.setAlpha(255);
    skin->setColor(static_cast<EGUI_DEFAULT_COLOR>(i), c);
  }
  return skin;
}

}  // namespace

// Before activation there is no skin object to hold values. Setters are accepted without effect,
// getters return zeros or empty text, and the engine keeps its own skin.
TEST_F(GuiSkinTest, InactiveSettingsAnswerZerosAndIgnoreChanges) {
  EXPECT_FALSE(gui->IsSkinActive());
  Texture("tile");
  Settings().SetImage(5, "tile");
  Settings().SetDefaultColor(2, CColor(1, 0, 0, 1));
  Settings().SetDefaultSize(7, 99);
  EXPECT_EQ("0.00 0.00 0.00 0.00", Settings().GetDefaultColor(2).ToString());
  EXPECT_EQ(0, Settings().GetDefaultSize(7));
  EXPECT_EQ(L"", Settings().GetDefaultText(0));
  std::map<int32_t, video::ITexture*> images;
  Settings().GetImages(images);
  EXPECT_TRUE(images.empty());
  EXPECT_EQ(nullptr, dynamic_cast<CGuiSkin*>(Installed()));
}

// Compares colours, sizes, texts and icons slot by slot with a fresh engine skin, because a slot
// left uncopied would show up only in the controls that use it.
TEST_F(GuiSkinTest, ActivationCopiesEverySlotOfTheStandardSkin) {
  gui->ActivateSkin();
  ASSERT_TRUE(gui->IsSkinActive());
  CGuiSkin* skin = Settings().GetSkinObject();
  ASSERT_EQ(skin, Installed());
  IGUISkin* standard = StandardSkin(env);
  for (int i = 0; i < EGDC_COUNT; ++i)
    EXPECT_EQ(standard->getColor(EGUI_DEFAULT_COLOR(i)).color, skin->getColor(EGUI_DEFAULT_COLOR(i)).color) << i;
  for (int i = 0; i < EGDS_COUNT; ++i)
    EXPECT_EQ(standard->getSize(EGUI_DEFAULT_SIZE(i)), skin->getSize(EGUI_DEFAULT_SIZE(i))) << i;
  for (int i = 0; i < EGDT_COUNT; ++i)
    EXPECT_STREQ(standard->getDefaultText(EGUI_DEFAULT_TEXT(i)), skin->getDefaultText(EGUI_DEFAULT_TEXT(i))) << i;
  for (int i = 0; i < EGDI_COUNT; ++i)
    EXPECT_EQ(standard->getIcon(EGUI_DEFAULT_ICON(i)), skin->getIcon(EGUI_DEFAULT_ICON(i))) << i;
  EXPECT_NE(nullptr, skin->getSpriteBank());
  EXPECT_EQ(env->getBuiltInFont(), skin->getFont());
  EXPECT_EQ(env->getBuiltInFont(), skin->getFont(EGDF_TOOLTIP));
  // Script colour 15 and 16 are the engine's scroll bar and window colours.
  const video::SColor window = standard->getColor(EGDC_WINDOW);
  // Colour bytes are divided by 255 to match the fractions used by scripts. Comparing the texts
  // allows for rounding, since they carry two decimals.
  EXPECT_EQ(CColor(window.getRed() / 255.0f, window.getGreen() / 255.0f, window.getBlue() / 255.0f, 1).ToString(),
            Settings().GetDefaultColor(16).ToString());
  standard->drop();
}

// Activation is a reset, not just a switch: colours and images set earlier are gone afterwards.
// Code that wants to keep its changes must not activate a second time.
TEST_F(GuiSkinTest, ActivatingAgainStartsFromTheStandardLook) {
  gui->ActivateSkin();
  const std::string face = Settings().GetDefaultColor(2).ToString();
  Settings().SetDefaultColor(2, CColor(1, 0, 0, 1));
  Texture("tile");
  Settings().SetImage(5, "tile");
  EXPECT_EQ("1.00 0.00 0.00 1.00", Settings().GetDefaultColor(2).ToString());
  gui->ActivateSkin();
  EXPECT_EQ(face, Settings().GetDefaultColor(2).ToString());
  std::map<int32_t, video::ITexture*> images;
  Settings().GetImages(images);
  EXPECT_TRUE(images.empty());
}

// Two states are kept apart here: which skin the engine draws with, and whether settings are held.
// After deactivation the standard skin is installed and opaque, yet IsSkinActive is still true and
// the size set before can be read.
TEST_F(GuiSkinTest, DeactivationShowsTheStandardSkinButKeepsTheSettings) {
  gui->ActivateSkin();
  Settings().SetDefaultSize(7, 33);
  gui->SetGuiAlpha(0.5f);
  gui->DeactivateSkin();
  EXPECT_EQ(nullptr, dynamic_cast<CGuiSkin*>(Installed()));
  EXPECT_TRUE(gui->IsSkinActive());
  EXPECT_EQ(33, Settings().GetDefaultSize(7));
  EXPECT_EQ(1.0f, gui->GetGuiAlpha());
}

// The alpha is multiplied by 255, cut to an integer and reduced to its low byte. So 0.5 gives 127,
// 1.5 gives 382 and wraps to 126, -0.5 gives -127 and wraps to 129, and NaN counts as 0.
TEST_F(GuiSkinTest, GuiAlphaGoesToEveryColourOfTheInstalledSkin) {
  struct Case {
    float alpha;
    u32 byte;
  } cases[] = {{0.5f, 127}, {0.0f, 0}, {1.0f, 255}, {1.5f, 382 & 0xFF}, {-0.5f, static_cast<u32>(-127) & 0xFF},
               {std::nanf(""), 0}};
  // The standard skin has to come first, as activation installs the system skin for the remainder
  // of the test.
  for (bool system : {false, true}) {
    if (system) gui->ActivateSkin();
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.alpha) + (system ? " system" : " standard"));
      gui->SetGuiAlpha(c.alpha);
      for (int i = 0; i < EGDC_COUNT; ++i) EXPECT_EQ(c.byte, Installed()->getColor(EGUI_DEFAULT_COLOR(i)).getAlpha());
      // The getter works back from the stored byte, so 0.5 is read as 127/255, about 0.498.
      // Comparing it with the value that was set would fail.
      EXPECT_EQ(c.byte / 255.0f, gui->GetGuiAlpha());
    }
  }
  // Activation sets it back to opaque.
  gui->SetGuiAlpha(0.5f);
  gui->ActivateSkin();
  EXPECT_EQ(1.0f, gui->GetGuiAlpha());
}

// The engine's COUNT values are one past the last valid index. Writing there must change nothing,
// and reading gives zero or an empty text instead of memory behind the arrays.
TEST_F(GuiSkinTest, EngineIndexesPastTheCountsAnswerDefaults) {
  gui->ActivateSkin();
  CGuiSkin* skin = Settings().GetSkinObject();
  skin->setColor(EGDC_COUNT, video::SColor(0xFFFFFFFF));
  skin->setSize(EGDS_COUNT, 5);
  skin->setDefaultText(EGDT_COUNT, L"x");
  EXPECT_EQ(0u, skin->getColor(EGDC_COUNT).color);
  EXPECT_EQ(0, skin->getSize(EGDS_COUNT));
  EXPECT_STREQ(L"", skin->getDefaultText(EGDT_COUNT));
  EXPECT_EQ(0u, skin->getIcon(EGDI_COUNT));
  // Settings indexes outside the script ranges reach the same defaults.
  EXPECT_EQ("0.00 0.00 0.00 0.00", Settings().GetDefaultColor(17).ToString());
  EXPECT_EQ(0, Settings().GetDefaultSize(-1));
}

// A damaged file or a script may give any 32-bit size; controls add and
// double sizes, so they are held within the screen's pixel range.
TEST_F(GuiSkinTest, SizesFarOutAreHeldWithinTheScreenAndControlsLayOutWithThem) {
  gui->ActivateSkin();
  const struct {
    int32_t size, held;
  } cases[] = {{2130706454, kMaxScreenPixel},
               {std::numeric_limits<int32_t>::max(), kMaxScreenPixel},
               {std::numeric_limits<int32_t>::min(), -kMaxScreenPixel},
               {kMaxScreenPixel, kMaxScreenPixel},
               {-40, -40}};
  // Values beyond the limit are pulled to the nearest end, while ordinary negative sizes such as
  // -40 pass unchanged. Without the limit, doubling 2130706454 in a layout would overflow 32 bits.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    Settings().SetDefaultSize(7, c.size);
    EXPECT_EQ(c.held, Settings().GetDefaultSize(7));
    // The tab control takes its height from the button height.
    CGuiTabControl* tabs = gui->AddTabControl(6, CRect4f(0.1f, 0.5f, 0.9f, 0.9f), true, true);
    tabs->addTab(L"first");
    tabs->addTab(L"second");
    env->drawAll();
    // The control starts at pixel (80, 300), so the screen corner lies on none of its tabs,
    // whatever button height was set.
    EXPECT_EQ(-1, tabs->getTabAt(0, 0));
    tabs->remove();
  }
}

// The skin must hold its own reference to an image: after the cache is cleared the texture's name
// can still be read. A texture that cannot be found is not stored, which leaves one entry instead
// of two.
TEST_F(GuiSkinTest, ImagesOutliveTheTextureCacheAndZeroSizedOnesAreSkipped) {
  gui->ActivateSkin();
  // The null driver's textures have no pixels: tiling them must end.
  Texture("tile");
  Settings().SetImage(7, "tile");
  Settings().SetImage(8, "no such texture");
  std::map<int32_t, video::ITexture*> images;
  Settings().GetImages(images);
  ASSERT_EQ(1u, images.size());
  engine->ClearCache();
  EXPECT_STREQ("tile", images[7]->getName().getPath().c_str());
  // Images are looked up by element id, so the button gets id 7 to make drawing reach the image
  // stored under 7.
  IGUIButton* button = env->addButton(core::rect<s32>(0, 0, 40, 20), root, 7);
  env->drawAll();
  // A drawing call without an element has no image to look up.
  Settings().GetSkinObject()->draw3DButtonPaneStandard(nullptr, core::rect<s32>(0, 0, 40, 20));
  button->remove();
  Settings().ClearImage(7);
  // The map still holds the entry from the first call, so an empty result also shows that
  // GetImages replaces the contents and does not merely add to them.
  Settings().GetImages(images);
  EXPECT_TRUE(images.empty());
}

// The skin belongs to the device's environment and has to go with it. A new device starts
// inactive, so settings do not carry over and the skin must be activated again.
TEST_F(GuiSkinTest, DestroyingTheDeviceReleasesTheSkin) {
  gui->ActivateSkin();
  Texture("tile");
  Settings().SetImage(7, "tile");
  engine->Destroy();
  EXPECT_FALSE(gui->IsSkinActive());
  ASSERT_TRUE(InitNull(800, 600));
  EXPECT_FALSE(gui->IsSkinActive());
}

// Saves an active skin as text and as binary, releases it, loads it and compares. The second save
// must match the first byte for byte, which also covers values that are not read back one by one.
TEST_F(GuiSkinTest, ActiveSkinRoundTripsInBothForms) {
  for (bool text : {true, false}) {
    SCOPED_TRACE(text);
    gui->ActivateSkin();
    Settings().SetDefaultColor(0, CColor(0.2f, 0.4f, 0.6f, 0.8f));
    Settings().SetDefaultColor(16, CColor(1, 0, 0, 1));
    Settings().SetDefaultSize(7, 31);
    Settings().SetDefaultText(0, L"Fine");
    Settings().SetDefaultText(3, L"Not at all");
    Texture("tile");
    Settings().SetImage(9, "tile");
    // Size 8 is not part of the file. It is changed by 5 on purpose, and after loading it must be
    // back at the standard value remembered here.
    const s32 standard8 = Installed()->getSize(EGDS_TEXT_DISTANCE_X);
    Settings().SetDefaultSize(8, standard8 + 5);
    gui->SetGuiAlpha(0.5f);
    // Read after the alpha was set, because that overwrites the alpha of each colour; the 0.8
    // given above is no longer in it.
    const std::string colour0 = Settings().GetDefaultColor(0).ToString();
    // Deactivated, the hidden skin is still what is saved.
    gui->DeactivateSkin();
    // Deactivation reset the alpha to 1, so it is set again for the file to carry 0.5.
    gui->SetGuiAlpha(0.5f);
    ASSERT_TRUE(gui->Save(Path("skin"), text));
    gui->DeactivateSkin();
    // Without this the old skin object would still hold the values, and the comparisons could pass
    // even if loading restored nothing.
    Settings().ReleaseSkin();
    ASSERT_TRUE(gui->Load(Path("skin")));
    ASSERT_TRUE(gui->IsSkinActive());
    EXPECT_EQ(Settings().GetSkinObject(), Installed());
    EXPECT_EQ(colour0, Settings().GetDefaultColor(0).ToString());
    EXPECT_EQ(31, Settings().GetDefaultSize(7));
    EXPECT_EQ(standard8, Settings().GetDefaultSize(8));
    EXPECT_EQ(L"Fine", Settings().GetDefaultText(0));
    EXPECT_EQ(L"Not at all", Settings().GetDefaultText(3));
    EXPECT_EQ(env->getBuiltInFont(), Settings().GetFont());
    // Adding 0.5 before the cast rounds to the nearest integer, so a float slightly below 127 does
    // not become 126.
    EXPECT_EQ(127, static_cast<int>(gui->GetGuiAlpha() * 255 + 0.5f));
    std::map<int32_t, video::ITexture*> images;
    Settings().GetImages(images);
    ASSERT_EQ(1u, images.count(9));
    ASSERT_TRUE(gui->Save(Path("again"), text));
    EXPECT_EQ(ReadFile("skin.q47gui"), ReadFile("again.q47gui"));
    gui->Clear();
  }
}

// Fixes the text layout, tabs and blank lines included, since files are read key by key in order.
// An inactive skin writes just its flag and the alpha.
TEST_F(GuiSkinTest, TextLayoutOfActiveAndInactiveSkins) {
  ASSERT_TRUE(gui->Save(Path("inactive"), true));
  EXPECT_NE(std::string::npos,
            ReadFile("inactive.q47gui").find("\tSkin{\n\t\t-IsActive 0\n\t\t-Alpha 1.000000\n\t\t\n\t}\n"))
      << ReadFile("inactive.q47gui");
  gui->ActivateSkin();
  Texture("tile");
  Settings().SetImage(3, "tile");
  Settings().SetDefaultText(1, L"Stop it");
  ASSERT_TRUE(gui->Save(Path("active"), true));
  const std::string text = ReadFile("active.q47gui");
  // The pieces are looked for separately, so the engine's standard sizes and colours between them
  // are not tied to fixed numbers.
  for (const char* piece :
       {"\t\t-IsActive 1\n\t\t-Font \"\"\n\t\tLabels{\n\t\t\t-Ok OK\n\t\t\t-Cancel \"Stop it\"\n",
        "\t\tSizes{\n\t\t\t-Scrollbar ", "\t\t\t-ButtonHeight ", "\t\tColors{\n\t\t\t-3DDarkShadow ",
        "\t\t\t-Window ", "\t\t\t\n\t\t}\n\t\tImages{\n\t\t\tImage{\n\t\t\t\t-Id 3\n\t\t\t\t-Filename tile\n\t\t\t\t\n\t\t\t}\n"
                           "\t\t\t\n\t\t}\n\t\t-Alpha 1.000000\n\t\t\n\t}\n"})
    EXPECT_NE(std::string::npos, text.find(piece)) << piece << "\n" << text;
  EXPECT_EQ(std::string::npos, text.find("-TextDistance")) << text;
}

// In versions 1 and 2 the record starts directly with the alpha, and there is no flag to read. In
// version 1010 the flag comes first, and an inactive record does not undo an activation made
// before the load.
TEST_F(GuiSkinTest, ReadingFollowsTheFileVersionAndTheInactiveFlag) {
  // Versions 1 and 2 have no skin, only the alpha.
  for (int version : {1, 2}) {
    SCOPED_TRACE(version);
    WriteGui("old.q47gui", version, "Skin{\n-Alpha 0.5\n}");
    ASSERT_TRUE(gui->Load(Path("old")));
    EXPECT_FALSE(gui->IsSkinActive());
    EXPECT_EQ(127.0f / 255, gui->GetGuiAlpha());
  }
  // An inactive record leaves an active skin active; "-Alpha" is optional.
  gui->ActivateSkin();
  gui->SetGuiAlpha(0.25f);
  WriteGui("off.q47gui", 1010, "Skin{\n-IsActive 0\n}");
  ASSERT_TRUE(gui->Load(Path("off")));
  EXPECT_EQ(Settings().GetSkinObject(), Installed());
  // 0.25 times 255 is 63.75, cut to 63. The file has no alpha, so the value from before the load
  // remains.
  EXPECT_EQ(63.0f / 255, gui->GetGuiAlpha());
}

// Each body is valid up to a later point than the one before it, so the reader fails at the flag,
// the font, the labels record and finally a single label. The error must name the key expected
// there, which also fixes the order in which keys are read.
TEST_F(GuiSkinTest, MissingKeysFailWithTheArchiveError) {
  struct Case {
    const char* body;
    const char* expected;
  } cases[] = {
      {"Skin{\n-Alpha 1\n}", "Expected:-IsActive"},
      {"Skin{\n-IsActive 1\nLabels{\n}\n}", "Expected:-Font"},
      {"Skin{\n-IsActive 1\n-Font \"\"\nSizes{\n}\n}", "Expected:Labels{"},
      {"Skin{\n-IsActive 1\n-Font \"\"\nLabels{\n-Ok a\n-Cancel b\n-Yes c\n}\n}", "Expected:-No"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    WriteGui("bad.q47gui", 1010, c.body);
    const std::string error = ErrorOf([&] { gui->Load(Path("bad")); });
    EXPECT_NE(std::string::npos, error.find("Error reading:")) << error;
    EXPECT_NE(std::string::npos, error.find(c.expected)) << error;
  }
}
