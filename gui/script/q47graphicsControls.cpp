// q47graphics: creating buttons, images, texts, edit boxes, menus, tool bars,
// scroll bars and check boxes; their properties; control geometry, images
// and menu items; the generic control functions and their event tests.
#include <irrlicht.h>

#include "gui/GuiHost.h"
#include "gui/script/q47graphicsGui.h"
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

// The manager is asked for afresh on each use and nothing is cached, so no function here carries a
// manager reference over from one script call to the next.
CGuiManager& Gui() { return GetGuiHostInstance()->GetGuiManager(); }
// Guards an element between its lookup and its use. Functions such as setControlPos take this lock
// and then call Element, which takes it again on the same thread, so the code relies on the lock
// letting its owner enter a second time.
CCriticalSection& GuiLock() { return GetGuiHostInstance()->GetLock(); }

// Kind-specific functions act only on a control of their kind below the
// current parent; any other id leaves everything as it is.
template <typename T>
T* Find(int id, irr::gui::EGUI_ELEMENT_TYPE type) {
  // The cast is not checked at run time, so T and `type` must belong together: IGUIEditBox paired
  // with EGUIET_BUTTON would compile and then call through the wrong class. The finders below fix
  // each pair in one place. A null result stays null through the cast.
  return static_cast<T*>(Gui().FindControlOfType(id, type));
}

IGUIButton* FindButton(int id) { return Find<IGUIButton>(id, irr::gui::EGUIET_BUTTON); }
IGUIEditBox* FindEditBox(int id) { return Find<IGUIEditBox>(id, irr::gui::EGUIET_EDIT_BOX); }
IGUIStaticText* FindStaticText(int id) { return Find<IGUIStaticText>(id, irr::gui::EGUIET_STATIC_TEXT); }
// EGUIET_SCROLL_BAR is Irrlicht's tag for scroll bars in general and does not prove that the
// element is a CGuiScrollBar. The dynamic_cast checks the class and gives null for another kind of
// scroll bar, just as for an id that finds nothing; callers treat both as not found.
CGuiScrollBar* FindScrollBar(int id) {
  return dynamic_cast<CGuiScrollBar*>(Gui().FindControlOfType(id, irr::gui::EGUIET_SCROLL_BAR));
}

// Runs `action` on the control when it is there, under the graphics lock.
template <typename T, typename F>
bool OnControl(T* (*find)(int), int id, F action) {
  // The lock spans the lookup and the action, so a thread that takes the same lock cannot remove
  // the control between the two. An action must therefore not publish events, which is why
  // setScrollBarPos does not go through here.
  CScopedLock lock(GuiLock());
  T* control = find(id);
  // In the setters this false becomes the script's answer. The getters drop it and return the
  // default they stored before the call.
  if (control == nullptr) return false;
  action(control);
  return true;
}

// The lock taken here ends on return, so it does not protect the pointer the caller receives.
// moveControlPos, setControlPos and setControlSize hold the lock themselves around both this call
// and the use of its result.
IGUIElement* Element(int id) {
  CScopedLock lock(GuiLock());
  return Gui().GetElement(id);
}

// The manager fills the point while the lock is held and the caller gets a copy, so nothing from
// the element is touched after the lock is released. `absolute` chooses between the screen's
// corner and the parent's corner as the origin.
CPoint2f Position(int id, bool absolute) {
  CScopedLock lock(GuiLock());
  CPoint2f point;
  if (absolute) Gui().GetControlPosAbsolute(Gui().GetElement(id), point);
  else Gui().GetControlPos(Gui().GetElement(id), point);
  return point;
}

// Works as Position does; x carries the width and y the height, both as fractions of the screen.
CPoint2f Size(int id) {
  CScopedLock lock(GuiLock());
  CPoint2f size;
  Gui().GetControlSize(Gui().GetElement(id), size);
  return size;
}

// Comparing for equality makes the two ids interchangeable, so a script may pass its own id or the
// event's first. The type must match as well: ids 7 and 7 with event type 11 (no clicked) fail a
// test for 10 (yes clicked).
bool SameEvent(int a, int b, int eventType, int type) { return a == b && eventType == type; }

}  // namespace


// --- creation ----------------------------------------------------------------------

bool q47graphicsGui::createButton(int id, std::string label, std::string rect) {
  // The rectangle arrives as the text "x1 y1 x2 y2" and CRect4f parses it, as in the other
  // functions that take a rect. The constant true tells the script nothing about the outcome; a
  // failure is documented as an error raised by the manager call.
  Gui().AddButton(id, label, CRect4f(rect));
  return true;
}

bool q47graphicsGui::createImage(int id, std::string textureName, std::string position, int xJustify, int yJustify,
                              bool useAlpha) {
  // An image takes one anchor point and no rectangle, because its size is the texture's own. A 64
  // pixel wide texture on a 640 pixel wide screen covers 0.1 of it, so with xJustify 1 and x 0.5
  // it reaches from 0.45 to 0.55.
  Gui().AddImage(id, textureName, CPoint2f(position), xJustify, yJustify, useAlpha);
  return true;
}

bool q47graphicsGui::createText(int id, std::string label, std::string rect, bool border, bool wordWrap,
                             bool background, std::string color) {
  Gui().AddText(id, label, CRect4f(rect), border, wordWrap, background, CColor(color), "");
  return true;
}

bool q47graphicsGui::createText2(int id, std::string label, std::string rect, bool border, bool wordWrap,
                              bool background, std::string color, std::string fontName) {
  // createText makes the same call and differs only in the font argument, so a change to AddText's
  // parameters has to be made in both.
  Gui().AddText(id, label, CRect4f(rect), border, wordWrap, background, CColor(color), fontName);
  return true;
}

bool q47graphicsGui::createEditText(int id, std::string text, std::string rect, bool border) {
  Gui().AddEditText(id, text, CRect4f(rect), border);
  return true;
}

bool q47graphicsGui::createMenu(int id) {
  Gui().AddMenu(id);
  return true;
}

bool q47graphicsGui::createContextMenu(int id, std::string rect) {
  Gui().AddContextMenu(id, CRect4f(rect));
  return true;
}

bool q47graphicsGui::createSubMenu(int commandId, int menuId, std::string label, bool enabled) {
  // Held meanwhile: another thread may remove it.
  const GuiSupport::CHeldElement menu([menuId] { return Gui().GetMenu(menuId); });
  // Adding a sub-menu publishes controlCreated, so the menu is held here and no lock is taken
  // around the call. The command id doubles as the new sub-menu's id: after createSubMenu(20, 10,
  // ...), createMenuItem(21, 20, ...) puts item 21 into it.
  Gui().AddSubMenu(menu.element, label, commandId, enabled);
  return true;
}

bool q47graphicsGui::createMenuItem(int commandId, int menuId, std::string label, bool enabled) {
  CScopedLock lock(GuiLock());
  // A plain item is no control and publishes no creation event, so the lock can cover both the
  // lookup and the insertion. Unlike its neighbours this function passes on the manager's own
  // result.
  return Gui().AddMenuItem(Gui().GetMenu(menuId), label, commandId, enabled);
}

bool q47graphicsGui::createMenuSeparator(int menuId) {
  CScopedLock lock(GuiLock());
  Gui().AddMenuSeparator(Gui().GetMenu(menuId));
  return true;
}

bool q47graphicsGui::createToolbar(int id) {
  Gui().AddToolbar(id);
  return true;
}

bool q47graphicsGui::createToolbarButton(int id, int toolbarId, std::string label, std::string image,
                                      std::string pressedImage, bool pushButton, bool useAlpha) {
  // The tool bar is held until the function returns, through the controlCreated event that the new
  // button publishes.
  const GuiSupport::CHeldElement toolbar([toolbarId] { return Gui().GetToolbar(toolbarId); });
  Gui().AddToolbarButton(toolbar.element, id, label, image, pressedImage, pushButton, useAlpha);
  return true;
}

bool q47graphicsGui::createCheckbox(int id, std::string label, std::string rect, bool checked) {
  Gui().AddCheckbox(id, label, checked, CRect4f(rect));
  return true;
}

bool q47graphicsGui::createScrollBar(int id, bool horizontal, std::string rect, int max, int initialPos) {
  Gui().AddScrollBar(id, horizontal, CRect4f(rect), max, initialPos);
  return true;
}

bool q47graphicsGui::setFader(int id, std::string color, int fadeInTime, int fadeOutTime) {
  Gui().SetFader(id, CColor(color), fadeInTime, fadeOutTime);
  return true;
}

// --- buttons, edit boxes, static texts, scroll bars and check boxes -------------------

bool q47graphicsGui::isButtonDown(int id) {
  bool down = false;
  // OnControl's result is dropped, so a missing button and a released one both read as false.
  // isButtonAlphaEnabled, getStaticTextHeight and getScrollBarPos use their starting values in the
  // same way.
  OnControl(FindButton, id, [&](IGUIButton* b) { down = Gui().IsButtonPressed(b); });
  return down;
}

bool q47graphicsGui::setButtonState(int id, bool pressed) {
  // Capturing by reference is enough because OnControl runs the lambda before it returns and does
  // not store it.
  return OnControl(FindButton, id, [&](IGUIButton* b) { Gui().SetButtonPressed(b, pressed); });
}

bool q47graphicsGui::setButtonImage(int id, std::string textureName) {
  return OnControl(FindButton, id, [&](IGUIButton* b) { Gui().SetButtonImage(b, textureName); });
}

bool q47graphicsGui::setButtonActiveImage(int id, std::string textureName) {
  return OnControl(FindButton, id, [&](IGUIButton* b) { Gui().SetButtonPressedImage(b, textureName); });
}

bool q47graphicsGui::setButtonType(int id, bool pushButton) {
  return OnControl(FindButton, id, [&](IGUIButton* b) { Gui().SetButtonPushType(b, pushButton); });
}

bool q47graphicsGui::setButtonFont(int id, std::string fontName) {
  return OnControl(FindButton, id, [&](IGUIButton* b) { Gui().SetButtonFont(b, fontName); });
}

bool q47graphicsGui::isButtonAlphaEnabled(int id) {
  bool enabled = false;
  OnControl(FindButton, id, [&](IGUIButton* b) { enabled = Gui().IsButtonAlphaEnabled(b); });
  return enabled;
}

bool q47graphicsGui::setButtonAlphaEnabled(int id, bool enabled) {
  return OnControl(FindButton, id, [&](IGUIButton* b) { Gui().SetButtonAlphaEnabled(b, enabled); });
}

bool q47graphicsGui::setEditTextColor(int id, std::string color) {
  // CColor(color) stands inside the lambda, so the text is parsed only when the edit box has been
  // found.
  return OnControl(FindEditBox, id, [&](IGUIEditBox* e) { Gui().SetEditTextColor(e, CColor(color)); });
}

bool q47graphicsGui::setEditTextFont(int id, std::string fontName) {
  return OnControl(FindEditBox, id, [&](IGUIEditBox* e) { Gui().SetEditTextFont(e, fontName); });
}

bool q47graphicsGui::setEditTextMaxChars(int id, int max) {
  return OnControl(FindEditBox, id, [&](IGUIEditBox* e) { Gui().SetEditTextMaxChars(e, max); });
}

bool q47graphicsGui::setStaticTextColor(int id, std::string color) {
  return OnControl(FindStaticText, id, [&](IGUIStaticText* t) { Gui().SetStaticTextColor(t, CColor(color)); });
}

bool q47graphicsGui::setStaticTextFont(int id, std::string fontName) {
  return OnControl(FindStaticText, id, [&](IGUIStaticText* t) { Gui().SetStaticTextFont(t, fontName); });
}

bool q47graphicsGui::setStaticTextWordWrap(int id, bool wordWrap) {
  return OnControl(FindStaticText, id, [&](IGUIStaticText* t) { Gui().SetStaticTextWordWrap(t, wordWrap); });
}

float q47graphicsGui::getStaticTextHeight(int id) {
  float height = 0;
  OnControl(FindStaticText, id, [&](IGUIStaticText* t) {
    // Turns pixels into the screen fractions that the other geometry functions use; 24 pixels on a
    // screen 480 high give 0.05. Both casts come before the division, so the fraction is kept.
    height = static_cast<float>(Gui().GetStaticTextHeight(t)) / static_cast<float>(Gui().ScreenHeight());
  });
  return height;
}

bool q47graphicsGui::setScrollBarLimit(int id, int max, float stepFraction) {
  return OnControl(FindScrollBar, id, [&](CGuiScrollBar* s) { Gui().SetScrollBarLimit(s, max, stepFraction); });
}

bool q47graphicsGui::setScrollBarPos(int id, int pos) {
  // Held meanwhile, as another thread may remove it; published without the
  // lock held here.
  const GuiSupport::CHeldElement bar([id] { return FindScrollBar(id); });
  // Leaving here means that an id without a scroll bar moves nothing and publishes no scroll bar
  // changed event.
  if (bar.element == nullptr) return false;
  // The holder keeps only a base class pointer. FindScrollBar has already checked the class with
  // its dynamic_cast, so a static_cast is enough to get back to it.
  Gui().SetScrollBarPos(static_cast<CGuiScrollBar*>(bar.element), pos);
  return true;
}

int q47graphicsGui::getScrollBarPos(int id) {
  int pos = 0;
  OnControl(FindScrollBar, id, [&](CGuiScrollBar* s) { pos = Gui().GetScrollBarPos(s); });
  return pos;
}

bool q47graphicsGui::getCheckbox(int id) {
  CScopedLock lock(GuiLock());
  // GetCheckBox is documented to raise an error for an unknown id or another kind of control,
  // where the finders above return null. A false from here therefore means an unchecked box, not a
  // missing one.
  return Gui().IsChecked(Gui().GetCheckBox(id));
}

void q47graphicsGui::setCheckbox(int id, bool checked) {
  // The box is held, not locked, because SetChecked publishes check box changed and its handlers
  // may remove the box while the call is still running.
  const GuiSupport::CHeldElement box([id] { return Gui().GetCheckBox(id); });
  // Published without the lock held here.
  Gui().SetChecked(static_cast<irr::gui::IGUICheckBox*>(box.element), checked);
}

// --- any control ------------------------------------------------------------------

bool q47graphicsGui::isControlVisible(int id) { return Gui().IsControlVisible(id); }
void q47graphicsGui::setControlVisible(int id, bool visible) { Gui().SetControlVisible(id, visible); }
bool q47graphicsGui::isControlEnabled(int id) { return Gui().IsControlEnabled(id); }
void q47graphicsGui::setControlEnabled(int id, bool enabled) { Gui().SetControlEnabled(id, enabled); }
void q47graphicsGui::bringControlToFront(int id) { Gui().BringToFront(id); }
std::string q47graphicsGui::getControlText(int id) { return Gui().GetControlText(id); }
void q47graphicsGui::setControlText(int id, std::string text) { Gui().SetControlText(id, text); }
float q47graphicsGui::getControlFloat(int id) { return Gui().GetControlFloat(id); }
void q47graphicsGui::setControlFloat(int id, float value) { Gui().SetControlFloat(id, value); }
int q47graphicsGui::getControlInt(int id) { return Gui().GetControlInt(id); }
void q47graphicsGui::setControlInt(int id, int value) { Gui().SetControlInt(id, value); }
std::string q47graphicsGui::getWindowCaption() { return GetGuiHostInstance()->GetWindowCaption(); }
void q47graphicsGui::setWindowCaption(std::string caption) { GetGuiHostInstance()->SetWindowCaption(caption); }

// Types 10 to 13 are the answers yes, no, OK and cancel, in that order. The id is the message
// box's own, as its buttons publish under that id.
bool q47graphicsGui::messageBoxYes(int a, int b, int eventType) { return SameEvent(a, b, eventType, 10); }
bool q47graphicsGui::messageBoxNo(int a, int b, int eventType) { return SameEvent(a, b, eventType, 11); }
bool q47graphicsGui::messageBoxOk(int a, int b, int eventType) { return SameEvent(a, b, eventType, 12); }
bool q47graphicsGui::messageBoxCancel(int a, int b, int eventType) { return SameEvent(a, b, eventType, 13); }
bool q47graphicsGui::scrollBarChanged(int a, int b, int eventType) { return SameEvent(a, b, eventType, 4); }
// Accepts the Key event of the release: keyPressed(65, 65, false) is true and keyPressed(65, 65,
// true) is false.
bool q47graphicsGui::keyPressed(int a, int b, bool pressed) { return a == b && !pressed; }

// --- geometry, images and menu items -------------------------------------------------

std::string q47graphicsGui::getControlPos(int id) { return Position(id, false).ToString(); }
std::string q47graphicsGui::getControlPosAbsolute(int id) { return Position(id, true).ToString(); }

std::string q47graphicsGui::getControlCenter(int id) {
  // Position and size are in the same screen fractions, so half the size can be added directly:
  // corner (0.25, 0.5) and size (0.5, 0.25) give the centre (0.5, 0.625), relative to the parent.
  const CPoint2f corner = Position(id, false), size = Size(id);
  return CPoint2f(corner.x + size.x / 2, corner.y + size.y / 2).ToString();
}

// Returns the raw component. A script that calculates with positions keeps the digits that the
// three decimals of getControlPos would drop.
float q47graphicsGui::getControlPosX(int id) { return Position(id, false).x; }
float q47graphicsGui::getControlPosY(int id) { return Position(id, false).y; }
std::string q47graphicsGui::getControlSize(int id) { return Size(id).ToString(); }
float q47graphicsGui::getControlWidth(int id) { return Size(id).x; }
float q47graphicsGui::getControlHeight(int id) { return Size(id).y; }

void q47graphicsGui::moveControlPos(int id, float dx, float dy) {
  CScopedLock lock(GuiLock());
  // The offset is relative and is cut to whole pixels: on a screen 640 wide, dx 0.001 is 0.64
  // pixel and moves nothing, so many tiny moves do not add up.
  Gui().MoveControlPos(Element(id), CPoint2f(dx, dy));
}

void q47graphicsGui::setControlPos(int id, float x, float y) {
  CScopedLock lock(GuiLock());
  // The lock is taken before Element looks the id up and is kept until the move is done; Element's
  // own lock would already be gone by then.
  Gui().SetControlPos(Element(id), CPoint2f(x, y));
}

void q47graphicsGui::setControlSize(int id, float width, float height) {
  CScopedLock lock(GuiLock());
  Gui().SetControlSize(Element(id), CPoint2f(width, height));
}

void q47graphicsGui::setImageTexture(int id, std::string textureName) { Gui().SetImageTexture(id, textureName); }
void q47graphicsGui::setImageAlphaEnabled(int id, bool enabled) { Gui().SetImageAlphaEnabled(id, enabled); }
bool q47graphicsGui::isMenuItemEnabled(int menuId, int commandId) { return Gui().IsMenuItemEnabled(menuId, commandId); }
// Acts on every item of the menu with the command id, whereas isMenuItemEnabled reads the first
// one only. setMenuItemLabel and getMenuItemLabel differ in the same way.
void q47graphicsGui::setMenuItemEnabled(int menuId, int commandId, bool enabled) {
  Gui().SetMenuItemEnabled(menuId, commandId, enabled);
}
std::string q47graphicsGui::getMenuItemLabel(int menuId, int commandId) {
  return Gui().GetMenuItemLabel(menuId, commandId);
}
void q47graphicsGui::setMenuItemLabel(int menuId, int commandId, std::string label) {
  Gui().SetMenuItemLabel(menuId, commandId, label);
}

}  // namespace Q47
