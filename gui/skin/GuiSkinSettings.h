#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/Color.h"

class CGuiManager;
class CGuiSkin;
namespace irr {
namespace gui {
class IGUIFont;
}
namespace video {
class ITexture;
class IVideoDriver;
}  // namespace video
}  // namespace irr

// The GUI manager's holder of the system skin: it creates and releases the
// skin and is the one way the rest of the system reads or changes it.
// Scripts and ".q47gui" files number colours, sizes and texts in their own
// order (colours 0 to 16, sizes 0 to 9, texts 0 to 3); the table that maps
// them onto the engine's numbers lives here. While no skin exists getters
// answer zero values and setters do nothing. Every operation holds the
// graphics lock.
class CGuiSkinSettings {
 public:
  static const int kColourCount = 17;
  static const int kSizeCount = 10;
  static const int kTextCount = 4;

  explicit CGuiSkinSettings(CGuiManager* manager) : m_manager(manager) {}
  ~CGuiSkinSettings();
  CGuiSkinSettings(const CGuiSkinSettings&) = delete;
  CGuiSkinSettings& operator=(const CGuiSkinSettings&) = delete;

  // The engine's colour number of a script colour index; one past the
  // engine's colours (which the skin answers with a default) when the index
  // is outside 0 to 16.
  static int EngineColour(int index);
  // A channel from 0 to 1 as a byte: times 255, truncated, low 8 bits. Text
  // files keep six decimals, which land a hair below the byte they came
  // from; the slack lets such a value read back as that byte. Values no
  // integer holds give 0.
  static uint32_t ChannelByte(float value);

  CColor GetDefaultColor(int index);
  void SetDefaultColor(int index, const CColor& colour);
  int32_t GetDefaultSize(int index);
  void SetDefaultSize(int index, int32_t size);
  std::wstring GetDefaultText(int index);
  void SetDefaultText(int index, const std::wstring& text);
  irr::gui::IGUIFont* GetFont();
  void SetFont(irr::gui::IGUIFont* font);
  // The texture of that name becomes the control's image; a name that
  // yields no texture changes nothing.
  void SetImage(int32_t id, const std::string& fileName);
  void ClearImage(int32_t id);
  void ClearAllImages();
  void GetImages(std::map<int32_t, irr::video::ITexture*>& images);

  // Releases any skin and makes a new one drawing with that driver.
  bool CreateSkin(irr::video::IVideoDriver* driver);
  void ReleaseSkin();
  // Null while no system skin exists.
  CGuiSkin* GetSkinObject() const { return m_skin; }

 private:
  CGuiManager* m_manager;
  CGuiSkin* m_skin = nullptr;
};
