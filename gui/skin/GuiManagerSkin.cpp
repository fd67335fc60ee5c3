// The GUI manager's side of the skin: installing the system skin or the
// engine's standard one, the GUI alpha and the "Skin{" record of ".q47gui"
// files.
#include <irrlicht.h>

#include "core/WideString.h"
#include "gui/GuiManager.h"
#include "gui/skin/GuiSkin.h"
#include "gui/manager/GuiSupport.h"
#include "core/archive/Archive.h"

using namespace irr;
using namespace irr::gui;
using namespace GuiSupport;

namespace {

// A key's place is its index in the settings, and reading expects the keys in this same order, so
// reordering a table breaks files already written.
const char* const kTextKeys[CGuiSkinSettings::kTextCount] = {"-Ok", "-Cancel", "-Yes", "-No"};
// Sizes 8 and 9 have no key: they are neither written nor read.
const char* const kSizeKeys[] = {"-Scrollbar",       "-MenuHeight",   "-WindowButtonWidth", "-CheckboxWidth",
                                 "-MessageboxWidth", "-MessageboxHeight", "-ButtonWidth",   "-ButtonHeight"};
// "-Scrollbar" is a size key as well. The two do not clash, because sizes and colours stand in
// separate records.
const char* const kColourKeys[CGuiSkinSettings::kColourCount] = {
    "-3DDarkShadow", "-3DShadow",     "-3DFace",      "-3DHighlight",   "-3DLight",        "-ActiveBorder",
    "-ActiveCaption", "-AppWorkspace", "-ButtonText",  "-GrayText",      "-Highlight",      "-HighlightText",
    "-InactiveBorder", "-InactiveCaption", "-Tooltip", "-Scrollbar",     "-Window"};

}  // namespace

// Puts a skin into the environment, first giving it the look of the current one when copyCurrent
// is set. The caller keeps its own reference to the skin.
void CGuiManager::InstallSkin(IGUISkin* skin, bool copyCurrent) {
  // ActivateSkin and DeactivateSkin already hold this lock when they call here, so GuiLock must
  // allow the same thread to take it again.
  CScopedLock lock(GuiLock());
  IGUIEnvironment* environment = RequireEnvironment("InstallSkin");
  IGUISkin* current = environment->getSkin();
  // Nothing is copied when no skin is installed or when the skin is already the current one.
  if (copyCurrent && current != nullptr && current != skin) {
    // The copying has to come before setSkin, which releases the environment's reference to the
    // current skin and may destroy it.
    for (int i = 0; i < EGDC_COUNT; ++i)
      skin->setColor(static_cast<EGUI_DEFAULT_COLOR>(i), current->getColor(static_cast<EGUI_DEFAULT_COLOR>(i)));
    for (int i = 0; i < EGDS_COUNT; ++i)
      skin->setSize(static_cast<EGUI_DEFAULT_SIZE>(i), current->getSize(static_cast<EGUI_DEFAULT_SIZE>(i)));
    for (int i = 0; i < EGDT_COUNT; ++i)
      skin->setDefaultText(static_cast<EGUI_DEFAULT_TEXT>(i),
                           current->getDefaultText(static_cast<EGUI_DEFAULT_TEXT>(i)));
    // The skin takes its own references to the fonts, so they outlive the skin they came from.
    for (int i = 0; i < EGDF_COUNT; ++i)
      skin->setFont(current->getFont(static_cast<EGUI_DEFAULT_FONT>(i)), static_cast<EGUI_DEFAULT_FONT>(i));
    // Without the sprite bank and icons, check box ticks and the window and
    // scroll bar arrows would vanish.
    skin->setSpriteBank(current->getSpriteBank());
    // Icons are numbers of sprites in the bank, so they make sense only together with the bank
    // copied above.
    for (int i = 0; i < EGDI_COUNT; ++i)
      skin->setIcon(static_cast<EGUI_DEFAULT_ICON>(i), current->getIcon(static_cast<EGUI_DEFAULT_ICON>(i)));
  }
  environment->setSkin(skin);
}

// The standard skin goes in first so that InstallSkin copies the engine's look with alpha 1, not
// the changed values of an earlier system skin.
void CGuiManager::ActivateSkin() {
  CScopedLock lock(GuiLock());
  DeactivateSkin();
  // Before the environment exists the skin lives in the settings only.
  m_skin.CreateSkin(m_environment != nullptr ? m_environment->getVideoDriver() : nullptr);
  if (m_environment != nullptr) InstallSkin(m_skin.GetSkinObject(), true);
}

// Leaves m_skin as it is; only the environment's skin is exchanged. Without an environment there
// is nothing to exchange.
void CGuiManager::DeactivateSkin() {
  CScopedLock lock(GuiLock());
  if (m_environment == nullptr) return;
  IGUISkin* skin = m_environment->createSkin(EGST_WINDOWS_METALLIC);
  InstallSkin(skin, false);
  // createSkin handed over one reference and setSkin took another. Dropping ours leaves the
  // environment as the owner, and the pointer is not used afterwards.
  skin->drop();
  // Has to follow InstallSkin, since SetGuiAlpha works on the installed skin.
  SetGuiAlpha(1.0f);
}

// Asks whether the settings hold a skin object, which can be so before an environment exists.
bool CGuiManager::IsSkinActive() {
  CScopedLock lock(GuiLock());
  return m_skin.GetSkinObject() != nullptr;
}

// One colour can answer for the whole GUI because SetGuiAlpha gives all colours the same alpha.
// With no skin to ask, the GUI counts as opaque.
float CGuiManager::GetGuiAlpha() {
  CScopedLock lock(GuiLock());
  if (m_environment == nullptr || m_environment->getSkin() == nullptr) return 1.0f;
  return m_environment->getSkin()->getColor(EGDC_WINDOW).getAlpha() / 255.0f;
}

void CGuiManager::SetGuiAlpha(float alpha) {
  CScopedLock lock(GuiLock());
  IGUISkin* skin = m_environment != nullptr ? m_environment->getSkin() : nullptr;
  if (skin == nullptr) return;
  const u32 byte = CGuiSkinSettings::ChannelByte(alpha);
  for (int i = 0; i < EGDC_COUNT; ++i) {
    // Red, green and blue are kept and the alpha is replaced, so differences in alpha between
    // colours are lost.
    video::SColor colour = skin->getColor(static_cast<EGUI_DEFAULT_COLOR>(i));
    colour.setAlpha(byte);
    skin->setColor(static_cast<EGUI_DEFAULT_COLOR>(i), colour);
  }
}

// --- the "Skin{" record -------------------------------------------------------

void CGuiManager::WriteSkin(CArchive& archive) {
  // The order of the records and keys below is the file format: ReadSkin expects them in the same
  // sequence.
  CScopedLock lock(GuiLock());
  const bool active = IsSkinActive();
  WriteKeyed(archive, "-IsActive", active);
  if (active) {
    // The built-in font has no file: "" reads back as the built-in font.
    WriteKeyed(archive, "-Font", GetFontFileName(m_skin.GetFont()));
    WriteRecord(archive, "Labels", [&] {
      for (int i = 0; i < CGuiSkinSettings::kTextCount; ++i)
        WriteKeyed(archive, kTextKeys[i], CWideString::ToNarrow(m_skin.GetDefaultText(i).c_str()));
    });
    WriteRecord(archive, "Sizes", [&] {
      for (size_t i = 0; i < sizeof kSizeKeys / sizeof kSizeKeys[0]; ++i)
        WriteKeyed(archive, kSizeKeys[i], static_cast<int>(m_skin.GetDefaultSize(static_cast<int>(i))));
    });
    WriteRecord(archive, "Colors", [&] {
      for (int i = 0; i < CGuiSkinSettings::kColourCount; ++i)
        WriteKeyed(archive, kColourKeys[i], m_skin.GetDefaultColor(i));
    });
    // The map is ordered by id, so images are written in ascending id whatever order they were set
    // in.
    std::map<int32_t, video::ITexture*> images;
    m_skin.GetImages(images);
    WriteRecord(archive, "Images", [&] {
      for (const auto& image : images) {
        WriteRecord(archive, "Image", [&] {
          WriteKeyed(archive, "-Id", static_cast<int>(image.first));
          WriteKeyed(archive, "-Filename", std::string(image.second->getName().getPath().c_str()));
        });
      }
    });
  }
  // Written for an inactive skin as well, where it follows the flag directly.
  WriteKeyed(archive, "-Alpha", GetGuiAlpha());
}

void CGuiManager::ReadSkin(CArchive& archive) {
  CScopedLock lock(GuiLock());
  // Files before version 3 hold no skin, only the alpha.
  if (archive.IsVersionAtLeast(3)) {
    archive.Expect("-IsActive");
    bool active = false;
    archive.Read(active);
    if (active) {
      // Must come before the values are read: it creates a new skin, and anything set earlier
      // would be lost. Sizes 8 and 9, absent from the file, keep what it copied.
      ActivateSkin();
      archive.Expect("-Font");
      std::string font;
      archive.Read(font);
      m_skin.SetFont(GetFont(font));
      archive.Expect("Labels{");
      for (int i = 0; i < CGuiSkinSettings::kTextCount; ++i) {
        archive.Expect(kTextKeys[i]);
        std::string text;
        archive.Read(text);
        m_skin.SetDefaultText(i, CWideString(text.c_str()));
      }
      archive.Expect("}");
      archive.Expect("Sizes{");
      for (size_t i = 0; i < sizeof kSizeKeys / sizeof kSizeKeys[0]; ++i) {
        archive.Expect(kSizeKeys[i]);
        int size = 0;
        archive.Read(size);
        m_skin.SetDefaultSize(static_cast<int>(i), size);
      }
      archive.Expect("}");
      archive.Expect("Colors{");
      for (int i = 0; i < CGuiSkinSettings::kColourCount; ++i) {
        // The key travels inside the colour value here, so no separate Expect stands before the
        // read.
        CColorValue colour(0, 0, 0, 0, kColourKeys[i]);
        colour.Read(archive);
        m_skin.SetDefaultColor(i, colour);
      }
      archive.Expect("}");
      archive.Expect("Images{");
      // The word that ends the loop is the closing "}" of "Images{", already consumed by this
      // test, so no Expect("}") follows.
      while (archive.ReadString() == "Image{") {
        archive.Expect("-Id");
        int id = 0;
        archive.Read(id);
        archive.Expect("-Filename");
        std::string file;
        archive.Read(file);
        archive.Expect("}");
        m_skin.SetImage(id, file);
      }
    }
  }
  // The alpha is optional and comes last, so that it is laid over the colours just read; without
  // it they stay as they are.
  if (archive.TryExpect("-Alpha")) {
    float alpha = 1.0f;
    archive.Read(alpha);
    SetGuiAlpha(alpha);
  }
}
