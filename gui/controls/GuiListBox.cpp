/*
 * Draws a scrolling list of text rows with optional icons, and turns keys, typed letters, the
 * wheel and clicks into a selected row. Input, drawing and script calls share m_selected and the
 * scroll bar's position. RecalculateItemHeight derives the bar's range from the rows, so methods
 * that change their number call it. Selecting comes in two forms: setSelected changes the row
 * silently, while SetSelected also clamps the index, scrolls to the row and reports to the parent.
 * The CGuiListBoxRef methods at the end offer the list to scripts and take the GUI lock around
 * their access to it.
 */
#include "gui/controls/GuiListBox.h"

#include <irrlicht.h>

#include <algorithm>

#include "core/WideString.h"
#include "gui/GuiManager.h"
#include "gui/controls/GuiScrollBar.h"
#include "gui/manager/GuiSupport.h"
#include "host/app/FileFinder.h"
#include "platform/Clock.h"

using namespace irr;
using namespace irr::gui;
using GuiSupport::GuiLock;

namespace {

// Typed letters within this time extend the search text; after it they
// start a new one. Two clicks on a row within it select it again.
const uint64_t kKeyRepeatMs = 500;
const uint64_t kSelectAgainMs = 500;

}  // namespace

CGuiListBox::CGuiListBox(CGuiManager* manager, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                         const core::rect<s32>& rectangle, bool clip, bool drawBackground, bool moveOverSelect)
    : IGUIListBox(environment, parent, id, rectangle),
      m_manager(manager),
      m_drawBackground(drawBackground),
      m_moveOverSelect(moveOverSelect) {
  IGUISkin* skin = environment->getSkin();
  // The bar is cut from the right edge: a list 200 wide with a skin size of 16 gets a bar from x
  // 184 to 200. Without a skin 16 is assumed.
  const s32 size = skin != nullptr ? skin->getSize(EGDS_SCROLLBAR_SIZE) : 16;
  const core::rect<s32> barRect(RelativeRect.getWidth() - size, 0, RelativeRect.getWidth(), RelativeRect.getHeight());
  if (manager != nullptr) {
    // The system's own bar, carrying the list's id: a listener of the list
    // hears its keys, and a press held in its track steps as on any bar.
    // The tree holds one reference, the list box the other.
    m_scrollBar = new CGuiScrollBar(manager, false, this, id, barRect, !clip);
  } else {
    m_scrollBar = environment->addScrollBar(false, barRect, this, -1);
    // addScrollBar leaves its reference with the tree, so the list takes one of its own here. The
    // destructor drops it, whichever branch made the bar.
    m_scrollBar->grab();
    m_scrollBar->setNotClipped(!clip);
  }
  m_scrollBar->setSubElement(true);
  m_scrollBar->setTabStop(false);
  // Both the left and the right edge follow the list's right side, and the bottom edge follows its
  // bottom. A resized list therefore keeps the bar's width and stretches its height.
  m_scrollBar->setAlignment(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT);
  m_scrollBar->setVisible(false);
  m_scrollBar->setPos(0);
  setNotClipped(!clip);
  setTabStop(true);
  setTabOrder(-1);
  // Comes last because it recalculates the row height, which already works on m_scrollBar.
  updateAbsolutePosition();
}

CGuiListBox::~CGuiListBox() {
  m_scrollBar->drop();
  if (m_iconFont != nullptr) m_iconFont->drop();
  if (m_spriteBank != nullptr) m_spriteBank->drop();
}

const wchar_t* CGuiListBox::getListItem(u32 id) const { return id < m_items.size() ? m_items[id].text.c_str() : 0; }

s32 CGuiListBox::getIcon(u32 index) const { return index < m_items.size() ? m_items[index].icon : -1; }

const wchar_t* CGuiListBox::GetIconText(u32 index) const {
  return index < m_items.size() ? m_items[index].iconText.c_str() : L"";
}

u32 CGuiListBox::addItem(const wchar_t* text, s32 icon) {
  Item item;
  item.text = text != nullptr ? text : L"";
  item.icon = icon;
  m_items.push_back(item);
  RecalculateItemHeight();
  MeasureIcon(item);
  return m_items.size() - 1;
}

u32 CGuiListBox::AddItemWithIcon(const wchar_t* text, const wchar_t* iconText) {
  Item item;
  item.text = text != nullptr ? text : L"";
  item.iconText = iconText != nullptr ? iconText : L"";
  m_items.push_back(item);
  RecalculateItemHeight();
  MeasureIcon(item);
  return m_items.size() - 1;
}

// Widens the icon column that all rows share, so that their texts start at the same x. It never
// narrows the column: after the widest icon is removed, the width stays until clear or SetIconFont
// resets it. A row can have both a sprite and an icon text, and then the wider one counts. A
// sprite is measured by its first frame; one without frames, or with a frame whose rectangle is
// not in the bank, counts as 0.
void CGuiListBox::MeasureIcon(const Item& item) {
  s32 width = 0;
  if (item.icon >= 0 && m_spriteBank != nullptr && static_cast<u32>(item.icon) < m_spriteBank->getSprites().size()) {
    const SGUISprite& sprite = m_spriteBank->getSprites()[item.icon];
    if (!sprite.Frames.empty() && sprite.Frames[0].rectNumber < m_spriteBank->getPositions().size())
      width = m_spriteBank->getPositions()[sprite.Frames[0].rectNumber].getWidth();
  }
  if (item.iconText.size() > 0) {
    IGUIFont* font = m_iconFont;
    if (font == nullptr && Environment->getSkin() != nullptr) font = Environment->getSkin()->getFont();
    if (font != nullptr) width = std::max<s32>(width, font->getDimension(item.iconText.c_str()).Width);
  }
  m_iconWidth = std::max(m_iconWidth, width);
}

// Keeps the selection on the same row when an earlier one goes: with row 3 selected, removing row
// 1 makes m_selected 2. Removing the selected row itself leaves nothing selected. No event is sent
// in either case.
void CGuiListBox::removeItem(u32 index) {
  if (index >= m_items.size()) return;
  if (m_selected == static_cast<s32>(index)) {
    m_selected = -1;
  } else if (m_selected > static_cast<s32>(index)) {
    --m_selected;
    m_selectTime = Platform::MonotonicMilliseconds();
  }
  m_items.erase(index);
  RecalculateItemHeight();
}

s32 CGuiListBox::getItemAt(s32 xpos, s32 ypos) const {
  if (xpos < AbsoluteRect.UpperLeftCorner.X || xpos >= AbsoluteRect.LowerRightCorner.X ||
      ypos < AbsoluteRect.UpperLeftCorner.Y || ypos >= AbsoluteRect.LowerRightCorner.Y || m_itemHeight == 0)
    return -1;
  // The scroll position turns the place on screen into a place in the whole list. With rows 20
  // high and the bar at 30, a point 15 below the top gives (15 - 1 + 30) / 20 = 2. The zero height
  // refused above would divide by zero here.
  const s32 item = (ypos - AbsoluteRect.UpperLeftCorner.Y - 1 + m_scrollBar->getPos()) / m_itemHeight;
  return item < 0 || item >= static_cast<s32>(m_items.size()) ? -1 : item;
}

void CGuiListBox::setSpriteBank(IGUISpriteBank* bank) {
  // Needed for more than speed: dropping the bank first and grabbing it afterwards could destroy
  // it when the old and the new one are the same.
  if (bank == m_spriteBank) return;
  if (m_spriteBank != nullptr) m_spriteBank->drop();
  m_spriteBank = bank;
  if (m_spriteBank != nullptr) m_spriteBank->grab();
}

void CGuiListBox::SetIconFont(IGUIFont* font) {
  if (font == m_iconFont) return;
  if (m_iconFont != nullptr) m_iconFont->drop();
  m_iconFont = font;
  if (m_iconFont != nullptr) m_iconFont->grab();
  // Widths measured with the old font no longer hold, so the column is rebuilt from zero over
  // every row.
  m_iconWidth = 0;
  for (u32 i = 0; i < m_items.size(); ++i) MeasureIcon(m_items[i]);
}

void CGuiListBox::clear() {
  m_items.clear();
  m_iconWidth = 0;
  m_selected = -1;
  m_scrollBar->setPos(0);
  RecalculateItemHeight();
}

// Selects without telling anyone. An index outside the rows clears the selection instead of being
// clamped, unlike in SetSelected. The time is stored even if the row stays the same, and SelectNew
// measures its select-again span from it.
void CGuiListBox::setSelected(s32 index) {
  m_selected = index < 0 || static_cast<u32>(index) >= m_items.size() ? -1 : index;
  m_selectTime = Platform::MonotonicMilliseconds();
  RecalculateScrollPos();
}

// Among equal texts the first row wins. Null or an unknown text ends up as index -1 and so clears
// the selection.
void CGuiListBox::setSelected(const wchar_t* item) {
  s32 index = -1;
  if (item != nullptr) {
    for (u32 i = 0; i < m_items.size(); ++i) {
      if (m_items[i].text == item) {
        index = static_cast<s32>(i);
        break;
      }
    }
  }
  setSelected(index);
}

void CGuiListBox::setItemOverrideColor(u32 index, video::SColor color) {
  for (u32 c = 0; c < EGUI_LBC_COUNT; ++c) setItemOverrideColor(index, static_cast<EGUI_LISTBOX_COLOR>(c), color);
}

void CGuiListBox::setItemOverrideColor(u32 index, EGUI_LISTBOX_COLOR colorType, video::SColor color) {
  if (index >= m_items.size() || colorType < 0 || colorType >= EGUI_LBC_COUNT) return;
  m_items[index].colors[colorType].use = true;
  m_items[index].colors[colorType].color = color;
}

void CGuiListBox::clearItemOverrideColor(u32 index) {
  for (u32 c = 0; c < EGUI_LBC_COUNT; ++c) clearItemOverrideColor(index, static_cast<EGUI_LISTBOX_COLOR>(c));
}

// Only the flag is lowered. The colour itself stays stored, so getItemOverrideColor still returns
// it, and a caller has to ask hasItemOverrideColor whether it applies.
void CGuiListBox::clearItemOverrideColor(u32 index, EGUI_LISTBOX_COLOR colorType) {
  if (index >= m_items.size() || colorType < 0 || colorType >= EGUI_LBC_COUNT) return;
  m_items[index].colors[colorType].use = false;
}

bool CGuiListBox::hasItemOverrideColor(u32 index, EGUI_LISTBOX_COLOR colorType) const {
  if (index >= m_items.size() || colorType < 0 || colorType >= EGUI_LBC_COUNT) return false;
  return m_items[index].colors[colorType].use;
}

video::SColor CGuiListBox::getItemOverrideColor(u32 index, EGUI_LISTBOX_COLOR colorType) const {
  if (index >= m_items.size() || colorType < 0 || colorType >= EGUI_LBC_COUNT) return video::SColor();
  return m_items[index].colors[colorType].color;
}

video::SColor CGuiListBox::getItemDefaultColor(EGUI_LISTBOX_COLOR colorType) const {
  IGUISkin* skin = Environment->getSkin();
  if (skin == nullptr) return video::SColor();
  switch (colorType) {
    case EGUI_LBC_TEXT:
      return skin->getColor(EGDC_BUTTON_TEXT);
    case EGUI_LBC_TEXT_HIGHLIGHT:
      return skin->getColor(EGDC_HIGH_LIGHT_TEXT);
    case EGUI_LBC_ICON:
      return skin->getColor(EGDC_ICON);
    case EGUI_LBC_ICON_HIGHLIGHT:
      return skin->getColor(EGDC_ICON_HIGH_LIGHT);
    default:
      return video::SColor();
  }
}

void CGuiListBox::setItem(u32 index, const wchar_t* text, s32 icon) {
  if (index >= m_items.size()) return;
  m_items[index].text = text != nullptr ? text : L"";
  m_items[index].icon = icon;
  RecalculateItemHeight();
  MeasureIcon(m_items[index]);
}

s32 CGuiListBox::insertItem(u32 index, const wchar_t* text, s32 icon) {
  Item item;
  item.text = text != nullptr ? text : L"";
  item.icon = icon;
  // An index past the end appends: 10 in a list of three rows becomes 3, and that is also the
  // number returned.
  index = std::min(index, m_items.size());
  m_items.insert(item, index);
  RecalculateItemHeight();
  MeasureIcon(item);
  return static_cast<s32>(index);
}

void CGuiListBox::swapItems(u32 index1, u32 index2) {
  if (index1 >= m_items.size() || index2 >= m_items.size()) return;
  const Item held = m_items[index1];
  m_items[index1] = m_items[index2];
  m_items[index2] = held;
}

// Fixes the row height: once the override is set, RecalculateItemHeight no longer replaces it with
// one taken from the font.
void CGuiListBox::setItemHeight(s32 height) {
  m_itemHeight = height;
  m_itemHeightOverride = 1;
  m_measuredFont = nullptr;
  RecalculateItemHeight();
}

// Recalculates first, since the skin or its font may have changed since the last measurement.
s32 CGuiListBox::GetItemHeight() {
  RecalculateItemHeight();
  return m_itemHeight;
}

// Brings row height, total height and scroll bar into line with the rows, the skin's font and the
// list's size. The font is measured only when it has changed or no height is known yet. If its
// letter A is 14 high, rows are 18 high; ten of them make 180, so in a list 100 high the bar runs
// from 0 to 80, with steps of 18 and 36. The bar shows only while the rows do not fit.
void CGuiListBox::RecalculateItemHeight() {
  IGUISkin* skin = Environment->getSkin();
  IGUIFont* font = skin != nullptr ? skin->getFont() : nullptr;
  if (font != m_measuredFont || m_itemHeight == 0) {
    m_measuredFont = font;
    if (m_itemHeightOverride == 0 && font != nullptr) m_itemHeight = font->getDimension(L"A").Height + 4;
  }
  m_totalItemHeight = m_itemHeight * static_cast<s32>(m_items.size());
  m_scrollBar->setMax(std::max(0, m_totalItemHeight - AbsoluteRect.getHeight()));
  const s32 step = m_itemHeight > 0 ? m_itemHeight : 1;
  m_scrollBar->setSmallStep(step);
  m_scrollBar->setLargeStep(2 * step);
  m_scrollBar->setVisible(m_totalItemHeight > AbsoluteRect.getHeight());
}

// Scrolls just far enough to show the selected row, and not at all if it is already in view or
// automatic scrolling is off. With rows 20 high, a list 100 high and the bar at 0, row 7 starts at
// 140, beyond the limit of 80, so the bar moves to 140 - 100 + 20 = 60 and the row fills the last
// 20 pixels. With no selection the end of the list is the target.
void CGuiListBox::RecalculateScrollPos() {
  if (!m_autoScroll) return;
  const s32 position = m_scrollBar->getPos();
  const s32 selected = (m_selected == -1 ? m_totalItemHeight : m_selected * m_itemHeight) - position;
  if (selected < 0)
    m_scrollBar->setPos(position + selected);
  else if (selected > AbsoluteRect.getHeight() - m_itemHeight)
    m_scrollBar->setPos(position + selected - AbsoluteRect.getHeight() + m_itemHeight);
}

void CGuiListBox::updateAbsolutePosition() {
  // The base class must place the list first, because the bar's range is worked out from
  // AbsoluteRect.
  IGUIElement::updateAbsolutePosition();
  RecalculateItemHeight();
}

// Selects the row at a pointer height. The list's own left edge is passed as x, so only the height
// decides. If no row lies there, as below the last one, row 0 is taken unless the list is empty.
// While hovering, the selection moves but the parent hears nothing.
void CGuiListBox::SelectNew(s32 ypos, bool onlyHover) {
  const uint64_t now = Platform::MonotonicMilliseconds();
  const s32 old = m_selected;
  m_selected = getItemAt(AbsoluteRect.UpperLeftCorner.X, ypos);
  if (m_selected < 0 && !m_items.empty()) m_selected = 0;
  RecalculateScrollPos();
  // The old row has to be compared before m_selectTime is overwritten below. The same row within
  // 500 ms of the last selection counts as selected again, anything else as a change.
  const EGUI_EVENT_TYPE type =
      m_selected == old && now < m_selectTime + kSelectAgainMs ? EGET_LISTBOX_SELECTED_AGAIN : EGET_LISTBOX_CHANGED;
  m_selectTime = now;
  if (!onlyHover) GuiSupport::SendToParent(this, type);
}

bool CGuiListBox::IsOurKey(EKEY_CODE key) const {
  return key == KEY_PRIOR || key == KEY_NEXT || key == KEY_END || key == KEY_HOME || key == KEY_UP ||
         key == KEY_DOWN;
}

// The list's basic input handling. With a manager present, an enabled list never gets the six
// navigation keys here, because OnEvent takes them first; without one they are handled on the
// press. Events the list does not use go to the base class, as do all of them while it is
// disabled.
bool CGuiListBox::HandleEngineEvent(const SEvent& event) {
  if (!isEnabled()) return IGUIElement::OnEvent(event);
  switch (event.EventType) {
    case EET_KEY_INPUT_EVENT:
      if (event.KeyInput.PressedDown && IsOurKey(event.KeyInput.Key) && !m_items.empty()) {
        const s32 old = m_selected;
        // A page is the number of whole rows that fit: a list 100 high with rows of 18 moves by 5.
        const s32 page = m_itemHeight > 0 ? AbsoluteRect.getHeight() / m_itemHeight : 1;
        switch (event.KeyInput.Key) {
          case KEY_DOWN: m_selected += 1; break;
          case KEY_UP: m_selected -= 1; break;
          case KEY_HOME: m_selected = 0; break;
          case KEY_END: m_selected = static_cast<s32>(m_items.size()) - 1; break;
          case KEY_NEXT: m_selected += page; break;
          case KEY_PRIOR: m_selected -= page; break;
          default: break;
        }
        // Steps past either end stop at the last or first row. With nothing selected, m_selected
        // is -1, so a step down lands on row 0.
        if (m_selected >= static_cast<s32>(m_items.size())) m_selected = static_cast<s32>(m_items.size()) - 1;
        if (m_selected < 0) m_selected = 0;
        RecalculateScrollPos();
        // No change is reported while the button is held or when the selection follows the
        // pointer.
        if (old != m_selected && !m_selecting && !m_moveOverSelect) GuiSupport::SendToParent(this, EGET_LISTBOX_CHANGED);
        return true;
      }
      if (!event.KeyInput.PressedDown && (event.KeyInput.Key == KEY_RETURN || event.KeyInput.Key == KEY_SPACE)) {
        GuiSupport::SendToParent(this, EGET_LISTBOX_SELECTED_AGAIN);
        return true;
      }
      if (event.KeyInput.PressedDown && event.KeyInput.Char != 0) {
        // Typing finds the next row that starts with what was typed.
        const uint64_t now = Platform::MonotonicMilliseconds();
        // A pause of 500 ms or more starts a new search; a letter after 499 ms still extends the
        // old one.
        if (now - m_lastKeyTime >= kKeyRepeatMs) m_keyBuffer = L"";
        m_lastKeyTime = now;
        wchar_t typed[2] = {event.KeyInput.Char, 0};
        m_keyBuffer += typed;
        m_keyBuffer.make_lower();
        const s32 count = static_cast<s32>(m_items.size());
        // The search begins at the selected row itself, so a longer text keeps that row while it
        // still matches. With "Apple" selected above "Apricot", typing "ap" stays put and a
        // following "r" moves on to "Apricot". The modulo below wraps the search round to the top.
        const s32 start = m_selected < 0 ? 0 : m_selected;
        for (s32 step = 0; step < count; ++step) {
          const s32 i = (start + step) % count;
          core::stringw text = m_items[i].text;
          text.make_lower();
          if (text.size() >= m_keyBuffer.size() && text.subString(0, m_keyBuffer.size()) == m_keyBuffer) {
            if (i != m_selected) {
              m_selected = i;
              m_selectTime = now;
              RecalculateScrollPos();
              if (!m_selecting && !m_moveOverSelect) GuiSupport::SendToParent(this, EGET_LISTBOX_CHANGED);
            }
            return true;
          }
        }
        return true;
      }
      break;
    case EET_GUI_EVENT:
      // The bar is part of the list, so its change events end here instead of climbing on to the
      // list's parent.
      if (event.GUIEvent.EventType == EGET_SCROLL_BAR_CHANGED && event.GUIEvent.Caller == m_scrollBar) return true;
      if (event.GUIEvent.EventType == EGET_ELEMENT_FOCUS_LOST && event.GUIEvent.Caller == this) m_selecting = false;
      break;
    case EET_MOUSE_INPUT_EVENT: {
      const core::position2d<s32> at(event.MouseInput.X, event.MouseInput.Y);
      switch (event.MouseInput.Event) {
        case EMIE_MOUSE_WHEEL:
          // One notch moves half a row. With rows 20 high, a positive wheel value gives 1 * -20 /
          // 2 = -10, towards the top, and a negative one gives +10.
          m_scrollBar->setPos(m_scrollBar->getPos() + (event.MouseInput.Wheel < 0 ? -1 : 1) * -m_itemHeight / 2);
          return true;
        case EMIE_LMOUSE_PRESSED_DOWN:
          // A press only begins selecting. The row is chosen while the pointer moves and reported
          // on the release, and a release outside the list reports nothing.
          m_selecting = true;
          return true;
        case EMIE_LMOUSE_LEFT_UP:
          m_selecting = false;
          if (isPointInside(at)) SelectNew(event.MouseInput.Y, false);
          return true;
        case EMIE_MOUSE_MOVED:
          if ((m_selecting || m_moveOverSelect) && isPointInside(at)) {
            SelectNew(event.MouseInput.Y, true);
            return true;
          }
          break;
        default:
          break;
      }
      break;
    }
    default:
      break;
  }
  return IGUIElement::OnEvent(event);
}

// Moves by one row, by five, or to an end. The sums may leave the valid range, since SetSelected
// clamps them: from row 2, five up gives -3 and ends at 0. In an empty list SetSelected changes
// nothing.
bool CGuiListBox::HandleKeyRelease(EKEY_CODE key) {
  const s32 selected = m_selected;
  switch (key) {
    case KEY_PRIOR: SetSelected(selected - 5); break;
    case KEY_NEXT: SetSelected(selected + 5); break;
    case KEY_END: SetSelected(static_cast<s32>(m_items.size()) - 1); break;
    case KEY_HOME: SetSelected(0); break;
    case KEY_UP: SetSelected(selected - 1); break;
    case KEY_DOWN: SetSelected(selected + 1); break;
    default: return false;
  }
  return true;
}

bool CGuiListBox::OnEvent(const SEvent& event) {
  // Without a manager there is no focus to pass on, and the keys act on the press instead of the
  // release.
  if (m_manager == nullptr) return HandleEngineEvent(event);
  return GuiSupport::GuardedHandler(this, [&] {
    if (event.EventType == EET_KEY_INPUT_EVENT && isEnabled() && IsOurKey(event.KeyInput.Key)) {
      // The release moves the selection; the press is taken so that one
      // keystroke moves it once.
      return event.KeyInput.PressedDown || HandleKeyRelease(event.KeyInput.Key);
    }
    // The list handles the release before the focus moves, so the new row is already selected when
    // SetFocus runs.
    const bool result = HandleEngineEvent(event);
    if (result && event.EventType == EET_MOUSE_INPUT_EVENT && event.MouseInput.Event == EMIE_LMOUSE_LEFT_UP)
      m_manager->SetFocus(this, false, nullptr, false);
    return result;
  });
}

// Selects as a user would, and reports a change even if the row was selected already. False means
// only that the list has no parent any more; an empty list returns true with nothing sent. The
// collector for deferred events is declared outside the locked block so that it outlives the lock
// and can publish after it.
bool CGuiListBox::SetSelected(int32_t index) {
  GuiSupport::CDeferredGuiEvents changed;
  {
    CScopedLock lock(GuiLock());
    if (Parent == nullptr) return false;
    if (m_items.empty()) return true;
    const s32 count = static_cast<s32>(m_items.size());
    if (index < 0) index = 0;
    else if (index >= count) index = count - 1;
    MakeItemVisible(index);
    setSelected(index);
    // As a click would: the change travels up the parent chain, and its Gui
    // event comes once this call has let the lock go.
    GuiSupport::SendToParent(this, EGET_LISTBOX_CHANGED);
  }
  changed.Publish();
  return true;
}

// SetSelected calls this while it already holds the GUI lock, so the lock has to allow a second
// entry by the same thread.
void CGuiListBox::MakeItemVisible(int32_t index) {
  CScopedLock lock(GuiLock());
  GuiSupport::ScrollRowIntoView(m_scrollBar, index, GetItemHeight(), RelativeRect.getHeight());
}

// Appends the matching files to the rows already present, then selects row 0 without an event. The
// lock is taken for each row and not for the whole search, so other users of the GUI can run
// between rows. An empty filter searches for nothing.
void CGuiListBox::FillFromDirectory(const std::string& location, const std::string& filter, bool includeDirectories,
                                    bool includeDots, bool showExtension, bool recursive, bool fullPaths) {
  CFileFinder finder;
  size_t start = 0;
  // Each pass takes one pattern between bars. For "*.txt|*.xml" the first ends at 5 and the next
  // starts at 6; the second ends at 11, which puts start at 12, past the size, and stops the loop.
  // A file that matches two patterns is added twice.
  while (!filter.empty() && start <= filter.size()) {
    size_t bar = filter.find('|', start);
    if (bar == std::string::npos) bar = filter.size();
    const std::string piece = filter.substr(start, bar - start);
    start = bar + 1;
    finder.Close();
    finder.ClearSearchDirectories();
    finder.AddSearchDirectory(location, recursive, 0);
    if (!finder.FindFirst(piece)) continue;
    do {
      // In a do-while loop, continue jumps to the condition, so a skipped entry still advances the
      // finder.
      if (finder.IsDirectory() && !includeDirectories) continue;
      const bool dots = finder.IsDots();
      if (dots && !includeDots) continue;
      std::string name = fullPaths ? finder.GetFilePath() : finder.GetFileName();
      // The dots entries are left out here, since cutting at the last dot would damage their
      // names.
      if (!showExtension && !dots) {
        const size_t dot = name.rfind('.');
        if (dot != std::string::npos) name.erase(dot);
      }
      CScopedLock lock(GuiLock());
      addItem(CWideString(name.c_str()).c_str());
    } while (finder.FindNext());
    finder.Close();
  }
  CScopedLock lock(GuiLock());
  if (!m_items.empty()) setSelected(0);
}

void CGuiListBox::draw() {
  if (!IsVisible) return;
  // Done on each draw so that a changed skin font takes effect without any call to the list.
  RecalculateItemHeight();
  IGUISkin* skin = Environment->getSkin();
  if (skin != nullptr) {
    // The selected row is lit only while the list or its bar has the focus.
    const bool highlight = Environment->hasFocus(this) || Environment->hasFocus(m_scrollBar);
    // The bar keeps the width the skin gave it when the list was made: the
    // rows end where it begins, whatever the skin's size became since.
    const s32 barWidth = m_scrollBar->isVisible() ? m_scrollBar->getRelativePosition().getWidth() : 0;
    core::rect<s32> frame = AbsoluteRect;
    core::rect<s32> client = AbsoluteRect;
    client.UpperLeftCorner.X += 1;
    client.UpperLeftCorner.Y += 1;
    client.LowerRightCorner.X -= 1;
    client.LowerRightCorner.Y -= 1;
    client.LowerRightCorner.X -= barWidth;
    // The rows are clipped to this area, inside the border and left of the bar, so rows partly
    // scrolled out do not paint over either.
    client.clipAgainst(AbsoluteClippingRect);
    skin->draw3DSunkenPane(this, skin->getColor(EGDC_3D_HIGH_LIGHT), true, m_drawBackground, frame,
                           &AbsoluteClippingRect);
    IGUIFont* font = skin->getFont();
    frame = AbsoluteRect;
    frame.UpperLeftCorner.X += 1;
    frame.LowerRightCorner.X -= barWidth;
    frame.LowerRightCorner.Y = AbsoluteRect.UpperLeftCorner.Y + m_itemHeight;
    // Shifts the first row's rectangle up by the scroll position. The loop moves it down one row
    // height each time, also for rows it does not draw.
    frame.UpperLeftCorner.Y -= m_scrollBar->getPos();
    frame.LowerRightCorner.Y -= m_scrollBar->getPos();
    for (u32 i = 0; i < m_items.size(); ++i) {
      // Rows wholly above or below the list are skipped.
      if (frame.LowerRightCorner.Y >= AbsoluteRect.UpperLeftCorner.Y &&
          frame.UpperLeftCorner.Y <= AbsoluteRect.LowerRightCorner.Y) {
        const bool selected = static_cast<s32>(i) == m_selected && highlight;
        if (selected) skin->draw2DRectangle(this, skin->getColor(EGDC_HIGH_LIGHT), frame, &client);
        core::rect<s32> text = frame;
        text.UpperLeftCorner.X += 3;
        const Item& item = m_items[i];
        // A colour set on the row for the current state wins; otherwise the skin's colour for that
        // state is used.
        auto colour = [&](EGUI_LISTBOX_COLOR normal, EGUI_LISTBOX_COLOR lit) {
          const EGUI_LISTBOX_COLOR type = selected ? lit : normal;
          return item.colors[type].use ? item.colors[type].color : getItemDefaultColor(type);
        };
        if (m_spriteBank != nullptr && item.icon >= 0) {
          const core::position2di at(text.UpperLeftCorner.X, text.UpperLeftCorner.Y + text.getHeight() / 2);
          m_spriteBank->draw2DSprite(static_cast<u32>(item.icon), at, &client,
                                     colour(EGUI_LBC_ICON, EGUI_LBC_ICON_HIGHLIGHT), m_selectTime, 0, false, true);
        }
        if (item.iconText.size() > 0) {
          IGUIFont* iconFont = m_iconFont != nullptr ? m_iconFont : font;
          if (iconFont != nullptr)
            iconFont->draw(item.iconText.c_str(), text, colour(EGUI_LBC_ICON, EGUI_LBC_ICON_HIGHLIGHT), false, true,
                           &client);
        }
        // Every row leaves room for the widest icon, even a row without one. A column 16 wide puts
        // the text 1 + 3 + 16 + 3 = 23 pixels from the list's left edge.
        if (m_iconWidth > 0) text.UpperLeftCorner.X += m_iconWidth + 3;
        if (font != nullptr)
          font->draw(item.text.c_str(), text, colour(EGUI_LBC_TEXT, EGUI_LBC_TEXT_HIGHLIGHT), false, true, &client);
      }
      frame.UpperLeftCorner.Y += m_itemHeight;
      frame.LowerRightCorner.Y += m_itemHeight;
    }
  }
  IGUIElement::draw();
}

// --- the script's handle -------------------------------------------------------

int32_t CGuiListBoxRef::AddItem(const std::string& text, const std::string& icon) {
  CScopedLock lock(GuiLock());
  CGuiListBox* list = Live();
  const CWideString wide(text.c_str());
  if (icon.empty()) return static_cast<int32_t>(list->addItem(wide.c_str()));
  return static_cast<int32_t>(list->AddItemWithIcon(wide.c_str(), CWideString(icon.c_str()).c_str()));
}

void CGuiListBoxRef::Clear() {
  CScopedLock lock(GuiLock());
  Live()->clear();
  // The data is keyed by row number, so entries left behind would make SetSelectedData pick rows
  // that are gone.
  m_element->ItemData().clear();
}

std::string CGuiListBoxRef::GetItemText(int32_t index) {
  CScopedLock lock(GuiLock());
  // The negative check comes before the cast, which would turn -1 into a huge number. An index
  // outside the rows gives an empty string.
  if (index < 0 || static_cast<u32>(index) >= Live()->getItemCount()) return std::string();
  return CWideString::ToNarrow(m_element->getListItem(static_cast<u32>(index)));
}

void CGuiListBoxRef::SetSelected(int32_t index) {
  // The list checks, under the lock it takes, that it is still in the GUI.
  if (!m_element->SetSelected(index)) {
    // Reached when the list has no parent any more. Live is then called under the lock for its
    // check alone.
    CScopedLock lock(GuiLock());
    Live();
  }
}

// Picks the first row whose whole text is equal, with case counting. If none is, the selection
// stays and no event is sent.
void CGuiListBoxRef::SetSelectedText(const std::string& text) {
  int32_t found = -1;
  {
    CScopedLock lock(GuiLock());
    const CWideString wide(text.c_str());
    for (u32 i = 0; i < Live()->getItemCount() && found < 0; ++i)
      if (core::stringw(m_element->getListItem(i)) == wide.c_str()) found = static_cast<int32_t>(i);
  }
  // Selected with no hold of this call on the lock, so that the change's
  // listeners run with none.
  if (found >= 0) SetSelected(found);
}

// Looks for the data value and selects the row number stored as its key. The first entry with that
// value wins, and an unknown value leaves the selection alone. The lock is released before
// selecting, for the same reason as in SetSelectedText.
void CGuiListBoxRef::SetSelectedData(const std::string& data) {
  int32_t found = -1;
  {
    CScopedLock lock(GuiLock());
    for (const auto& entry : Live()->ItemData()) {
      if (entry.second == data) {
        found = entry.first;
        break;
      }
    }
  }
  if (found >= 0) SetSelected(found);
}

void CGuiListBoxRef::MakeItemVisible(int32_t index) {
  CScopedLock lock(GuiLock());
  Live()->MakeItemVisible(index);
}

void CGuiListBoxRef::SetIconFont(IGUIFont* font) {
  CScopedLock lock(GuiLock());
  Live()->SetIconFont(font);
}
