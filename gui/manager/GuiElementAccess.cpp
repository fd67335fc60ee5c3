// The manager's operations on controls after their creation: text,
// geometry, removal, scrollers, message boxes and the open dialog.
#include <irrlicht.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "core/EngineClock.h"
#include "gui/GuiHost.h"
#include "core/WideString.h"
#include "gui/GuiManager.h"
#include "gui/manager/GuiSupport.h"
#include "core/Q47Error.h"
#include "core/Utilities.h"

using namespace irr;
using namespace irr::gui;
using namespace GuiSupport;

namespace {

// Makes a control whose making moves the focus (a modal box takes it, and
// hands it to its button): the control is announced first, then the focus
// losses its making caused. `make` answers whether it made the control.
template <class Make>
void MakeAnnounced(int32_t id, Make make) {
  CDeferredGuiEvents caused;
  if (!make()) return;
  CGuiEvent created;
  created.elementId = id;
  created.eventType = CGuiManager::kControlCreated;
  caused.events.insert(caused.events.begin(), created);
  caused.Publish();
}

}  // namespace

void CGuiManager::SetControlText(int32_t id, const std::string& text) {
  CScopedLock lock(GuiLock());
  GetElement(id)->setText(CWideString(text.c_str()).c_str());
}

std::string CGuiManager::GetControlText(int32_t id) {
  CScopedLock lock(GuiLock());
  return CWideString::ToNarrow(GetElement(id)->getText());
}

void CGuiManager::SetControlInt(int32_t id, int32_t value) { SetControlText(id, std::to_string(value)); }

void CGuiManager::SetControlFloat(int32_t id, float value) {
  // Six decimals, as "%f" gives them.
  SetControlText(id, std::to_string(static_cast<double>(value)));
}

int32_t CGuiManager::GetControlInt(int32_t id) { return DecimalStringToInt(GetControlText(id)); }

float CGuiManager::GetControlFloat(int32_t id) { return static_cast<float>(atof(GetControlText(id).c_str())); }

bool CGuiManager::IsControlEnabled(int32_t id) {
  CScopedLock lock(GuiLock());
  return GetElement(id)->isEnabled();
}

void CGuiManager::SetControlEnabled(int32_t id, bool enabled) {
  CScopedLock lock(GuiLock());
  GetElement(id)->setEnabled(enabled);
}

bool CGuiManager::IsControlVisible(int32_t id) {
  CScopedLock lock(GuiLock());
  return GetElement(id)->isVisible();
}

void CGuiManager::SetControlVisible(int32_t id, bool visible) {
  CScopedLock lock(GuiLock());
  GetElement(id)->setVisible(visible);
}

CPoint2f CGuiManager::ToFractions(int32_t x, int32_t y) const {
  return CPoint2f(static_cast<float>(x) / ScreenWidth(), static_cast<float>(y) / ScreenHeight());
}

bool CGuiManager::GetControlPosAbsolute(IGUIElement* element, CPoint2f& out) {
  CScopedLock lock(GuiLock());
  if (element == nullptr) return false;
  out = ToFractions(element->getAbsolutePosition().UpperLeftCorner.X, element->getAbsolutePosition().UpperLeftCorner.Y);
  return true;
}

bool CGuiManager::GetControlPos(IGUIElement* element, CPoint2f& out) {
  CScopedLock lock(GuiLock());
  if (element == nullptr) return false;
  out = ToFractions(element->getRelativePosition().UpperLeftCorner.X, element->getRelativePosition().UpperLeftCorner.Y);
  return true;
}

bool CGuiManager::GetControlSize(IGUIElement* element, CPoint2f& out) {
  CScopedLock lock(GuiLock());
  if (element == nullptr) return false;
  out = ToFractions(element->getRelativePosition().getWidth(), element->getRelativePosition().getHeight());
  return true;
}

bool CGuiManager::SetControlPos(IGUIElement* element, const CPoint2f& pos) {
  CScopedLock lock(GuiLock());
  if (element == nullptr) return false;
  const core::rect<s32> rect = element->getRelativePosition();
  const int64_t x = ToPixelsX(pos.x), y = ToPixelsY(pos.y);
  PlaceElement(element, x, y, x + rect.getWidth(), y + rect.getHeight());
  return true;
}

bool CGuiManager::SetControlSize(IGUIElement* element, const CPoint2f& size) {
  CScopedLock lock(GuiLock());
  if (element == nullptr) return false;
  const core::rect<s32> rect = element->getRelativePosition();
  const int64_t x = rect.UpperLeftCorner.X, y = rect.UpperLeftCorner.Y;
  PlaceElement(element, x, y, x + ToPixelsX(size.x), y + ToPixelsY(size.y));
  return true;
}

bool CGuiManager::MoveControlPos(IGUIElement* element, const CPoint2f& offset) {
  CScopedLock lock(GuiLock());
  if (element == nullptr) return false;
  const core::rect<s32> rect = element->getRelativePosition();
  const int64_t dx = ToPixelsX(offset.x), dy = ToPixelsY(offset.y);
  PlaceElement(element, rect.UpperLeftCorner.X + dx, rect.UpperLeftCorner.Y + dy, rect.LowerRightCorner.X + dx,
               rect.LowerRightCorner.Y + dy);
  return true;
}

// --- removal --------------------------------------------------------------------

void CGuiManager::RemoveControl(int32_t id) {
  // Held meanwhile: another thread may remove it first. Its controlDestroyed
  // listeners run with no lock of this call held.
  const CHeldElement element([this, id] { return GetElement(id); });
  RemoveElement(element.element);
}

bool CGuiManager::IsAncestorOrSelf(IGUIElement* ancestor, IGUIElement* element) {
  for (IGUIElement* e = element; e != nullptr; e = e->getParent())
    if (e == ancestor) return true;
  return false;
}

// Publishes with no hold of its own on the graphics lock: a listener may
// take any lock, and the element is held meanwhile.
void CGuiManager::RemoveElement(IGUIElement* element) {
  int32_t id;
  bool ownPart;
  std::optional<int32_t> refusedLoss;
  {
    CScopedLock lock(GuiLock());
    if (element == nullptr || m_environment == nullptr || element == m_environment->getRootGUIElement() ||
        !m_removing.insert(element).second)
      return;
    element->grab();
    id = element->getID();
    // A part that carries its control's id (a list's scroll bar) is that
    // control to scripts, whose controlDestroyed has gone already.
    ownPart = id != -1 && element->isSubElement() && element->getParent() != nullptr &&
              element->getParent()->getID() == id;
    // What its earlier input left waiting for its id goes: nothing for its
    // id follows its controlDestroyed. Its focus goes before that (the focus
    // lost is published once the lock is let go).
    if (m_host != nullptr) m_host->DropQueuedGuiEvents(id);
    refusedLoss = TakeFocusFrom(element);
  }
  struct Release {
    CGuiManager* manager;
    IGUIElement* element;
    ~Release() {
      CScopedLock lock(GuiLock());
      manager->m_removing.erase(element);
      element->drop();
    }
  } release{this, element};
  if (refusedLoss) PublishGui(*refusedLoss, 0);
  if (!ownPart) PublishGui(id, kControlDestroyed);
  RemoveChildElements(element, true);
  CScopedLock lock(GuiLock());
  // A listener that destroyed the device took the element's environment.
  if (m_environment == nullptr) return;
  RemoveShortcuts(element->getID());
  // Nothing may point at the element once it has gone.
  if (IsAncestorOrSelf(element, m_parent)) m_parent = m_environment->getRootGUIElement();
  for (auto it = m_scrollers.begin(); it != m_scrollers.end();) {
    if (IsAncestorOrSelf(element, it->first)) it = m_scrollers.erase(it);
    else ++it;
  }
  if (element == m_tooltipWindow) m_tooltipWindow = nullptr;
  element->remove();
}

bool CGuiManager::RemoveChildren(IGUIElement* element) { return RemoveChildElements(element, false); }

// The engine's removeFocus clears whatever has the focus, but tells only the
// element it names: the focused control itself loses it, whether it is
// `element` or one inside it, and a focus elsewhere stays. A modal screen
// refuses (and swallows) a loss that leaves it; what is removed keeps
// nothing, so the focus is then cleared unasked (a removeFocus naming no
// element does that), and the id whose loss the caller publishes answered.
std::optional<int32_t> CGuiManager::TakeFocusFrom(IGUIElement* element) {
  IGUIElement* focus = m_environment->getFocus();
  if (focus == nullptr || !IsAncestorOrSelf(element, focus)) return std::nullopt;
  // A menu takes itself out as it loses the focus, so that the removal
  // would find it gone and publish nothing for it: it goes with the rest.
  if (focus->getType() == EGUIET_CONTEXT_MENU || focus->getType() == EGUIET_MENU)
    static_cast<IGUIContextMenu*>(focus)->setCloseHandling(ECMC_IGNORE);
  m_environment->removeFocus(focus);
  focus = m_environment->getFocus();
  if (focus == nullptr || !IsAncestorOrSelf(element, focus)) return std::nullopt;
  const int32_t id = ControlOf(focus)->getID();
  m_environment->removeFocus(nullptr);
  return id;
}

bool CGuiManager::RemoveChildElements(IGUIElement* element, bool parts) {
  if (element == nullptr) return false;
  std::vector<IGUIElement*> children;
  std::optional<int32_t> refusedLoss;
  {
    CScopedLock lock(GuiLock());
    // A held snapshot: controlDestroyed listeners may remove siblings.
    children = ChildrenOf(element);
    for (IGUIElement* child : children) child->grab();
    // The focus inside a child that goes is lost before the first control
    // destroyed of the removal, not as that child's turn comes.
    for (IGUIElement* child : children)
      if (m_environment != nullptr && child != m_tooltipWindow && (parts || !child->isSubElement()) &&
          !refusedLoss && m_environment->getFocus() != nullptr)
        refusedLoss = TakeFocusFrom(child);
  }
  if (refusedLoss) PublishGui(*refusedLoss, 0);
  bool removed = false;
  for (IGUIElement* child : children) {
    bool remove;
    {
      CScopedLock lock(GuiLock());
      // The tooltip window lives in the root until the manager removes it.
      remove = m_environment != nullptr && child != m_tooltipWindow && child->getParent() == element &&
               (parts || !child->isSubElement());
    }
    if (remove) RemoveElement(child);
    removed = removed || remove;
  }
  CScopedLock lock(GuiLock());
  for (IGUIElement* child : children) child->drop();
  return removed;
}

// --- scrollers ------------------------------------------------------------------

bool CGuiManager::AddScroller(IGUIElement* parent, float speedX, float speedY, int32_t period) {
  CScopedLock lock(GuiLock());
  if (parent == nullptr) throw CQ47Error("[CGuiManager::AddScroller] Invalid parent element", true);
  auto found = m_scrollers.find(parent);
  if (found != m_scrollers.end()) {
    found->second->Set(speedX, speedY, period);
  } else {
    const uint32_t now = m_host != nullptr ? GetEngineClock().GetTime() : 0;
    m_scrollers[parent] = std::make_unique<CGuiScroller>(this, parent, speedX, speedY, period, now);
  }
  return true;
}

bool CGuiManager::RemoveScroller(IGUIElement* parent) {
  CScopedLock lock(GuiLock());
  return m_scrollers.erase(parent) != 0;
}

bool CGuiManager::AddToScroller(IGUIElement* element, IGUIElement* parent) {
  CScopedLock lock(GuiLock());
  if (parent == nullptr) throw CQ47Error("[CGuiManager::AddToScroller] Invalid parent element", true);
  // The root cannot move, and an element cannot scroll inside itself.
  if (element == nullptr || (m_environment != nullptr && element == m_environment->getRootGUIElement()) ||
      IsAncestorOrSelf(element, parent))
    throw CQ47Error("[CGuiManager::AddToScroller] Invalid element", true);
  auto found = m_scrollers.find(parent);
  if (found == m_scrollers.end()) throw CQ47Error("[CGuiManager::AddToScroller] Scroller does not exist", true);
  const CGuiScroller& scroller = *found->second;
  const float still = 0.001f;
  CPoint2f parentSize, elementSize;
  GetControlSize(parent, parentSize);
  GetControlSize(element, elementSize);
  float x = (parentSize.x - elementSize.x) * 0.5f;
  float y = (parentSize.y - elementSize.y) * 0.5f;
  auto overChildren = [&](auto visit) {
    for (IGUIElement* child : parent->getChildren()) {
      if (child == element || child->isSubElement()) continue;
      CPoint2f pos, size;
      GetControlPos(child, pos);
      GetControlSize(child, size);
      visit(pos, size);
    }
  };
  if (scroller.speedX > still) {
    x = -elementSize.x;
    overChildren([&](const CPoint2f& pos, const CPoint2f&) { x = std::min(x, pos.x - elementSize.x); });
  } else if (scroller.speedX < -still) {
    x = parentSize.x;
    overChildren([&](const CPoint2f& pos, const CPoint2f& size) { x = std::max(x, pos.x + size.x); });
  }
  if (scroller.speedY > still) {
    y = -elementSize.y;
    overChildren([&](const CPoint2f& pos, const CPoint2f&) { y = std::min(y, pos.y - elementSize.y); });
  } else if (scroller.speedY < -still) {
    y = parentSize.y;
    overChildren([&](const CPoint2f& pos, const CPoint2f& size) { y = std::max(y, pos.y + size.y); });
  }
  parent->addChild(element);
  const core::rect<s32> rect = element->getRelativePosition();
  const int64_t left = ToPixelsX(x), top = ToPixelsY(y);
  PlaceElement(element, left, top, left + rect.getWidth(), top + rect.getHeight());
  return true;
}

// --- message boxes and the open dialog ----------------------------------------

void CGuiManager::ShowMessageBox(const std::string& text, const std::string& caption, int32_t flags, int32_t id,
                                 bool unique) {
  MakeAnnounced(id, [&] {
    CScopedLock lock(GuiLock());
    if (unique && ElementExists(id)) return false;
    RequireEnvironment("ShowMessageBox")
        ->addMessageBox(CWideString(caption.c_str()).c_str(), CWideString(text.c_str()).c_str(),
                        true, flags, m_parent, id);
    return true;
  });
}

void CGuiManager::ShowOpenDialog(const std::string& title, bool modal, int32_t id) {
  MakeAnnounced(id, [&] {
    CScopedLock lock(GuiLock());
    if (m_environment == nullptr) return false;
    m_environment->addFileOpenDialog(CWideString(title.c_str()).c_str(), modal, GetGuiParent(), id, true);
    return true;
  });
}

void CGuiManager::SetDefaultTexts(const std::string& ok, const std::string& cancel, const std::string& yes,
                                  const std::string& no) {
  CScopedLock lock(GuiLock());
  if (m_environment == nullptr) return;
  IGUISkin* skin = m_environment->getSkin();
  skin->setDefaultText(EGDT_MSG_BOX_OK, CWideString(ok.c_str()).c_str());
  skin->setDefaultText(EGDT_MSG_BOX_CANCEL, CWideString(cancel.c_str()).c_str());
  skin->setDefaultText(EGDT_MSG_BOX_YES, CWideString(yes.c_str()).c_str());
  skin->setDefaultText(EGDT_MSG_BOX_NO, CWideString(no.c_str()).c_str());
}

std::string CGuiManager::GetOpenDialogFilename(int32_t id) {
  CScopedLock lock(GuiLock());
  IGUIElement* element =
      GetElementOfType(id, EGUIET_FILE_OPEN_DIALOG, "[CGuiManager::GetOpenDialogFilename] Open dialog not found:%i");
  return CWideString::ToNarrow(static_cast<IGUIFileOpenDialog*>(element)->getFileName());
}
