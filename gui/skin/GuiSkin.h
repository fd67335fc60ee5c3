#pragma once

#include <IGUISkin.h>
#include <irrString.h>

#include <cstdint>
#include <map>

class CGuiManager;
namespace irr {
namespace video {
class ITexture;
class IVideoDriver;
}  // namespace video
}  // namespace irr

// The system's own look for the 3D engine's standard elements: shaded panes
// with gradients, and per control id a background image tiled over the area
// the skin paints for that control. It holds every slot of the engine's skin
// interface, so installing it over another skin loses nothing (icons, sprite
// bank, the extra fonts, colours and sizes included).
//
// Indexes come from the engine; one past its counts answers a default
// rather than reading outside the arrays.
class CGuiSkin : public irr::gui::IGUISkin {
 public:
  typedef std::map<int32_t, irr::video::ITexture*> ImageMap;

  CGuiSkin(CGuiManager* manager, irr::video::IVideoDriver* driver);
  ~CGuiSkin() override;
  CGuiSkin(const CGuiSkin&) = delete;
  CGuiSkin& operator=(const CGuiSkin&) = delete;

  irr::video::SColor getColor(irr::gui::EGUI_DEFAULT_COLOR color) const override;
  void setColor(irr::gui::EGUI_DEFAULT_COLOR which, irr::video::SColor newColor) override;
  irr::s32 getSize(irr::gui::EGUI_DEFAULT_SIZE size) const override;
  const wchar_t* getDefaultText(irr::gui::EGUI_DEFAULT_TEXT text) const override;
  void setDefaultText(irr::gui::EGUI_DEFAULT_TEXT which, const wchar_t* newText) override;
  void setSize(irr::gui::EGUI_DEFAULT_SIZE which, irr::s32 size) override;
  irr::gui::IGUIFont* getFont(irr::gui::EGUI_DEFAULT_FONT which = irr::gui::EGDF_DEFAULT) const override;
  void setFont(irr::gui::IGUIFont* font, irr::gui::EGUI_DEFAULT_FONT which = irr::gui::EGDF_DEFAULT) override;
  irr::gui::IGUISpriteBank* getSpriteBank() const override { return m_spriteBank; }
  void setSpriteBank(irr::gui::IGUISpriteBank* bank) override;
  irr::u32 getIcon(irr::gui::EGUI_DEFAULT_ICON icon) const override;
  void setIcon(irr::gui::EGUI_DEFAULT_ICON icon, irr::u32 index) override;

  void draw3DButtonPaneStandard(irr::gui::IGUIElement* element, const irr::core::rect<irr::s32>& rect,
                                const irr::core::rect<irr::s32>* clip = 0) override;
  void draw3DButtonPanePressed(irr::gui::IGUIElement* element, const irr::core::rect<irr::s32>& rect,
                               const irr::core::rect<irr::s32>* clip = 0) override;
  void draw3DSunkenPane(irr::gui::IGUIElement* element, irr::video::SColor bgcolor, bool flat, bool fillBackGround,
                        const irr::core::rect<irr::s32>& rect, const irr::core::rect<irr::s32>* clip = 0) override;
  irr::core::rect<irr::s32> draw3DWindowBackground(irr::gui::IGUIElement* element, bool drawTitleBar,
                                                   irr::video::SColor titleBarColor,
                                                   const irr::core::rect<irr::s32>& rect,
                                                   const irr::core::rect<irr::s32>* clip = 0,
                                                   irr::core::rect<irr::s32>* checkClientArea = 0) override;
  void draw3DMenuPane(irr::gui::IGUIElement* element, const irr::core::rect<irr::s32>& rect,
                      const irr::core::rect<irr::s32>* clip = 0) override;
  void draw3DToolBar(irr::gui::IGUIElement* element, const irr::core::rect<irr::s32>& rect,
                     const irr::core::rect<irr::s32>* clip = 0) override;
  void draw3DTabButton(irr::gui::IGUIElement* element, bool active, const irr::core::rect<irr::s32>& rect,
                       const irr::core::rect<irr::s32>* clip = 0,
                       irr::gui::EGUI_ALIGNMENT alignment = irr::gui::EGUIA_UPPERLEFT) override;
  void draw3DTabBody(irr::gui::IGUIElement* element, bool border, bool background,
                     const irr::core::rect<irr::s32>& rect, const irr::core::rect<irr::s32>* clip = 0,
                     irr::s32 tabHeight = -1,
                     irr::gui::EGUI_ALIGNMENT alignment = irr::gui::EGUIA_UPPERLEFT) override;
  void drawIcon(irr::gui::IGUIElement* element, irr::gui::EGUI_DEFAULT_ICON icon,
                const irr::core::position2di position, irr::u32 starttime = 0, irr::u32 currenttime = 0,
                bool loop = false, const irr::core::rect<irr::s32>* clip = 0) override;
  void draw2DRectangle(irr::gui::IGUIElement* element, const irr::video::SColor& color,
                       const irr::core::rect<irr::s32>& pos, const irr::core::rect<irr::s32>* clip = 0) override;
  irr::gui::EGUI_SKIN_TYPE getType() const override { return irr::gui::EGST_UNKNOWN; }

  // Background images by control id. The skin holds a reference on each
  // texture, so clearing the driver's texture cache leaves none dangling.
  void SetImage(int32_t id, irr::video::ITexture* texture);
  void ClearImage(int32_t id);
  void ClearAllImages();
  const ImageMap& GetImages() const { return m_images; }

 private:
  irr::video::SColor Colour(irr::gui::EGUI_DEFAULT_COLOR which) const { return getColor(which); }
  // The element's image, or null; elements the engine does not name have none.
  irr::video::ITexture* ImageOf(irr::gui::IGUIElement* element) const;
  // Whole tiles from the area's upper left corner; only the clip cuts them.
  void Tile(irr::video::ITexture* texture, const irr::core::rect<irr::s32>& area,
            const irr::core::rect<irr::s32>* clip, irr::s32 offsetY = 0);
  void Bar(const irr::core::rect<irr::s32>& bar, irr::video::SColor colour, const irr::core::rect<irr::s32>* clip);
  void Gradient(const irr::core::rect<irr::s32>& area, irr::video::SColor upperLeft, irr::video::SColor upperRight,
                irr::video::SColor lowerLeft, irr::video::SColor lowerRight, const irr::core::rect<irr::s32>* clip);
  // Lines along the frame's edges, the frame first cut by the clip; false
  // when nothing of it is left. rightInset moves its right edge in.
  bool Frame(const irr::core::rect<irr::s32>& rect, const irr::core::rect<irr::s32>* clip,
             irr::video::SColor topLeft, irr::video::SColor bottomRight, bool bottomLine = true,
             irr::s32 rightInset = 0);
  // The six bars that windows and menus share.
  void WindowBars(const irr::core::rect<irr::s32>& rect, const irr::core::rect<irr::s32>* clip);

  CGuiManager* m_manager;
  irr::video::IVideoDriver* m_driver;
  irr::video::SColor m_colours[irr::gui::EGDC_COUNT];
  irr::s32 m_sizes[irr::gui::EGDS_COUNT];
  irr::core::stringw m_texts[irr::gui::EGDT_COUNT];
  // The default font is taken from the manager when first asked for.
  mutable irr::gui::IGUIFont* m_fonts[irr::gui::EGDF_COUNT];
  irr::gui::IGUISpriteBank* m_spriteBank = nullptr;
  irr::u32 m_icons[irr::gui::EGDI_COUNT];
  ImageMap m_images;
};
