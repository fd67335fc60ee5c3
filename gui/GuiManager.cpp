#include "gui/GuiManager.h"
#include "gui/manager/GuiSupport.h"

#include <irrlicht.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "gui/GuiHost.h"
#include "gui/ScreenUnits.h"
#include "core/WideString.h"
#include "gui/controls/GuiFader.h"
#include "gui/controls/GuiWindow.h"
#include "core/LogManager.h"
#include "core/Q47Error.h"
#include "core/ScreenFraction.h"
#include "core/Utilities.h"
#include "host/app/Application.h"
#include "core/Tokenizer.h"

using namespace irr;
using namespace irr::gui;
using namespace GuiSupport;

namespace {

const int kListenerPriority = 0x7FFFFFFF;
const int32_t kTabKey = 9;
const int32_t kShiftKey = 16;
const int32_t kControlKey = 17;
// Aliases naming aliases end here: a cycle gives the built-in font.
const int kMaxAliasDepth = 32;

bool IsMenu(IGUIElement* element) {
  return element != nullptr &&
         (element->getType() == EGUIET_CONTEXT_MENU || element->getType() == EGUIET_MENU);
}

bool IsType(IGUIElement* element, EGUI_ELEMENT_TYPE type) {
  return element != nullptr && element->getType() == type;
}

// Children by ascending id; equal ids keep the engine's child order.
std::vector<IGUIElement*> SortedChildren(IGUIElement* element) {
  std::vector<IGUIElement*> children = ChildrenOf(element);
  std::stable_sort(children.begin(), children.end(),
                   [](IGUIElement* a, IGUIElement* b) { return a->getID() < b->getID(); });
  return children;
}

int32_t ClampToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

int32_t HoldPixel(double value) {
  if (std::isnan(value)) return 0;
  const double limit = kMaxScreenPixel;
  return static_cast<int32_t>(value < -limit ? -limit : value > limit ? limit : value);
}




}  // namespace

bool CKeyEventOrder::operator()(const CKeyEvent& a, const CKeyEvent& b) const {
  if (a.keyCode != b.keyCode) return a.keyCode < b.keyCode;
  if (a.pressed != b.pressed) return a.pressed;
  if (a.shift != b.shift) return a.shift;
  if (a.control != b.control) return a.control;
  return false;
}

CGuiManager::CGuiManager() : m_fader(std::make_unique<CGuiFader>(m_faderFinished)) {}

CGuiManager::~CGuiManager() {
  CEventListener<CGuiEvent>::Detach();
  CEventListener<CMouseButtonEvent>::Detach();
  CEventListener<CKeyEvent>::Detach();
  m_scrollers.clear();
}

// --- lifecycle ----------------------------------------------------------------

void CGuiManager::Init(IrrlichtDevice* device, IGuiHost* host) {
  CScopedLock lock(GuiLock());
  if (device != nullptr) m_device = device;
  if (host != nullptr) m_host = host;
  if (m_device != nullptr) {
    m_environment = m_device->getGUIEnvironment();
    m_fileSystem = m_device->getFileSystem();
  }
  // Everything of an earlier environment went with it.
  m_parent = nullptr;
  m_tooltipWindow = nullptr;
  m_scrollers.clear();
  m_fontFiles.clear();
  Clear();
  DeactivateSkin();
  m_tooltipWindow = nullptr;
}

void CGuiManager::Clear() {
  IGUIElement* parent;
  {
    CScopedLock lock(GuiLock());
    if (m_environment == nullptr) return;
    ShowTooltips(false);
    // The current parent, the screen when none is set: a clear that follows
    // another finds the screen even when other threads filled it since.
    parent = GetGuiParent();
    if (parent != nullptr) parent->grab();
  }
  // The controlDestroyed listeners run with no hold of this call on the lock.
  if (parent != nullptr) {
    RemoveChildren(parent);
    CScopedLock lock(GuiLock());
    parent->drop();
  }
  CScopedLock lock(GuiLock());
  m_parent = nullptr;
  m_fader->Reset();
  m_shortcuts.clear();
  m_fontAliases.clear();
  ResetTooltipSettings();
  m_tooltips.clear();
  m_scrollers.clear();
  m_active = false;
  m_fileName.clear();
}

void CGuiManager::DetachDevice() {
  CScopedLock lock(GuiLock());
  Clear();
  // Everything below belonged to the device's environment and goes with it:
  // from now on the manager answers as before its first Init.
  m_device = nullptr;
  m_environment = nullptr;
  m_fileSystem = nullptr;
  m_parent = nullptr;
  m_tooltipWindow = nullptr;
  m_scrollers.clear();
  m_fontFiles.clear();
}

void CGuiManager::Activate() {
  CScopedLock lock(GuiLock());
  m_faderFinished = true;
  m_fader->FadeIn();
  if (m_tooltipSettings.enabled && m_environment != nullptr) ShowTooltips(true);
  CEventPublisher<CKeyEvent>::Add(this, kListenerPriority);
  CEventPublisher<CMouseButtonEvent>::Add(this, kListenerPriority);
  CEventPublisher<CGuiEvent>::Add(this, kListenerPriority);
  m_active = true;
}

void CGuiManager::Deactivate() {
  CScopedLock lock(GuiLock());
  if (m_active) {
    CEventPublisher<CKeyEvent>::Remove(this);
    CEventPublisher<CMouseButtonEvent>::Remove(this);
    CEventPublisher<CGuiEvent>::Remove(this);
    // Without a fade-out the run is over at once.
    m_faderFinished = !m_fader->FadeOut();
    // The focus change is published with no hold of this call on the lock.
    lock.Unlock();
    SetFocus(nullptr, false, nullptr, true);
    lock.Lock();
  }
  if (m_tooltipSettings.enabled) ShowTooltips(false);
  m_active = false;
}

// --- parent and lookup --------------------------------------------------------

IGUIEnvironment* CGuiManager::RequireEnvironment(const char* operation) {
  if (m_environment != nullptr) return m_environment;
  if (operation == nullptr)
    throw CQ47Error("[CGuiManager::GetFont] Font not available. Gui manager not initialised.", true);
  const std::string text = std::string("[CGuiManager::") + operation + "] Gui manager not initialised.";
  throw CQ47Error(text.c_str(), true);
}

IGUIElement* CGuiManager::GetGuiParent() {
  CScopedLock lock(GuiLock());
  if (m_environment != nullptr && m_parent == nullptr) {
    m_parent = m_environment->getRootGUIElement();
    m_parent->setID(0);
  }
  return m_parent;
}

IGUIElement* CGuiManager::SetGuiParent(IGUIElement* parent) {
  m_parent = parent;
  return parent != nullptr ? parent : GetGuiParent();
}

namespace {

// The control with the id below `under`, in the engine's search order (each
// child before what it holds). A part of a control that carries the
// control's id (a list's scroll bar) is that control to scripts: the search
// passes over it and what it holds. So it does over the tooltip window, the
// host's own, which carries the id of the control it describes and holds a
// text of id 0.
IGUIElement* FindControl(IGUIElement* under, int32_t id, const IGUIElement* tooltip) {
  for (IGUIElement* child : under->getChildren()) {
    if (child == tooltip || (child->isSubElement() && child->getID() == under->getID())) continue;
    if (child->getID() == id) return child;
    if (IGUIElement* found = FindControl(child, id, tooltip)) return found;
  }
  return nullptr;
}

}  // namespace

IGUIElement* CGuiManager::GetElement(int32_t id) {
  CScopedLock lock(GuiLock());
  RequireEnvironment("GetElement");
  IGUIElement* parent = GetGuiParent();
  if (parent->getID() == id) return parent;
  if (IGUIElement* found = FindControl(parent, id, m_tooltipWindow)) return found;
  if (IGUIElement* found = FindControl(m_environment->getRootGUIElement(), id, m_tooltipWindow)) return found;
  throw CQ47Error("[CGuiManager::GetElement] Cannot find selected element:%i", id);
}

IGUIElement* CGuiManager::GetElementOfType(int32_t id, int type, const char* error) {
  CScopedLock lock(GuiLock());
  // An id that names nothing fails as every lookup does; the kind's own
  // error is for an element of another kind.
  IGUIElement* element = GetElement(id);
  bool matches = element->getType() == type;
  // Menus of both kinds are one kind to scripts.
  if (type == EGUIET_CONTEXT_MENU || type == EGUIET_MENU) matches = IsMenu(element);
  if (!matches) throw CQ47Error(error, id);
  return element;
}

bool CGuiManager::ElementExists(int32_t id) {
  CScopedLock lock(GuiLock());
  IGUIElement* parent = GetGuiParent();
  return parent != nullptr && FindControl(parent, id, m_tooltipWindow) != nullptr;
}

IGUIElement* CGuiManager::GetElementParent(IGUIElement* element) {
  CScopedLock lock(GuiLock());
  return element != nullptr ? element->getParent() : nullptr;
}

int32_t CGuiManager::GetElementId(IGUIElement* element) {
  CScopedLock lock(GuiLock());
  return element->getID();
}

IGUIElement* CGuiManager::ClickTarget(int32_t x, int32_t y) {
  if (m_environment == nullptr) return nullptr;
  // The engine's own search for the hovered element, which its press then
  // focusses: the topmost visible element as drawn, later children over
  // earlier ones, menus too.
  IGUIElement* hit = m_environment->getRootGUIElement()->getElementFromPoint(core::position2d<s32>(x, y));
  // The focus's loss travels up from the focussed element, and each shown,
  // enabled modal screen on the way keeps the focus from an element outside
  // itself, so that the press goes no further than that modal screen; but
  // it lets the focus go to another modal screen and to what lies directly
  // on one (a window made modal later, over it).
  const bool onModal =
      hit != nullptr && (IsType(hit, EGUIET_MODAL_SCREEN) || IsType(hit->getParent(), EGUIET_MODAL_SCREEN));
  for (IGUIElement* e = m_environment->getFocus(); e != nullptr && !onModal; e = e->getParent()) {
    if (!IsType(e, EGUIET_MODAL_SCREEN) || !e->isVisible() || !e->isEnabled()) continue;
    if (hit != e && !e->isMyChild(hit)) return e;
  }
  return hit;
}

IGUIElement* CGuiManager::GetElementAtPoint(IGUIElement* element, float x, float y) {
  CScopedLock lock(GuiLock());
  if (element == nullptr) return nullptr;
  // A fraction goes back to pixels as a Mouse event made it of them, so that
  // the event's own position names the pixel the press went to.
  const s32 px = x > 1.0f ? ClampToInt(x) : HoldPixel(ScreenPixel(x, ScreenWidth()));
  const s32 py = y > 1.0f ? ClampToInt(y) : HoldPixel(ScreenPixel(y, ScreenHeight()));
  IGUIElement* hit = ClickTarget(px, py);
  return hit != nullptr && (hit == element || element->isMyChild(hit)) ? hit : nullptr;
}

IGUIElement* CGuiManager::ControlOf(IGUIElement* hit) const {
  // The tooltip window carries the id of the control it describes; its text
  // is a part of it.
  if (m_tooltipWindow != nullptr && (hit == m_tooltipWindow || m_tooltipWindow->isMyChild(hit)))
    return m_tooltipWindow;
  while (hit->getID() == -1 && hit->isSubElement() && hit->getParent() != nullptr &&
         hit->getParent()->getParent() != nullptr)
    hit = hit->getParent();
  // A modal screen that the engine made for a message box or a dialog keeps
  // the clicks from the rest of the GUI on its behalf.
  if (hit->getID() == -1 && hit->getType() == EGUIET_MODAL_SCREEN && !hit->getChildren().empty())
    hit = *hit->getChildren().begin();
  return hit;
}

int32_t CGuiManager::GetControlIdAtPoint(IGUIElement* element, float x, float y) {
  CScopedLock lock(GuiLock());
  IGUIElement* hit = GetElementAtPoint(element, x, y);
  // The root is the screen itself, not a control.
  if (hit == nullptr || hit->getParent() == nullptr) return -1;
  return ControlOf(hit)->getID();
}

void CGuiManager::BringToFront(int32_t id) {
  CScopedLock lock(GuiLock());
  IGUIElement* element = GetElement(id);
  if (element->getParent() != nullptr) element->getParent()->bringToFront(element);
}

int32_t CGuiManager::ScreenWidth() const {
  return m_host != nullptr ? m_host->GetScreenWidth() : GetGuiHostInstance()->GetScreenWidth();
}
int32_t CGuiManager::ScreenHeight() const {
  return m_host != nullptr ? m_host->GetScreenHeight() : GetGuiHostInstance()->GetScreenHeight();
}
int32_t CGuiManager::ToPixelsX(float fraction) const {
  return HoldPixel(static_cast<double>(fraction) * ScreenWidth());
}
int32_t CGuiManager::ToPixelsY(float fraction) const {
  return HoldPixel(static_cast<double>(fraction) * ScreenHeight());
}

void CGuiManager::PlaceElement(IGUIElement* element, int64_t left, int64_t top, int64_t right, int64_t bottom) {
  element->setRelativePosition(core::rect<s32>(HoldPixel(static_cast<double>(left)), HoldPixel(static_cast<double>(top)),
                                               HoldPixel(static_cast<double>(right)),
                                               HoldPixel(static_cast<double>(bottom))));
  element->updateAbsolutePosition();
}

// --- focus, fonts and windows ---------------------------------------------------

void CGuiManager::SetFocus(IGUIElement* element, bool showTooltip, IGUIElement* tooltipElement, bool publish) {
  CScopedLock lock(GuiLock());
  if (m_environment == nullptr || m_parent == nullptr) return;
  m_environment->setFocus(element);
  IGUIElement* target = tooltipElement != nullptr ? tooltipElement : element;
  auto tooltip = target != nullptr ? m_tooltips.find(target->getID()) : m_tooltips.end();
  const bool shown = showTooltip && tooltip != m_tooltips.end();
  const int32_t tooltipId = shown ? target->getID() : -1;
  const CTooltip tooltipShown = shown ? tooltip->second : CTooltip();
  auto placeTooltip = [this, shown, tooltipId, tooltipShown] {
    CScopedLock lock(GuiLock());
    if (m_environment != nullptr) ShowTooltip(tooltipId, shown ? &tooltipShown : nullptr, 0, 0, 0, 0);
  };
  // The focus events the engine just sent wait in a running loop's queue,
  // and a focus loss hides its element's tooltip: the tooltip comes after.
  if (m_host == nullptr || !m_host->QueueAfterInput(placeTooltip)) placeTooltip();
  if (!publish) return;
  // A part of a control (a tab control's scroll arrow) is that control to
  // scripts.
  const int32_t id = element != nullptr ? ControlOf(element)->getID() : m_parent->getID();
  lock.Unlock();
  PublishGui(id, kControlFocussed);
}

IGUIFont* CGuiManager::GetFont(const std::string& name) { return GetFont(name, 0); }

IGUIFont* CGuiManager::GetFont(const std::string& name, int depth) {
  CScopedLock lock(GuiLock());
  RequireEnvironment(nullptr);
  const std::string file = name.empty() ? std::string() : GetApplicationInstance()->FindFile(name);
  if (!file.empty()) {
    IGUIFont* font = m_environment->getFont(file.c_str());
    if (font != nullptr) m_fontFiles[font] = file;
    return font;
  }
  auto alias = m_fontAliases.find(name);
  if (alias != m_fontAliases.end() && depth < kMaxAliasDepth) return GetFont(alias->second, depth + 1);
  return m_environment->getBuiltInFont();
}

bool CGuiManager::LoadFont(const std::string& name) { return GetFont(name) != nullptr; }

std::string CGuiManager::GetFontFileName(IGUIFont* font) {
  CScopedLock lock(GuiLock());
  auto found = m_fontFiles.find(font);
  return found != m_fontFiles.end() ? found->second : std::string();
}

void CGuiManager::SetFont(const std::string& alias, const std::string& fontName) {
  CScopedLock lock(GuiLock());
  // The default font is the skin's too: without a device the alias is not
  // stored either.
  IGUIEnvironment* environment = alias == "Default" ? RequireEnvironment("SetFont") : nullptr;
  m_fontAliases[alias] = fontName;
  if (environment != nullptr) environment->getSkin()->setFont(GetFont(fontName));
}

std::map<std::string, std::string> CGuiManager::GetFontAliases() {
  CScopedLock lock(GuiLock());
  return m_fontAliases;
}

bool CGuiManager::HasFontAlias(const std::string& alias) {
  CScopedLock lock(GuiLock());
  return m_fontAliases.count(alias) != 0;
}

CGuiWindow* CGuiManager::AddWindow(int32_t id, IGUIElement* parent, const std::string& caption,
                                   const CRect4f& rect, bool modal, bool closeButton, bool minimizeButton,
                                   bool maximizeButton) {
  CScopedLock lock(GuiLock());
  IGUIEnvironment* environment = RequireEnvironment("AddWindow");
  const CWideString text(caption.c_str());
  if (parent == nullptr) parent = GetGuiParent();
  if (modal) {
    parent = environment->addModalScreen(parent);
    parent->setID(id - 4);
  }
  CGuiWindow* window = new CGuiWindow(
      this, environment, parent, id,
      core::rect<s32>(ToPixelsX(rect.x1), ToPixelsY(rect.y1), ToPixelsX(rect.x2), ToPixelsY(rect.y2)));
  window->setText(text.c_str());
  window->getCloseButton()->setVisible(closeButton);
  window->getCloseButton()->setID(id - 1);
  window->getMinimizeButton()->setVisible(minimizeButton);
  window->getMinimizeButton()->setID(id - 3);
  window->getMaximizeButton()->setVisible(maximizeButton);
  window->getMaximizeButton()->setID(id - 2);
  window->drop();
  lock.Unlock();
  PublishGui(id, kControlCreated);
  return window;
}

// --- focus moves by Tab and mouse ---------------------------------------------

bool CGuiManager::CanTakeFocus(IGUIElement* element) {
  if (element == nullptr || !element->isVisible()) return false;
  for (IGUIElement* e = element; e != nullptr; e = e->getParent()) {
    if (e->getType() != EGUIET_TAB) continue;
    IGUIElement* control = e->getParent();
    if (IsType(control, EGUIET_TAB_CONTROL)) {
      IGUITabControl* tabs = static_cast<IGUITabControl*>(control);
      const s32 active = tabs->getActiveTab();
      if (active < 0 || tabs->getTab(active) != e) return false;
    }
    break;
  }
  switch (element->getType()) {
    case EGUIET_CONTEXT_MENU:
    case EGUIET_MENU:
    case EGUIET_IN_OUT_FADER:
    case EGUIET_IMAGE:
    case EGUIET_STATIC_TEXT:
    case EGUIET_TAB:
    case EGUIET_TOOL_BAR:
      return false;
    default:
      break;
  }
  IGUIElement* parent = element->getParent();
  return !(IsType(parent, EGUIET_COMBO_BOX) || IsType(parent, EGUIET_LIST_BOX) || IsType(parent, EGUIET_SCROLL_BAR));
}

namespace {

bool Descends(IGUIElement* element) {
  return !element->getChildren().empty() && !IsType(element, EGUIET_LIST_BOX) && !IsType(element, EGUIET_COMBO_BOX);
}

}  // namespace

// A depth-first walk in ascending id order within each parent that wraps
// through the root. Each element is visited at most once, so the walk ends
// also where no element can take the focus and the start lies inside an
// element it never descends into.
IGUIElement* CGuiManager::TabStep(IGUIElement* start, bool shift) {
  std::vector<IGUIElement*> visited;
  auto seen = [&](IGUIElement* e) { return std::find(visited.begin(), visited.end(), e) != visited.end(); };
  IGUIElement* e = start;
  bool descend = true;
  bool first = true;
  while (e != nullptr) {
    IGUIElement* next = nullptr;
    if (descend && Descends(e)) {
      std::vector<IGUIElement*> children = SortedChildren(e);
      next = shift ? children.back() : children.front();
    } else {
      IGUIElement* parent = e->getParent();
      if (parent == nullptr) {
        if (!first && e == start) return nullptr;
        if (!Descends(e)) return nullptr;
        std::vector<IGUIElement*> children = SortedChildren(e);
        next = shift ? children.back() : children.front();
      } else {
        std::vector<IGUIElement*> children = SortedChildren(parent);
        auto at = std::find(children.begin(), children.end(), e);
        const long index = (at - children.begin()) + (shift ? -1 : 1);
        if (index < 0 || index >= static_cast<long>(children.size())) {
          e = parent;
          descend = false;
          first = false;
          continue;
        }
        next = children[static_cast<size_t>(index)];
      }
    }
    if (CanTakeFocus(next)) return next;
    if (next == start || seen(next)) return nullptr;
    visited.push_back(next);
    e = next;
    descend = true;
    first = false;
  }
  return nullptr;
}

void CGuiManager::FocusHeld(IGUIElement* element, bool showTooltip, IGUIElement* tooltipElement, bool publish) {
  // The listeners' hold on the lock goes: the focus is published.
  CScopedRelease released(GuiLock());
  SetFocus(element, showTooltip, tooltipElement, publish);
}

bool CGuiManager::HandleEvent(const CKeyEvent& event, bool handled) {
  if (handled) return false;
  if (event.keyCode != kTabKey) return false;
  if (event.pressed) return true;
  CScopedLock lock(GuiLock());
  if (m_environment == nullptr) return true;
  IGUIElement* start = m_environment->getFocus();
  if (start == nullptr) start = GetGuiParent();
  IGUIElement* next = TabStep(start, event.shift);
  if (next == nullptr) return true;
  next->grab();
  FocusHeld(next, false, nullptr, true);
  next->drop();
  return true;
}

bool CGuiManager::OnEvent(const CMouseButtonEvent& event) {
  CScopedLock lock(GuiLock());
  if (m_environment == nullptr || m_parent == nullptr) return false;
  // The one search getControlAtPoint makes, in pixels.
  IGUIElement* hit = ClickTarget(event.x, event.y);
  if (hit == nullptr || (hit != m_parent && !m_parent->isMyChild(hit))) return false;
  if (event.eventType == kMouseLeftDown || event.eventType == kMouseRightDown) {
    if (IsMenu(hit) && IsMenu(hit->getParent())) return false;
    IGUIElement* parent = hit->getParent();
    const bool quiet = ((IsType(hit, EGUIET_BUTTON) || IsType(hit, EGUIET_LIST_BOX)) &&
                        IsType(parent, EGUIET_COMBO_BOX)) ||
                       (IsType(hit, EGUIET_SCROLL_BAR) && IsType(parent, EGUIET_LIST_BOX)) ||
                       (IsType(hit, EGUIET_BUTTON) && IsType(parent, EGUIET_SCROLL_BAR)) ||
                       IsType(hit, EGUIET_STATIC_TEXT);
    hit->grab();
    FocusHeld(hit, true, nullptr, !quiet);
    hit->drop();
    return false;
  }
  if (event.eventType == kMouseRightUp) {
    hit->grab();
    FocusHeld(nullptr, true, hit, true);
    hit->drop();
    return true;
  }
  return false;
}

bool CGuiManager::OnEvent(const CGuiEvent& event) {
  CScopedLock lock(GuiLock());
  switch (event.eventType) {
    case 0:
    case 2:
    case kControlDestroyed:
      if (m_tooltipWindow != nullptr && m_tooltipWindow->getID() == event.elementId)
        ShowTooltip(event.elementId, nullptr, 0, 0, 0, 0);
      break;
    case 1: {
      auto tooltip = m_tooltips.find(event.elementId);
      if (tooltip == m_tooltips.end()) {
        ShowTooltip(event.elementId, nullptr, 0, 0, 0, 0);
      } else {
        const CTooltip shown = tooltip->second;
        ShowTooltip(event.elementId, &shown, 0, 0, 0, 0);
      }
      break;
    }
    default:
      break;
  }
  return true;
}

// --- tooltips -----------------------------------------------------------------

void CGuiManager::ResetTooltipSettings() { m_tooltipSettings.Reset(); }

void CGuiManager::SetTooltipSettings(const CTooltipInfo& settings) {
  CScopedLock lock(GuiLock());
  m_tooltipSettings.enabled = settings.enabled;
  m_tooltipSettings.background = settings.background;
  m_tooltipSettings.backColor = settings.backColor;
  m_tooltipSettings.textColor = settings.textColor;
}

IGUIElement* CGuiManager::GetTooltipWindow() const { return m_tooltipWindow; }

void CGuiManager::ShowTooltips(bool show) {
  CScopedLock lock(GuiLock());
  if (m_tooltipWindow != nullptr) {
    m_tooltipWindow->remove();
    m_tooltipWindow = nullptr;
  }
  if (!show) return;
  IGUIEnvironment* environment = RequireEnvironment("ShowTooltips");
  m_tooltipWindow = environment->addTab(core::rect<s32>(0, 0, 200, 200), nullptr, -1);
  m_tooltipWindow->setBackgroundColor(video::SColor(ToSColor(m_tooltipSettings.backColor)));
  m_tooltipWindow->setDrawBackground(m_tooltipSettings.background);
  IGUIStaticText* text =
      environment->addStaticText(L"", core::rect<s32>(0, 0, 1, 1), true, true, m_tooltipWindow, 0, false);
  text->enableOverrideColor(true);
  text->setOverrideColor(video::SColor(ToSColor(m_tooltipSettings.textColor)));
  auto alias = m_fontAliases.find("Tooltip");
  if (alias != m_fontAliases.end()) text->setOverrideFont(GetFont(alias->second));
  m_tooltipWindow->setID(-1);
  m_tooltipWindow->setVisible(false);
  CTooltip init;
  init.label = "init";
  init.width = init.height = 0.2f;
  ShowTooltip(-1, &init, 0, 0, 0, 0);
  const s32 w = ScreenWidth(), h = ScreenHeight();
  m_tooltipWindow->setRelativePosition(core::rect<s32>(w, h, w + 100, h + 100));
}

bool CGuiManager::AddTooltip(int32_t id, const std::string& label, const CPoint2f& size, bool sizeGiven) {
  CScopedLock lock(GuiLock());
  if (!ElementExists(id)) return false;
  CTooltip tooltip;
  tooltip.label = label;
  tooltip.width = size.x;
  tooltip.height = size.y;
  tooltip.sizeGiven = sizeGiven;
  SetTooltip(id, tooltip);
  return true;
}

void CGuiManager::SetTooltip(int32_t id, const CTooltip& tooltip) {
  CScopedLock lock(GuiLock());
  m_tooltips[id] = tooltip;
}

bool CGuiManager::RemoveTooltip(int32_t id) {
  CScopedLock lock(GuiLock());
  return m_tooltips.erase(id) != 0;
}

CPoint2f CGuiManager::GetMousePosition() {
  if (m_device == nullptr || m_device->getCursorControl() == nullptr) return CPoint2f();
  const core::position2d<s32> at = m_device->getCursorControl()->getPosition();
  return ToFractions(at.X, at.Y);
}

CPoint2f CGuiManager::MeasureText(const std::string& text, const std::string& fontName) {
  IGUIFont* font = GetFont(fontName);
  if (font == nullptr) return CPoint2f();
  const CWideString wide(text.c_str());
  const core::dimension2d<u32> size = font->getDimension(wide.c_str());
  return ToFractions(static_cast<int32_t>(size.Width), static_cast<int32_t>(size.Height));
}

void CGuiManager::ShowTooltip(int32_t id, const CTooltip* tooltip, float left, float top, float right,
                              float bottom) {
  CScopedLock lock(GuiLock());
  if (m_tooltipWindow == nullptr) return;
  if (tooltip == nullptr) {
    m_tooltipWindow->setID(-1);
    m_tooltipWindow->setVisible(false);
    return;
  }
  core::rect<s32> target;
  if (left > 0 || top > 0 || right > 0 || bottom > 0 || id < 0) {
    target = core::rect<s32>(ToPixelsX(left), ToPixelsY(top), ToPixelsX(right), ToPixelsY(bottom));
  } else {
    IGUIElement* element = nullptr;
    try {
      element = GetElement(id);
    } catch (const CQ47Error&) {
    }
    // The element went while its tooltip was due: nothing to point at.
    if (element == nullptr) {
      ShowTooltip(id, nullptr, 0, 0, 0, 0);
      return;
    }
    target = element->getAbsolutePosition();
  }
  const float H = static_cast<float>(ScreenHeight());
  const CPoint2f mouse = GetMousePosition();
  float w = tooltip->width, h = tooltip->height;
  if (!tooltip->sizeGiven) {
    const CPoint2f measured =
        MeasureText(tooltip->label, m_fontAliases.count("Tooltip") ? std::string("Tooltip") : std::string("Default"));
    w = measured.x + 0.01f;
    h = measured.y;
  }
  const float ry1 = target.UpperLeftCorner.Y / H, ry2 = target.LowerRightCorner.Y / H;
  float tx = mouse.x, ty = mouse.y, gap = 1.0f;
  if (ry2 - mouse.y < 1.0f && ry2 + h <= 1.0f) {
    gap = ry2 - mouse.y;
    ty = ry2;
  }
  if (mouse.y - ry1 < gap && ry1 - h >= 0) ty = ry1 - h;
  if (tx + w > 1.0f) tx = 1.0f - w;
  if (tx < 0) tx = 0;
  m_tooltipWindow->setRelativePosition(
      core::rect<s32>(ToPixelsX(tx), ToPixelsY(ty), ToPixelsX(tx + w), ToPixelsY(ty + h)));
  m_tooltipWindow->updateAbsolutePosition();
  if (IGUIElement* child = m_tooltipWindow->getElementFromId(0, false)) {
    if (child->getType() == EGUIET_STATIC_TEXT) static_cast<IGUIStaticText*>(child)->setWordWrap(tooltip->sizeGiven);
    child->setText(CWideString(tooltip->label.c_str()).c_str());
    child->setRelativePosition(core::rect<s32>(0, 0, ToPixelsX(w), ToPixelsY(h)));
  }
  m_tooltipWindow->setID(id);
  m_tooltipWindow->setVisible(true);
  if (m_tooltipWindow->getParent() != nullptr) m_tooltipWindow->getParent()->bringToFront(m_tooltipWindow);
}

// --- shortcuts ----------------------------------------------------------------

int32_t CGuiManager::AddShortcut(int32_t keyCode, bool shift, bool control, int32_t elementId, int32_t eventType) {
  CScopedLock lock(GuiLock());
  CKeyEvent key;
  key.keyCode = keyCode;
  key.shift = shift;
  key.control = control;
  CGuiEvent gui;
  gui.elementId = elementId;
  gui.eventType = eventType;
  gui.flag = true;
  m_shortcuts[key] = gui;
  return keyCode;
}

int32_t CGuiManager::AddShortcut(const std::string& keyText, int32_t elementId, int32_t eventType) {
  int32_t code = 0;
  bool shift = false, control = false;
  if (keyText.find('+') != std::string::npos) {
    CTokenizer tokens(keyText);
    for (std::string piece = tokens.NextToken('+'); !piece.empty(); piece = tokens.NextToken('+')) {
      const size_t first = piece.find_first_not_of(" \t\r\n\v\f");
      const size_t last = piece.find_last_not_of(" \t\r\n\v\f");
      const int32_t value =
          first == std::string::npos ? 0 : HexStringToInt(piece.substr(first, last - first + 1));
      if (value == kShiftKey) shift = true;
      else if (value == kControlKey) control = true;
      else code = value;
    }
  } else {
    code = HexStringToInt(keyText);
  }
  return AddShortcut(code, shift, control, elementId, eventType);
}

int32_t CGuiManager::RemoveShortcuts(int32_t elementId) {
  CScopedLock lock(GuiLock());
  int32_t removed = 0;
  for (auto it = m_shortcuts.begin(); it != m_shortcuts.end();) {
    if (it->second.elementId == elementId) {
      it = m_shortcuts.erase(it);
      ++removed;
    } else {
      ++it;
    }
  }
  return removed;
}

int32_t CGuiManager::RemoveAllShortcuts() {
  CScopedLock lock(GuiLock());
  const int32_t count = static_cast<int32_t>(m_shortcuts.size());
  m_shortcuts.clear();
  return count;
}

CShortcutMap CGuiManager::GetShortcutsCopy() {
  CScopedLock lock(GuiLock());
  return m_shortcuts;
}

std::string CGuiManager::FormatShortcut(const CKeyEvent& key) {
  std::string text = ByteToHexString(key.keyCode);
  if (key.shift) text += "+" + ByteToHexString(kShiftKey);
  if (key.control) text += "+" + ByteToHexString(kControlKey);
  return text;
}

