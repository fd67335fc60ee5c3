/*
 * Lays out, draws and runs a pop-up menu whose items may each own a nested menu of the same class.
 * The outermost menu holds the focus and passes the mouse down the chain of open sub-menus:
 * Highlight follows the pointer and opens them, and SendClick acts on the item last highlighted.
 * Losing the focus is what closes the menu, so a finished click ends by giving the focus up.
 * Changes to texts or to the set of items must go through RecalculateSize, which sets the row
 * positions that both drawing and hit tests use.
 */
#include "gui/controls/GuiContextMenu.h"

#include <irrlicht.h>

#include "gui/controls/GuiControlSupport.h"

using namespace irr;
using namespace irr::gui;
using namespace GuiControlSupport;

namespace {

const u32 kMinimumWidth = 100;
const u32 kSeparatorHeight = 10;
// Room for the check mark on the left and the sub-menu arrow on the right.
const u32 kItemMargin = 40;
const s32 kTextIndent = 20;

}  // namespace

CGuiContextMenu::CGuiContextMenu(IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                                 const core::rect<s32>& rectangle, bool getFocus, bool allowFocus)
    : IGUIContextMenu(environment, parent, id, rectangle), m_allowFocus(allowFocus) {
  // Sub-menus are children placed beside their parent menu, so clipping to its rectangle would
  // hide them.
  setNotClipped(true);
  RecalculateSize();
  if (getFocus) Environment->setFocus(this);
}

CGuiContextMenu::~CGuiContextMenu() {
  // Drops just the items' own references; those in the child list belong to the base class.
  for (u32 i = 0; i < m_items.size(); ++i)
    if (m_items[i].subMenu) m_items[i].subMenu->drop();
}

// Gives up both references to a sub-menu, the child list's and the item's. The pointer is then
// cleared, so a second call does nothing.
void CGuiContextMenu::ReleaseSubMenu(Item& item) {
  if (item.subMenu == nullptr) return;
  item.subMenu->remove();
  item.subMenu->drop();
  item.subMenu = nullptr;
}

u32 CGuiContextMenu::addItem(const wchar_t* text, s32 commandId, bool enabled, bool hasSubMenu, bool checked,
                             bool autoChecking) {
  return insertItem(m_items.size(), text, commandId, enabled, hasSubMenu, checked, autoChecking);
}

u32 CGuiContextMenu::insertItem(u32 idx, const wchar_t* text, s32 commandId, bool enabled, bool hasSubMenu,
                                bool checked, bool autoChecking) {
  Item item;
  // A null text makes a separator, while an empty string makes an ordinary item with no label.
  item.separator = text == nullptr;
  item.text = text != nullptr ? text : L"";
  item.commandId = commandId;
  item.enabled = enabled;
  item.checked = checked;
  item.autoChecking = autoChecking;
  if (hasSubMenu) {
    // The item keeps its own reference; the menu's child list the other.
    item.subMenu = new CGuiContextMenu(Environment, this, commandId, core::rect<s32>(0, 0, 100, 100), false, false);
    // Stays hidden until Highlight opens it. It is created without focus, so the outermost menu
    // keeps the focus and goes on receiving the mouse.
    item.subMenu->setVisible(false);
  }
  // An index past the end appends, and the position really used is returned: 9 in a menu of three
  // items gives 3.
  if (idx >= m_items.size()) {
    idx = m_items.size();
    m_items.push_back(item);
  } else {
    m_items.insert(item, idx);
  }
  RecalculateSize();
  return idx;
}

void CGuiContextMenu::addSeparator() { addItem(nullptr, -1, true, false, false, false); }

s32 CGuiContextMenu::findItemWithCommandId(s32 commandId, u32 idxStartSearch) const {
  // Separators are searched too. addSeparator gives them -1, so looking for -1 finds the first
  // separator, and only a menu without such an item returns -1 for not found.
  for (u32 i = idxStartSearch; i < m_items.size(); ++i)
    if (m_items[i].commandId == commandId) return static_cast<s32>(i);
  return -1;
}

const wchar_t* CGuiContextMenu::getItemText(u32 idx) const {
  return idx < m_items.size() ? m_items[idx].text.c_str() : nullptr;
}

void CGuiContextMenu::setItemText(u32 idx, const wchar_t* text) {
  if (idx >= m_items.size()) return;
  m_items[idx].text = text != nullptr ? text : L"";
  RecalculateSize();
}

bool CGuiContextMenu::isItemEnabled(u32 idx) const { return idx < m_items.size() && m_items[idx].enabled; }

void CGuiContextMenu::setItemEnabled(u32 idx, bool enabled) {
  if (idx < m_items.size()) m_items[idx].enabled = enabled;
}

void CGuiContextMenu::setItemChecked(u32 idx, bool checked) {
  if (idx < m_items.size()) m_items[idx].checked = checked;
}

bool CGuiContextMenu::isItemChecked(u32 idx) const { return idx < m_items.size() && m_items[idx].checked; }

void CGuiContextMenu::removeItem(u32 idx) {
  if (idx >= m_items.size()) return;
  // Must come before the erase: Item holds a plain pointer, and erasing it would leave the
  // sub-menu in the child list.
  ReleaseSubMenu(m_items[idx]);
  m_items.erase(idx);
  // With four items and the last highlighted, removing one leaves 3 as the highlight and 3 as the
  // count, so the highlight is cleared.
  if (m_highlighted >= static_cast<s32>(m_items.size())) m_highlighted = -1;
  RecalculateSize();
}

void CGuiContextMenu::removeAllItems() {
  for (u32 i = 0; i < m_items.size(); ++i) ReleaseSubMenu(m_items[i]);
  m_items.clear();
  m_highlighted = -1;
  RecalculateSize();
}

s32 CGuiContextMenu::getItemCommandId(u32 idx) const { return idx < m_items.size() ? m_items[idx].commandId : -1; }

void CGuiContextMenu::setItemCommandId(u32 idx, s32 id) {
  if (idx < m_items.size()) m_items[idx].commandId = id;
}

IGUIContextMenu* CGuiContextMenu::getSubMenu(u32 idx) const {
  return idx < m_items.size() ? m_items[idx].subMenu : nullptr;
}

void CGuiContextMenu::setItemAutoChecking(u32 idx, bool autoChecking) {
  if (idx < m_items.size()) m_items[idx].autoChecking = autoChecking;
}

bool CGuiContextMenu::getItemAutoChecking(u32 idx) const {
  return idx < m_items.size() && m_items[idx].autoChecking;
}

void CGuiContextMenu::setEventParent(IGUIElement* parent) {
  m_eventParent = parent;
  // Passed down to every level, so a click deep in the chain reports to the same receiver as one
  // in the outermost menu.
  for (u32 i = 0; i < m_items.size(); ++i)
    if (m_items[i].subMenu) m_items[i].subMenu->setEventParent(parent);
}

void CGuiContextMenu::CloseAllSubMenus() {
  for (u32 i = 0; i < m_items.size(); ++i)
    if (m_items[i].subMenu) m_items[i].subMenu->setVisible(false);
}

core::rect<s32> CGuiContextMenu::RowRect(const Item& item) const {
  // A row spans the menu's full width, not just its text, so the pointer hits it anywhere along
  // the line. The top is stored relative to the menu: 23 in a menu at 100 gives 123.
  core::rect<s32> row = AbsoluteRect;
  row.UpperLeftCorner.Y += item.top;
  row.LowerRightCorner.Y = row.UpperLeftCorner.Y + static_cast<s32>(item.size.Height);
  return row;
}

void CGuiContextMenu::RecalculateSize() {
  IGUISkin* skin = Environment->getSkin();
  IGUIFont* font = skin ? skin->getFont(EGDF_MENU) : nullptr;
  // Without a font nothing can be measured, so the last layout stays.
  if (font == nullptr) return;
  // Remembered so that draw can see a change of font and lay the menu out again.
  m_lastFont = font;
  // With rows 20 high, two items and a separator start at 3, 23 and 43 and end at 53, and the
  // margin below makes 58. A text 90 wide gives a width of 130, while one of 50 leaves the minimum
  // of 100.
  u32 width = kMinimumWidth, height = 3;
  for (u32 i = 0; i < m_items.size(); ++i) {
    Item& item = m_items[i];
    if (item.separator) {
      item.size = core::dimension2d<u32>(kMinimumWidth, kSeparatorHeight);
    } else {
      item.size = font->getDimension(item.text.c_str());
      item.size.Width += kItemMargin;
      width = core::max_(width, item.size.Width);
    }
    item.top = static_cast<s32>(height);
    height += item.size.Height;
  }
  // Matters for an empty menu: 3 + 5 is 8, which is raised to 10.
  height = core::max_(height + 5, kSeparatorHeight);
  core::rect<s32> rect = RelativeRect;
  rect.LowerRightCorner.X = rect.UpperLeftCorner.X + static_cast<s32>(width);
  rect.LowerRightCorner.Y = rect.UpperLeftCorner.Y + static_cast<s32>(height);
  // Comes before the placing of sub-menus, because the test against the screen's edge reads
  // AbsoluteRect, which this call updates.
  setRelativePosition(rect);
  const s32 screenRight = Environment->getRootGUIElement()->getAbsolutePosition().LowerRightCorner.X;
  for (u32 i = 0; i < m_items.size(); ++i) {
    CGuiContextMenu* sub = m_items[i].subMenu;
    if (sub == nullptr) continue;
    const s32 w = sub->getAbsolutePosition().getWidth(), h = sub->getAbsolutePosition().getHeight();
    // The sub-menu overlaps its parent by five pixels: beside a menu 130 wide, one of 100 spans
    // 125 to 225. If that passes the screen's right edge it goes to -100 to 0 instead.
    core::rect<s32> place(static_cast<s32>(width) - 5, m_items[i].top, static_cast<s32>(width) + w - 5,
                          m_items[i].top + h);
    // A sub-menu that would leave the screen on the right opens to the left.
    if (AbsoluteRect.UpperLeftCorner.X + place.LowerRightCorner.X > screenRight) {
      place.UpperLeftCorner.X = -w;
      place.LowerRightCorner.X = 0;
    }
    sub->setRelativePosition(place);
  }
}

// Returns 0 when the click hit nothing, 1 when an item was chosen and 2 when it landed on a row
// that does not act, such as one with a sub-menu. The caller closes the menu on 0 and 1 and keeps
// it open on 2.
u32 CGuiContextMenu::SendClick(const core::position2d<s32>& at) {
  for (u32 i = 0; i < m_items.size(); ++i) {
    if (m_items[i].subMenu && m_items[i].subMenu->isVisible()) {
      // The open sub-menu is asked first because it lies over this menu's edge. Only a result of 0
      // lets this menu try the click itself.
      const u32 result = m_items[i].subMenu->SendClick(at);
      if (result != 0) return result;
      break;
    }
  }
  // The item is the one Highlight last stored, not one worked out from the position, so a click
  // depends on the mouse moves before it.
  if (!isPointInside(at) || m_highlighted < 0 || m_highlighted >= static_cast<s32>(m_items.size())) return 0;
  Item& item = m_items[static_cast<u32>(m_highlighted)];
  if (!item.enabled || item.separator || item.subMenu) return 2;
  // Flipped before the report, so the receiver reads the new check state. The item is not used
  // after the report, since the receiver may change the menu.
  if (item.autoChecking) item.checked = !item.checked;
  SendToParent(this, m_eventParent ? m_eventParent : Parent, EGET_MENU_ITEM_SELECTED);
  return 1;
}

// Returns true if the pointer is on an enabled row here or in an open sub-menu. Each level asks
// its open sub-menu first, and while the pointer is there this menu keeps the item that leads to
// it highlighted.
bool CGuiContextMenu::Highlight(const core::position2d<s32>& at, bool openSubMenu) {
  if (!isEnabled()) return false;
  s32 open = -1;
  for (u32 i = 0; i < m_items.size(); ++i) {
    if (m_items[i].enabled && m_items[i].subMenu && m_items[i].subMenu->isVisible()) {
      open = static_cast<s32>(i);
      break;
    }
  }
  if (open >= 0 && m_items[static_cast<u32>(open)].subMenu->Highlight(at, openSubMenu)) {
    m_highlighted = open;
    m_changeTime = Now();
    return true;
  }
  for (u32 i = 0; i < m_items.size(); ++i) {
    if (!m_items[i].enabled || !RowRect(m_items[i]).isPointInside(at)) continue;
    m_highlighted = static_cast<s32>(i);
    m_changeTime = Now();
    // Hides the sub-menus of all other rows, so at most one stays open per level. The row's own
    // one is shown only if the caller asks for it.
    for (u32 j = 0; j < m_items.size(); ++j) {
      CGuiContextMenu* sub = m_items[j].subMenu;
      if (sub == nullptr) continue;
      if (j == i && openSubMenu) sub->setVisible(true);
      else if (j != i) sub->setVisible(false);
    }
    return true;
  }
  // Off every row, the highlight falls back to the item whose sub-menu is open, or to -1 if there
  // is none.
  m_highlighted = open;
  return false;
}

bool CGuiContextMenu::HandleEngineEvent(const SEvent& event) {
  if (isEnabled()) {
    switch (event.EventType) {
      case EET_GUI_EVENT:
        if (event.GUIEvent.EventType == EGET_ELEMENT_FOCUS_LOST && event.GUIEvent.Caller == this &&
            !isMyChild(event.GUIEvent.Element) && m_allowFocus) {
          IGUIElement* owner = m_eventParent ? m_eventParent : Parent;
          // Sets the receiver for the whole chain before the closing is announced.
          setEventParent(owner);
          // The owner may keep the menu by absorbing its closing.
          if (!SendToParent(this, owner, EGET_ELEMENT_CLOSED)) {
            // Removing can give up the parent's reference while this function is still running.
            CHold hold(this);
            if (m_closeHandling & ECMC_HIDE) setVisible(false);
            if (m_closeHandling & ECMC_REMOVE) remove();
          }
          return false;
        }
        // Absorbing this event makes the engine refuse the focus, which is how a sub-menu leaves
        // it with the outermost menu.
        if (event.GUIEvent.EventType == EGET_ELEMENT_FOCUSED && event.GUIEvent.Caller == this && !m_allowFocus)
          return true;
        break;
      case EET_MOUSE_INPUT_EVENT: {
        const core::position2d<s32> at(event.MouseInput.X, event.MouseInput.Y);
        switch (event.MouseInput.Event) {
          case EMIE_LMOUSE_LEFT_UP: {
            // A receiver of the click may remove the menu, and this object is still used after
            // SendClick returns.
            CHold hold(this);
            const u32 result = SendClick(at);
            // Giving up the focus sends the focus lost event handled above, which does the
            // closing.
            if ((result == 0 || result == 1) && Environment->hasFocus(this)) Environment->removeFocus(this);
            return true;
          }
          case EMIE_LMOUSE_PRESSED_DOWN:
            return true;
          case EMIE_MOUSE_MOVED:
            // Without the focus the move is still absorbed but changes no highlight and opens no
            // sub-menu.
            if (Environment->hasFocus(this)) Highlight(at, true);
            return true;
          default:
            break;
        }
        break;
      }
      default:
        break;
    }
  }
  return IGUIElement::OnEvent(event);
}

bool CGuiContextMenu::OnEvent(const SEvent& event) { return HandleEngineEvent(event); }

void CGuiContextMenu::draw() {
  if (!IsVisible) return;
  IGUISkin* skin = Environment->getSkin();
  if (skin == nullptr) return;
  IGUIFont* font = skin->getFont(EGDF_MENU);
  if (font != m_lastFont) RecalculateSize();
  skin->draw3DMenuPane(this, AbsoluteRect, nullptr);
  for (u32 i = 0; i < m_items.size(); ++i) {
    const Item& item = m_items[i];
    if (item.separator) {
      // Draws a groove of two lines, each one pixel high, the shadow above the highlight, inset
      // five pixels on both sides.
      core::rect<s32> line = AbsoluteRect;
      line.UpperLeftCorner.Y += item.top + 3;
      line.LowerRightCorner.Y = line.UpperLeftCorner.Y + 1;
      line.UpperLeftCorner.X += 5;
      line.LowerRightCorner.X -= 5;
      skin->draw2DRectangle(this, skin->getColor(EGDC_3D_SHADOW), line, nullptr);
      line.UpperLeftCorner.Y += 1;
      line.LowerRightCorner.Y += 1;
      skin->draw2DRectangle(this, skin->getColor(EGDC_3D_HIGH_LIGHT), line, nullptr);
      continue;
    }
    const core::rect<s32> row = RowRect(item);
    const bool highlighted = static_cast<s32>(i) == m_highlighted;
    if (highlighted && item.enabled) {
      core::rect<s32> band = row;
      band.UpperLeftCorner.X += 5;
      band.LowerRightCorner.X -= 5;
      skin->draw2DRectangle(this, skin->getColor(EGDC_HIGH_LIGHT), band, nullptr);
    }
    const EGUI_DEFAULT_COLOR colour =
        !item.enabled ? EGDC_GRAY_TEXT : highlighted ? EGDC_HIGH_LIGHT_TEXT : EGDC_BUTTON_TEXT;
    core::rect<s32> textRect = row;
    textRect.UpperLeftCorner.X += kTextIndent;
    if (font) font->draw(item.text.c_str(), textRect, skin->getColor(colour), false, true, nullptr);
    // Only the highlighted row's icons get real times and can animate; the others are drawn with
    // zeros.
    const u32 now = highlighted ? Now() : 0;
    if (item.subMenu)
      skin->drawIcon(this, EGDI_CURSOR_RIGHT,
                     core::position2d<s32>(row.LowerRightCorner.X - 8, row.getCenter().Y),
                     highlighted ? m_changeTime : 0, highlighted ? now : 0, highlighted, nullptr);
    // The mark is centred in the text indent: 20 / 2 puts it 10 pixels from the left edge.
    if (item.checked)
      skin->drawIcon(this, EGDI_CHECK_BOX_CHECKED,
                     core::position2d<s32>(row.UpperLeftCorner.X + kTextIndent / 2, row.getCenter().Y),
                     highlighted ? m_changeTime : 0, highlighted ? now : 0, false, nullptr);
  }
  IGUIElement::draw();
}
