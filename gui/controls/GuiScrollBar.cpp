/*
 * Keeps an integer position within a range and turns keys, wheel, arrow clicks, thumb drags and
 * track presses into changes of it. OnEvent sees input first: it handles released keys and the
 * start of a left press, and leaves the rest to HandleEngineEvent. Each change goes through
 * setPos, which clamps silently, so telling others is a separate step: a message to the parent, or
 * publishing in SetPos. The thumb's place is never stored; ThumbRect derives it from the position
 * and ValueAt does the reverse. A held track press lives in shared press state that draw() reads
 * to repeat the step, so repeats depend on the bar being drawn.
 */
#include "gui/controls/GuiScrollBar.h"

#include <irrlicht.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "gui/controls/GuiButton.h"
#include "gui/controls/GuiControlSupport.h"
#include "gui/manager/GuiEventTypes.h"
#include "gui/GuiManager.h"
#include "gui/manager/GuiSupport.h"

using namespace irr;
using namespace irr::gui;
using namespace GuiControlSupport;

namespace {

// How often a held press in the track steps towards the pointer.
const u32 kTrayStepInterval = 200;

// Steps are added in 64 bits and cut back here, so 2147483640 plus 10 gives INT_MAX instead of
// overflowing.
s32 ClampToInt(long long value) {
  return static_cast<s32>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, value)));
}

// The 1 by 1 rectangle only holds the place until LayOutArrows sizes the button. The reference
// made by new passes to the caller, which must drop it.
CGuiButton* MakeArrow(CGuiManager* manager, IGUIElement* bar, bool noClip) {
  CGuiButton* arrow = new CGuiButton(manager, bar, -1, core::rect<s32>(0, 0, 1, 1), noClip);
  arrow->setSubElement(true);
  arrow->setTabStop(false);
  arrow->setOverrideFont(manager->GetEnvironment()->getBuiltInFont());
  return arrow;
}

}  // namespace

CGuiScrollBar::CGuiScrollBar(CGuiManager* manager, bool horizontal, IGUIElement* parent, s32 id,
                             const core::rect<s32>& rectangle, bool noClip)
    : IGUIScrollBar(manager->GetEnvironment(), parent, id, rectangle), m_manager(manager), m_horizontal(horizontal) {
  CScopedLock lock(GuiSupport::GuiLock());
  // The bar keeps its own reference on each arrow; the tree keeps another.
  m_upButton = MakeArrow(manager, this, noClip);
  m_downButton = MakeArrow(manager, this, noClip);
  setNotClipped(noClip);
  setTabStop(true);
  setTabOrder(-1);
  // Needs both arrows to exist, as does any later setMin or setMax, which enable or disable them.
  LayOutArrows();
  setPos(0);
}

CGuiScrollBar::~CGuiScrollBar() {
  m_upButton->drop();
  m_downButton->drop();
}

// Each arrow is a square as wide as the bar is thick: a horizontal bar of 200 by 20 gets arrows at
// 0 to 20 and 180 to 200. The alignments, given as left, right, top and bottom, then tie each
// arrow to its own end and stretch it across the bar when the bar is resized.
void CGuiScrollBar::LayOutArrows() {
  const s32 w = RelativeRect.getWidth(), h = RelativeRect.getHeight();
  IGUISkin* skin = Environment->getSkin();
  if (m_horizontal) {
    m_upButton->setRelativePosition(core::rect<s32>(0, 0, h, h));
    m_downButton->setRelativePosition(core::rect<s32>(w - h, 0, w, h));
    m_upButton->setAlignment(EGUIA_UPPERLEFT, EGUIA_UPPERLEFT, EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT);
    m_downButton->setAlignment(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT);
  } else {
    m_upButton->setRelativePosition(core::rect<s32>(0, 0, w, w));
    m_downButton->setRelativePosition(core::rect<s32>(0, h - w, w, h));
    m_upButton->setAlignment(EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_UPPERLEFT);
    m_downButton->setAlignment(EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT);
  }
  if (skin != nullptr && skin->getSpriteBank() != nullptr) {
    const video::SColor on = skin->getColor(EGDC_WINDOW_SYMBOL), off = skin->getColor(EGDC_GRAY_WINDOW_SYMBOL);
    const EGUI_DEFAULT_ICON icons[2] = {m_horizontal ? EGDI_CURSOR_LEFT : EGDI_CURSOR_UP,
                                        m_horizontal ? EGDI_CURSOR_RIGHT : EGDI_CURSOR_DOWN};
    CGuiButton* arrows[2] = {m_upButton, m_downButton};
    for (int i = 0; i < 2; ++i) {
      arrows[i]->setSpriteBank(skin->getSpriteBank());
      arrows[i]->setSprite(EGBS_BUTTON_UP, skin->getIcon(icons[i]), isEnabled() ? on : off);
      arrows[i]->setSprite(EGBS_BUTTON_DOWN, skin->getIcon(icons[i]), isEnabled() ? on : off);
    }
  }
}

void CGuiScrollBar::updateAbsolutePosition() {
  IGUIElement::updateAbsolutePosition();
  setPos(m_pos);
}

// A maximum below the minimum drags the minimum down, so m_min <= m_max holds for the clamp in
// setPos: range 10 to 100 with a new maximum of 5 becomes 5 to 5. An empty range disables the
// arrows. The position may move here without any report.
void CGuiScrollBar::setMax(s32 max) {
  m_max = max;
  if (m_min > m_max) m_min = m_max;
  const bool movable = m_max != m_min;
  m_upButton->setEnabled(movable);
  m_downButton->setEnabled(movable);
  setPos(m_pos);
}

// The mirror of setMax: a minimum of 120 on a range of 0 to 100 lifts the maximum, giving 120 to
// 120.
void CGuiScrollBar::setMin(s32 min) {
  m_min = min;
  if (m_max < m_min) m_max = m_min;
  const bool movable = m_max != m_min;
  m_upButton->setEnabled(movable);
  m_downButton->setEnabled(movable);
  setPos(m_pos);
}

// Tells nobody about the move; a caller that wants it known must report it itself.
void CGuiScrollBar::setPos(s32 pos) { m_pos = core::s32_clamp(pos, m_min, m_max); }

// The id is read under the lock together with the change, and the inner block ends this hold
// before publishing, so listeners do not run inside it.
void CGuiScrollBar::SetPos(s32 pos) {
  int32_t id;
  {
    CScopedLock lock(GuiSupport::GuiLock());
    setPos(pos);
    id = getID();
  }
  GuiSupport::PublishGui(id, ToScriptGuiEventType(EGET_SCROLL_BAR_CHANGED));
}

// The thumb is a square of the bar's thickness, so its travel is the length less three such
// squares: two arrows and itself. On a 200 by 20 bar with range 0 to 100 and position 50, the
// offset is 50 * 140 / 100 = 70 and the thumb spans 90 to 110. An empty range puts it right after
// the first arrow.
core::rect<s32> CGuiScrollBar::ThumbRect() const {
  const s32 w = RelativeRect.getWidth(), h = RelativeRect.getHeight();
  const s32 arrow = m_horizontal ? h : w;
  const s32 length = m_horizontal ? w : h;
  const f32 range = Range();
  const s32 offset =
      range > 0 ? static_cast<s32>(static_cast<f32>(m_pos - m_min) * static_cast<f32>(length - 3 * arrow) / range) : 0;
  core::rect<s32> thumb = AbsoluteRect;
  if (m_horizontal) {
    thumb.UpperLeftCorner.X += arrow + offset;
    thumb.LowerRightCorner.X = thumb.UpperLeftCorner.X + arrow;
  } else {
    thumb.UpperLeftCorner.Y += arrow + offset;
    thumb.LowerRightCorner.Y = thumb.UpperLeftCorner.Y + arrow;
  }
  return thumb;
}

// Undoes ThumbRect for the thumb's centre, hence 1.5 squares: 100 pixels along that same bar gives
// (100 - 30) / 140 * 100 = 50. Points beyond the travel give values outside the range, which
// setPos clamps later.
double CGuiScrollBar::ValueAt(const core::position2d<s32>& at) const {
  const double w = RelativeRect.getWidth(), h = RelativeRect.getHeight();
  const double arrow = m_horizontal ? h : w;
  const double track = (m_horizontal ? w : h) - 3.0 * arrow;
  // A bar too short for the thumb to travel keeps its position; this also avoids dividing by zero.
  if (track <= 0) return m_pos;
  const double along = m_horizontal ? at.X - AbsoluteRect.UpperLeftCorner.X : at.Y - AbsoluteRect.UpperLeftCorner.Y;
  return (along - 1.5 * arrow) / track * Range() + m_min;
}

// The value is bounded to 1e18 either way first, because casting a double that long long cannot
// hold is undefined.
s32 CGuiScrollBar::PosFromPoint(const core::position2d<s32>& at) const {
  // A dragged thumb takes the position as the engine's does, cut towards 0.
  return ClampToInt(static_cast<long long>(std::max(-1e18, std::min(1e18, ValueAt(at)))));
}

s32 CGuiScrollBar::SideOfThumb(const core::position2d<s32>& at) const {
  if (!isPointInside(at)) return 0;
  const core::rect<s32> thumb = ThumbRect();
  const s32 along = m_horizontal ? at.X : at.Y;
  // Both comparisons are strict, so the edges belong to the thumb: for a thumb from 90 to 110, 89
  // is before it, 110 on it and 111 after it.
  if (along < (m_horizontal ? thumb.UpperLeftCorner.X : thumb.UpperLeftCorner.Y)) return -1;
  if (along > (m_horizontal ? thumb.LowerRightCorner.X : thumb.LowerRightCorner.Y)) return 1;
  return 0;
}

// The caller must save the old position before calling setPos; a move that was clamped away stays
// unreported.
void CGuiScrollBar::ReportChange(s32 before) {
  if (m_pos != before) SendToParent(this, Parent, EGET_SCROLL_BAR_CHANGED);
}

// Relies on m_pointer and m_traySide being set by the press. On a 200 by 20 bar at 0 of 100 with a
// large step of 50, a press at 170 asks for 100 but moves to 50; the next step reaches 100, the
// thumb then covers 160 to 180, and stepping stops.
void CGuiScrollBar::StepTowardsPointer() {
  // A pointer on the thumb has been reached; one off the bar, or past the
  // thumb, waits until it is back beside it.
  const s32 side = SideOfThumb(m_pointer);
  if (side == 0 || side != m_traySide) return;
  // The position nearest the pointer, rounded rather than cut: cut, a click
  // just after the thumb of a small range asked for the position it had.
  const double nearest = std::floor(ValueAt(m_pointer) + 0.5);
  // Multiplying by side makes the distance positive in either direction. The floor of 1 matters on
  // small ranges: with 0 to 3 at 0, a press at 41 rounds to 0, yet the bar still moves to 1.
  const double distance = std::max(1.0, side * (nearest - m_pos));
  const s32 before = m_pos;
  setPos(ClampToInt(m_pos + side * static_cast<long long>(std::min<double>(distance, m_largeStep))));
  ReportChange(before);
}

// m_draggedByThumb can stay as it is, since it is read only while m_dragging is set and each new
// press sets it afresh.
void CGuiScrollBar::EndPress() { m_dragging = m_trayClick = false; }

void CGuiScrollBar::StepBy(long long delta) {
  const s32 before = m_pos;
  setPos(ClampToInt(static_cast<long long>(m_pos) + delta));
  ReportChange(before);
}

bool CGuiScrollBar::HandleEngineEvent(const SEvent& event) {
  if (!isEnabled()) {
    // A disabled bar takes nothing, not even the release of a press it held:
    // the press ends here, or it would step on once the bar is enabled again.
    EndPress();
    return IGUIElement::OnEvent(event);
  }
  switch (event.EventType) {
    case EET_KEY_INPUT_EVENT:
      if (event.KeyInput.PressedDown) {
        const s32 before = m_pos;
        switch (event.KeyInput.Key) {
          case KEY_LEFT:
          case KEY_UP:
            setPos(ClampToInt(static_cast<long long>(m_pos) - m_smallStep));
            break;
          case KEY_RIGHT:
          case KEY_DOWN:
            setPos(ClampToInt(static_cast<long long>(m_pos) + m_smallStep));
            break;
          case KEY_HOME:
            setPos(m_min);
            break;
          case KEY_END:
            setPos(m_max);
            break;
          case KEY_PRIOR:
            setPos(ClampToInt(static_cast<long long>(m_pos) - m_largeStep));
            break;
          case KEY_NEXT:
            setPos(ClampToInt(static_cast<long long>(m_pos) + m_largeStep));
            break;
          default:
            // Leaves before the report, so a key the bar has no use for travels on up the parent
            // chain.
            return IGUIElement::OnEvent(event);
        }
        // The key counts as taken even at the end of the range, where nothing moves and nothing is
        // reported.
        ReportChange(before);
        return true;
      }
      break;
    case EET_GUI_EVENT:
      if (event.GUIEvent.EventType == EGET_BUTTON_CLICKED &&
          (event.GUIEvent.Caller == m_upButton || event.GUIEvent.Caller == m_downButton)) {
        // Clicks of the bar's own arrows arrive here as events from its children. Unlike keys,
        // they are reported to the parent even when the position was already at its limit.
        setPos(ClampToInt(static_cast<long long>(m_pos) +
                          (event.GUIEvent.Caller == m_upButton ? -m_smallStep : m_smallStep)));
        SendToParent(this, Parent, EGET_SCROLL_BAR_CHANGED);
        return true;
      }
      if (event.GUIEvent.EventType == EGET_ELEMENT_FOCUS_LOST && event.GUIEvent.Caller == this)
        EndPress();
      break;
    case EET_MOUSE_INPUT_EVENT: {
      const core::position2d<s32> at(event.MouseInput.X, event.MouseInput.Y);
      const bool inside = isPointInside(at);
      switch (event.MouseInput.Event) {
        case EMIE_MOUSE_WHEEL:
          // Without the focus the wheel event goes on to the parent. Only the sign of the wheel
          // counts, one small step per event: a positive turn lowers a vertical bar's position and
          // raises a horizontal one's.
          if (Environment->hasFocus(this)) {
            const long long direction = (event.MouseInput.Wheel < 0 ? -1 : 1) * (m_horizontal ? 1 : -1);
            setPos(ClampToInt(static_cast<long long>(m_pos) + direction * m_smallStep));
            SendToParent(this, Parent, EGET_SCROLL_BAR_CHANGED);
            return true;
          }
          break;
        case EMIE_LMOUSE_LEFT_UP:
        case EMIE_MOUSE_MOVED: {
          // A movement without the left button down means the release never arrived here, so the
          // drag ends now.
          if (!event.MouseInput.isLeftPressed()) m_dragging = false;
          if (!m_dragging) {
            m_trayClick = false;
            // Plain hovering goes on to the base class; a release with no press held is taken only
            // inside the bar.
            if (event.MouseInput.Event == EMIE_MOUSE_MOVED) break;
            return inside;
          }
          if (event.MouseInput.Event == EMIE_LMOUSE_LEFT_UP) m_dragging = false;
          if (m_trayClick) {
            // A held press in the track steps from draw(), towards wherever
            // the pointer is by then; it never turns into a drag.
            m_pointer = at;
            // A release has just cleared m_dragging, so this ends the stepping; a movement leaves
            // it running.
            m_trayClick = m_dragging;
          } else if (m_draggedByThumb) {
            const s32 before = m_pos;
            setPos(PosFromPoint(at));
            ReportChange(before);
          }
          // The thumb follows the pointer off the bar too, but the event counts as taken only
          // while the pointer is inside.
          return inside;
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

bool CGuiScrollBar::OnEvent(const SEvent& event) {
  CHold hold(this);
  if (event.EventType == EET_KEY_INPUT_EVENT && !event.KeyInput.PressedDown && isEnabled() &&
      Environment->hasFocus(this)) {
    // d swaps the directions between the two kinds of bar: from 50 with a small step of 10,
    // releasing the right key gives 60 on a horizontal bar and 40 on a vertical one. The page keys
    // use five small steps here, not m_largeStep.
    const long long s = m_smallStep, d = m_horizontal ? -1 : 1;
    long long target;
    switch (event.KeyInput.Key) {
      case KEY_PRIOR:
        target = m_pos - d * 5 * s;
        break;
      case KEY_NEXT:
        target = m_pos + d * 5 * s;
        break;
      case KEY_END:
        target = m_max;
        break;
      case KEY_HOME:
        target = 0;
        break;
      case KEY_LEFT:
      case KEY_DOWN:
        target = m_pos + d * s;
        break;
      case KEY_UP:
      case KEY_RIGHT:
        target = m_pos - d * s;
        break;
      default:
        return HandleEngineEvent(event);
    }
    try {
      SetPos(ClampToInt(target));
    } catch (...) {
      // A listener's script error stays out of the engine's frames.
    }
    return true;
  }
  if (event.EventType == EET_MOUSE_INPUT_EVENT && event.MouseInput.Event == EMIE_LMOUSE_PRESSED_DOWN) {
    m_dragging = true;
    const core::position2d<s32> at(event.MouseInput.X, event.MouseInput.Y);
    // As a movement a press in the track would only arm the thumb: it pages
    // towards the pointer at once instead, and on from draw() while held.
    const s32 side = isEnabled() ? SideOfThumb(at) : 0;
    // At most one of the two flags is set: a press beside the thumb pages, one on it drags, and
    // one off the bar or on a disabled bar does neither.
    m_trayClick = side != 0;
    m_draggedByThumb = isEnabled() && isPointInside(at) && side == 0;
    if (m_trayClick) {
      m_pointer = at;
      m_traySide = side;
      // Starts the interval at the press, so the first repeat from draw() waits its full length
      // after the immediate step.
      m_lastChange = Now();
      StepTowardsPointer();
      Focus(m_manager, this, true, false);
      return true;
    }
    // With m_dragging set, the movement branch centres the thumb on the pointer at once: pressing
    // at 95 on a thumb spanning 90 to 110 moves the position from 50 to 46.
    SEvent moved = event;
    moved.MouseInput.Event = EMIE_MOUSE_MOVED;
    const bool handled = HandleEngineEvent(moved);
    if (handled) Focus(m_manager, this, true, false);
    return handled;
  }
  if (event.EventType == EET_MOUSE_INPUT_EVENT && event.MouseInput.Event == EMIE_LMOUSE_LEFT_UP) {
    // Runs before the focus changes, so the press is already over when the focus moves.
    const bool handled = HandleEngineEvent(event);
    IGUIElement* focus = FocusAfterPress();
    // A plain bar's focus was published as the press began; a list's bar
    // was quiet then, and the list takes the focus now.
    Focus(m_manager, focus, false, focus != this);
    return handled;
  }
  return HandleEngineEvent(event);
}

IGUIElement* CGuiScrollBar::FocusAfterPress() {
  return Parent != nullptr && Parent->getType() == EGUIET_LIST_BOX ? Parent : this;
}

void CGuiScrollBar::draw() {
  if (!IsVisible) return;
  IGUISkin* skin = Environment->getSkin();
  if (skin == nullptr) return;
  // A bar disabled while a press in its track is held (by a listener of its
  // own steps, say) stops stepping at once.
  if (!isEnabled()) EndPress();
  if (m_dragging && m_trayClick) {
    const u32 now = Now();
    // Unsigned subtraction survives the clock wrapping: from 4294967196 to 50 is 150, still too
    // early for a step.
    if (now - m_lastChange >= kTrayStepInterval) {
      // Taking the current time, not the old one plus the interval, makes a long frame cost one
      // step instead of a burst.
      m_lastChange = now;
      StepTowardsPointer();
    }
  }
  skin->draw2DRectangle(this, skin->getColor(EGDC_SCROLLBAR), AbsoluteRect, &AbsoluteClippingRect);
  // An empty range shows no thumb. It is drawn over the track, and the base class then draws the
  // arrows as children.
  if (m_max != m_min) skin->draw3DButtonPaneStandard(this, ThumbRect(), &AbsoluteClippingRect);
  IGUIElement::draw();
}
