#pragma once

#include <IGUIButton.h>

class CGuiManager;

// The system's button: the 3D engine's button behaviour (pressed state, push
// buttons, images, sprites, skin drawing, clicks sent up the parent chain),
// plus the system's focus rules. Releasing Enter or space on a button that
// takes it moves the focus there and reports it; releasing the mouse over it
// focuses it quietly, or, for a scroll bar's arrow, focuses and reports the
// scroll bar.
class CGuiButton : public irr::gui::IGUIButton {
 public:
  CGuiButton(CGuiManager* manager, irr::gui::IGUIElement* parent, irr::s32 id,
             const irr::core::rect<irr::s32>& rectangle, bool noClip);
  ~CGuiButton() override;

  bool OnEvent(const irr::SEvent& event) override;
  void draw() override;

  void setOverrideFont(irr::gui::IGUIFont* font = 0) override;
  irr::gui::IGUIFont* getOverrideFont() const override { return m_overrideFont; }
  irr::gui::IGUIFont* getActiveFont() const override;
  void setImage(irr::video::ITexture* image = 0) override;
  void setImage(irr::video::ITexture* image, const irr::core::rect<irr::s32>& pos) override;
  void setPressedImage(irr::video::ITexture* image = 0) override;
  void setPressedImage(irr::video::ITexture* image, const irr::core::rect<irr::s32>& pos) override;
  void setSpriteBank(irr::gui::IGUISpriteBank* bank = 0) override;
  void setSprite(irr::gui::EGUI_BUTTON_STATE state, irr::s32 index,
                 irr::video::SColor color = irr::video::SColor(255, 255, 255, 255), bool loop = false) override;
  void setIsPushButton(bool isPushButton = true) override { m_pushButton = isPushButton; }
  bool isPushButton() const override { return m_pushButton; }
  void setPressed(bool pressed = true) override;
  bool isPressed() const override { return m_pressed; }
  void setUseAlphaChannel(bool useAlphaChannel = true) override { m_useAlpha = useAlphaChannel; }
  bool isAlphaChannelUsed() const override { return m_useAlpha; }
  void setDrawBorder(bool border = true) override { m_drawBorder = border; }
  bool isDrawingBorder() const override { return m_drawBorder; }
  void setScaleImage(bool scaleImage = true) override { m_scaleImage = scaleImage; }
  bool isScalingImage() const override { return m_scaleImage; }

  irr::video::ITexture* GetImage() const { return m_image; }
  irr::video::ITexture* GetPressedImage() const { return m_pressedImage; }

 private:
  // What the engine's own button does with the event.
  bool HandleEngineEvent(const irr::SEvent& event);
  void SendClicked();
  void DrawSprite(irr::gui::EGUI_BUTTON_STATE state, irr::u32 startTime, const irr::core::position2d<irr::s32>& centre);
  static void SwapTexture(irr::video::ITexture*& slot, irr::video::ITexture* texture);

  struct Sprite {
    irr::s32 index = -1;
    irr::video::SColor colour;
    bool loop = false;
  };

  CGuiManager* m_manager;
  Sprite m_sprites[irr::gui::EGBS_COUNT];
  irr::gui::IGUISpriteBank* m_spriteBank = nullptr;
  irr::gui::IGUIFont* m_overrideFont = nullptr;
  irr::video::ITexture* m_image = nullptr;
  irr::video::ITexture* m_pressedImage = nullptr;
  irr::core::rect<irr::s32> m_imageRect;
  irr::core::rect<irr::s32> m_pressedImageRect;
  irr::u32 m_clickTime = 0;
  irr::u32 m_hoverTime = 0;
  irr::u32 m_focusTime = 0;
  bool m_pushButton = false;
  bool m_pressed = false;
  bool m_useAlpha = false;
  bool m_drawBorder = true;
  bool m_scaleImage = false;
};
