/*
 * Keeps a list of items with one selected index and shows the choices in a list box that exists
 * only while the drop-down is open. Events enter through OnEvent, which adds focus handling and
 * the selection keys when there is a manager and leaves the rest to HandleEngineEvent. Changes
 * leave by two routes: SendToParent for the engine's parent chain, and PublishGui for scripts. The
 * script handle works on the same object under the GUI lock and also keeps narrow texts and data
 * by item index, which must be cleared together with the items.
 */
#include "gui/controls/GuiComboBox.h"

#include <irrlicht.h>

#include <algorithm>

#include "core/WideString.h"
#include "gui/manager/GuiEventTypes.h"
#include "gui/controls/GuiListBox.h"
#include "gui/GuiManager.h"
#include "gui/manager/GuiSupport.h"
#include "core/Q47Error.h"

using namespace irr;
using namespace irr::gui;
using GuiSupport::GuiLock;

CGuiComboBox::CGuiComboBox(CGuiManager* manager, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                           const core::rect<s32>& rectangle)
    : IGUIComboBox(environment, parent, id, rectangle), m_manager(manager) {
  IGUISkin* skin = environment->getSkin();
  const s32 width = skin != nullptr ? skin->getSize(EGDS_WINDOW_BUTTON_WIDTH) : 15;
  const s32 w = RelativeRect.getWidth(), h = RelativeRect.getHeight();
  // The button sits two pixels inside the right edge: with a box 100 wide and a button 15 wide it
  // spans 83 to 98.
  m_button = environment->addButton(core::rect<s32>(w - width - 2, 2, w - 2, h - 2), this, -1, L"");
  // This reference is the combo box's own, beside the one in the child list, and the destructor
  // drops it. It keeps m_button valid for draw.
  m_button->grab();
  m_button->setSubElement(true);
  m_button->setTabStop(false);
  // Left and right edges both follow the box's right side, while top and bottom follow their own
  // sides, so on a resize the button stays at the right and stretches in height.
  m_button->setAlignment(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT);
  if (skin != nullptr && skin->getSpriteBank() != nullptr) {
    m_button->setSpriteBank(skin->getSpriteBank());
    m_button->setSprite(EGBS_BUTTON_UP, skin->getIcon(EGDI_CURSOR_DOWN), skin->getColor(EGDC_WINDOW_SYMBOL));
    m_button->setSprite(EGBS_BUTTON_DOWN, skin->getIcon(EGDI_CURSOR_DOWN), skin->getColor(EGDC_WINDOW_SYMBOL));
  }
  setNotClipped(true);
  setTabStop(true);
  setTabOrder(-1);
}

CGuiComboBox::~CGuiComboBox() {
  // A drop-down still open at destruction holds the reference that OpenClose would have dropped.
  if (m_listBox != nullptr) m_listBox->drop();
  m_button->drop();
}

const wchar_t* CGuiComboBox::getItem(u32 idx) const { return idx < m_items.size() ? m_items[idx].text.c_str() : 0; }

u32 CGuiComboBox::getItemData(u32 idx) const { return idx < m_items.size() ? m_items[idx].data : 0; }

s32 CGuiComboBox::getIndexForItemData(u32 data) const {
  for (u32 i = 0; i < m_items.size(); ++i)
    if (m_items[i].data == data) return static_cast<s32>(i);
  return -1;
}

u32 CGuiComboBox::addItem(const wchar_t* text, u32 data) {
  Item item;
  item.text = text != nullptr ? text : L"";
  item.data = data;
  m_items.push_back(item);
  // With nothing selected, the first item becomes the selection, so a filled box shows a text at
  // once. If the selection was cleared while items remained, the next add selects item 0, not the
  // new item.
  if (m_selected == -1) setSelected(0);
  return m_items.size() - 1;
}

void CGuiComboBox::removeItem(u32 idx) {
  if (idx >= m_items.size()) return;
  if (m_selected == static_cast<s32>(idx)) setSelected(-1);
  m_items.erase(idx);
}

void CGuiComboBox::clear() {
  m_items.clear();
  setSelected(-1);
}

void CGuiComboBox::setSelected(s32 idx) {
  // An index out of range is ignored, not clamped, and -1 is valid for no selection. With three
  // items -1 to 2 are accepted, while 3 leaves the selection as it was. The key and wheel code
  // relies on this.
  if (idx < -1 || idx >= static_cast<s32>(m_items.size())) return;
  m_selected = idx;
}

const wchar_t* CGuiComboBox::getText() const {
  // A selection of -1 becomes the largest u32, which fails getItem's range check and gives null,
  // so callers get an empty string and never a null pointer.
  const wchar_t* text = getItem(static_cast<u32>(m_selected));
  return text != nullptr ? text : L"";
}

void CGuiComboBox::setTextAlignment(EGUI_ALIGNMENT horizontal, EGUI_ALIGNMENT vertical) {
  m_horizontal = horizontal;
  m_vertical = vertical;
}

void CGuiComboBox::setMaxSelectionRows(u32 max) {
  m_maxRows = max;
  // An open drop-down takes the new height when it opens again.
  if (m_listBox != nullptr) {
    // The first call closes the list, and the second builds a new one with the new row limit.
    OpenClose();
    OpenClose();
  }
}

// Closes the drop-down if it is open, otherwise builds a new one from the current items. A
// non-null m_listBox is the open state itself, so there is no separate flag to keep in step.
void CGuiComboBox::OpenClose() {
  if (m_listBox != nullptr) {
    IGUIListBox* closing = m_listBox;
    // Cleared before the removal, so an event that arrives meanwhile finds the drop-down closed
    // and does not close it a second time.
    m_listBox = nullptr;
    // Removing gives up the child list's reference, and the drop after it gives up the one from
    // creation.
    closing->remove();
    closing->drop();
    return;
  }
  if (Parent != nullptr) Parent->bringToFront(this);
  IGUISkin* skin = Environment->getSkin();
  // Twelve items with a limit of 5 give 5 rows, and an empty box still gets one. With a font 14
  // pixels high, 5 rows make 5 * (14 + 4) = 90 pixels.
  u32 rows = std::min<u32>(m_items.size(), m_maxRows);
  if (rows == 0) rows = 1;
  s32 height = static_cast<s32>(rows);
  if (IGUIFont* font = skin != nullptr ? skin->getFont() : nullptr)
    height *= static_cast<s32>(font->getDimension(L"A").Height) + 4;
  const s32 width = AbsoluteRect.getWidth(), top = AbsoluteRect.getHeight();
  // As the engine's own drop-down: rows follow the cursor, and no manager
  // takes the list's keys or focus.
  m_listBox = new CGuiListBox(nullptr, Environment, this, -1, core::rect<s32>(0, top, width, top + height), false,
                              true, true);
  m_listBox->setSubElement(true);
  m_listBox->setNotClipped(true);
  // Below the screen's edge it opens upwards.
  if (m_listBox->getAbsolutePosition().LowerRightCorner.Y >
      Environment->getRootGUIElement()->getAbsolutePosition().getHeight())
    m_listBox->setRelativePosition(core::rect<s32>(0, -m_listBox->getAbsolutePosition().getHeight(), width, 0));
  // Items go in by their own order, so a row number in the list is also an index into m_items. The
  // handler of the list's events depends on that.
  for (u32 i = 0; i < m_items.size(); ++i) m_listBox->addItem(m_items[i].text.c_str());
  m_listBox->setSelected(m_selected);
  // With the focus on the list, a click elsewhere produces the focus lost event that closes it.
  Environment->setFocus(m_listBox);
}

bool CGuiComboBox::HandleEngineEvent(const SEvent& event) {
  // A disabled box acts on nothing; the base class passes the event on to the parent.
  if (!isEnabled()) return IGUIElement::OnEvent(event);
  switch (event.EventType) {
    case EET_KEY_INPUT_EVENT: {
      const EKEY_CODE key = event.KeyInput.Key;
      if ((key == KEY_RETURN || key == KEY_SPACE) && !event.KeyInput.PressedDown) {
        OpenClose();
        return true;
      }
      if (m_listBox != nullptr && key == KEY_ESCAPE && !event.KeyInput.PressedDown) {
        OpenClose();
        return true;
      }
      if (event.KeyInput.PressedDown) {
        const s32 old = m_selected;
        bool absorb = true;
        // With a manager and the box enabled, OnEvent takes the selection keys before they get
        // here, so these cases serve a box without a manager.
        switch (key) {
          case KEY_DOWN: setSelected(m_selected + 1); break;
          case KEY_UP: setSelected(m_selected - 1); break;
          case KEY_HOME:
          case KEY_PRIOR: setSelected(0); break;
          case KEY_END:
          case KEY_NEXT: setSelected(static_cast<s32>(m_items.size()) - 1); break;
          default: absorb = false; break;
        }
        // Up at item 0 asks for -1, which setSelected accepts, and this brings it back to 0, so
        // nothing counts as changed. It also runs for other keys: any press that gets here with
        // items but no selection selects the first item and reports it.
        if (m_selected < 0) setSelected(0);
        if (m_selected >= static_cast<s32>(m_items.size())) setSelected(static_cast<s32>(m_items.size()) - 1);
        if (m_selected != old) {
          GuiSupport::SendToParent(this, EGET_COMBO_BOX_CHANGED);
          return true;
        }
        // A selection key at the end of the list is still taken, though nothing changed and
        // nothing is reported.
        if (absorb) return true;
      }
      break;
    }
    case EET_GUI_EVENT:
      switch (event.GUIEvent.EventType) {
        // Closes the list only when the focus leaves it, or one of its children, for an element
        // outside both the list and the combo box. Moving from a row to the list's scroll bar, or
        // back to the combo box, keeps it open.
        case EGET_ELEMENT_FOCUS_LOST:
          if (m_listBox != nullptr &&
              (Environment->hasFocus(m_listBox) || m_listBox->isMyChild(event.GUIEvent.Caller)) &&
              event.GUIEvent.Element != this && !isMyChild(event.GUIEvent.Element) &&
              !m_listBox->isMyChild(event.GUIEvent.Element))
            OpenClose();
          break;
        case EGET_BUTTON_CLICKED:
          if (event.GUIEvent.Caller == m_button) {
            OpenClose();
            return true;
          }
          break;
        case EGET_LISTBOX_SELECTED_AGAIN:
        case EGET_LISTBOX_CHANGED:
          if (m_listBox != nullptr && event.GUIEvent.Caller == m_listBox) {
            // Read before OpenClose, which gives up the list box. The report comes last, when the
            // selection is set and the drop-down is gone.
            setSelected(m_listBox->getSelected());
            if (m_selected < 0 || m_selected >= static_cast<s32>(m_items.size())) setSelected(-1);
            OpenClose();
            GuiSupport::SendToParent(this, EGET_COMBO_BOX_CHANGED);
          }
          return true;
        default:
          break;
      }
      break;
    case EET_MOUSE_INPUT_EVENT: {
      const core::position2d<s32> at(event.MouseInput.X, event.MouseInput.Y);
      switch (event.MouseInput.Event) {
        case EMIE_LMOUSE_PRESSED_DOWN:
          // The press is absorbed whether or not the list takes it; opening and closing wait for
          // the release.
          if (m_listBox != nullptr && m_listBox->isPointInside(at) && m_listBox->OnEvent(event)) return true;
          return true;
        // A release the list does not take, for example over the box's own text, switches the
        // drop-down. One that the list takes is left to the list's own events.
        case EMIE_LMOUSE_LEFT_UP:
          if (!(m_listBox != nullptr && m_listBox->getAbsolutePosition().isPointInside(at) &&
                m_listBox->OnEvent(event)))
            OpenClose();
          return true;
        case EMIE_MOUSE_WHEEL: {
          const s32 old = m_selected;
          // A negative wheel value moves towards the end of the list, any other towards the start.
          setSelected(m_selected + (event.MouseInput.Wheel < 0 ? 1 : -1));
          if (m_selected < 0) setSelected(0);
          if (m_selected >= static_cast<s32>(m_items.size())) setSelected(static_cast<s32>(m_items.size()) - 1);
          // At either end the selection stays the same, so the wheel event goes on to the base
          // class and a parent can still use it.
          if (m_selected != old) {
            GuiSupport::SendToParent(this, EGET_COMBO_BOX_CHANGED);
            return true;
          }
          break;
        }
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

// Each key goes through SetSelected, which clamps and publishes even if the index stays the same.
// With 8 items and 6 selected, Page Down asks for 11 and gets 7. False tells the caller that the
// key is not a selection key.
bool CGuiComboBox::HandleKeyRelease(EKEY_CODE key) {
  switch (key) {
    case KEY_PRIOR: SetSelected(m_selected - 5); break;
    case KEY_NEXT: SetSelected(m_selected + 5); break;
    case KEY_END: SetSelected(static_cast<s32>(m_items.size()) - 1); break;
    case KEY_HOME: SetSelected(0); break;
    case KEY_UP: SetSelected(m_selected - 1); break;
    case KEY_DOWN: SetSelected(m_selected + 1); break;
    default: return false;
  }
  return true;
}

bool CGuiComboBox::OnEvent(const SEvent& event) {
  // Without a manager there is no focus to hand over, so the engine behaviour runs alone.
  if (m_manager == nullptr) return HandleEngineEvent(event);
  return GuiSupport::GuardedHandler(this, [&] {
    switch (event.EventType) {
      case EET_GUI_EVENT: {
        const EGUI_EVENT_TYPE type = event.GUIEvent.EventType;
        const bool listEvent = type == EGET_LISTBOX_CHANGED || type == EGET_LISTBOX_SELECTED_AGAIN;
        if ((type == EGET_BUTTON_CLICKED && event.GUIEvent.Caller == m_button) ||
            (listEvent && m_listBox != nullptr && event.GUIEvent.Caller == m_listBox)) {
          // The focus first: a listener of the change may remove the combo
          // box, and then nothing may follow for its id.
          if (isEnabled()) m_manager->SetFocus(this, false, nullptr, true);
          return HandleEngineEvent(event);
        }
        // Lists inside the combo box's parent chain report to nobody here.
        return listEvent || HandleEngineEvent(event);
      }
      case EET_MOUSE_INPUT_EVENT: {
        // The handler runs first because opening the list gives the list the focus; the calls
        // below then deal with the focus for a handled press or release.
        const bool result = HandleEngineEvent(event);
        if (result && event.MouseInput.Event == EMIE_LMOUSE_PRESSED_DOWN)
          m_manager->SetFocus(this, true, nullptr, false);
        else if (result && event.MouseInput.Event == EMIE_LMOUSE_LEFT_UP)
          m_manager->SetFocus(this, false, nullptr, false);
        return result;
      }
      case EET_KEY_INPUT_EVENT: {
        const EKEY_CODE key = event.KeyInput.Key;
        const bool selectionKey = key == KEY_PRIOR || key == KEY_NEXT || key == KEY_END || key == KEY_HOME ||
                                  key == KEY_UP || key == KEY_DOWN;
        // Space is taken here and not in HandleEngineEvent so that the focus call can follow the
        // opening or closing.
        if (isEnabled() && key == KEY_SPACE && !event.KeyInput.PressedDown) {
          OpenClose();
          m_manager->SetFocus(this, false, nullptr, true);
          return true;
        }
        // The release moves the selection; the press is taken so that one
        // keystroke moves it once.
        if (isEnabled() && selectionKey) return event.KeyInput.PressedDown || HandleKeyRelease(key);
        return HandleEngineEvent(event);
      }
      default:
        return HandleEngineEvent(event);
    }
  });
}

// With three items, -4 becomes 0 and 9 becomes 2. On an empty box a negative index becomes 0,
// which setSelected refuses, and any other becomes -1, so no item is selected.
void CGuiComboBox::SelectClamped(int32_t index) {
  CScopedLock lock(GuiLock());
  const int32_t count = static_cast<int32_t>(m_items.size());
  if (index < 0) index = 0;
  else if (index >= count) index = count - 1;
  setSelected(index);
  if (m_listBox != nullptr) {
    m_listBox->setSelected(index);
    ScrollDropDownTo(index);
  }
}

void CGuiComboBox::SetSelected(int32_t index) {
  // SelectClamped takes and releases the lock itself, so this call no longer holds it when the
  // publishing starts.
  SelectClamped(index);
  GuiSupport::PublishGui(getID(), ToScriptGuiEventType(EGET_COMBO_BOX_CHANGED));
}

// Needs an open drop-down, since it uses m_listBox unchecked. The scroll bar is looked up among
// the list's children, and a list without one raises an error.
void CGuiComboBox::ScrollDropDownTo(int32_t index) {
  IGUIScrollBar* bar = nullptr;
  for (IGUIElement* child : m_listBox->getChildren()) {
    if (child->getType() == EGUIET_SCROLL_BAR) {
      bar = static_cast<IGUIScrollBar*>(child);
      break;
    }
  }
  if (bar == nullptr) throw CQ47Error("[Combo : failed to find scrollbar]", true);
  IGUISkin* skin = Environment->getSkin();
  IGUIFont* font = skin != nullptr ? skin->getFont() : nullptr;
  // Must match the row height OpenClose uses, font height plus 4, or the wrong row would be
  // scrolled into view.
  const int64_t height = font != nullptr ? static_cast<int64_t>(font->getDimension(L"A").Height) + 4 : 4;
  GuiSupport::ScrollRowIntoView(bar, index, height, m_listBox->getRelativePosition().getHeight());
}

void CGuiComboBox::draw() {
  if (!IsVisible) return;
  IGUISkin* skin = Environment->getSkin();
  if (skin != nullptr) {
    IGUIElement* focus = Environment->getFocus();
    // The walk through the children is done only when the focus has moved since the last frame.
    // m_lastFocus serves for comparison alone and is not dereferenced.
    if (focus != m_lastFocus) {
      m_hasFocus = focus == this || isMyChild(focus);
      m_lastFocus = focus;
    }
    const video::SColor symbol = skin->getColor(isEnabled() ? EGDC_WINDOW_SYMBOL : EGDC_GRAY_WINDOW_SYMBOL);
    // Set again on each draw so that the arrow's colour follows the enabled state.
    m_button->setSprite(EGBS_BUTTON_UP, skin->getIcon(EGDI_CURSOR_DOWN), symbol);
    m_button->setSprite(EGBS_BUTTON_DOWN, skin->getIcon(EGDI_CURSOR_DOWN), symbol);
    skin->draw3DSunkenPane(this, skin->getColor(EGDC_3D_HIGH_LIGHT), true, true, AbsoluteRect,
                           &AbsoluteClippingRect);
    core::rect<s32> text(AbsoluteRect);
    text.UpperLeftCorner.X += 2;
    text.UpperLeftCorner.Y += 2;
    text.LowerRightCorner.X = m_button->getAbsolutePosition().UpperLeftCorner.X - 2;
    text.LowerRightCorner.Y -= 2;
    // The text area ends two pixels before the button, and a long text is cut there, not drawn
    // over the arrow.
    core::rect<s32> clip(text);
    clip.clipAgainst(AbsoluteClippingRect);
    const bool lit = m_hasFocus && isEnabled();
    if (lit) skin->draw2DRectangle(this, skin->getColor(EGDC_HIGH_LIGHT), clip, &clip);
    IGUIFont* font = skin->getFont();
    const wchar_t* shown = getText();
    if (font != nullptr && shown[0] != 0) {
      const core::dimension2d<u32> size = font->getDimension(shown);
      core::rect<s32> at(text);
      // Moves the left edge so that the text ends at the right one: with the edge at 200 and a
      // text 60 wide it starts at 140.
      if (m_horizontal == EGUIA_LOWERRIGHT) at.UpperLeftCorner.X = text.LowerRightCorner.X - size.Width;
      if (m_vertical == EGUIA_LOWERRIGHT) at.UpperLeftCorner.Y = text.LowerRightCorner.Y - size.Height;
      const EGUI_DEFAULT_COLOR colour = !isEnabled() ? EGDC_GRAY_TEXT : lit ? EGDC_HIGH_LIGHT_TEXT : EGDC_BUTTON_TEXT;
      font->draw(shown, at, skin->getColor(colour), m_horizontal == EGUIA_CENTER, m_vertical == EGUIA_CENTER,
                 &clip);
    }
  }
  IGUIElement::draw();
}

// --- the script's handle -------------------------------------------------------

int32_t CGuiComboBoxRef::AddItem(const std::string& text) {
  CScopedLock lock(GuiLock());
  const int32_t index = static_cast<int32_t>(Live()->addItem(CWideString(text.c_str()).c_str()));
  // The narrow text is kept beside the engine's wide copy, so GetItemText returns just what the
  // script passed in.
  m_element->ItemTexts()[index] = text;
  return index;
}

void CGuiComboBoxRef::Clear() {
  CScopedLock lock(GuiLock());
  Live()->clear();
  // Both maps are keyed by index; left filled, they would attach old texts and data to the items
  // added next.
  m_element->ItemData().clear();
  m_element->ItemTexts().clear();
}

std::string CGuiComboBoxRef::GetItemText(int32_t index) {
  CScopedLock lock(GuiLock());
  if (index < 0 || static_cast<u32>(index) >= Live()->getItemCount()) return std::string();
  // An item added through the engine's interface has no entry here and gives an empty string.
  auto found = m_element->ItemTexts().find(index);
  return found != m_element->ItemTexts().end() ? found->second : std::string();
}

void CGuiComboBoxRef::SetSelected(int32_t index) {
  int32_t id;
  {
    CScopedLock lock(GuiLock());
    Live()->SelectClamped(index);
    id = m_element->getID();
  }
  // Published with no hold of this call on the lock.
  GuiSupport::PublishGui(id, ToScriptGuiEventType(EGET_COMBO_BOX_CHANGED));
}

void CGuiComboBoxRef::SelectFirst(bool byText, const std::string& value) {
  CScopedLock lock(GuiLock());
  const std::map<int32_t, std::string>& entries = byText ? Live()->ItemTexts() : Live()->ItemData();
  // The map is ordered by index, so the first match is the lowest one. If none matches, the
  // selection stays and nothing is published.
  for (const auto& entry : entries) {
    if (entry.second != value) continue;
    m_element->SelectClamped(entry.first);
    const int32_t id = m_element->getID();
    // Published with no hold of this call on the lock.
    lock.Unlock();
    GuiSupport::PublishGui(id, ToScriptGuiEventType(EGET_COMBO_BOX_CHANGED));
    // The loop must end here: without the lock, the map behind the iterator may change.
    return;
  }
}

void CGuiComboBoxRef::SetSelectedText(const std::string& text) { SelectFirst(true, text); }

void CGuiComboBoxRef::SetSelectedData(const std::string& data) { SelectFirst(false, data); }
