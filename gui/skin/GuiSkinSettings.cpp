/*
 * Stands between the rest of the system and the single skin object: a call takes the graphics
 * lock, turns a script index into an engine number where it has one, and passes it on if a skin
 * exists. An index outside the script range becomes the engine's count value, which the skin meets
 * with a default. CreateSkin must run before the setters have any effect, and what they set lives
 * in the skin, so it goes when the skin is replaced.
 */
#include "gui/skin/GuiSkinSettings.h"

#include <irrlicht.h>

#include <cmath>

#include "gui/GuiHost.h"
#include "gui/skin/GuiSkin.h"
#include "gui/manager/GuiSupport.h"

using namespace irr;
using namespace irr::gui;
using GuiSupport::GuiLock;

namespace {

// Script and file colour numbers onto the engine's: the engine put a tooltip
// background before the scroll bar and window colours.
const EGUI_DEFAULT_COLOR kEngineColours[CGuiSkinSettings::kColourCount] = {
    EGDC_3D_DARK_SHADOW, EGDC_3D_SHADOW,     EGDC_3D_FACE,      EGDC_3D_HIGH_LIGHT,    EGDC_3D_LIGHT,
    EGDC_ACTIVE_BORDER,  EGDC_ACTIVE_CAPTION, EGDC_APP_WORKSPACE, EGDC_BUTTON_TEXT,     EGDC_GRAY_TEXT,
    EGDC_HIGH_LIGHT,     EGDC_HIGH_LIGHT_TEXT, EGDC_INACTIVE_BORDER, EGDC_INACTIVE_CAPTION, EGDC_TOOLTIP,
    EGDC_SCROLLBAR,      EGDC_WINDOW};

// Sizes and texts keep their numbers; anything else is past the engine's.
EGUI_DEFAULT_SIZE EngineSize(int index) {
  // The bound is the script's ten sizes, not the engine's longer list, so index 9 passes through
  // while 10 becomes EGDS_COUNT even though the engine has a size of that number.
  return index >= 0 && index < CGuiSkinSettings::kSizeCount ? static_cast<EGUI_DEFAULT_SIZE>(index) : EGDS_COUNT;
}

EGUI_DEFAULT_TEXT EngineText(int index) {
  return index >= 0 && index < CGuiSkinSettings::kTextCount ? static_cast<EGUI_DEFAULT_TEXT>(index) : EGDT_COUNT;
}

}  // namespace

// No lock here: the settings go with the graphics engine that owns the lock.
CGuiSkinSettings::~CGuiSkinSettings() {
  // Gives up only this holder's reference; the skin lives on while another owner still holds one.
  if (m_skin != nullptr) m_skin->drop();
}

uint32_t CGuiSkinSettings::ChannelByte(float value) {
  // The slack matters for a byte such as 2: saved as 0.007843, it gives 1.999965, which would
  // truncate to 1, but with 0.001 added it reads back as 2.
  const double product = static_cast<double>(value * 255.0f) + 0.001;
  // Converting a double that the integer type cannot hold is undefined, so such values stop here;
  // the limit lies just under the 64-bit maximum of about 9.22e18.
  if (!std::isfinite(product) || std::fabs(product) >= 9.0e18) return 0;
  // Values out of range wrap rather than clamp: 2.0 gives 510, whose low byte is 254.
  return static_cast<uint32_t>(static_cast<long long>(product) & 0xFF);
}

int CGuiSkinSettings::EngineColour(int index) {
  return index >= 0 && index < kColourCount ? kEngineColours[index] : EGDC_COUNT;
}

CColor CGuiSkinSettings::GetDefaultColor(int index) {
  CScopedLock lock(GuiLock());
  if (m_skin == nullptr) return CColor(0, 0, 0, 0);
  const video::SColor c = m_skin->getColor(static_cast<EGUI_DEFAULT_COLOR>(EngineColour(index)));
  return CColor(c.getRed() / 255.0f, c.getGreen() / 255.0f, c.getBlue() / 255.0f, c.getAlpha() / 255.0f);
}

void CGuiSkinSettings::SetDefaultColor(int index, const CColor& colour) {
  CScopedLock lock(GuiLock());
  // SColor takes alpha first while CColor takes it last, hence the changed order of the channels.
  if (m_skin != nullptr)
    m_skin->setColor(static_cast<EGUI_DEFAULT_COLOR>(EngineColour(index)),
                     video::SColor(ChannelByte(colour.GetA()), ChannelByte(colour.GetR()),
                                   ChannelByte(colour.GetG()), ChannelByte(colour.GetB())));
}

int32_t CGuiSkinSettings::GetDefaultSize(int index) {
  CScopedLock lock(GuiLock());
  return m_skin != nullptr ? m_skin->getSize(EngineSize(index)) : 0;
}

void CGuiSkinSettings::SetDefaultSize(int index, int32_t size) {
  CScopedLock lock(GuiLock());
  if (m_skin != nullptr) m_skin->setSize(EngineSize(index), size);
}

std::wstring CGuiSkinSettings::GetDefaultText(int index) {
  CScopedLock lock(GuiLock());
  // The text is copied while the lock is held, so the caller gets no pointer into the skin.
  return m_skin != nullptr ? std::wstring(m_skin->getDefaultText(EngineText(index))) : std::wstring();
}

void CGuiSkinSettings::SetDefaultText(int index, const std::wstring& text) {
  CScopedLock lock(GuiLock());
  if (m_skin != nullptr) m_skin->setDefaultText(EngineText(index), text.c_str());
}

IGUIFont* CGuiSkinSettings::GetFont() {
  CScopedLock lock(GuiLock());
  return m_skin != nullptr ? m_skin->getFont() : nullptr;
}

void CGuiSkinSettings::SetFont(IGUIFont* font) {
  CScopedLock lock(GuiLock());
  if (m_skin != nullptr) m_skin->setFont(font);
}

void CGuiSkinSettings::SetImage(int32_t id, const std::string& fileName) {
  CScopedLock lock(GuiLock());
  if (m_skin == nullptr) return;
  if (video::ITexture* texture = GetGuiHostInstance()->GetTexture(fileName)) m_skin->SetImage(id, texture);
}

void CGuiSkinSettings::ClearImage(int32_t id) {
  CScopedLock lock(GuiLock());
  if (m_skin != nullptr) m_skin->ClearImage(id);
}

void CGuiSkinSettings::ClearAllImages() {
  CScopedLock lock(GuiLock());
  if (m_skin != nullptr) m_skin->ClearAllImages();
}

void CGuiSkinSettings::GetImages(std::map<int32_t, video::ITexture*>& images) {
  CScopedLock lock(GuiLock());
  // Without a skin the caller's map keeps what it held. The copied pointers carry no references of
  // their own.
  if (m_skin != nullptr) images = m_skin->GetImages();
}

bool CGuiSkinSettings::CreateSkin(video::IVideoDriver* driver) {
  CScopedLock lock(GuiLock());
  // ReleaseSkin takes the lock again, so the lock must let the same thread enter twice. Releasing
  // first keeps the old skin's reference from being lost when the pointer is overwritten.
  ReleaseSkin();
  m_skin = new CGuiSkin(m_manager, driver);
  return true;
}

void CGuiSkinSettings::ReleaseSkin() {
  CScopedLock lock(GuiLock());
  if (m_skin == nullptr) return;
  m_skin->drop();
  // Clearing the pointer makes a second release, or the destructor, do nothing.
  m_skin = nullptr;
}
