#include "gui/GuiManager.h"

CGuiManager::CGuiManager() = default;

CGuiManager::~CGuiManager() = default;

void CGuiManager::Init(irr::IrrlichtDevice* device, CGraphicsEngine* engine) {}

void CGuiManager::Clear() {}

void CGuiManager::Activate() { m_active = true; }

void CGuiManager::Deactivate() {
  m_active = false;
  m_faderFinished = true;
}

bool CGuiManager::Load(const std::string& fileName) { return false; }

bool CGuiManager::Save(const std::string& fileName, bool textFormat) { return false; }

bool CGuiManager::LoadFont(const std::string& fontName) { return false; }
