#pragma once

#include <IGUIScrollBar.h>

class CGuiButton;
class CGuiManager;

// The system's scroll bar: the 3D engine's scroll bar behaviour (arrow
// buttons, a dragged thumb, the wheel, changes reported up the parent chain),
// with the system's arrow buttons and rules on top: released keys move the
// focused bar through SetPos, which publishes, a press on the thumb starts
// dragging at once, and a press in the track pages towards the pointer at
// once and on every 200 ms while held and enabled, as desktop toolkits' bars
// do, wherever the pointer has moved in between.
class CGuiScrollBar : public irr::gui::IGUIScrollBar {
 public:
  CGuiScrollBar(CGuiManager* manager, bool horizontal, irr::gui::IGUIElement* parent, irr::s32 id,
                const irr::core::rect<irr::s32>& rectangle, bool noClip);
  ~CGuiScrollBar() override;

  bool OnEvent(const irr::SEvent& event) override;
  void draw() override;
  void updateAbsolutePosition() override;

  void setMax(irr::s32 max) override;
  irr::s32 getMax() const override { return m_max; }
  void setMin(irr::s32 min) override;
  irr::s32 getMin() const override { return m_min; }
  irr::s32 getSmallStep() const override { return m_smallStep; }
  void setSmallStep(irr::s32 step) override { m_smallStep = step > 0 ? step : 10; }
  irr::s32 getLargeStep() const override { return m_largeStep; }
  void setLargeStep(irr::s32 step) override { m_largeStep = step > 0 ? step : 50; }
  irr::s32 getPos() const override { return m_pos; }
  void setPos(irr::s32 pos) override;

  // Sets the position and publishes scroll bar changed, also when unchanged.
  void SetPos(irr::s32 pos);
  irr::s32 GetPos() const { return m_pos; }
  bool IsHorizontal() const { return m_horizontal; }
  bool IsDragging() const { return m_dragging; }
  // What takes the focus when a press on the bar, its arrows included, ends:
  // the list box whose part the bar is, else the bar.
  irr::gui::IGUIElement* FocusAfterPress();

 private:
  bool HandleEngineEvent(const irr::SEvent& event);
  void LayOutArrows();
  // The position whose thumb is centred on the point, unrounded.
  double ValueAt(const irr::core::position2d<irr::s32>& at) const;
  irr::s32 PosFromPoint(const irr::core::position2d<irr::s32>& at) const;
  // -1 where the point lies on the bar before the thumb (towards the
  // minimum), +1 after it, 0 on the thumb or off the bar.
  irr::s32 SideOfThumb(const irr::core::position2d<irr::s32>& at) const;
  // The thumb's rectangle for the current position, in absolute pixels.
  irr::core::rect<irr::s32> ThumbRect() const;
  // Moves by a step, reporting a change to the parent.
  void StepBy(long long delta);
  // What a click in the track at the pointer's place does, while the pointer
  // is beside the thumb on the side the press began: a large step towards
  // it, or onto the position nearest it when that is nearer, and always at
  // least one. Reports a change to the parent.
  void StepTowardsPointer();
  // Forgets a press, in the track or on the thumb.
  void EndPress();
  void ReportChange(irr::s32 before);
  irr::f32 Range() const { return static_cast<irr::f32>(m_max) - static_cast<irr::f32>(m_min); }

  CGuiManager* m_manager;
  CGuiButton* m_upButton = nullptr;
  CGuiButton* m_downButton = nullptr;
  irr::s32 m_pos = 0;
  irr::s32 m_min = 0;
  irr::s32 m_max = 100;
  irr::s32 m_smallStep = 10;
  irr::s32 m_largeStep = 50;
  // Where the pointer was last seen while a press in the track is held, and
  // on which side of the thumb that press began.
  irr::core::position2d<irr::s32> m_pointer;
  irr::s32 m_traySide = 0;
  irr::u32 m_lastChange = 0;
  bool m_horizontal;
  bool m_dragging = false;
  bool m_draggedByThumb = false;
  bool m_trayClick = false;
};
