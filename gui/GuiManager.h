#pragma once

#include <atomic>
#include <string>

class CGraphicsEngine;
namespace irr {
class IrrlichtDevice;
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

 private:
  bool m_active = false;
  std::atomic<bool> m_faderFinished{true};
};
