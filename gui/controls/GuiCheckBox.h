#pragma once

#include <IGUICheckBox.h>

class CGuiManager;

// The system's check box: the 3D engine's check box behaviour (a click or
// Enter toggles it and reports the change up the parent chain), plus the
// system's rules: releasing space toggles it through SetChecked, which
// publishes, and a handled release of the mouse focuses it quietly.
class CGuiCheckBox : public irr::gui::IGUICheckBox {
 public:
  CGuiCheckBox(CGuiManager* manager, bool checked, irr::gui::IGUIElement* parent, irr::s32 id,
               const irr::core::rect<irr::s32>& rectangle);

  bool OnEvent(const irr::SEvent& event) override;
  void draw() override;
  void setChecked(bool checked) override { m_checked = checked; }
  bool isChecked() const override { return m_checked; }

  bool IsChecked() const { return m_checked; }
  // Sets the state and publishes check box changed, also when unchanged.
  void SetChecked(bool checked);

 private:
  bool HandleEngineEvent(const irr::SEvent& event);
  void Toggle();

  CGuiManager* m_manager;
  irr::u32 m_checkTime = 0;
  bool m_pressed = false;
  bool m_checked;
};
