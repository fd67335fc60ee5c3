#include "gui/GuiManager.h"

#include <irrlicht.h>

#include "host/Q47Error.h"

CGuiManager::CGuiManager() = default;

CGuiManager::~CGuiManager() = default;

void CGuiManager::Init(irr::IrrlichtDevice* device, CGraphicsEngine* engine) { m_device = device; }

void CGuiManager::Clear() { m_fontAliases.clear(); }

void CGuiManager::Activate() { m_active = true; }

void CGuiManager::Deactivate() {
  m_active = false;
  m_faderFinished = true;
}

bool CGuiManager::Load(const std::string& fileName) { return false; }

bool CGuiManager::Save(const std::string& fileName, bool textFormat) { return false; }

bool CGuiManager::LoadFont(const std::string& fontName) { return false; }

void CGuiManager::SetFont(const std::string& alias, const std::string& fontName) { m_fontAliases[alias] = fontName; }

irr::gui::IGUIFont* CGuiManager::GetFont(const std::string& name) {
  if (m_device == nullptr)
    throw CQ47Error("[CGuiManager::GetFont] Font not available. Gui manager not initialised.", true);
  return m_device->getGUIEnvironment()->getBuiltInFont();
}
