#pragma once

#include <atomic>
#include <map>
#include <string>

class CGraphicsEngine;
namespace irr {
class IrrlichtDevice;
namespace gui {
class IGUIFont;
}
}

// The GUI manager as far as the graphics engine drives it today: no controls
// yet, no files, no fonts, and a fade that is over at once.
class CGuiManager {
 public:
  CGuiManager();
  ~CGuiManager();
  CGuiManager(const CGuiManager&) = delete;
  CGuiManager& operator=(const CGuiManager&) = delete;

  void Init(irr::IrrlichtDevice* device, CGraphicsEngine* engine);
  void Clear();

  // Around the script's run loop: input listeners on, fade in; off, fade out.
  void Activate();
  void Deactivate();
  bool IsActive() const { return m_active; }
  // Set once the fade-out has finished.
  const std::atomic<bool>& GetFaderFinished() const { return m_faderFinished; }

  bool Load(const std::string& fileName);
  bool Save(const std::string& fileName, bool textFormat);
  bool LoadFont(const std::string& fontName);
  // Font aliases: an alias names a font; any name that is no alias gives the
  // built-in font. Throws before Init.
  void SetFont(const std::string& alias, const std::string& fontName);
  bool HasFontAlias(const std::string& alias) const { return m_fontAliases.count(alias) != 0; }
  irr::gui::IGUIFont* GetFont(const std::string& name);

 private:
  irr::IrrlichtDevice* m_device = nullptr;
  std::map<std::string, std::string> m_fontAliases;
  bool m_active = false;
  std::atomic<bool> m_faderFinished{true};
};
