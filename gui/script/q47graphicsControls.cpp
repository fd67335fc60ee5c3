// q47graphics: creating buttons, images, texts, edit boxes, menus, tool bars,
// scroll bars and check boxes; their properties; control geometry, images
// and menu items; the generic control functions and their event tests.
#include <irrlicht.h>

#include "graphics/GraphicsEngine.h"
#include "graphics/script/q47graphics.h"
#include "gui/GuiManager.h"
#include "gui/controls/GuiScrollBar.h"
#include "gui/manager/GuiSupport.h"
#include "core/Color.h"

namespace Q47 {

namespace {

using irr::gui::IGUIButton;
using irr::gui::IGUIEditBox;
using irr::gui::IGUIElement;
using irr::gui::IGUIStaticText;

CGuiManager& Gui() { return GetGraphicsEngineInstance()->GetGuiManager(); }
CCriticalSection& GuiLock() { return GetGraphicsEngineInstance()->GetLock(); }

// Kind-specific functions act only on a control of their kind below the
// current parent; any other id leaves everything as it is.
template <typename T>
T* Find(int id, irr::gui::EGUI_ELEMENT_TYPE type) {
  return static_cast<T*>(Gui().FindControlOfType(id, type));
}

IGUIButton* FindButton(int id) { return Find<IGUIButton>(id, irr::gui::EGUIET_BUTTON); }
IGUIEditBox* FindEditBox(int id) { return Find<IGUIEditBox>(id, irr::gui::EGUIET_EDIT_BOX); }
IGUIStaticText* FindStaticText(int id) { return Find<IGUIStaticText>(id, irr::gui::EGUIET_STATIC_TEXT); }
CGuiScrollBar* FindScrollBar(int id) {
  return dynamic_cast<CGuiScrollBar*>(Gui().FindControlOfType(id, irr::gui::EGUIET_SCROLL_BAR));
}

// Runs `action` on the control when it is there, under the graphics lock.
template <typename T, typename F>
bool OnControl(T* (*find)(int), int id, F action) {
  CScopedLock lock(GuiLock());
  T* control = find(id);
  if (control == nullptr) return false;
  action(control);
  return true;
}

IGUIElement* Element(int id) {
  CScopedLock lock(GuiLock());
  return Gui().GetElement(id);
}

CPoint2f Position(int id, bool absolute) {
  CScopedLock lock(GuiLock());
  CPoint2f point;
  if (absolute) Gui().GetControlPosAbsolute(Gui().GetElement(id), point);
  else Gui().GetControlPos(Gui().GetElement(id), point);
  return point;
}

CPoint2f Size(int id) {
  CScopedLock lock(GuiLock());
  CPoint2f size;
  Gui().GetControlSize(Gui().GetElement(id), size);
  return size;
}

bool SameEvent(int a, int b, int eventType, int type) { return a == b && eventType == type; }

}  // namespace


// --- creation ----------------------------------------------------------------------

bool q47graphics::createButton(int id, std::string label, std::string rect) {
  Gui().AddButton(id, label, CRect4f(rect));
  return true;
}

bool q47graphics::createImage(int id, std::string textureName, std::string position, int xJustify, int yJustify,
                              bool useAlpha) {
  Gui().AddImage(id, textureName, CPoint2f(position), xJustify, yJustify, useAlpha);
  return true;
}

bool q47graphics::createText(int id, std::string label, std::string rect, bool border, bool wordWrap,
                             bool background, std::string color) {
  Gui().AddText(id, label, CRect4f(rect), border, wordWrap, background, CColor(color), "");
  return true;
}

bool q47graphics::createText2(int id, std::string label, std::string rect, bool border, bool wordWrap,
                              bool background, std::string color, std::string fontName) {
  Gui().AddText(id, label, CRect4f(rect), border, wordWrap, background, CColor(color), fontName);
  return true;
}

bool q47graphics::createEditText(int id, std::string text, std::string rect, bool border) {
  Gui().AddEditText(id, text, CRect4f(rect), border);
  return true;
}

bool q47graphics::createMenu(int id) {
  Gui().AddMenu(id);
  return true;
}

bool q47graphics::createContextMenu(int id, std::string rect) {
  Gui().AddContextMenu(id, CRect4f(rect));
  return true;
}

bool q47graphics::createSubMenu(int commandId, int menuId, std::string label, bool enabled) {
  IGUIElement* menu;
  {
    CScopedLock lock(GuiLock());
    menu = Gui().GetMenu(menuId);
  }
  Gui().AddSubMenu(menu, label, commandId, enabled);
  return true;
}

bool q47graphics::createMenuItem(int commandId, int menuId, std::string label, bool enabled) {
  CScopedLock lock(GuiLock());
  return Gui().AddMenuItem(Gui().GetMenu(menuId), label, commandId, enabled);
}

bool q47graphics::createMenuSeparator(int menuId) {
  CScopedLock lock(GuiLock());
  Gui().AddMenuSeparator(Gui().GetMenu(menuId));
  return true;
}

bool q47graphics::createToolbar(int id) {
  Gui().AddToolbar(id);
  return true;
}

bool q47graphics::createToolbarButton(int id, int toolbarId, std::string label, std::string image,
                                      std::string pressedImage, bool pushButton, bool useAlpha) {
  IGUIElement* toolbar;
  {
    CScopedLock lock(GuiLock());
    toolbar = Gui().GetToolbar(toolbarId);
  }
  Gui().AddToolbarButton(toolbar, id, label, image, pressedImage, pushButton, useAlpha);
  return true;
}

bool q47graphics::createCheckbox(int id, std::string label, std::string rect, bool checked) {
  Gui().AddCheckbox(id, label, checked, CRect4f(rect));
  return true;
}

bool q47graphics::createScrollBar(int id, bool horizontal, std::string rect, int max, int initialPos) {
  Gui().AddScrollBar(id, horizontal, CRect4f(rect), max, initialPos);
  return true;
}

bool q47graphics::setFader(int id, std::string color, int fadeInTime, int fadeOutTime) {
  Gui().SetFader(id, CColor(color), fadeInTime, fadeOutTime);
  return true;
}

// --- buttons, edit boxes, static texts, scroll bars and check boxes -------------------

bool q47graphics::isButtonDown(int id) {
  bool down = false;
  OnControl(FindButton, id, [&](IGUIButton* b) { down = Gui().IsButtonPressed(b); });
  return down;
}

bool q47graphics::setButtonState(int id, bool pressed) {
  return OnControl(FindButton, id, [&](IGUIButton* b) { Gui().SetButtonPressed(b, pressed); });
}

bool q47graphics::setButtonImage(int id, std::string textureName) {
  return OnControl(FindButton, id, [&](IGUIButton* b) { Gui().SetButtonImage(b, textureName); });
}

bool q47graphics::setButtonActiveImage(int id, std::string textureName) {
  return OnControl(FindButton, id, [&](IGUIButton* b) { Gui().SetButtonPressedImage(b, textureName); });
}

bool q47graphics::setButtonType(int id, bool pushButton) {
  return OnControl(FindButton, id, [&](IGUIButton* b) { Gui().SetButtonPushType(b, pushButton); });
}

bool q47graphics::setButtonFont(int id, std::string fontName) {
  return OnControl(FindButton, id, [&](IGUIButton* b) { Gui().SetButtonFont(b, fontName); });
}

bool q47graphics::isButtonAlphaEnabled(int id) {
  bool enabled = false;
  OnControl(FindButton, id, [&](IGUIButton* b) { enabled = Gui().IsButtonAlphaEnabled(b); });
  return enabled;
}

bool q47graphics::setButtonAlphaEnabled(int id, bool enabled) {
  return OnControl(FindButton, id, [&](IGUIButton* b) { Gui().SetButtonAlphaEnabled(b, enabled); });
}

bool q47graphics::setEditTextColor(int id, std::string color) {
  return OnControl(FindEditBox, id, [&](IGUIEditBox* e) { Gui().SetEditTextColor(e, CColor(color)); });
}

bool q47graphics::setEditTextFont(int id, std::string fontName) {
  return OnControl(FindEditBox, id, [&](IGUIEditBox* e) { Gui().SetEditTextFont(e, fontName); });
}

bool q47graphics::setEditTextMaxChars(int id, int max) {
  return OnControl(FindEditBox, id, [&](IGUIEditBox* e) { Gui().SetEditTextMaxChars(e, max); });
}

bool q47graphics::setStaticTextColor(int id, std::string color) {
  return OnControl(FindStaticText, id, [&](IGUIStaticText* t) { Gui().SetStaticTextColor(t, CColor(color)); });
}

bool q47graphics::setStaticTextFont(int id, std::string fontName) {
  return OnControl(FindStaticText, id, [&](IGUIStaticText* t) { Gui().SetStaticTextFont(t, fontName); });
}

bool q47graphics::setStaticTextWordWrap(int id, bool wordWrap) {
  return OnControl(FindStaticText, id, [&](IGUIStaticText* t) { Gui().SetStaticTextWordWrap(t, wordWrap); });
}

float q47graphics::getStaticTextHeight(int id) {
  float height = 0;
  OnControl(FindStaticText, id, [&](IGUIStaticText* t) {
    height = static_cast<float>(Gui().GetStaticTextHeight(t)) / static_cast<float>(Gui().ScreenHeight());
  });
  return height;
}

bool q47graphics::setScrollBarLimit(int id, int max, float stepFraction) {
  return OnControl(FindScrollBar, id, [&](CGuiScrollBar* s) { Gui().SetScrollBarLimit(s, max, stepFraction); });
}

bool q47graphics::setScrollBarPos(int id, int pos) {
  CGuiScrollBar* bar;
  {
    CScopedLock lock(GuiLock());
    bar = FindScrollBar(id);
    if (bar == nullptr) return false;
  }
  // Published without the lock held here.
  Gui().SetScrollBarPos(bar, pos);
  return true;
}

int q47graphics::getScrollBarPos(int id) {
  int pos = 0;
  OnControl(FindScrollBar, id, [&](CGuiScrollBar* s) { pos = Gui().GetScrollBarPos(s); });
  return pos;
}

bool q47graphics::getCheckbox(int id) {
  CScopedLock lock(GuiLock());
  return Gui().IsChecked(Gui().GetCheckBox(id));
}

void q47graphics::setCheckbox(int id, bool checked) {
  const GuiSupport::CHeldElement box([id] { return Gui().GetCheckBox(id); });
  // Published without the lock held here.
  Gui().SetChecked(static_cast<irr::gui::IGUICheckBox*>(box.element), checked);
}

// --- any control ------------------------------------------------------------------

bool q47graphics::isControlVisible(int id) { return Gui().IsControlVisible(id); }
void q47graphics::setControlVisible(int id, bool visible) { Gui().SetControlVisible(id, visible); }
bool q47graphics::isControlEnabled(int id) { return Gui().IsControlEnabled(id); }
void q47graphics::setControlEnabled(int id, bool enabled) { Gui().SetControlEnabled(id, enabled); }
void q47graphics::bringControlToFront(int id) { Gui().BringToFront(id); }
std::string q47graphics::getControlText(int id) { return Gui().GetControlText(id); }
void q47graphics::setControlText(int id, std::string text) { Gui().SetControlText(id, text); }
float q47graphics::getControlFloat(int id) { return Gui().GetControlFloat(id); }
void q47graphics::setControlFloat(int id, float value) { Gui().SetControlFloat(id, value); }
int q47graphics::getControlInt(int id) { return Gui().GetControlInt(id); }
void q47graphics::setControlInt(int id, int value) { Gui().SetControlInt(id, value); }
std::string q47graphics::getWindowCaption() { return GetGraphicsEngineInstance()->GetWindowCaption(); }
void q47graphics::setWindowCaption(std::string caption) { GetGraphicsEngineInstance()->SetWindowCaption(caption); }

bool q47graphics::messageBoxYes(int a, int b, int eventType) { return SameEvent(a, b, eventType, 10); }
bool q47graphics::messageBoxNo(int a, int b, int eventType) { return SameEvent(a, b, eventType, 11); }
bool q47graphics::messageBoxOk(int a, int b, int eventType) { return SameEvent(a, b, eventType, 12); }
bool q47graphics::messageBoxCancel(int a, int b, int eventType) { return SameEvent(a, b, eventType, 13); }
bool q47graphics::scrollBarChanged(int a, int b, int eventType) { return SameEvent(a, b, eventType, 4); }
bool q47graphics::keyPressed(int a, int b, bool pressed) { return a == b && !pressed; }

// --- geometry, images and menu items -------------------------------------------------

std::string q47graphics::getControlPos(int id) { return Position(id, false).ToString(); }
std::string q47graphics::getControlPosAbsolute(int id) { return Position(id, true).ToString(); }

std::string q47graphics::getControlCenter(int id) {
  const CPoint2f corner = Position(id, false), size = Size(id);
  return CPoint2f(corner.x + size.x / 2, corner.y + size.y / 2).ToString();
}

float q47graphics::getControlPosX(int id) { return Position(id, false).x; }
float q47graphics::getControlPosY(int id) { return Position(id, false).y; }
std::string q47graphics::getControlSize(int id) { return Size(id).ToString(); }
float q47graphics::getControlWidth(int id) { return Size(id).x; }
float q47graphics::getControlHeight(int id) { return Size(id).y; }

void q47graphics::moveControlPos(int id, float dx, float dy) {
  CScopedLock lock(GuiLock());
  Gui().MoveControlPos(Element(id), CPoint2f(dx, dy));
}

void q47graphics::setControlPos(int id, float x, float y) {
  CScopedLock lock(GuiLock());
  Gui().SetControlPos(Element(id), CPoint2f(x, y));
}

void q47graphics::setControlSize(int id, float width, float height) {
  CScopedLock lock(GuiLock());
  Gui().SetControlSize(Element(id), CPoint2f(width, height));
}

void q47graphics::setImageTexture(int id, std::string textureName) { Gui().SetImageTexture(id, textureName); }
void q47graphics::setImageAlphaEnabled(int id, bool enabled) { Gui().SetImageAlphaEnabled(id, enabled); }
bool q47graphics::isMenuItemEnabled(int menuId, int commandId) { return Gui().IsMenuItemEnabled(menuId, commandId); }
void q47graphics::setMenuItemEnabled(int menuId, int commandId, bool enabled) {
  Gui().SetMenuItemEnabled(menuId, commandId, enabled);
}
std::string q47graphics::getMenuItemLabel(int menuId, int commandId) {
  return Gui().GetMenuItemLabel(menuId, commandId);
}
void q47graphics::setMenuItemLabel(int menuId, int commandId, std::string label) {
  Gui().SetMenuItemLabel(menuId, commandId, label);
}

}  // namespace Q47
