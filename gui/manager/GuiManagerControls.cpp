// The manager's control kinds: buttons, images, static texts, edit boxes,
// menus, tool bars, scroll bars, check boxes and the screen fader, with the
// operations scripts reach on them afterwards.
#include <irrlicht.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "gui/GuiHost.h"
#include "gui/ScreenUnits.h"
#include "core/WideString.h"
#include "gui/controls/GuiButton.h"
#include "gui/controls/GuiCheckBox.h"
#include "gui/manager/GuiEventTypes.h"
#include "gui/controls/GuiFader.h"
#include "gui/GuiManager.h"
#include "gui/controls/GuiMenu.h"
#include "gui/controls/GuiScrollBar.h"
#include "gui/controls/GuiStaticText.h"
#include "gui/manager/GuiSupport.h"
#include "core/Q47Error.h"

using namespace irr;
using namespace irr::gui;
using namespace GuiSupport;

namespace {

// Tool bar buttons: 23 x 22 pixels, 26 apart, the first at the engine's
// starting x plus 3.
const s32 kToolbarStartX = 5;
const s32 kToolbarButtonGap = 3;
const s32 kToolbarButtonStride = 26;

// Each corner is converted on its own, so two controls given the same edge value meet on the same
// pixel.
core::rect<s32> PixelRect(const CGuiManager& manager, const CRect4f& rect) {
  return core::rect<s32>(manager.ToPixelsX(rect.x1), manager.ToPixelsY(rect.y1), manager.ToPixelsX(rect.x2),
                         manager.ToPixelsY(rect.y2));
}

}  // namespace

// Takes over the reference its caller holds, publishes controlCreated without the lock, and hands
// the element back only if it is still in the GUI. Call it once the caller's own lock scope has
// closed and the element's id is set. The pointer returned carries no reference for the receiver.
template <typename T>
T* CGuiManager::Created(T* element) {
  // The caller holds one reference; a controlCreated listener may remove the
  // element again, and then there is nothing left to hand back. Another
  // thread may remove it too, under the lock: the engine's reference count is
  // a plain integer, so this call reads and lets go of the element under the
  // lock as well.
  int32_t id;
  {
    CScopedLock lock(GuiLock());
    // Copied now because the event goes out with the lock released, when the element must not be
    // read.
    id = element->getID();
  }
  // Gives the reference back on every way out, including an exception from PublishGui. As
  // `release` is declared before the last lock, it is destroyed after it: the result is worked
  // out, that lock is let go, and only then does the drop take the lock again.
  struct Release {
    T* element;
    ~Release() {
      CScopedLock lock(GuiLock());
      element->drop();
    }
  } release{element};
  PublishGui(id, kControlCreated);
  CScopedLock lock(GuiLock());
  // Removal clears the parent, the same test that CGuiItemsRef::Live makes.
  return element->getParent() != nullptr ? element : nullptr;
}

// A new element starts with one reference, and joining its parent adds a second. Created drops the
// first, which leaves the parent as the owner. The other controls made with `new` in these Add
// methods follow the same pattern.
CGuiButton* CGuiManager::AddButton(int32_t id, const std::string& label, const CRect4f& rect) {
  CGuiButton* button;
  {
    CScopedLock lock(GuiLock());
    RequireEnvironment("AddButton");
    const CWideString text(label.c_str());
    button = new CGuiButton(this, GetGuiParent(), id,
                            PixelRect(*this, rect),
                            false);
    button->setText(text.c_str());
  }
  return Created(button);
}

// The picture keeps its texture's size. `position` marks its left edge, centre or right edge for
// xJustify 0, 1 or 2, and its top, middle or bottom for yJustify likewise. Other values act as 0.
IGUIImage* CGuiManager::AddImage(int32_t id, const std::string& textureName, const CPoint2f& position,
                                 int32_t xJustify, int32_t yJustify, bool useAlpha) {
  IGUIImage* image;
  {
    CScopedLock lock(GuiLock());
    RequireEnvironment("AddImage");
    // Without a host there is no texture, so the call fails with the same error as for an unknown
    // name, before any element is made.
    video::ITexture* texture = m_host != nullptr ? m_host->GetTexture(textureName) : nullptr;
    if (texture == nullptr) throw CQ47Error("[CGuiManager::AddImage] Image not found '%s'", textureName.c_str());
    const float w = static_cast<float>(ScreenWidth()), h = static_cast<float>(ScreenHeight());
    const core::dimension2d<u32> size = texture->getOriginalSize();
    float x = position.x, y = position.y;
    // The texture's size is turned into a fraction of the screen. A texture 64 pixels wide on an
    // 800 pixel screen spans 0.08, so x = 0.5 becomes 0.46 when centred and 0.42 when aligned
    // right.
    if (xJustify == 1) x -= (static_cast<float>(size.Width) / w) * 0.5f;
    else if (xJustify == 2) x -= static_cast<float>(size.Width) / w;
    if (yJustify == 1) y -= (static_cast<float>(size.Height) / h) * 0.5f;
    else if (yJustify == 2) y -= static_cast<float>(size.Height) / h;
    image = m_environment->addImage(texture, core::position2d<s32>(ToPixelsX(x), ToPixelsY(y)), useAlpha,
                                    GetGuiParent(), id, nullptr);
    // The engine's add calls return a pointer without a reference for the caller. This grab
    // supplies the one Created drops; without it, that drop would use up the parent's.
    image->grab();
  }
  return Created(image);
}

CGuiStaticText* CGuiManager::AddText(int32_t id, const std::string& label, const CRect4f& rect, bool border,
                                     bool wordWrap, bool background, const CColor& colour,
                                     const std::string& fontName) {
  CGuiStaticText* text;
  {
    CScopedLock lock(GuiLock());
    RequireEnvironment("AddText");
    const CWideString wide(label.c_str());
    text = new CGuiStaticText(this, wide.c_str(), border, GetGuiParent(), id,
                              PixelRect(*this, rect),
                              background);
    text->setWordWrap(wordWrap);
    text->enableOverrideColor(true);
    text->setOverrideColor(video::SColor(ToSColor(colour)));
    // An empty name leaves the text with its default font instead of asking GetFont for it.
    if (!fontName.empty()) text->setOverrideFont(GetFont(fontName));
  }
  return Created(text);
}

IGUIEditBox* CGuiManager::AddEditText(int32_t id, const std::string& text, const CRect4f& rect, bool border) {
  IGUIEditBox* box;
  {
    CScopedLock lock(GuiLock());
    RequireEnvironment("AddEditText");
    const CWideString wide(text.c_str());
    box = m_environment->addEditBox(wide.c_str(),
                                    PixelRect(*this, rect),
                                    border, GetGuiParent(), id);
    // Balances the drop in Created, as in AddImage.
    box->grab();
  }
  return Created(box);
}

CGuiMenu* CGuiManager::AddMenu(int32_t id) {
  CGuiMenu* menu;
  {
    CScopedLock lock(GuiLock());
    RequireEnvironment("AddMenu");
    IGUIElement* parent = GetGuiParent();
    // Only the size of this area is used. The menu's rectangle is relative to its parent, so it
    // starts at 0, 0: a parent from (100, 50) to (500, 350) gives a menu area of 400 by 300.
    const core::rect<s32> area = parent->getAbsolutePosition();
    menu = new CGuiMenu(this, parent, id, core::rect<s32>(0, 0, area.getWidth(), area.getHeight()));
  }
  return Created(menu);
}

IGUIContextMenu* CGuiManager::AddContextMenu(int32_t id, const CRect4f& rect) {
  IGUIContextMenu* menu;
  {
    CScopedLock lock(GuiLock());
    RequireEnvironment("AddContextMenu");
    menu = m_environment->addContextMenu(PixelRect(*this, rect),
                                         GetGuiParent(), id);
    menu->grab();
  }
  return Created(menu);
}

namespace {

// The engine's menu bar and its context menu both implement IGUIContextMenu, so the cast holds for
// either type. Null gives null, which leaves the callers a single test for both a missing and a
// wrong element.
IGUIContextMenu* AsMenu(IGUIElement* element) {
  if (element == nullptr) return nullptr;
  const s32 type = element->getType();
  return type == EGUIET_CONTEXT_MENU || type == EGUIET_MENU ? static_cast<IGUIContextMenu*>(element) : nullptr;
}

}  // namespace

// Adds an item that opens a sub menu and returns that sub menu, not the item. The result is null
// when `menu` is not a menu or the engine made no sub menu.
IGUIContextMenu* CGuiManager::AddSubMenu(IGUIElement* menu, const std::string& label, int32_t commandId,
                                         bool enabled) {
  IGUIContextMenu* sub;
  {
    CScopedLock lock(GuiLock());
    IGUIContextMenu* owner = AsMenu(menu);
    if (owner == nullptr) return nullptr;
    const CWideString wide(label.c_str());
    const u32 index = owner->addItem(wide.c_str(), commandId, enabled, true);
    sub = owner->getSubMenu(index);
    if (sub == nullptr) return nullptr;
    // The sub menu takes the command's number as its id. This has to come before Created, which
    // reads the id for the event.
    sub->setID(commandId);
    sub->grab();
  }
  return Created(sub);
}

bool CGuiManager::AddMenuItem(IGUIElement* menu, const std::string& label, int32_t commandId, bool enabled) {
  CScopedLock lock(GuiLock());
  IGUIContextMenu* owner = AsMenu(menu);
  if (owner == nullptr) return false;
  const CWideString wide(label.c_str());
  // The engine's index is unsigned. Read as signed, a value such as 4294967295 becomes -1 and
  // counts as a failure.
  return static_cast<s32>(owner->addItem(wide.c_str(), commandId, enabled, false)) >= 0;
}

void CGuiManager::AddMenuSeparator(IGUIElement* menu) {
  CScopedLock lock(GuiLock());
  // Null or an element of another kind is passed over silently.
  if (IGUIContextMenu* owner = AsMenu(menu)) owner->addSeparator();
}

IGUIToolBar* CGuiManager::AddToolbar(int32_t id) {
  IGUIToolBar* toolbar;
  {
    CScopedLock lock(GuiLock());
    RequireEnvironment("AddToolbar");
    toolbar = m_environment->addToolBar(GetGuiParent(), id);
    toolbar->grab();
  }
  return Created(toolbar);
}

// Returns null for anything but a tool bar, before a button is made. The tool bar is the parent
// here, not the manager's current one.
CGuiButton* CGuiManager::AddToolbarButton(IGUIElement* toolbar, int32_t id, const std::string& label,
                                          const std::string& image, const std::string& pressedImage,
                                          bool pushButton, bool useAlpha) {
  CGuiButton* button;
  {
    CScopedLock lock(GuiLock());
    if (toolbar == nullptr || toolbar->getType() != EGUIET_TOOL_BAR) return nullptr;
    // The engine keeps the next button's x to itself; the buttons already
    // there tell it, since each ends where the next begins.
    s32 x = kToolbarStartX;
    // Takes the furthest right edge, whatever the order of the children. With no buttons x stays 5
    // and the new one spans 8 to 31; the next then starts from 31 and spans 34 to 57.
    for (IGUIElement* child : toolbar->getChildren())
      if (child->getType() == EGUIET_BUTTON) x = std::max(x, child->getRelativePosition().LowerRightCorner.X);
    const CWideString text(label.c_str());
    button = new CGuiButton(this, toolbar, id,
                            core::rect<s32>(x + kToolbarButtonGap, 2, x + kToolbarButtonStride, 24), false);
    button->setText(text.c_str());
    // Unlike AddImage, a missing host is no error here: the button is made without pictures.
    video::ITexture* normal = m_host != nullptr ? m_host->GetTexture(image) : nullptr;
    video::ITexture* pressed = m_host != nullptr ? m_host->GetTexture(pressedImage) : nullptr;
    button->setImage(normal);
    button->setPressedImage(pressed);
    button->setIsPushButton(pushButton);
    button->setUseAlphaChannel(useAlpha);
  }
  return Created(button);
}

CGuiScrollBar* CGuiManager::AddScrollBar(int32_t id, bool horizontal, const CRect4f& rect, int32_t max,
                                         int32_t initialPos) {
  CGuiScrollBar* bar;
  {
    CScopedLock lock(GuiLock());
    RequireEnvironment("AddScrollBar");
    bar = new CGuiScrollBar(this, horizontal, GetGuiParent(), id,
                            PixelRect(*this, rect),
                            false);
    // The limit goes first because the engine's scroll bar confines a position to its current
    // range. SetScrollBarLimit takes the lock a second time, so the lock must allow re-entry by
    // the same thread.
    SetScrollBarLimit(bar, max, 0.1f);
    bar->setPos(initialPos);
  }
  return Created(bar);
}

CGuiCheckBox* CGuiManager::AddCheckbox(int32_t id, const std::string& label, bool checked, const CRect4f& rect) {
  CGuiCheckBox* box;
  {
    CScopedLock lock(GuiLock());
    RequireEnvironment("AddCheckbox");
    const CWideString text(label.c_str());
    box = new CGuiCheckBox(this, checked, GetGuiParent(), id,
                           PixelRect(*this, rect));
    box->setText(text.c_str());
  }
  return Created(box);
}

void CGuiManager::SetFader(int32_t id, const CColor& colour, int32_t fadeInTime, int32_t fadeOutTime) {
  CScopedLock lock(GuiLock());
  RequireEnvironment("SetFader");
  m_fader->Set(m_environment, GetGuiParent(), id, colour, fadeInTime, fadeOutTime);
}

// --- typed lookups --------------------------------------------------------------

IGUIContextMenu* CGuiManager::GetMenu(int32_t id) {
  // The cast relies on GetElementOfType having matched the type, as do the three lookups below. A
  // caller that goes on to use the pointer should already hold the lock, as the menu item methods
  // do, or the element could be removed in between.
  return static_cast<IGUIContextMenu*>(
      GetElementOfType(id, EGUIET_CONTEXT_MENU, "[CGuiManager::GetMenu] Menu not found:%i"));
}

IGUIToolBar* CGuiManager::GetToolbar(int32_t id) {
  return static_cast<IGUIToolBar*>(
      GetElementOfType(id, EGUIET_TOOL_BAR, "[CGuiManager::GetToolbar] Toolbar not found:%i"));
}

IGUICheckBox* CGuiManager::GetCheckBox(int32_t id) {
  return static_cast<IGUICheckBox*>(
      GetElementOfType(id, EGUIET_CHECK_BOX, "[CGuiManager::GetCheckBox] Check box not found:%i"));
}

IGUIImage* CGuiManager::GetImage(int32_t id) {
  return static_cast<IGUIImage*>(GetElementOfType(id, EGUIET_IMAGE, "[CGuiManager::GetImage] Image not found:%i"));
}

// Answers null for an unknown id or another type, for callers to whom absence is no error.
// GetElement throws for an unknown id, so existence is tested first, and one lock spans both
// steps.
IGUIElement* CGuiManager::FindControlOfType(int32_t id, int type) {
  CScopedLock lock(GuiLock());
  if (!ElementExists(id)) return nullptr;
  IGUIElement* element = GetElement(id);
  return element->getType() == type ? element : nullptr;
}

// --- buttons ----------------------------------------------------------------------

bool CGuiManager::IsButtonPressed(IGUIButton* button) {
  CScopedLock lock(GuiLock());
  return button->isPressed();
}

void CGuiManager::SetButtonPressed(IGUIButton* button, bool pressed) {
  CScopedLock lock(GuiLock());
  button->setPressed(pressed);
}

void CGuiManager::SetButtonImage(IGUIButton* button, const std::string& textureName) {
  CScopedLock lock(GuiLock());
  // Without a host the texture is null, which clears the picture.
  button->setImage(m_host != nullptr ? m_host->GetTexture(textureName) : nullptr);
}

void CGuiManager::SetButtonPressedImage(IGUIButton* button, const std::string& textureName) {
  CScopedLock lock(GuiLock());
  button->setPressedImage(m_host != nullptr ? m_host->GetTexture(textureName) : nullptr);
}

void CGuiManager::SetButtonPushType(IGUIButton* button, bool pushButton) {
  CScopedLock lock(GuiLock());
  button->setIsPushButton(pushButton);
}

void CGuiManager::SetButtonFont(IGUIButton* button, const std::string& fontName) {
  CScopedLock lock(GuiLock());
  button->setOverrideFont(GetFont(fontName));
}

bool CGuiManager::IsButtonAlphaEnabled(IGUIButton* button) {
  CScopedLock lock(GuiLock());
  return button->isAlphaChannelUsed();
}

void CGuiManager::SetButtonAlphaEnabled(IGUIButton* button, bool enabled) {
  CScopedLock lock(GuiLock());
  button->setUseAlphaChannel(enabled);
}

// --- edit boxes and static texts ------------------------------------------------

void CGuiManager::SetEditTextColor(IGUIEditBox* box, const CColor& colour) {
  CScopedLock lock(GuiLock());
  box->enableOverrideColor(true);
  box->setOverrideColor(video::SColor(ToSColor(colour)));
}

void CGuiManager::SetEditTextFont(IGUIEditBox* box, const std::string& fontName) {
  CScopedLock lock(GuiLock());
  box->setOverrideFont(GetFont(fontName));
}

void CGuiManager::SetEditTextMaxChars(IGUIEditBox* box, int32_t max) {
  CScopedLock lock(GuiLock());
  // The engine takes the count unsigned; a negative one means no limit (0).
  box->setMax(max > 0 ? static_cast<u32>(max) : 0u);
}

bool CGuiManager::GetEditTextBorder(IGUIEditBox* box) {
  CScopedLock lock(GuiLock());
  // The engine's edit box has no getter for its border; its attributes do.
  if (m_fileSystem == nullptr) return true;
  // A scratch set the box writes its properties into. The engine's create calls hand over a
  // reference, hence the drop below once "Border" has been read.
  io::IAttributes* attributes = m_fileSystem->createEmptyAttributes(m_environment->getVideoDriver());
  box->serializeAttributes(attributes, nullptr);
  // Falls back to true, the same answer as without a file system.
  const bool border = attributes->existsAttribute("Border") ? attributes->getAttributeAsBool("Border") : true;
  attributes->drop();
  return border;
}

void CGuiManager::SetStaticTextColor(IGUIStaticText* text, const CColor& colour) {
  CScopedLock lock(GuiLock());
  text->enableOverrideColor(true);
  text->setOverrideColor(video::SColor(ToSColor(colour)));
}

void CGuiManager::SetStaticTextFont(IGUIStaticText* text, const std::string& fontName) {
  CScopedLock lock(GuiLock());
  text->setOverrideFont(GetFont(fontName));
}

void CGuiManager::SetStaticTextWordWrap(IGUIStaticText* text, bool wordWrap) {
  CScopedLock lock(GuiLock());
  text->setWordWrap(wordWrap);
}

int32_t CGuiManager::GetStaticTextHeight(IGUIStaticText* text) {
  CScopedLock lock(GuiLock());
  // In pixels, not converted back to the screen units the Add methods take.
  return text->getTextHeight();
}

// --- check boxes and scroll bars --------------------------------------------------

bool CGuiManager::IsChecked(IGUICheckBox* box) {
  CScopedLock lock(GuiLock());
  return box->isChecked();
}

// The engine's setChecked sends no event of its own, so the change is published here, as script
// type 5. It goes out even when the box already had that state.
void CGuiManager::SetChecked(IGUICheckBox* box, bool checked) {
  int32_t id;
  {
    CScopedLock lock(GuiLock());
    box->setChecked(checked);
    // Copied under the lock, so that publishing does not touch the box after a possible removal.
    id = box->getID();
  }
  PublishGui(id, ToScriptGuiEventType(EGET_CHECKBOX_CHANGED));
}

void CGuiManager::SetScrollBarLimit(IGUIScrollBar* bar, int32_t max, float stepFraction) {
  CScopedLock lock(GuiLock());
  // A negative maximum is stored as 0.
  bar->setMax(std::max(max, 0));
  // The step is a fraction of the maximum taken unsigned, so a negative
  // maximum gives a huge product: it is kept inside the int range.
  const float fraction = std::isnan(stepFraction) ? 0.0f : std::min(1.0f, std::max(0.0f, stepFraction));
  // Double holds every 32-bit value exactly, where float would round large ones. A maximum of -1
  // counts as 4294967295 here: a fraction of 1 is then cut to INT_MAX, while 0.1 gives about 429
  // million.
  const double product = static_cast<double>(fraction) * static_cast<double>(static_cast<uint32_t>(max));
  s32 step = product >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<s32>(product);
  // Keeps the step usable for small ranges: a maximum of 5 with a fraction of 0.1 gives 0.5, which
  // truncates to 0 and becomes 1. A maximum of 100 gives 10.
  if (step <= 0) step = 1;
  bar->setSmallStep(step);
}

// The move is left to the program's own scroll bar class, so the parameter is that class and not
// the engine's interface, and no lock is taken at this level.
void CGuiManager::SetScrollBarPos(CGuiScrollBar* bar, int32_t pos) { bar->SetPos(pos); }

int32_t CGuiManager::GetScrollBarPos(IGUIScrollBar* bar) {
  CScopedLock lock(GuiLock());
  return bar->getPos();
}

// --- images and menu items --------------------------------------------------------

void CGuiManager::SetImageTexture(int32_t id, const std::string& textureName) {
  CScopedLock lock(GuiLock());
  // Looked up under the lock already held, so the image cannot go away before it is changed.
  IGUIImage* image = GetImage(id);
  image->setImage(m_host != nullptr ? m_host->GetTexture(textureName) : nullptr);
}

void CGuiManager::SetImageAlphaEnabled(int32_t id, bool enabled) {
  CScopedLock lock(GuiLock());
  GetImage(id)->setUseAlphaChannel(enabled);
}

bool CGuiManager::IsMenuItemEnabled(int32_t id, int32_t commandId) {
  CScopedLock lock(GuiLock());
  IGUIContextMenu* menu = GetMenu(id);
  // Items are searched by command, not by index. If several share one, the first answers; an
  // unknown command counts as disabled.
  for (u32 i = 0; i < menu->getItemCount(); ++i)
    if (menu->getItemCommandId(i) == commandId) return menu->isItemEnabled(i);
  return false;
}

void CGuiManager::SetMenuItemEnabled(int32_t id, int32_t commandId, bool enabled) {
  CScopedLock lock(GuiLock());
  IGUIContextMenu* menu = GetMenu(id);
  // There is no early exit, so all items sharing the command change together. An unknown command
  // changes nothing.
  for (u32 i = 0; i < menu->getItemCount(); ++i)
    if (menu->getItemCommandId(i) == commandId) menu->setItemEnabled(i, enabled);
}

std::string CGuiManager::GetMenuItemLabel(int32_t id, int32_t commandId) {
  CScopedLock lock(GuiLock());
  IGUIContextMenu* menu = GetMenu(id);
  // The first match answers, as in IsMenuItemEnabled. An empty result can mean an unknown command
  // or an item without text.
  for (u32 i = 0; i < menu->getItemCount(); ++i)
    if (menu->getItemCommandId(i) == commandId) return CWideString::ToNarrow(menu->getItemText(i));
  return "";
}

void CGuiManager::SetMenuItemLabel(int32_t id, int32_t commandId, const std::string& label) {
  CScopedLock lock(GuiLock());
  IGUIContextMenu* menu = GetMenu(id);
  // Converted once, ahead of the loop, since the label may go to several items with the same
  // command.
  const CWideString wide(label.c_str());
  for (u32 i = 0; i < menu->getItemCount(); ++i)
    if (menu->getItemCommandId(i) == commandId) menu->setItemText(i, wide.c_str());
}
