// q47graphics: GUI control creation, parent and lookup, focus, fonts,
// tooltips, scrollers, removal, shortcuts and the Gui event tests.
#include <irrlicht.h>

#include "gui/GuiHost.h"
#include "gui/script/q47graphicsGui.h"
#include "gui/GuiManager.h"
#include "gui/manager/GuiSupport.h"
#include "host/script/ScriptManager.h"
#include "core/Color.h"

namespace Q47 {

namespace {

CGuiManager& Gui() { return GetGuiHostInstance()->GetGuiManager(); }
CCriticalSection& GuiLock() { return GetGuiHostInstance()->GetLock(); }

bool SameEvent(int eventId, int id, int eventType, int type) { return eventId == id && eventType == type; }

}  // namespace

bool q47graphicsGui::createWindow(int id, int parentId, std::string caption, std::string rect, bool modal,
                               bool closeButton, bool minimizeButton, bool maximizeButton) {
  CGuiManager& gui = Gui();
  irr::gui::IGUIElement* parent;
  {
    CScopedLock lock(GuiLock());
    parent = gui.GetElement(parentId);
  }
  gui.AddWindow(id, parent, caption, CRect4f(rect), modal, closeButton, minimizeButton, maximizeButton);
  return true;
}

int q47graphicsGui::getGuiParent() {
  CScopedLock lock(GuiLock());
  irr::gui::IGUIElement* parent = Gui().GetGuiParent();
  return parent != nullptr ? parent->getID() : -1;
}

void q47graphicsGui::setGuiParent(int id) {
  CScopedLock lock(GuiLock());
  Gui().SetGuiParent(id == 0 ? nullptr : Gui().GetElement(id));
}

bool q47graphicsGui::controlExists(int id) { return Gui().ElementExists(id); }

int q47graphicsGui::getControlParentId(int id) {
  CScopedLock lock(GuiLock());
  irr::gui::IGUIElement* parent = Gui().GetElementParent(Gui().GetElement(id));
  return parent != nullptr ? parent->getID() : -1;
}

int q47graphicsGui::getControlAtPoint(int parentId, float x, float y) {
  CScopedLock lock(GuiLock());
  irr::gui::IGUIElement* hit = Gui().GetElementAtPoint(Gui().GetElement(parentId), x, y);
  // The root is the screen itself, not a control: empty space answers -1.
  if (hit == nullptr || Gui().GetElementParent(hit) == nullptr) return -1;
  return hit->getID();
}

void q47graphicsGui::setControlFocus(int id) {
  irr::gui::IGUIElement* element;
  {
    CScopedLock lock(GuiLock());
    element = Gui().GetElement(id);
  }
  Gui().SetFocus(element, false, nullptr, true);
}

bool q47graphicsGui::createScroller(int parentId, float speedX, float speedY, int interval) {
  CScopedLock lock(GuiLock());
  return Gui().AddScroller(Gui().GetElement(parentId), speedX, speedY, interval);
}

bool q47graphicsGui::removeScroller(int parentId) {
  CScopedLock lock(GuiLock());
  return Gui().RemoveScroller(Gui().GetElement(parentId));
}

bool q47graphicsGui::addToScroller(int id, int parentId) {
  CScopedLock lock(GuiLock());
  return Gui().AddToScroller(Gui().GetElement(id), Gui().GetElement(parentId));
}

void q47graphicsGui::setFont(std::string alias, std::string fontName) { Gui().SetFont(alias, fontName); }

int q47graphicsGui::getNumberOfFonts() { return static_cast<int>(Gui().GetFontAliases().size()); }

void q47graphicsGui::forEachFont(std::string functionName) {
  // A copy: the callbacks run without the graphics lock.
  for (const auto& alias : Gui().GetFontAliases()) {
    CScopedLock lock(m_scriptManager->GetLock());
    m_scriptManager->CallFunction(functionName, alias.first, alias.second);
  }
}

bool q47graphicsGui::createTooltip(int id, std::string label, std::string size, bool sizeGiven) {
  return Gui().AddTooltip(id, label, CPoint2f(size), sizeGiven);
}

void q47graphicsGui::enableTooltips(bool background, std::string backColor, std::string textColor) {
  CScopedLock lock(GuiLock());
  CTooltipInfo settings;
  settings.enabled = true;
  settings.background = background;
  settings.backColor = CColor(backColor);
  settings.textColor = CColor(textColor);
  Gui().SetTooltipSettings(settings);
  Gui().ShowTooltips(true);
}

void q47graphicsGui::disableTooltips() { Gui().ShowTooltips(false); }

bool q47graphicsGui::removeTooltip(int id) { return Gui().RemoveTooltip(id); }

// The removals publish controlDestroyed, so no lock is held around them.
bool q47graphicsGui::removeControl(int id) {
  if (!Gui().ElementExists(id)) return false;
  const GuiSupport::CHeldElement element([id] { return Gui().GetElement(id); });
  Gui().RemoveElement(element.element);
  return true;
}

bool q47graphicsGui::removeChildren(int id) {
  const GuiSupport::CHeldElement element([id] { return Gui().GetElement(id); });
  return Gui().RemoveChildren(element.element);
}

bool q47graphicsGui::createShortcut(int id, int eventType, int keyCode, bool shift, bool control) {
  return Gui().AddShortcut(keyCode, shift, control, id, eventType) > 0;
}

bool q47graphicsGui::removeShortcuts(int id) { return Gui().RemoveShortcuts(id) > 0; }

bool q47graphicsGui::removeAllShortcuts() {
  Gui().RemoveAllShortcuts();
  return true;
}

bool q47graphicsGui::buttonClicked(int eventId, int id, int eventType) {
  return SameEvent(eventId, id, eventType, 3) || SameEvent(eventId, id, eventType, 16);
}
bool q47graphicsGui::listChanged(int eventId, int id, int eventType) {
  return SameEvent(eventId, id, eventType, 6) || SameEvent(eventId, id, eventType, 7);
}
bool q47graphicsGui::comboChanged(int eventId, int id, int eventType) { return SameEvent(eventId, id, eventType, 17); }
bool q47graphicsGui::tabControlChanged(int eventId, int id, int eventType) {
  return SameEvent(eventId, id, eventType, 15);
}
bool q47graphicsGui::menuClicked(int eventId, int id, int eventType) { return SameEvent(eventId, id, eventType, 16); }
bool q47graphicsGui::checkboxClicked(int eventId, int id, int eventType) {
  return SameEvent(eventId, id, eventType, 5);
}

}  // namespace Q47
