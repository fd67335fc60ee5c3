#pragma once

#include <IGUIStaticText.h>
#include <irrArray.h>
#include <irrString.h>

class CGuiManager;

// The system's static text: the 3D engine's static text (alignment, word
// wrap, border, background, override colour and font, drawn by the skin),
// except that it keeps no event for itself: everything goes on to its
// parent, and a left press focuses it with its tooltip.
class CGuiStaticText : public irr::gui::IGUIStaticText {
 public:
  CGuiStaticText(CGuiManager* manager, const wchar_t* text, bool border, irr::gui::IGUIElement* parent, irr::s32 id,
                 const irr::core::rect<irr::s32>& rectangle, bool background);
  ~CGuiStaticText() override;

  bool OnEvent(const irr::SEvent& event) override;
  void draw() override;
  void setText(const wchar_t* text) override;
  void updateAbsolutePosition() override;

  void setOverrideFont(irr::gui::IGUIFont* font = 0) override;
  irr::gui::IGUIFont* getOverrideFont() const override { return m_overrideFont; }
  irr::gui::IGUIFont* getActiveFont() const override;
  void setOverrideColor(irr::video::SColor color) override { m_overrideColour = color; }
  irr::video::SColor getOverrideColor() const override { return m_overrideColour; }
  void enableOverrideColor(bool enable) override { m_overrideColourEnabled = enable; }
  bool isOverrideColorEnabled() const override { return m_overrideColourEnabled; }
  void setBackgroundColor(irr::video::SColor color) override;
  void setDrawBackground(bool draw) override { m_background = draw; }
  irr::video::SColor getBackgroundColor() const override { return m_backgroundColour; }
  bool isDrawBackgroundEnabled() const override { return m_background; }
  void setDrawBorder(bool draw) override { m_border = draw; }
  bool isDrawBorderEnabled() const override { return m_border; }
  void setTextAlignment(irr::gui::EGUI_ALIGNMENT horizontal, irr::gui::EGUI_ALIGNMENT vertical) override;
  void setWordWrap(bool enable) override;
  bool isWordWrapEnabled() const override { return m_wordWrap; }
  irr::s32 getTextHeight() const override;
  irr::s32 getTextWidth() const override;
  void setTextRestrainedInside(bool restrainedInside) override { m_restrained = restrainedInside; }
  bool isTextRestrainedInside() const override { return m_restrained; }
  void setRightToLeft(bool rtl) override;
  bool isRightToLeft() const override { return m_rightToLeft; }

 private:
  // Splits the text into the lines that fit the width, when wrapping.
  void BreakText();
  irr::s32 LineHeight(irr::gui::IGUIFont* font) const;

  CGuiManager* m_manager;
  irr::gui::IGUIFont* m_overrideFont = nullptr;
  irr::gui::IGUIFont* m_lastBreakFont = nullptr;
  irr::core::array<irr::core::stringw> m_lines;
  irr::video::SColor m_overrideColour{101, 255, 255, 255};
  irr::video::SColor m_backgroundColour{101, 210, 210, 210};
  irr::gui::EGUI_ALIGNMENT m_horizontal = irr::gui::EGUIA_UPPERLEFT;
  irr::gui::EGUI_ALIGNMENT m_vertical = irr::gui::EGUIA_UPPERLEFT;
  bool m_border;
  bool m_background;
  bool m_overrideColourEnabled = false;
  bool m_backgroundColourSet = false;
  bool m_wordWrap = false;
  bool m_restrained = true;
  bool m_rightToLeft = false;
};
