#include "graphics/q47graphics.h"

#include "graphics/GraphicsEngine.h"
#include "graphics/RenderTarget.h"
#include "host/script/ScriptClassBinder.h"
#include "host/script/ScriptManager.h"
#include "world/Entity.h"
#include "world/ScriptLookup.h"
#include "world/WorldManager.h"

namespace Q47 {

namespace {

// Orders init and destroy against each other across every script state.
CCriticalSection& ModuleLock() {
  static CCriticalSection lock(ELockRank::kModule);
  return lock;
}

}  // namespace

bool q47graphics::init(std::string driverName, int width, int height, bool fullscreen, int bits, bool stencil,
                       bool antialias, bool vsync, unsigned int framesPerSecond, bool noThrow) {
  // A device made here replaces any other: its controls go before the module
  // lock is taken, as their controlDestroyed listeners may take any lock.
  if (m_initCount == 0) GetGraphicsEngineInstance()->RemoveGui();
  CScopedLock lock(ModuleLock());
  // A device already made by an earlier init stays, whatever is asked now.
  if (m_initCount == 0 && GetGraphicsEngineInstance()->Init(driverName, width, height, fullscreen, bits, stencil,
                                                             antialias, vsync, framesPerSecond, !noThrow))
    ++m_initCount;
  return m_initCount > 0;
}

bool q47graphics::isInitialised() { return GetGraphicsEngineInstance()->HasDevice(); }

void q47graphics::destroy() {
  if (m_initCount == 1) GetGraphicsEngineInstance()->RemoveGui();
  CScopedLock lock(ModuleLock());
  if (m_initCount > 0 && --m_initCount == 0) GetGraphicsEngineInstance()->Destroy();
}

const char* q47graphics::getCurrentDriverName() {
  // A copy per calling thread, pushed before this thread calls again: an
  // init on another thread may change the engine's own.
  static thread_local std::string name;
  name = GetGraphicsEngineInstance()->GetDriverName();
  return name.empty() ? nullptr : name.c_str();
}

int q47graphics::getCurrentVideoModeDepth() { return GetGraphicsEngineInstance()->GetBits(); }
int q47graphics::getCurrentVideoModeWidth() { return GetGraphicsEngineInstance()->GetScreenWidth(); }
int q47graphics::getCurrentVideoModeHeight() { return GetGraphicsEngineInstance()->GetScreenHeight(); }
int q47graphics::getNumberOfVideoModes() { return GetGraphicsEngineInstance()->GetNumberOfVideoModes(); }
int q47graphics::getVideoModeDepth(unsigned int mode) { return GetGraphicsEngineInstance()->GetVideoModeDepth(mode); }
int q47graphics::getVideoModeWidth(unsigned int mode) { return GetGraphicsEngineInstance()->GetVideoModeWidth(mode); }
int q47graphics::getVideoModeHeight(unsigned int mode) {
  return GetGraphicsEngineInstance()->GetVideoModeHeight(mode);
}

void q47graphics::forEachVideoMode(std::string functionName) {
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  for (int i = 0; i < engine->GetNumberOfVideoModes(); ++i) {
    const int width = engine->GetVideoModeWidth(static_cast<unsigned int>(i));
    const int height = engine->GetVideoModeHeight(static_cast<unsigned int>(i));
    const int depth = engine->GetVideoModeDepth(static_cast<unsigned int>(i));
    CScopedLock lock(m_scriptManager->GetLock());
    m_scriptManager->CallFunction(functionName, i, width, height, depth);
  }
}

bool q47graphics::queryFeature(int feature) { return GetGraphicsEngineInstance()->QueryFeature(feature); }
void q47graphics::draw() { GetGraphicsEngineInstance()->DrawFrame(); }
void q47graphics::run(uint32_t duration) { GetGraphicsEngineInstance()->RunMainLoop(duration); }
void q47graphics::stop() { GetGraphicsEngineInstance()->Stop(); }
bool q47graphics::screenShot(std::string fileName) { return GetGraphicsEngineInstance()->SaveScreenshot(fileName); }
void q47graphics::clearCache() { GetGraphicsEngineInstance()->ClearCache(); }
int q47graphics::getNumberOfLoadedTextures() { return GetGraphicsEngineInstance()->GetNumberOfLoadedTextures(); }
int q47graphics::getNumberOfLoadedMeshes() { return GetGraphicsEngineInstance()->GetNumberOfLoadedMeshes(); }

bool q47graphics::loadGui(std::string fileName) { return GetGraphicsEngineInstance()->LoadGui(fileName); }
void q47graphics::load(std::string fileName) { GetGraphicsEngineInstance()->LoadGui(fileName); }
void q47graphics::removeGui() { GetGraphicsEngineInstance()->RemoveGui(); }

bool q47graphics::saveGui(std::string fileName, LuaHandle format) {
  const bool text = format.IsString() && std::string(format.GetString()) == "TEXT";
  return GetGraphicsEngineInstance()->SaveGui(fileName, text);
}

bool q47graphics::loadFont(std::string fontName) {
  return GetGraphicsEngineInstance()->GetGuiManager().LoadFont(fontName);
}

double q47graphics::getGuiAlpha() { return GetGraphicsEngineInstance()->GetGuiManager().GetGuiAlpha(); }

void q47graphics::setGuiAlpha(double alpha) {
  GetGraphicsEngineInstance()->GetGuiManager().SetGuiAlpha(static_cast<float>(alpha));
}

void q47graphics::setAmbientColor(std::string color) { GetGraphicsEngineInstance()->SetAmbientColor(CColor(color)); }
void q47graphics::setBackColor(std::string color) { GetGraphicsEngineInstance()->SetBackColor(CColor(color)); }
std::string q47graphics::getBackColor() { return GetGraphicsEngineInstance()->GetBackColor().ToString(); }

bool q47graphics::updateFog() {
  CWorldManager* world = GetWorldManagerInstance();
  CScopedLock lock(world->GetLock());
  const CFog& fog = world->GetFog();
  GetGraphicsEngineInstance()->SetFog(fog.color, fog.start, fog.end);
  return true;
}

bool q47graphics::updateSky() {
  // A new node shows changed faces; a disabled sky gets none.
  CWorldManager* world = GetWorldManagerInstance();
  CScopedLock lock(world->GetLock());
  CSky& sky = world->GetSky();
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  engine->Remove(sky.GetGraphicalEntity());
  if (sky.enabled) engine->Add(sky.GetGraphicalEntity());
  return true;
}

bool q47graphics::createRenderTarget(std::string id, std::string size, std::string cameraId) {
  CWorldManager* world = GetWorldManagerInstance();
  CScopedLock lock(world->GetLock());
  GetUnitForScript(world->GetCameras(), cameraId);
  return GetGraphicsEngineInstance()->CreateRenderTarget(id, CPoint2f(size), cameraId);
}

bool q47graphics::renderTargetExists(std::string id) { return GetGraphicsEngineInstance()->RenderTargetExists(id); }
void q47graphics::removeRenderTarget(std::string id) { GetGraphicsEngineInstance()->RemoveRenderTarget(id); }
void q47graphics::removeAllRenderTarget() { GetGraphicsEngineInstance()->RemoveAllRenderTargets(); }

std::string q47graphics::getRenderTargetDimensions(std::string id) {
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  CScopedLock lock(engine->GetLock());
  CRenderTarget& target = engine->GetRenderTarget(id);
  return CPoint2f(target.GetWidth(), target.GetHeight()).ToString();
}

std::string q47graphics::getRenderTargetCameraId(std::string id) {
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  CScopedLock lock(engine->GetLock());
  return engine->GetRenderTarget(id).GetCameraId();
}

}  // namespace Q47

void RegisterGraphicsModule(CScriptManager* manager) {
  using Q47::q47graphics;
  static const ScriptFunction<q47graphics> functions[] = {
      {"init", &q47graphics::init},
      {"isInitialised", &q47graphics::isInitialised},
      {"destroy", &q47graphics::destroy},
      {"getCurrentDriverName", &q47graphics::getCurrentDriverName},
      {"getCurrentVideoModeDepth", &q47graphics::getCurrentVideoModeDepth},
      {"getCurrentVideoModeWidth", &q47graphics::getCurrentVideoModeWidth},
      {"getCurrentVideoModeHeight", &q47graphics::getCurrentVideoModeHeight},
      {"getNumberOfVideoModes", &q47graphics::getNumberOfVideoModes},
      {"getVideoModeDepth", &q47graphics::getVideoModeDepth},
      {"getVideoModeWidth", &q47graphics::getVideoModeWidth},
      {"getVideoModeHeight", &q47graphics::getVideoModeHeight},
      {"forEachVideoMode", &q47graphics::forEachVideoMode},
      {"queryFeature", &q47graphics::queryFeature},
      {"load", &q47graphics::load},
      {"loadGui", &q47graphics::loadGui},
      {"remove", &q47graphics::removeGui},
      {"removeGui", &q47graphics::removeGui},
      {"saveGui", &q47graphics::saveGui},
      {"loadFont", &q47graphics::loadFont},
      {"getGuiAlpha", &q47graphics::getGuiAlpha},
      {"setGuiAlpha", &q47graphics::setGuiAlpha},
      {"stop", &q47graphics::stop},
      {"run", &q47graphics::run},
      {"draw", &q47graphics::draw},
      {"screenShot", &q47graphics::screenShot},
      {"clearCache", &q47graphics::clearCache},
      {"getNumberOfLoadedTextures", &q47graphics::getNumberOfLoadedTextures},
      {"getNumberOfLoadedMeshes", &q47graphics::getNumberOfLoadedMeshes},
      {"setAmbientColor", &q47graphics::setAmbientColor},
      {"getBackColor", &q47graphics::getBackColor},
      {"setBackColor", &q47graphics::setBackColor},
      {"updateFog", &q47graphics::updateFog},
      {"updateSky", &q47graphics::updateSky},
      {"createRenderTarget", &q47graphics::createRenderTarget},
      {"renderTargetExists", &q47graphics::renderTargetExists},
      {"removeRenderTarget", &q47graphics::removeRenderTarget},
      {"removeAllRenderTarget", &q47graphics::removeAllRenderTarget},
      {"getRenderTargetDimensions", &q47graphics::getRenderTargetDimensions},
      {"getRenderTargetCameraId", &q47graphics::getRenderTargetCameraId},
      {"rayCast", &q47graphics::rayCast},
      {"rayCastFilter", &q47graphics::rayCastFilter},
      {"rayCastMousePosition", &q47graphics::rayCastMousePosition},
      {"rayCastMousePositionFilter", &q47graphics::rayCastMousePositionFilter},
      {"isInLineOfSight", &q47graphics::isInLineOfSight},
      {"getScreenPosFrom3DPos", &q47graphics::getScreenPosFrom3DPos},
      {"isInside", &q47graphics::isInside},
      {"getWorldMin", &q47graphics::getWorldMin},
      {"getWorldMax", &q47graphics::getWorldMax},
      {"draw2DLine", &q47graphics::draw2DLine},
      {"draw2DBox", &q47graphics::draw2DBox},
      {"draw2DBoxClipped", &q47graphics::draw2DBoxClipped},
      {"draw2DRectangle", &q47graphics::draw2DRectangle},
      {"draw2DRectangleClipped", &q47graphics::draw2DRectangleClipped},
      {"draw2DRectangleGradient", &q47graphics::draw2DRectangleGradient},
      {"draw2DRectangleGradientClipped", &q47graphics::draw2DRectangleGradientClipped},
      {"draw2DImage", &q47graphics::draw2DImage},
      {"draw3DLine", &q47graphics::draw3DLine},
      {"draw3DBox", &q47graphics::draw3DBox},
      {"draw3DTriangle", &q47graphics::draw3DTriangle},
      {"drawText", &q47graphics::drawText},
      {"getTextDimensions", &q47graphics::getTextDimensions},
      {"getFrameRate", &q47graphics::getFrameRate},
      {"getNumberOfTris", &q47graphics::getNumberOfTris},
      {"writeClipboard", &q47graphics::writeClipboard},
      {"readClipboard", &q47graphics::readClipboard},
      {"getTextureQualityOptimized", &q47graphics::getTextureQualityOptimized},
      {"getTextureSpeedOptimized", &q47graphics::getTextureSpeedOptimized},
      {"getTextureMipMapping", &q47graphics::getTextureMipMapping},
      {"setTextureQualityOptimized", &q47graphics::setTextureQualityOptimized},
      {"setTextureSpeedOptimized", &q47graphics::setTextureSpeedOptimized},
      {"setTextureMipMapping", &q47graphics::setTextureMipMapping},
      {"addLowLevelShader", &q47graphics::addLowLevelShader},
      {"addHighLevelShader", &q47graphics::addHighLevelShader},
      {"createTexture", &q47graphics::createTexture},
      {"getTextureOriginalSize", &q47graphics::getTextureOriginalSize},
      {"getTextureSize", &q47graphics::getTextureSize},
      {"getTexturePitch", &q47graphics::getTexturePitch},
      {"getTextureColorFormat", &q47graphics::getTextureColorFormat},
      {"getTextureMipMapsExist", &q47graphics::getTextureMipMapsExist},
      {"textureMipMapsRegenerate", &q47graphics::textureMipMapsRegenerate},
      {"textureLock", &q47graphics::textureLock},
      {"textureGetPixel", &q47graphics::textureGetPixel},
      {"textureSetPixel", &q47graphics::textureSetPixel},
      {"textureWriteData", &q47graphics::textureWriteData},
      {"textureUnlock", &q47graphics::textureUnlock},
      {"aviOpen", &q47graphics::aviOpen},
      {"aviGetColorFormat", &q47graphics::aviGetColorFormat},
      {"aviGetFramesPerSecond", &q47graphics::aviGetFramesPerSecond},
      {"aviGetFrameTime", &q47graphics::aviGetFrameTime},
      {"aviGetTotalTime", &q47graphics::aviGetTotalTime},
      {"aviGetDimensions", &q47graphics::aviGetDimensions},
      {"aviWriteData", &q47graphics::aviWriteData},
      {"aviClose", &q47graphics::aviClose},
      // world entities: materials, flags, geometry, animation
      {"getEntityAmbientColor", &q47graphics::getEntityAmbientColor},
      {"getEntityDiffuseColor", &q47graphics::getEntityDiffuseColor},
      {"getEntitySpecularColor", &q47graphics::getEntitySpecularColor},
      {"getEntityEmissiveColor", &q47graphics::getEntityEmissiveColor},
      {"setEntityAmbientColor", &q47graphics::setEntityAmbientColor},
      {"setEntityDiffuseColor", &q47graphics::setEntityDiffuseColor},
      {"setEntitySpecularColor", &q47graphics::setEntitySpecularColor},
      {"setEntityEmissiveColor", &q47graphics::setEntityEmissiveColor},
      {"getEntityShininess", &q47graphics::getEntityShininess},
      {"setEntityShininess", &q47graphics::setEntityShininess},
      {"getEntityTextureName", &q47graphics::getEntityTextureName},
      {"setEntityTextureName", &q47graphics::setEntityTextureName},
      {"getEntityMaterialType", &q47graphics::getEntityMaterialType},
      {"setEntityMaterialType", &q47graphics::setEntityMaterialType},
      {"getEntityMaterialTypeParam", &q47graphics::getEntityMaterialTypeParam},
      {"setEntityMaterialTypeParam", &q47graphics::setEntityMaterialTypeParam},
      {"getEntityMaterialCount", &q47graphics::getEntityMaterialCount},
      {"isEntityInitialised", &q47graphics::isEntityInitialised},
      {"isEntityVisible", &q47graphics::isEntityVisible},
      {"setEntityVisible", &q47graphics::setEntityVisible},
      {"getEntityBoundingBoxEnabled", &q47graphics::getEntityBoundingBoxEnabled},
      {"setEntityBoundingBoxEnabled", &q47graphics::setEntityBoundingBoxEnabled},
      {"getEntityLightingEnabled", &q47graphics::getEntityLightingEnabled},
      {"setEntityLightingEnabled", &q47graphics::setEntityLightingEnabled},
      {"getEntityFogEnabled", &q47graphics::getEntityFogEnabled},
      {"setEntityFogEnabled", &q47graphics::setEntityFogEnabled},
      {"getEntitySolid", &q47graphics::getEntitySolid},
      {"setEntitySolid", &q47graphics::setEntitySolid},
      {"getEntityGouraud", &q47graphics::getEntityGouraud},
      {"setEntityGouraud", &q47graphics::setEntityGouraud},
      {"getBoundingBox", &q47graphics::getBoundingBox},
      {"getEntityVertices", &q47graphics::getEntityVertices},
      {"getEntityFaces", &q47graphics::getEntityFaces},
      {"setEntityAnimation", &q47graphics::setEntityAnimation},
      // GUI controls
      {"createWindow", &q47graphics::createWindow},
      {"getGuiParent", &q47graphics::getGuiParent},
      {"setGuiParent", &q47graphics::setGuiParent},
      {"controlExists", &q47graphics::controlExists},
      {"getControlParentId", &q47graphics::getControlParentId},
      {"getControlAtPoint", &q47graphics::getControlAtPoint},
      {"setControlFocus", &q47graphics::setControlFocus},
      {"createScroller", &q47graphics::createScroller},
      {"removeScroller", &q47graphics::removeScroller},
      {"addToScroller", &q47graphics::addToScroller},
      {"setFont", &q47graphics::setFont},
      {"getNumberOfFonts", &q47graphics::getNumberOfFonts},
      {"forEachFont", &q47graphics::forEachFont},
      {"createTooltip", &q47graphics::createTooltip},
      {"enableTooltips", &q47graphics::enableTooltips},
      {"disableTooltips", &q47graphics::disableTooltips},
      {"removeTooltip", &q47graphics::removeTooltip},
      {"removeControl", &q47graphics::removeControl},
      {"removeChildren", &q47graphics::removeChildren},
      {"createShortcut", &q47graphics::createShortcut},
      {"removeShortcuts", &q47graphics::removeShortcuts},
      {"removeAllShortcuts", &q47graphics::removeAllShortcuts},
      {"buttonClicked", &q47graphics::buttonClicked},
      {"listChanged", &q47graphics::listChanged},
      {"comboChanged", &q47graphics::comboChanged},
      {"tabControlChanged", &q47graphics::tabControlChanged},
      {"menuClicked", &q47graphics::menuClicked},
      {"checkboxClicked", &q47graphics::checkboxClicked},
      // GUI control kinds, properties, geometry, images and menu items
      {"createButton", &q47graphics::createButton},
      {"createImage", &q47graphics::createImage},
      {"createText", &q47graphics::createText},
      {"createText2", &q47graphics::createText2},
      {"createEditText", &q47graphics::createEditText},
      {"createMenu", &q47graphics::createMenu},
      {"createContextMenu", &q47graphics::createContextMenu},
      {"createSubMenu", &q47graphics::createSubMenu},
      {"createMenuItem", &q47graphics::createMenuItem},
      {"createMenuSeparator", &q47graphics::createMenuSeparator},
      {"createToolbar", &q47graphics::createToolbar},
      {"createToolbarButton", &q47graphics::createToolbarButton},
      {"createCheckbox", &q47graphics::createCheckbox},
      {"createScrollBar", &q47graphics::createScrollBar},
      {"setFader", &q47graphics::setFader},
      {"isButtonDown", &q47graphics::isButtonDown},
      {"setButtonState", &q47graphics::setButtonState},
      {"setButtonImage", &q47graphics::setButtonImage},
      {"setButtonActiveImage", &q47graphics::setButtonActiveImage},
      {"setButtonType", &q47graphics::setButtonType},
      {"setButtonFont", &q47graphics::setButtonFont},
      {"isButtonAlphaEnabled", &q47graphics::isButtonAlphaEnabled},
      {"setButtonAlphaEnabled", &q47graphics::setButtonAlphaEnabled},
      {"setEditTextColor", &q47graphics::setEditTextColor},
      {"setEditTextFont", &q47graphics::setEditTextFont},
      {"setEditTextMaxChars", &q47graphics::setEditTextMaxChars},
      {"setStaticTextColor", &q47graphics::setStaticTextColor},
      {"setStaticTextFont", &q47graphics::setStaticTextFont},
      {"setStaticTextWordWrap", &q47graphics::setStaticTextWordWrap},
      {"getStaticTextHeight", &q47graphics::getStaticTextHeight},
      {"setScrollBarLimit", &q47graphics::setScrollBarLimit},
      {"setScrollBarPos", &q47graphics::setScrollBarPos},
      {"getScrollBarPos", &q47graphics::getScrollBarPos},
      {"getCheckbox", &q47graphics::getCheckbox},
      {"setCheckbox", &q47graphics::setCheckbox},
      {"isControlVisible", &q47graphics::isControlVisible},
      {"setControlVisible", &q47graphics::setControlVisible},
      {"isControlEnabled", &q47graphics::isControlEnabled},
      {"setControlEnabled", &q47graphics::setControlEnabled},
      {"bringControlToFront", &q47graphics::bringControlToFront},
      {"getControlText", &q47graphics::getControlText},
      {"setControlText", &q47graphics::setControlText},
      {"getControlFloat", &q47graphics::getControlFloat},
      {"setControlFloat", &q47graphics::setControlFloat},
      {"getControlInt", &q47graphics::getControlInt},
      {"setControlInt", &q47graphics::setControlInt},
      {"getWindowCaption", &q47graphics::getWindowCaption},
      {"setWindowCaption", &q47graphics::setWindowCaption},
      {"messageBoxYes", &q47graphics::messageBoxYes},
      {"messageBoxNo", &q47graphics::messageBoxNo},
      {"messageBoxOk", &q47graphics::messageBoxOk},
      {"messageBoxCancel", &q47graphics::messageBoxCancel},
      {"scrollBarChanged", &q47graphics::scrollBarChanged},
      {"keyPressed", &q47graphics::keyPressed},
      {"getControlPos", &q47graphics::getControlPos},
      {"getControlPosAbsolute", &q47graphics::getControlPosAbsolute},
      {"getControlCenter", &q47graphics::getControlCenter},
      {"getControlPosX", &q47graphics::getControlPosX},
      {"getControlPosY", &q47graphics::getControlPosY},
      {"getControlSize", &q47graphics::getControlSize},
      {"getControlWidth", &q47graphics::getControlWidth},
      {"getControlHeight", &q47graphics::getControlHeight},
      {"moveControlPos", &q47graphics::moveControlPos},
      {"setControlPos", &q47graphics::setControlPos},
      {"setControlSize", &q47graphics::setControlSize},
      {"setImageTexture", &q47graphics::setImageTexture},
      {"setImageAlphaEnabled", &q47graphics::setImageAlphaEnabled},
      {"isMenuItemEnabled", &q47graphics::isMenuItemEnabled},
      {"setMenuItemEnabled", &q47graphics::setMenuItemEnabled},
      {"getMenuItemLabel", &q47graphics::getMenuItemLabel},
      {"setMenuItemLabel", &q47graphics::setMenuItemLabel},
      // list boxes, combo boxes, tabs, check boxes, message boxes, open dialog
      {"createListbox", &q47graphics::createListbox},
      {"createCombobox", &q47graphics::createCombobox},
      {"createTabControl", &q47graphics::createTabControl},
      {"createTabPage", &q47graphics::createTabPage},
      {"createTab", &q47graphics::createTab},
      {"getTabCount", &q47graphics::getTabCount},
      {"getActiveTab", &q47graphics::getActiveTab},
      {"setActiveTab", &q47graphics::setActiveTab},
      {"setListboxIconFont", &q47graphics::setListboxIconFont},
      {"getListboxCount", &q47graphics::getListboxCount},
      {"getListboxText", &q47graphics::getListboxText},
      {"getListboxData", &q47graphics::getListboxData},
      {"getListboxSelection", &q47graphics::getListboxSelection},
      {"setListboxSelection", &q47graphics::setListboxSelection},
      {"setListboxSelectedText", &q47graphics::setListboxSelectedText},
      {"setListboxSelectedData", &q47graphics::setListboxSelectedData},
      {"getListboxSelectedText", &q47graphics::getListboxSelectedText},
      {"getListboxSelectedData", &q47graphics::getListboxSelectedData},
      {"addListboxItem", &q47graphics::addListboxItem},
      {"addListboxItemIcon", &q47graphics::addListboxItemIcon},
      {"setListboxData", &q47graphics::setListboxData},
      {"clearListbox", &q47graphics::clearListbox},
      {"makeListboxItemVisible", &q47graphics::makeListboxItemVisible},
      // list boxes filled from the world
      {"loadListboxCameras", &q47graphics::loadListboxCameras},
      {"loadListboxAgents", &q47graphics::loadListboxAgents},
      {"loadListboxUnits", &q47graphics::loadListboxUnits},
      {"loadListboxBillboards", &q47graphics::loadListboxBillboards},
      {"loadListboxWaters", &q47graphics::loadListboxWaters},
      {"loadListboxTerrains", &q47graphics::loadListboxTerrains},
      {"loadListboxParticleSystems", &q47graphics::loadListboxParticleSystems},
      {"loadListboxLights", &q47graphics::loadListboxLights},
      {"loadListboxTriggers", &q47graphics::loadListboxTriggers},
      {"loadListboxWaypoints", &q47graphics::loadListboxWaypoints},
      {"loadListboxWaypointConnections", &q47graphics::loadListboxWaypointConnections},
      {"loadListboxEntityData", &q47graphics::loadListboxEntityData},
      {"loadListboxWorldData", &q47graphics::loadListboxWorldData},
      {"loadListboxScenarioData", &q47graphics::loadListboxScenarioData},
      {"getComboboxCount", &q47graphics::getComboboxCount},
      {"getComboboxText", &q47graphics::getComboboxText},
      {"getComboboxData", &q47graphics::getComboboxData},
      {"getComboboxSelection", &q47graphics::getComboboxSelection},
      {"setComboboxSelection", &q47graphics::setComboboxSelection},
      {"getComboboxSelectedText", &q47graphics::getComboboxSelectedText},
      {"getComboboxSelectedData", &q47graphics::getComboboxSelectedData},
      {"setComboboxSelectedText", &q47graphics::setComboboxSelectedText},
      {"setComboboxSelectedData", &q47graphics::setComboboxSelectedData},
      {"addComboboxItem", &q47graphics::addComboboxItem},
      {"clearCombobox", &q47graphics::clearCombobox},
      {"setComboboxData", &q47graphics::setComboboxData},
      {"showMessageBox", &q47graphics::showMessageBox},
      {"showMessageBoxYesNo", &q47graphics::showMessageBoxYesNo},
      {"showMessageBoxOk", &q47graphics::showMessageBoxOk},
      {"showMessageBoxOkCancel", &q47graphics::showMessageBoxOkCancel},
      {"destroyMessageBox", &q47graphics::destroyMessageBox},
      {"showOpenDialog", &q47graphics::showOpenDialog},
      {"getOpenDialogFilename", &q47graphics::getOpenDialogFilename},
      {"destroyOpenDialog", &q47graphics::destroyOpenDialog},
      {"controlEntered", &q47graphics::controlEntered},
      {"controlHovered", &q47graphics::controlHovered},
      {"controlExited", &q47graphics::controlExited},
      {"controlLeft", &q47graphics::controlLeft},
      {"openDialogFileSelected", &q47graphics::openDialogFileSelected},
      {"openDialogCancelled", &q47graphics::openDialogCancelled},
      {"controlCreated", &q47graphics::controlCreated},
      {"controlDestroyed", &q47graphics::controlDestroyed},
      {"controlFocussed", &q47graphics::controlFocussed},
      {"manageListbox", &q47graphics::manageListbox},
      {"manageCombobox", &q47graphics::manageCombobox},
  };
  BindScriptModule(manager->GetLuaState(), manager->GetGraphicsModule(), "Q47::q47graphics", "q47graphics",
                   functions);
}
