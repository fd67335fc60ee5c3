/*
 * Keeps an array of pages and an active index, and draws a row of tab buttons that can be scrolled
 * by whole tabs. Mouse and key events end in setActiveTab, which shows one page, tells the parent
 * and scrolls the row until the chosen button is in view. Changes to the pages, the sizes or the
 * position run through LayOutScrollButtons, which decides whether the row needs scrolling. Drawing
 * and hit testing walk the row separately with the same arithmetic, so a change to one must be
 * made in the other.
 */
#include "gui/controls/GuiTabControl.h"

#include <irrlicht.h>

#include "gui/GuiManager.h"
#include "gui/manager/GuiSupport.h"

using namespace irr;
using namespace irr::gui;

namespace {

// The extra grab gives the tab control its own reference beside the one its child list holds; the
// destructor drops it. The button starts hidden with a placeholder rectangle, and
// LayOutScrollButtons gives it its real place.
IGUIButton* AddScrollButton(IGUIEnvironment* environment, IGUIElement* parent) {
  IGUIButton* button = environment->addButton(core::rect<s32>(0, 0, 10, 10), parent);
  button->grab();
  button->setVisible(false);
  button->setSubElement(true);
  button->setTabStop(false);
  button->setAlignment(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_UPPERLEFT);
  button->setOverrideFont(environment->getBuiltInFont());
  return button;
}

// The colour depends on whether the button is enabled, so the enabled state has to be set before
// this is called.
void SetArrow(IGUISkin* skin, IGUIButton* button, EGUI_DEFAULT_ICON icon) {
  if (skin == nullptr || skin->getSpriteBank() == nullptr) return;
  const video::SColor colour = skin->getColor(button->isEnabled() ? EGDC_WINDOW_SYMBOL : EGDC_GRAY_WINDOW_SYMBOL);
  button->setSpriteBank(skin->getSpriteBank());
  button->setSprite(EGBS_BUTTON_UP, skin->getIcon(icon), colour);
  button->setSprite(EGBS_BUTTON_DOWN, skin->getIcon(icon), colour);
}

}  // namespace

CGuiTabControl::CGuiTabControl(CGuiManager* manager, IGUIEnvironment* environment, IGUIElement* parent,
                               const core::rect<s32>& rectangle, bool fillBackground, bool border, s32 id)
    : IGUITabControl(environment, parent, id, rectangle),
      m_manager(manager),
      m_fillBackground(fillBackground),
      m_border(border) {
  if (IGUISkin* skin = environment->getSkin()) m_tabHeight = skin->getSize(EGDS_BUTTON_HEIGHT) + 2;
  // Both buttons must exist before the layout call below, which uses them without a check.
  m_leftButton = AddScrollButton(environment, this);
  m_rightButton = AddScrollButton(environment, this);
  setTabStop(true);
  setTabOrder(-1);
  LayOutScrollButtons();
}

CGuiTabControl::~CGuiTabControl() {
  for (u32 i = 0; i < m_tabs.size(); ++i) m_tabs[i]->drop();
  m_leftButton->drop();
  m_rightButton->drop();
}

// The page area is relative to the control, not to the screen. For a control of 200 by 100 with a
// border and a tab height of 32, tabs on top give (1, 34, 199, 99) and tabs at the bottom give (1,
// 1, 199, 66).
core::rect<s32> CGuiTabControl::PageRect() const {
  core::rect<s32> rect(0, 0, AbsoluteRect.getWidth(), AbsoluteRect.getHeight());
  if (m_border) {
    ++rect.UpperLeftCorner.X;
    --rect.LowerRightCorner.X;
  }
  if (m_alignment == EGUIA_UPPERLEFT) {
    rect.UpperLeftCorner.Y = m_tabHeight + 2;
    if (m_border) --rect.LowerRightCorner.Y;
  } else {
    rect.LowerRightCorner.Y = AbsoluteRect.getHeight() - m_tabHeight - 2;
    if (m_border) ++rect.UpperLeftCorner.Y;
  }
  return rect;
}

IGUITab* CGuiTabControl::addTab(const wchar_t* caption, s32 id) {
  return insertTab(static_cast<s32>(m_tabs.size()), caption, id);
}

// An index equal to the count appends; anything outside that range returns null. The first page
// becomes active and visible without a tab-changed event, and later ones start hidden.
IGUITab* CGuiTabControl::insertTab(s32 idx, const wchar_t* caption, s32 id) {
  if (idx < 0 || idx > static_cast<s32>(m_tabs.size())) return nullptr;
  IGUITab* tab = Environment->addTab(PageRect(), this, id);
  // This reference belongs to m_tabs and is dropped in removeChild or in the destructor.
  tab->grab();
  tab->setText(caption);
  // The right and lower edges follow the control, so pages grow and shrink with it.
  tab->setAlignment(EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT);
  tab->setVisible(false);
  m_tabs.insert(tab, static_cast<u32>(idx));
  if (m_active == -1) {
    m_active = idx;
    tab->setVisible(true);
  } else if (idx <= m_active) {
    // The active page has moved one place to the right: with page 1 active, an insertion at 0
    // makes it page 2.
    ++m_active;
  }
  LayOutScrollButtons();
  return tab;
}

// The bookkeeping is not done here: remove() asks the parent to let go of the child, which arrives
// in removeChild below. The temporary reference keeps the page alive until that call has returned.
void CGuiTabControl::removeTab(s32 idx) {
  if (idx < 0 || idx >= static_cast<s32>(m_tabs.size())) return;
  IGUITab* tab = m_tabs[idx];
  tab->grab();
  tab->remove();
  tab->drop();
}

void CGuiTabControl::clear() {
  while (!m_tabs.empty()) removeTab(static_cast<s32>(m_tabs.size()) - 1);
}

// Pages leave through here however they are removed, so the array and the indices stay right even
// if a page removes itself. Other children go straight to the base class.
void CGuiTabControl::removeChild(IGUIElement* child) {
  for (u32 i = 0; i < m_tabs.size(); ++i) {
    if (m_tabs[i] != child) continue;
    m_tabs.erase(i);
    // The pages after it move up; the active one stays active, and a
    // removed active page hands over to its neighbour.
    const s32 index = static_cast<s32>(i);
    // With three pages and page 2 active, removing page 0 makes the active index 1, which is still
    // the same page.
    if (index < m_active) --m_active;
    // Removing an active page in the middle leaves the index alone, so the next page takes over;
    // removing it at the end selects the one before. When no page remains the index becomes -1.
    if (m_active >= static_cast<s32>(m_tabs.size())) m_active = static_cast<s32>(m_tabs.size()) - 1;
    if (m_firstShown > 0 && m_firstShown >= static_cast<s32>(m_tabs.size())) --m_firstShown;
    ShowOnly(m_active);
    IGUIElement::removeChild(child);
    // The array's reference goes last, because the base class call above still needs the page.
    child->drop();
    LayOutScrollButtons();
    return;
  }
  IGUIElement::removeChild(child);
}

IGUITab* CGuiTabControl::getTab(s32 idx) const {
  return idx < 0 || idx >= static_cast<s32>(m_tabs.size()) ? nullptr : m_tabs[idx];
}

// An index of -1 hides all pages.
void CGuiTabControl::ShowOnly(s32 index) {
  for (u32 i = 0; i < m_tabs.size(); ++i) m_tabs[i]->setVisible(static_cast<s32>(i) == index);
}

// Returns true for a valid index even if that page was active already, but the parent hears of it
// only on a real change.
bool CGuiTabControl::setActiveTab(s32 idx) {
  if (idx < 0 || idx >= static_cast<s32>(m_tabs.size())) return false;
  const bool changed = m_active != idx;
  m_active = idx;
  ShowOnly(m_active);
  // Sent after the index and the visibility are updated, so a handler that asks for the active tab
  // gets the new one.
  if (changed) GuiSupport::SendToParent(this, EGET_TAB_CHANGED);
  // With tabs 60 wide, a control at x 0 and the left scroll button at 200, choosing tab 4 from the
  // start of the row needs 2 + 300 pixels. Starting at tab 1 needs 242 and at tab 2 needs 182, so
  // the row then starts at tab 2.
  if (m_scrolling) {
    // Keep the active tab button in the row.
    if (m_active < m_firstShown) m_firstShown = m_active;
    while (m_firstShown < m_active && RowOverflows(m_firstShown, m_active + 1)) ++m_firstShown;
    LayOutScrollButtons();
  }
  return true;
}

bool CGuiTabControl::setActiveTab(IGUITab* tab) {
  for (u32 i = 0; i < m_tabs.size(); ++i)
    if (m_tabs[i] == tab) return setActiveTab(static_cast<s32>(i));
  return false;
}

// The index must be valid. A maximum of zero or less means no limit: a caption of 90 with 20 extra
// gives 110, or 100 if that is the maximum.
s32 CGuiTabControl::TabWidth(s32 index) const {
  IGUISkin* skin = Environment->getSkin();
  IGUIFont* font = skin != nullptr ? skin->getFont() : nullptr;
  s32 width = (font != nullptr ? static_cast<s32>(font->getDimension(m_tabs[index]->getText()).Width) : 0) +
              m_tabExtraWidth;
  if (m_tabMaxWidth > 0 && width > m_tabMaxWidth) width = m_tabMaxWidth;
  return width;
}

// The second argument is a tab index, one past the last tab to measure. The pixel limit is chosen
// here: the left scroll button while scrolling, otherwise the control's right edge.
bool CGuiTabControl::RowOverflows(s32 first, s32 last) const {
  const s32 limit = m_scrolling ? m_leftButton->getAbsolutePosition().UpperLeftCorner.X : AbsoluteRect.LowerRightCorner.X;
  s32 x = AbsoluteRect.UpperLeftCorner.X + 2;
  for (s32 i = first; i < last && i < static_cast<s32>(m_tabs.size()); ++i) {
    x += TabWidth(i);
    if (x > limit) return true;
  }
  return false;
}

void CGuiTabControl::LayOutScrollButtons() {
  // With a tab height of 32 and a control 200 wide, the buttons are 28 square: the left one spans
  // 140 to 168 and the right one 170 to 198.
  const s32 size = m_tabHeight > 4 ? m_tabHeight - 4 : m_tabHeight;
  const s32 w = RelativeRect.getWidth();
  const s32 y = m_alignment == EGUIA_UPPERLEFT ? 2 + (m_tabHeight - size) / 2
                                               : RelativeRect.getHeight() - m_tabHeight + (m_tabHeight - size) / 2 - 2;
  m_leftButton->setRelativePosition(core::rect<s32>(w - 2 * size - 4, y, w - size - 4, y + size));
  m_rightButton->setRelativePosition(core::rect<s32>(w - size - 2, y, w - 2, y + size));
  // Measured against the control's own edge, without the buttons.
  m_scrolling = false;
  // RowOverflows reads m_scrolling, so the flag has to be cleared first; otherwise a row that fits
  // the full width could be judged against the buttons. A row already scrolled keeps its buttons,
  // so that the user can get back to the first tab.
  m_scrolling = m_firstShown > 0 || RowOverflows(0, getTabCount());
  m_leftButton->setVisible(m_scrolling);
  m_rightButton->setVisible(m_scrolling);
  // Pages added later would otherwise lie above the buttons.
  bringToFront(m_leftButton);
  bringToFront(m_rightButton);
}

// Moves by one tab. Going right is allowed only while the tabs from the first shown one still
// overflow.
void CGuiTabControl::Scroll(int direction) {
  if (direction < 0 && m_firstShown > 0) --m_firstShown;
  if (direction > 0 && RowOverflows(m_firstShown, getTabCount())) ++m_firstShown;
  LayOutScrollButtons();
}

// For a control from 0 to 100 in height with tabs of 32, the band runs from 2 to 34 on top, or
// from 66 to 98 at the bottom, and so meets the edge of PageRect.
core::rect<s32> CGuiTabControl::TabRow() const {
  core::rect<s32> row(AbsoluteRect);
  if (m_alignment == EGUIA_UPPERLEFT) {
    row.UpperLeftCorner.Y += 2;
  } else {
    row.UpperLeftCorner.Y = row.LowerRightCorner.Y - m_tabHeight - 2;
  }
  row.LowerRightCorner.Y = row.UpperLeftCorner.Y + m_tabHeight;
  return row;
}

// Takes absolute coordinates and returns -1 for no tab. The walk begins at the first shown tab and
// ends at the first one that would reach under the scroll buttons, because draw leaves that one
// out too.
s32 CGuiTabControl::getTabAt(s32 xpos, s32 ypos) const {
  const core::position2di at(xpos, ypos);
  if (!AbsoluteClippingRect.isPointInside(at)) return -1;
  core::rect<s32> frame = TabRow();
  s32 x = frame.UpperLeftCorner.X + 2;
  for (s32 i = m_firstShown; i < static_cast<s32>(m_tabs.size()); ++i) {
    frame.UpperLeftCorner.X = x;
    x += TabWidth(i);
    frame.LowerRightCorner.X = x;
    if (m_scrolling && x > m_leftButton->getAbsolutePosition().UpperLeftCorner.X) return -1;
    if (frame.isPointInside(at)) return i;
  }
  return -1;
}

// The height also sets where the pages begin, so every page is placed again along with the
// buttons.
void CGuiTabControl::setTabHeight(s32 height) {
  m_tabHeight = height < 0 ? 0 : height;
  for (u32 i = 0; i < m_tabs.size(); ++i) m_tabs[i]->setRelativePosition(PageRect());
  LayOutScrollButtons();
}

void CGuiTabControl::setTabMaxWidth(s32 width) {
  m_tabMaxWidth = width;
  LayOutScrollButtons();
}

void CGuiTabControl::setTabVerticalAlignment(EGUI_ALIGNMENT alignment) {
  m_alignment = alignment;
  for (u32 i = 0; i < m_tabs.size(); ++i) m_tabs[i]->setRelativePosition(PageRect());
  LayOutScrollButtons();
}

void CGuiTabControl::setTabExtraWidth(s32 extraWidth) {
  m_tabExtraWidth = extraWidth < 0 ? 0 : extraWidth;
  LayOutScrollButtons();
}

void CGuiTabControl::updateAbsolutePosition() {
  IGUIElement::updateAbsolutePosition();
  // The base class can call for a new position before the constructor has made the buttons.
  if (m_leftButton != nullptr) LayOutScrollButtons();
}

bool CGuiTabControl::HandleEngineEvent(const SEvent& event) {
  if (isEnabled()) {
    if (event.EventType == EET_GUI_EVENT && event.GUIEvent.EventType == EGET_BUTTON_CLICKED) {
      if (event.GUIEvent.Caller == m_leftButton) {
        Scroll(-1);
        return true;
      }
      if (event.GUIEvent.Caller == m_rightButton) {
        Scroll(1);
        return true;
      }
    } else if (event.EventType == EET_MOUSE_INPUT_EVENT) {
      // The press is only consumed; the tab is chosen on release, at the place where the cursor
      // then is.
      if (event.MouseInput.Event == EMIE_LMOUSE_PRESSED_DOWN) return true;
      if (event.MouseInput.Event == EMIE_LMOUSE_LEFT_UP) {
        const s32 index = getTabAt(event.MouseInput.X, event.MouseInput.Y);
        if (index >= 0) {
          setActiveTab(index);
          return true;
        }
      }
    }
  }
  return IGUIElement::OnEvent(event);
}

// Without a manager, only the mouse and scroll button handling applies: keys and focus are left
// out.
bool CGuiTabControl::OnEvent(const SEvent& event) {
  if (m_manager == nullptr) return HandleEngineEvent(event);
  return GuiSupport::GuardedHandler(this, [&] {
    if (event.EventType == EET_KEY_INPUT_EVENT && !event.KeyInput.PressedDown && isEnabled() &&
        Environment->hasFocus(this)) {
      CScopedLock lock(GuiSupport::GuiLock());
      // The steps may ask for index -1 or one past the end. setActiveTab refuses those, so the
      // selection stops at either end instead of wrapping round, and the key still counts as
      // handled.
      switch (event.KeyInput.Key) {
        case KEY_END: setActiveTab(getTabCount() - 1); return true;
        case KEY_HOME: setActiveTab(0); return true;
        case KEY_LEFT:
        case KEY_DOWN: setActiveTab(m_active - 1); return true;
        case KEY_UP:
        case KEY_RIGHT: setActiveTab(m_active + 1); return true;
        default: break;
      }
    }
    // The focus is taken only after the release has been handled, so a tab change has already been
    // announced by then.
    const bool result = HandleEngineEvent(event);
    if (result && event.EventType == EET_MOUSE_INPUT_EVENT && event.MouseInput.Event == EMIE_LMOUSE_LEFT_UP)
      m_manager->SetFocus(this, false, nullptr, false);
    return result;
  });
}

// The inactive tab buttons are drawn first and the active one afterwards, because it is 2 pixels
// larger on both sides and must cover its neighbours.
void CGuiTabControl::draw() {
  if (!IsVisible) return;
  IGUISkin* skin = Environment->getSkin();
  video::IVideoDriver* driver = Environment->getVideoDriver();
  if (skin == nullptr || driver == nullptr) return;
  IGUIFont* font = skin->getFont();
  core::rect<s32> frame(AbsoluteRect);
  if (m_tabs.empty()) driver->draw2DRectangle(skin->getColor(EGDC_3D_HIGH_LIGHT), frame, &AbsoluteClippingRect);
  if (font == nullptr) return;
  const bool top = m_alignment == EGUIA_UPPERLEFT;
  frame = TabRow();
  s32 x = frame.UpperLeftCorner.X + 2;
  bool moreRight = false;
  s32 activeLeft = 0, activeRight = 0;
  IGUITab* activeTab = nullptr;
  for (s32 i = m_firstShown; i < static_cast<s32>(m_tabs.size()); ++i) {
    frame.UpperLeftCorner.X = x;
    x += TabWidth(i);
    frame.LowerRightCorner.X = x;
    if (m_scrolling && x > m_leftButton->getAbsolutePosition().UpperLeftCorner.X) {
      moreRight = true;
      break;
    }
    if (i == m_active) {
      activeLeft = frame.UpperLeftCorner.X;
      activeRight = frame.LowerRightCorner.X;
      activeTab = m_tabs[i];
      // Its position is kept for later, but x has already moved on, so the next tab leaves the gap
      // for it.
      continue;
    }
    skin->draw3DTabButton(this, false, frame, &AbsoluteClippingRect, m_alignment);
    core::rect<s32> clip(frame);
    // A caption cut by the maximum width must not run into the next tab button.
    clip.clipAgainst(AbsoluteClippingRect);
    font->draw(m_tabs[i]->getText(), frame, m_tabs[i]->getTextColor(), true, true, &clip);
  }
  // Taken before the frame is enlarged for the active tab, which would shift this edge.
  const s32 lineY = top ? frame.LowerRightCorner.Y : frame.UpperLeftCorner.Y;
  if (activeTab != nullptr) {
    frame.UpperLeftCorner.X = activeLeft - 2;
    frame.LowerRightCorner.X = activeRight + 2;
    if (top) frame.UpperLeftCorner.Y -= 2;
    else frame.LowerRightCorner.Y += 2;
    skin->draw3DTabButton(this, true, frame, &AbsoluteClippingRect, m_alignment);
    core::rect<s32> clip(frame);
    clip.clipAgainst(AbsoluteClippingRect);
    font->draw(activeTab->getText(), frame, activeTab->getTextColor(), true, true, &clip);
    // The line under the row is drawn in two parts, leaving it open below the active tab so that
    // button and page look joined. If the active tab is scrolled out of view, the line runs
    // through unbroken.
    driver->draw2DRectangle(skin->getColor(EGDC_3D_HIGH_LIGHT),
                            core::rect<s32>(AbsoluteRect.UpperLeftCorner.X, lineY - 1, activeLeft - 1, lineY),
                            &AbsoluteClippingRect);
    driver->draw2DRectangle(skin->getColor(EGDC_3D_HIGH_LIGHT),
                            core::rect<s32>(activeRight, lineY - 1, AbsoluteRect.LowerRightCorner.X, lineY),
                            &AbsoluteClippingRect);
  } else {
    driver->draw2DRectangle(skin->getColor(EGDC_3D_HIGH_LIGHT),
                            core::rect<s32>(AbsoluteRect.UpperLeftCorner.X, lineY - 1,
                                            AbsoluteRect.LowerRightCorner.X, lineY),
                            &AbsoluteClippingRect);
  }
  skin->draw3DTabBody(this, m_border, m_fillBackground, AbsoluteRect, &AbsoluteClippingRect, m_tabHeight,
                      m_alignment);
  // Enabled state first, then the arrows, whose colour depends on it.
  m_leftButton->setEnabled(m_firstShown > 0);
  m_rightButton->setEnabled(moreRight);
  SetArrow(skin, m_leftButton, EGDI_CURSOR_LEFT);
  SetArrow(skin, m_rightButton, EGDI_CURSOR_RIGHT);
  // The children come last: the visible page and the scroll buttons lie over the body drawn above.
  IGUIElement::draw();
}
