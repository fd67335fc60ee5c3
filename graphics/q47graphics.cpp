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
  static CCriticalSection lock;
  return lock;
}

}  // namespace

bool q47graphics::init(std::string driverName, int width, int height, bool fullscreen, int bits, bool stencil,
                       bool antialias, bool vsync, unsigned int framesPerSecond, bool noThrow) {
  CScopedLock lock(ModuleLock());
  // A device already made by an earlier init stays, whatever is asked now.
  if (m_initCount == 0 && GetGraphicsEngineInstance()->Init(driverName, width, height, fullscreen, bits, stencil,
                                                             antialias, vsync, framesPerSecond, !noThrow))
    ++m_initCount;
  return m_initCount > 0;
}

bool q47graphics::isInitialised() { return GetGraphicsEngineInstance()->HasDevice(); }

void q47graphics::destroy() {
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
      {"createWindow", &q47graphics::createWindow,
       "id: the window's id (its title bar buttons take id-1 close, id-2 maximize and id-3 minimize, and a modal "
       "window's screen id-4: keep those ids free); parentId: the control the window goes in (0 names the root while "
       "it is the current parent); caption: the title; rect: \"x1 y1 x2 y2\", the upper-left and lower-right corners "
       "in fractions of the screen's width and height, measured from the parent's upper-left corner; modal: true to "
       "take all input until the window is removed; closeButton: shows the close button, which removes the window; "
       "minimizeButton: shows the minimize button; maximizeButton: shows the maximize button | true | Creates a "
       "window, which the user drags by its title bar, and publishes controlCreated (Gui type 18) for it. | needs an "
       "initialised device; a parent id that names no control: \"[CGuiManager::GetElement] Cannot find selected "
       "element:N\""},
      {"getGuiParent", &q47graphics::getGuiParent,
       " | the current parent's id: 0 for the root; -1 without an initialised device | Returns the control in which "
       "new controls are created."},
      {"setGuiParent", &q47graphics::setGuiParent,
       "id: a control's id; 0 for the root | | Makes the control the current parent: new controls are created in it, "
       "and controlExists, removeControl and the functions of one control kind look only below it. | needs an "
       "initialised device (but for 0); an id that names no control: \"[CGuiManager::GetElement] Cannot find "
       "selected element:N\""},
      {"controlExists", &q47graphics::controlExists,
       "id: a control's id | true when a control below the current parent (not the parent itself) has the id; false "
       "without an initialised device | Tells whether a control exists."},
      {"getControlParentId", &q47graphics::getControlParentId,
       "id: a control's id | the id of the control's parent; -1 for the root | Returns the control's parent. | needs "
       "an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected "
       "element:N\""},
      {"getControlAtPoint", &q47graphics::getControlAtPoint,
       "parentId: the control searched, with its children (0 names the root while it is the current parent); x: from "
       "the screen's left edge, a fraction of its width up to 1, pixels above 1; y: from the screen's top edge, a "
       "fraction of its height up to 1, pixels above 1 | the id of the topmost visible control under the point, open "
       "menus first and children before their parents; the parent's own id where none of its children is; -1 outside "
       "the parent | Finds the control under a point of the screen. | needs an initialised device; a parent id that "
       "names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\""},
      {"setControlFocus", &q47graphics::setControlFocus,
       "id: a control's id | | Gives the control the keyboard focus and publishes controlFocussed (Gui type 20) for "
       "it. | needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find "
       "selected element:N\""},
      {"createScroller", &q47graphics::createScroller,
       "parentId: the control whose children scroll; speedX: screen widths per second, positive to the right; speedY: "
       "screen heights per second, positive downwards; interval: milliseconds between moves | true | Moves the "
       "control's children at those speeds on each Tick once the interval has passed, removing each child that has "
       "left the control in the direction of travel; a second call for the control changes its speeds and interval. "
       "| needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected "
       "element:N\""},
      {"removeScroller", &q47graphics::removeScroller,
       "parentId: the control given to createScroller | true when the control had a scroller | Stops the control's "
       "children scrolling and leaves them where they are. | needs an initialised device; an id that names no "
       "control: \"[CGuiManager::GetElement] Cannot find selected element:N\""},
      {"addToScroller", &q47graphics::addToScroller,
       "id: the control to add; parentId: a control that has a scroller | true | Moves the control into the scrolling "
       "control, just outside the edge its children come in from and behind those already there, centred along an "
       "axis that does not scroll. | needs an initialised device; an id that names no control: "
       "\"[CGuiManager::GetElement] Cannot find selected element:N\"; the root, or a control that holds the "
       "scrolling one: \"[CGuiManager::AddToScroller] Invalid element\"; a control without a scroller: "
       "\"[CGuiManager::AddToScroller] Scroller does not exist\""},
      {"setFont", &q47graphics::setFont,
       "alias: the name by which font arguments name the font (\"Default\" is the font of every control, \"Tooltip\" "
       "the tooltips' font); fontName: a font file found along the search paths, or a font alias (a name that finds "
       "neither gives the built-in font) | | Stores or replaces a font alias. | \"Default\" needs an initialised "
       "device"},
      {"getNumberOfFonts", &q47graphics::getNumberOfFonts,
       " | the number of font aliases | Counts the font aliases setFont stored."},
      {"forEachFont", &q47graphics::forEachFont,
       "functionName: the name of a global function, called with (alias, fontName) | | Calls the function once per "
       "font alias, in byte order of the aliases; a missing function is skipped. | an error of the called function "
       "that its NAME_OnError handler does not take"},
      {"createTooltip", &q47graphics::createTooltip,
       "id: a control's id; label: the tooltip's text; size: \"width height\" in fractions of the screen; sizeGiven: "
       "true to use size, false to fit the tooltip to its text | true; false, storing nothing, when no control below "
       "the current parent has the id | Gives the control a tooltip, replacing an earlier one, shown beside it while "
       "the mouse is over it during the run loop."},
      {"enableTooltips", &q47graphics::enableTooltips,
       "background: true to fill the tooltips' background; backColor: the background's colour, \"r g b a\"; "
       "textColor: the text's colour, \"r g b a\" | | Sets how tooltips look and shows them from now on, in the font "
       "of the \"Tooltip\" alias when there is one. | needs an initialised device"},
      {"disableTooltips", &q47graphics::disableTooltips,
       " | | Hides tooltips until the next run loop starts, which shows them again."},
      {"removeTooltip", &q47graphics::removeTooltip,
       "id: a control's id | true when the control had a tooltip | Removes the control's tooltip."},
      {"removeControl", &q47graphics::removeControl,
       "id: a control's id | true when removed; false when no control below the current parent has the id | Removes "
       "the control and its children, publishing controlDestroyed (Gui type 19) for each, the control first, and "
       "drops the shortcuts that name them."},
      {"removeChildren", &q47graphics::removeChildren,
       "id: a control's id; 0 for the root while it is the current parent | true | Removes every child of the control "
       "as removeControl does. | needs an initialised device; an id that names no control: "
       "\"[CGuiManager::GetElement] Cannot find selected element:N\""},
      {"createShortcut", &q47graphics::createShortcut,
       "id: the id the Gui event carries; eventType: the Gui event type published, such as 3 (button clicked) or 16 "
       "(menu item selected); keyCode: the key, as Key events number it (65 for A); shift: true for the combination "
       "with shift, false for it without; control: true for the combination with control, false for it without | "
       "true when the key code is above 0 (the shortcut is stored whatever it is) | Makes releasing the key "
       "combination during the run loop publish a Gui event with the id and the type; the same combination's earlier "
       "shortcut is replaced."},
      {"removeShortcuts", &q47graphics::removeShortcuts,
       "id: the id given to createShortcut | true when at least one shortcut was removed | Removes every shortcut "
       "that publishes the id."},
      {"removeAllShortcuts", &q47graphics::removeAllShortcuts, " | true | Removes every shortcut."},
      {"buttonClicked", &q47graphics::buttonClicked,
       "eventId: the Gui event's id; id: the button's id, or a menu item's command id; eventType: the Gui event's "
       "type | true when the two ids are equal and the type is 3 (button clicked) or 16 (menu item selected) | Tests "
       "a Gui event for a click on the button or the choice of the menu item."},
      {"listChanged", &q47graphics::listChanged,
       "eventId: the Gui event's id; id: the list box's id; eventType: the Gui event's type | true when the two ids "
       "are equal and the type is 6 (list box changed) or 7 (an item selected again) | Tests a Gui event for a "
       "choice in the list box."},
      {"comboChanged", &q47graphics::comboChanged,
       "eventId: the Gui event's id; id: the combo box's id; eventType: the Gui event's type | true when the two ids "
       "are equal and the type is 17 (combo box changed) | Tests a Gui event for a choice in the combo box."},
      {"tabControlChanged", &q47graphics::tabControlChanged,
       "eventId: the Gui event's id; id: the tab control's id; eventType: the Gui event's type | true when the two "
       "ids are equal and the type is 15 (tab changed) | Tests a Gui event for a change of the tab control's page."},
      {"menuClicked", &q47graphics::menuClicked,
       "eventId: the Gui event's id; id: the menu item's command id; eventType: the Gui event's type | true when the "
       "two ids are equal and the type is 16 (menu item selected) | Tests a Gui event for the choice of the menu "
       "item."},
      {"checkboxClicked", &q47graphics::checkboxClicked,
       "eventId: the Gui event's id; id: the check box's id; eventType: the Gui event's type | true when the two ids "
       "are equal and the type is 5 (check box changed) | Tests a Gui event for a click on the check box."},
      // GUI control kinds, properties, geometry, images and menu items
      {"createButton", &q47graphics::createButton,
       "id: the button's id; label: its text; rect: \"x1 y1 x2 y2\", the upper-left and lower-right corners in "
       "fractions of the screen's width and height, measured from the current parent's upper-left corner | true | "
       "Creates a button in the current parent and publishes controlCreated (Gui type 18) for it; a click publishes "
       "button clicked (Gui type 3). | needs an initialised device"},
      {"createImage", &q47graphics::createImage,
       "id: the image control's id; textureName: an image file found along the search paths, or the name of a texture "
       "already made; position: \"x y\" in fractions of the screen, measured from the current parent's upper-left "
       "corner; xJustify: 1 centres the image on x, 2 puts its right edge there, anything else its left edge; "
       "yJustify: 1 centres it on y, 2 puts its bottom edge there, anything else its top edge; useAlpha: true to "
       "draw it with the texture's alpha channel | true | Creates an image control of the texture's own size in the "
       "current parent and publishes controlCreated (Gui type 18) for it. | needs an initialised device; a texture "
       "that is not found: \"[CGuiManager::AddImage] Image not found 'NAME'\""},
      {"createText", &q47graphics::createText,
       "id: the text's id; label: the text; rect: \"x1 y1 x2 y2\", the upper-left and lower-right corners in "
       "fractions of the screen's width and height, measured from the current parent's upper-left corner; border: "
       "true to draw a border; wordWrap: true to break lines at the right edge; background: true to fill the "
       "background; color: the text's colour, \"r g b a\" | true | Creates a static text in the current parent and "
       "publishes controlCreated (Gui type 18) for it. | needs an initialised device"},
      {"createText2", &q47graphics::createText2,
       "id: the text's id; label: the text; rect: \"x1 y1 x2 y2\", the upper-left and lower-right corners in "
       "fractions of the screen's width and height, measured from the current parent's upper-left corner; border: "
       "true to draw a border; wordWrap: true to break lines at the right edge; background: true to fill the "
       "background; color: the text's colour, \"r g b a\"; fontName: a font file found along the search paths, or a "
       "font alias (a name that finds neither gives the built-in font) | true | Creates a static text in that font, "
       "as createText does. | needs an initialised device"},
      {"createEditText", &q47graphics::createEditText,
       "id: the edit box's id; text: its first content; rect: \"x1 y1 x2 y2\", the upper-left and lower-right corners "
       "in fractions of the screen's width and height, measured from the current parent's upper-left corner; border: "
       "true to draw a border | true | Creates a one-line edit box in the current parent and publishes "
       "controlCreated (Gui type 18) for it; Enter in it publishes edit box enter (Gui type 14). | needs an "
       "initialised device"},
      {"createMenu", &q47graphics::createMenu,
       "id: the menu bar's id | true | Creates a menu bar along the top of the current parent and publishes "
       "controlCreated (Gui type 18) for it; choosing an item publishes menu item selected (Gui type 16) with the "
       "item's command id as the event's id. | needs an initialised device"},
      {"createContextMenu", &q47graphics::createContextMenu,
       "id: the menu's id; rect: \"x1 y1 x2 y2\", the upper-left and lower-right corners in fractions of the screen's "
       "width and height, measured from the current parent's upper-left corner | true | Creates a pop-up menu, which "
       "goes away when it loses the focus, and publishes controlCreated (Gui type 18) for it; choosing an item "
       "publishes menu item selected (Gui type 16) with the item's command id as the event's id. | needs an "
       "initialised device"},
      {"createSubMenu", &q47graphics::createSubMenu,
       "commandId: the item's command id, which is also the new sub-menu's id; menuId: the menu bar, pop-up menu or "
       "sub-menu to add to; label: the item's text; enabled: false to grey the item out | true | Adds an item that "
       "opens a sub-menu, to which createMenuItem adds items by the command id, and publishes controlCreated (Gui "
       "type 18) for the sub-menu. | needs an initialised device; an id that names no control: "
       "\"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetMenu] Menu not found:N\""},
      {"createMenuItem", &q47graphics::createMenuItem,
       "commandId: the id that choosing the item publishes; menuId: the menu bar, pop-up menu or sub-menu to add to; "
       "label: the item's text; enabled: false to grey the item out | true when the item was added | Adds an item to "
       "a menu. | needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find "
       "selected element:N\"; a control of another kind: \"[CGuiManager::GetMenu] Menu not found:N\""},
      {"createMenuSeparator", &q47graphics::createMenuSeparator,
       "menuId: the menu bar, pop-up menu or sub-menu | true | Adds a separator line after the menu's items. | needs "
       "an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected "
       "element:N\"; a control of another kind: \"[CGuiManager::GetMenu] Menu not found:N\""},
      {"createToolbar", &q47graphics::createToolbar,
       "id: the tool bar's id | true | Creates a tool bar along the top of the current parent, below the menu bars "
       "and tool bars already there, and publishes controlCreated (Gui type 18) for it. | needs an initialised "
       "device"},
      {"createToolbarButton", &q47graphics::createToolbarButton,
       "id: the button's id; toolbarId: the tool bar's id; label: the button's text; image: the texture it shows, an "
       "image file found along the search paths, or the name of a texture already made (none when not found); "
       "pressedImage: the texture it shows while pressed, likewise; pushButton: true for a button that stays down "
       "until clicked again; useAlpha: true to draw the images with their alpha channel | true | Adds a button after "
       "the tool bar's last one and publishes controlCreated (Gui type 18) for it; a click publishes button clicked "
       "(Gui type 3). | needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot "
       "find selected element:N\"; a control of another kind: \"[CGuiManager::GetToolbar] Toolbar not found:N\""},
      {"createCheckbox", &q47graphics::createCheckbox,
       "id: the check box's id; label: its text; rect: \"x1 y1 x2 y2\", the upper-left and lower-right corners in "
       "fractions of the screen's width and height, measured from the current parent's upper-left corner; checked: "
       "whether it starts checked | true | Creates a check box in the current parent and publishes controlCreated "
       "(Gui type 18) for it; a click publishes check box changed (Gui type 5). | needs an initialised device"},
      {"createScrollBar", &q47graphics::createScrollBar,
       "id: the scroll bar's id; horizontal: true for a horizontal bar, false for a vertical one; rect: \"x1 y1 x2 "
       "y2\", the upper-left and lower-right corners in fractions of the screen's width and height, measured from "
       "the current parent's upper-left corner; max: the greatest position (the least is 0); initialPos: the first "
       "position, held between 0 and max | true | Creates a scroll bar whose arrows step a tenth of max (at least 1) "
       "in the current parent and publishes controlCreated (Gui type 18) for it; moving it publishes scroll bar "
       "changed (Gui type 4). | needs an initialised device"},
      {"setFader", &q47graphics::setFader,
       "id: the fader's id; color: the colour faded from and to, \"r g b a\"; fadeInTime: milliseconds of the fade in "
       "at the start of each run loop, 0 for none; fadeOutTime: milliseconds of the fade out when a run loop ends, 0 "
       "for none | true | Sets the screen fader over the current parent: a run loop starts by fading in from the "
       "colour and ends by fading out to it, drawing frames until the fade is over. | needs an initialised device"},
      {"isButtonDown", &q47graphics::isButtonDown,
       "id: a button's id | true while the button shows pressed; false for an id that names no such control below the "
       "current parent | Reads a button's pressed state."},
      {"setButtonState", &q47graphics::setButtonState,
       "id: a button's id; pressed: true to show it pressed | true; false, changing nothing, for an id that names no "
       "such control below the current parent | Shows a button pressed or released."},
      {"setButtonImage", &q47graphics::setButtonImage,
       "id: a button's id; textureName: an image file found along the search paths, or the name of a texture already "
       "made (a name that finds none removes the image) | true; false, changing nothing, for an id that names no "
       "such control below the current parent | Sets the image a button shows."},
      {"setButtonActiveImage", &q47graphics::setButtonActiveImage,
       "id: a button's id; textureName: an image file found along the search paths, or the name of a texture already "
       "made (a name that finds none removes the image) | true; false, changing nothing, for an id that names no "
       "such control below the current parent | Sets the image a button shows while pressed."},
      {"setButtonType", &q47graphics::setButtonType,
       "id: a button's id; pushButton: true for a button that stays down until clicked again, false for one that "
       "springs back | true; false, changing nothing, for an id that names no such control below the current parent "
       "| Makes a button a push button or a plain one."},
      {"setButtonFont", &q47graphics::setButtonFont,
       "id: a button's id; fontName: a font file found along the search paths, or a font alias (a name that finds "
       "neither gives the built-in font) | true; false, changing nothing, for an id that names no such control below "
       "the current parent | Sets the font of a button's label."},
      {"isButtonAlphaEnabled", &q47graphics::isButtonAlphaEnabled,
       "id: a button's id | true when the button draws its images with their alpha channel; false also for an id that "
       "names no such control below the current parent | Tells whether a button's images are drawn with their alpha "
       "channel."},
      {"setButtonAlphaEnabled", &q47graphics::setButtonAlphaEnabled,
       "id: a button's id; enabled: true to draw its images with their alpha channel | true; false, changing nothing, "
       "for an id that names no such control below the current parent | Sets whether a button's images are drawn "
       "with their alpha channel."},
      {"setEditTextColor", &q47graphics::setEditTextColor,
       "id: an edit box's id; color: the text's colour, \"r g b a\" | true; false, changing nothing, for an id that "
       "names no such control below the current parent | Sets the colour of an edit box's text."},
      {"setEditTextFont", &q47graphics::setEditTextFont,
       "id: an edit box's id; fontName: a font file found along the search paths, or a font alias (a name that finds "
       "neither gives the built-in font) | true; false, changing nothing, for an id that names no such control below "
       "the current parent | Sets the font of an edit box."},
      {"setEditTextMaxChars", &q47graphics::setEditTextMaxChars,
       "id: an edit box's id; max: the most characters it takes; 0 or less for no limit | true; false, changing "
       "nothing, for an id that names no such control below the current parent | Limits the length of an edit box's "
       "text."},
      {"setStaticTextColor", &q47graphics::setStaticTextColor,
       "id: a static text's id; color: the text's colour, \"r g b a\" | true; false, changing nothing, for an id that "
       "names no such control below the current parent | Sets the colour of a static text."},
      {"setStaticTextFont", &q47graphics::setStaticTextFont,
       "id: a static text's id; fontName: a font file found along the search paths, or a font alias (a name that "
       "finds neither gives the built-in font) | true; false, changing nothing, for an id that names no such control "
       "below the current parent | Sets the font of a static text."},
      {"setStaticTextWordWrap", &q47graphics::setStaticTextWordWrap,
       "id: a static text's id; wordWrap: true to break lines at the right edge | true; false, changing nothing, for "
       "an id that names no such control below the current parent | Sets whether a static text breaks its lines."},
      {"getStaticTextHeight", &q47graphics::getStaticTextHeight,
       "id: a static text's id | the height of its text as laid out, in fractions of the screen's height; 0 for an id "
       "that names no such control below the current parent | Measures a static text."},
      {"setScrollBarLimit", &q47graphics::setScrollBarLimit,
       "id: a scroll bar's id; max: the greatest position, a negative one counting as 0; stepFraction: the arrows' "
       "step as a fraction of max, held between 0 and 1 (the step is at least 1) | true; false, changing nothing, "
       "for an id that names no such control below the current parent | Sets a scroll bar's range and step."},
      {"setScrollBarPos", &q47graphics::setScrollBarPos,
       "id: a scroll bar's id; pos: the position, held between 0 and the maximum | true; false, changing nothing, for "
       "an id that names no such control below the current parent | Moves a scroll bar and publishes scroll bar "
       "changed (Gui type 4) for it, also when the position stays."},
      {"getScrollBarPos", &q47graphics::getScrollBarPos,
       "id: a scroll bar's id | the position; 0 for an id that names no such control below the current parent | Reads "
       "a scroll bar's position."},
      {"getCheckbox", &q47graphics::getCheckbox,
       "id: a check box's id | true when it is checked | Reads a check box. | needs an initialised device; an id that "
       "names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetCheckBox] Check box not found:N\""},
      {"setCheckbox", &q47graphics::setCheckbox,
       "id: a check box's id; checked: true to check it | | Checks or clears a check box and publishes check box "
       "changed (Gui type 5) for it. | needs an initialised device; an id that names no control: "
       "\"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetCheckBox] Check box not found:N\""},
      {"isControlVisible", &q47graphics::isControlVisible,
       "id: a control's id | the control's own visible flag, whatever its parents' | Tells whether a control is "
       "shown. | needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find "
       "selected element:N\""},
      {"setControlVisible", &q47graphics::setControlVisible,
       "id: a control's id; visible: false to hide it | | Shows or hides a control with its children; a hidden "
       "control takes no input. | needs an initialised device; an id that names no control: "
       "\"[CGuiManager::GetElement] Cannot find selected element:N\""},
      {"isControlEnabled", &q47graphics::isControlEnabled,
       "id: a control's id | true when the control takes input | Tells whether a control is enabled. | needs an "
       "initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected "
       "element:N\""},
      {"setControlEnabled", &q47graphics::setControlEnabled,
       "id: a control's id; enabled: false to make it ignore input | | Enables or disables a control. | needs an "
       "initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected "
       "element:N\""},
      {"bringControlToFront", &q47graphics::bringControlToFront,
       "id: a control's id | | Draws the control in front of its siblings. | needs an initialised device; an id that "
       "names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\""},
      {"getControlText", &q47graphics::getControlText,
       "id: a control's id | the control's text: a window's caption, a label, an edit box's content | Reads a "
       "control's text. | needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] "
       "Cannot find selected element:N\""},
      {"setControlText", &q47graphics::setControlText,
       "id: a control's id; text: the new text | | Sets a control's text. | needs an initialised device; an id that "
       "names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\""},
      {"getControlFloat", &q47graphics::getControlFloat,
       "id: a control's id | the number at the start of the control's text; 0 when it starts with none | Reads a "
       "control's text as a number. | needs an initialised device; an id that names no control: "
       "\"[CGuiManager::GetElement] Cannot find selected element:N\""},
      {"setControlFloat", &q47graphics::setControlFloat,
       "id: a control's id; value: the number, written with six decimals | | Sets a control's text to a number. | "
       "needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected "
       "element:N\""},
      {"getControlInt", &q47graphics::getControlInt,
       "id: a control's id | the decimal integer at the start of the control's text; 0 when it starts with none | "
       "Reads a control's text as an integer. | needs an initialised device; an id that names no control: "
       "\"[CGuiManager::GetElement] Cannot find selected element:N\""},
      {"setControlInt", &q47graphics::setControlInt,
       "id: a control's id; value: the integer, written in decimal | | Sets a control's text to an integer. | needs "
       "an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected "
       "element:N\""},
      {"getWindowCaption", &q47graphics::getWindowCaption,
       " | the title; at first the application's name, version, copyright and web site | Reads the graphics window's "
       "title."},
      {"setWindowCaption", &q47graphics::setWindowCaption,
       "caption: the title | | Sets the graphics window's title, also for a window opened later."},
      {"messageBoxYes", &q47graphics::messageBoxYes,
       "id: the message box's id; eventId: the Gui event's id; eventType: the Gui event's type | true when the two "
       "ids are equal and the type is 10 (yes clicked) | Tests a Gui event for the yes button of the message box."},
      {"messageBoxNo", &q47graphics::messageBoxNo,
       "id: the message box's id; eventId: the Gui event's id; eventType: the Gui event's type | true when the two "
       "ids are equal and the type is 11 (no clicked) | Tests a Gui event for the no button of the message box."},
      {"messageBoxOk", &q47graphics::messageBoxOk,
       "id: the message box's id; eventId: the Gui event's id; eventType: the Gui event's type | true when the two "
       "ids are equal and the type is 12 (OK clicked) | Tests a Gui event for the OK button of the message box."},
      {"messageBoxCancel", &q47graphics::messageBoxCancel,
       "id: the message box's id; eventId: the Gui event's id; eventType: the Gui event's type | true when the two "
       "ids are equal and the type is 13 (cancel clicked) | Tests a Gui event for the cancel button of the message "
       "box."},
      {"scrollBarChanged", &q47graphics::scrollBarChanged,
       "id: the scroll bar's id; eventId: the Gui event's id; eventType: the Gui event's type | true when the two ids "
       "are equal and the type is 4 (scroll bar changed) | Tests a Gui event for a move of the scroll bar."},
      {"keyPressed", &q47graphics::keyPressed,
       "keyCode: the key, as Key events number it (65 for A); eventKeyCode: the Key event's key code; pressed: the "
       "Key event's pressed flag | true when the codes are equal and pressed is false | Tests a Key event for the "
       "release of the key."},
      {"getControlPos", &q47graphics::getControlPos,
       "id: a control's id | \"x y\", its upper-left corner in fractions of the screen's width and height measured "
       "from its parent's upper-left corner, with three decimals | Reads where a control stands in its parent. | "
       "needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected "
       "element:N\""},
      {"getControlPosAbsolute", &q47graphics::getControlPosAbsolute,
       "id: a control's id | \"x y\", its upper-left corner in fractions of the screen's width and height measured "
       "from the screen's upper-left corner, with three decimals | Reads where a control stands on the screen. | "
       "needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected "
       "element:N\""},
      {"getControlCenter", &q47graphics::getControlCenter,
       "id: a control's id | \"x y\", its centre in fractions of the screen's width and height measured from its "
       "parent's upper-left corner, with three decimals | Reads a control's centre. | needs an initialised device; "
       "an id that names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\""},
      {"getControlPosX", &q47graphics::getControlPosX,
       "id: a control's id | the x of getControlPos, unrounded | Reads how far a control stands from its parent's "
       "left edge. | needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot "
       "find selected element:N\""},
      {"getControlPosY", &q47graphics::getControlPosY,
       "id: a control's id | the y of getControlPos, unrounded | Reads how far a control stands from its parent's top "
       "edge. | needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find "
       "selected element:N\""},
      {"getControlSize", &q47graphics::getControlSize,
       "id: a control's id | \"width height\" in fractions of the screen's width and height, with three decimals | "
       "Reads a control's size. | needs an initialised device; an id that names no control: "
       "\"[CGuiManager::GetElement] Cannot find selected element:N\""},
      {"getControlWidth", &q47graphics::getControlWidth,
       "id: a control's id | the width in fractions of the screen's width | Reads a control's width. | needs an "
       "initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected "
       "element:N\""},
      {"getControlHeight", &q47graphics::getControlHeight,
       "id: a control's id | the height in fractions of the screen's height | Reads a control's height. | needs an "
       "initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected "
       "element:N\""},
      {"moveControlPos", &q47graphics::moveControlPos,
       "id: a control's id; dx: a fraction of the screen's width, positive to the right; dy: a fraction of the "
       "screen's height, positive downwards | | Moves a control and its children by whole pixels, the products "
       "truncated. | needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot "
       "find selected element:N\""},
      {"setControlPos", &q47graphics::setControlPos,
       "id: a control's id; x: a fraction of the screen's width from the parent's left edge; y: a fraction of the "
       "screen's height from the parent's top edge | | Moves a control's upper-left corner there and keeps its size. "
       "| needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected "
       "element:N\""},
      {"setControlSize", &q47graphics::setControlSize,
       "id: a control's id; width: a fraction of the screen's width; height: a fraction of the screen's height | | "
       "Resizes a control and keeps its upper-left corner. | needs an initialised device; an id that names no "
       "control: \"[CGuiManager::GetElement] Cannot find selected element:N\""},
      {"setImageTexture", &q47graphics::setImageTexture,
       "id: an image control's id; textureName: an image file found along the search paths, or the name of a texture "
       "already made (a name that finds none leaves the image empty) | | Sets the picture an image control shows. | "
       "needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected "
       "element:N\"; a control of another kind: \"[CGuiManager::GetImage] Image not found:N\""},
      {"setImageAlphaEnabled", &q47graphics::setImageAlphaEnabled,
       "id: an image control's id; enabled: true to draw the picture with its alpha channel | | Sets whether an image "
       "control uses its picture's alpha channel. | needs an initialised device; an id that names no control: "
       "\"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetImage] Image not found:N\""},
      {"isMenuItemEnabled", &q47graphics::isMenuItemEnabled,
       "menuId: the menu bar, pop-up menu or sub-menu; commandId: the item's command id | true when the first of the "
       "menu's own items with the command id is enabled; false when none has it | Tells whether a menu item can be "
       "chosen. | needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find "
       "selected element:N\"; a control of another kind: \"[CGuiManager::GetMenu] Menu not found:N\""},
      {"setMenuItemEnabled", &q47graphics::setMenuItemEnabled,
       "menuId: the menu bar, pop-up menu or sub-menu; commandId: the item's command id; enabled: false to grey the "
       "item out | | Enables or greys out every item of the menu with the command id. | needs an initialised device; "
       "an id that names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of "
       "another kind: \"[CGuiManager::GetMenu] Menu not found:N\""},
      {"getMenuItemLabel", &q47graphics::getMenuItemLabel,
       "menuId: the menu bar, pop-up menu or sub-menu; commandId: the item's command id | the text of the first of "
       "the menu's own items with the command id; \"\" when none has it | Reads a menu item's text. | needs an "
       "initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected "
       "element:N\"; a control of another kind: \"[CGuiManager::GetMenu] Menu not found:N\""},
      {"setMenuItemLabel", &q47graphics::setMenuItemLabel,
       "menuId: the menu bar, pop-up menu or sub-menu; commandId: the item's command id; label: the new text | | Sets "
       "the text of every item of the menu with the command id. | needs an initialised device; an id that names no "
       "control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetMenu] Menu not found:N\""},
      // list boxes, combo boxes, tabs, check boxes, message boxes, open dialog
      {"createListbox", &q47graphics::createListbox,
       "id: the list box's id; rect: \"x1 y1 x2 y2\", the upper-left and lower-right corners in fractions of the "
       "screen's width and height, measured from the current parent's upper-left corner; drawBackground: true to "
       "fill its background | true | Creates a list box in the current parent and publishes controlCreated (Gui type "
       "18) for it; choosing an item publishes list box changed (Gui type 6), choosing it again type 7. | needs an "
       "initialised device"},
      {"createCombobox", &q47graphics::createCombobox,
       "id: the combo box's id; rect: \"x1 y1 x2 y2\", the upper-left and lower-right corners in fractions of the "
       "screen's width and height, measured from the current parent's upper-left corner | true | Creates a combo box "
       "in the current parent and publishes controlCreated (Gui type 18) for it; choosing an item publishes combo "
       "box changed (Gui type 17). | needs an initialised device"},
      {"createTabControl", &q47graphics::createTabControl,
       "id: the tab control's id; rect: \"x1 y1 x2 y2\", the upper-left and lower-right corners in fractions of the "
       "screen's width and height, measured from the current parent's upper-left corner; fillBackground: true to "
       "fill the pages' background; border: true to draw a border | true | Creates a tab control, to which "
       "createTabPage adds pages, in the current parent and publishes controlCreated (Gui type 18) for it; a change "
       "of page publishes tab changed (Gui type 15). | needs an initialised device"},
      {"createTabPage", &q47graphics::createTabPage,
       "id: the page's id, which setGuiParent takes to put controls on it; tabControlId: the tab control's id; label: "
       "the text of its tab | true | Adds a page to a tab control and publishes controlCreated (Gui type 18) for it. "
       "| needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected "
       "element:N\"; a control of another kind: \"[CGuiManager::AddTabPage] Parent tab control not defined.\""},
      {"createTab", &q47graphics::createTab,
       "id: the panel's id; rect: \"x1 y1 x2 y2\", the upper-left and lower-right corners in fractions of the "
       "screen's width and height, measured from the current parent's upper-left corner; drawBackground: true to "
       "fill it with the colour; color: \"r g b a\" | true | Creates a panel (a page outside any tab control) that "
       "groups controls, in the current parent, and publishes controlCreated (Gui type 18) for it. | needs an "
       "initialised device"},
      {"getTabCount", &q47graphics::getTabCount,
       "id: a tab control's id | the number of its pages | Counts a tab control's pages. | needs an initialised "
       "device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control "
       "of another kind: \"[CGuiManager::GetTabControl] Tab control not found:N\""},
      {"getActiveTab", &q47graphics::getActiveTab,
       "id: a tab control's id | the index of the page shown, from 0; -1 when none is | Reads which page a tab "
       "control shows. | needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] "
       "Cannot find selected element:N\"; a control of another kind: \"[CGuiManager::GetTabControl] Tab control not "
       "found:N\""},
      {"setActiveTab", &q47graphics::setActiveTab,
       "id: a tab control's id; index: the page, from 0; an index outside the pages changes nothing | | Shows a page "
       "of a tab control; a change reports tab changed (Gui type 15) while the run loop runs. | needs an initialised "
       "device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control "
       "of another kind: \"[CGuiManager::GetTabControl] Tab control not found:N\""},
      {"setListboxIconFont", &q47graphics::setListboxIconFont,
       "id: a list box's id; fontName: a font file found along the search paths, or a font alias (a name that finds "
       "neither gives the built-in font) | | Sets the font of the list box's icon texts. | needs an initialised "
       "device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control "
       "of another kind: \"[CGuiManager::GetListBox] List box not found:N\""},
      {"getListboxCount", &q47graphics::getListboxCount,
       "id: a list box's id | the number of items | Counts a list box's items. | needs an initialised device; an id "
       "that names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another "
       "kind: \"[CGuiManager::GetListBox] List box not found:N\""},
      {"getListboxText", &q47graphics::getListboxText,
       "id: a list box's id; index: the item, from 0 | the item's text; \"\" outside the items | Reads an item's "
       "text. | needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find "
       "selected element:N\"; a control of another kind: \"[CGuiManager::GetListBox] List box not found:N\""},
      {"getListboxData", &q47graphics::getListboxData,
       "id: a list box's id; index: the item, from 0 | the item's data; \"\" when it has none | Reads an item's data. "
       "| needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected "
       "element:N\"; a control of another kind: \"[CGuiManager::GetListBox] List box not found:N\""},
      {"getListboxSelection", &q47graphics::getListboxSelection,
       "id: a list box's id | the selected item's index; -1 when none is | Reads a list box's selection. | needs an "
       "initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected "
       "element:N\"; a control of another kind: \"[CGuiManager::GetListBox] List box not found:N\""},
      {"setListboxSelection", &q47graphics::setListboxSelection,
       "id: a list box's id; index: the item, from 0, held to the items | | Selects an item, scrolls it into view and "
       "reports list box changed (Gui type 6) while the run loop runs; nothing on an empty list. | needs an "
       "initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected "
       "element:N\"; a control of another kind: \"[CGuiManager::GetListBox] List box not found:N\""},
      {"setListboxSelectedText", &q47graphics::setListboxSelectedText,
       "id: a list box's id; text: an item's whole text | | Selects the first item with that text as "
       "setListboxSelection does; nothing when none has it. | needs an initialised device; an id that names no "
       "control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetListBox] List box not found:N\""},
      {"setListboxSelectedData", &q47graphics::setListboxSelectedData,
       "id: a list box's id; data: an item's data | | Selects the first item, by index, with that data as "
       "setListboxSelection does; nothing when none has it. | needs an initialised device; an id that names no "
       "control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetListBox] List box not found:N\""},
      {"getListboxSelectedText", &q47graphics::getListboxSelectedText,
       "id: a list box's id | the selected item's text; \"\" when none is selected | Reads the selected item's text. "
       "| needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected "
       "element:N\"; a control of another kind: \"[CGuiManager::GetListBox] List box not found:N\""},
      {"getListboxSelectedData", &q47graphics::getListboxSelectedData,
       "id: a list box's id | the selected item's data; \"\" when none is selected or it has none | Reads the "
       "selected item's data. | needs an initialised device; an id that names no control: "
       "\"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetListBox] List box not found:N\""},
      {"addListboxItem", &q47graphics::addListboxItem,
       "id: a list box's id; text: the item's text | the new item's index | Appends an item. | needs an initialised "
       "device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control "
       "of another kind: \"[CGuiManager::GetListBox] List box not found:N\""},
      {"addListboxItemIcon", &q47graphics::addListboxItemIcon,
       "id: a list box's id; text: the item's text; icon: a text drawn before it in the list box's icon font, \"\" "
       "for none | the new item's index | Appends an item with an icon. | needs an initialised device; an id that "
       "names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetListBox] List box not found:N\""},
      {"setListboxData", &q47graphics::setListboxData,
       "id: a list box's id; index: the item, from 0 (not checked against the items); data: a text the script keeps "
       "with the item, such as a key | | Sets an item's data. | needs an initialised device; an id that names no "
       "control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetListBox] List box not found:N\""},
      {"clearListbox", &q47graphics::clearListbox,
       "id: a list box's id | | Removes every item and its data. | needs an initialised device; an id that names no "
       "control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetListBox] List box not found:N\""},
      {"makeListboxItemVisible", &q47graphics::makeListboxItemVisible,
       "id: a list box's id; index: the item, from 0 | | Scrolls the list box until the item is in view, or as far as "
       "it goes. | needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find "
       "selected element:N\"; a control of another kind: \"[CGuiManager::GetListBox] List box not found:N\""},
      // list boxes filled from the world
      {"loadListboxCameras", &q47graphics::loadListboxCameras,
       "id: a list box's id | the number of cameras in the world | Appends an item per camera, ordered by name in "
       "byte order, with the name as its text and the camera's id as its data, and selects the item of the world's "
       "selected camera, when there is one, as setListboxSelection does. | needs an initialised device; an id that "
       "names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetListBox] List box not found:N\""},
      {"loadListboxAgents", &q47graphics::loadListboxAgents,
       "id: a list box's id | the number of agents in the world | Appends an item per agent, ordered by name in byte "
       "order, with the name as its text and the agent's id as its data, and selects the item of the world's "
       "selected agent, when there is one, as setListboxSelection does. | needs an initialised device; an id that "
       "names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetListBox] List box not found:N\""},
      {"loadListboxUnits", &q47graphics::loadListboxUnits,
       "id: a list box's id | the number of units in the world | Appends an item per unit, ordered by name in byte "
       "order, with the name as its text and the unit's id as its data, and selects the item of the world's selected "
       "unit, when there is one, as setListboxSelection does. | needs an initialised device; an id that names no "
       "control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetListBox] List box not found:N\""},
      {"loadListboxBillboards", &q47graphics::loadListboxBillboards,
       "id: a list box's id | the number of billboards in the world | Appends an item per billboard, ordered by name "
       "in byte order, with the name as its text and the billboard's id as its data, and selects the item of the "
       "world's selected billboard, when there is one, as setListboxSelection does. | needs an initialised device; "
       "an id that names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of "
       "another kind: \"[CGuiManager::GetListBox] List box not found:N\""},
      {"loadListboxWaters", &q47graphics::loadListboxWaters,
       "id: a list box's id | the number of waters in the world | Appends an item per water, ordered by name in byte "
       "order, with the name as its text and the water's id as its data, and selects the item of the world's "
       "selected water, when there is one, as setListboxSelection does. | needs an initialised device; an id that "
       "names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetListBox] List box not found:N\""},
      {"loadListboxTerrains", &q47graphics::loadListboxTerrains,
       "id: a list box's id | the number of terrains in the world | Appends an item per terrain, ordered by name in "
       "byte order, with the name as its text and the terrain's id as its data, and selects the item of the world's "
       "selected terrain, when there is one, as setListboxSelection does. | needs an initialised device; an id that "
       "names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetListBox] List box not found:N\""},
      {"loadListboxParticleSystems", &q47graphics::loadListboxParticleSystems,
       "id: a list box's id | the number of particle systems in the world | Appends an item per particle system, "
       "ordered by name in byte order, with the name as its text and the particle system's id as its data, and "
       "selects the item of the world's selected particle system, when there is one, as setListboxSelection does. | "
       "needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected "
       "element:N\"; a control of another kind: \"[CGuiManager::GetListBox] List box not found:N\""},
      {"loadListboxLights", &q47graphics::loadListboxLights,
       "id: a list box's id | the number of lights in the world | Appends an item per light, ordered by name in byte "
       "order, with the name as its text and the light's id as its data, and selects the item of the world's "
       "selected light, when there is one, as setListboxSelection does. | needs an initialised device; an id that "
       "names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetListBox] List box not found:N\""},
      {"loadListboxTriggers", &q47graphics::loadListboxTriggers,
       "id: a list box's id | the number of triggers in the world | Appends an item per trigger, ordered by name in "
       "byte order, with the name as its text and the trigger's id as its data, and selects the item of the world's "
       "selected trigger, when there is one, as setListboxSelection does. | needs an initialised device; an id that "
       "names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetListBox] List box not found:N\""},
      {"loadListboxWaypoints", &q47graphics::loadListboxWaypoints,
       "id: a list box's id | the number of waypoints in the world | Appends an item per waypoint, ordered by name in "
       "byte order, with the name as its text and the waypoint's id as its data, and selects the item of the world's "
       "selected waypoint, when there is one, as setListboxSelection does. | needs an initialised device; an id that "
       "names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetListBox] List box not found:N\""},
      {"loadListboxWaypointConnections", &q47graphics::loadListboxWaypointConnections,
       "id: a list box's id; waypointId: the waypoint's id | the number of the waypoint's connections | Appends an "
       "item per connection in stored order: \"NAME [Cost:C]\" with the target's name, the cost with six decimals "
       "and the connection's id as data, or, for a target that no longer exists, its id followed by \"*** Invalid "
       "***\" without data. | needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] "
       "Cannot find selected element:N\"; a control of another kind: \"[CGuiManager::GetListBox] List box not "
       "found:N\"; an unknown waypoint: \"[CWorldMap::GetUnit] Unit not found.\""},
      {"loadListboxEntityData", &q47graphics::loadListboxEntityData,
       "id: a list box's id; entityId: the id of an entity of any kind | the number of entries; -1, adding nothing, "
       "when no entity has the id | Appends an item \"key [value]\" per entry of the entity's data bag, in key "
       "order, with the key as the item's data (texts cut at 1023 characters). | needs an initialised device; an id "
       "that names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another "
       "kind: \"[CGuiManager::GetListBox] List box not found:N\""},
      {"loadListboxWorldData", &q47graphics::loadListboxWorldData,
       "id: a list box's id | the number of entries | Appends an item \"key [value]\" per entry of the world's data "
       "bag, in key order, with the key as the item's data (texts cut at 1023 characters). | needs an initialised "
       "device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control "
       "of another kind: \"[CGuiManager::GetListBox] List box not found:N\""},
      {"loadListboxScenarioData", &q47graphics::loadListboxScenarioData,
       "id: a list box's id | the number of entries | Appends an item \"key [value]\" per entry of the scenario's "
       "data bag, in key order, with the key as the item's data (texts cut at 1023 characters). | needs an "
       "initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected "
       "element:N\"; a control of another kind: \"[CGuiManager::GetListBox] List box not found:N\""},
      {"getComboboxCount", &q47graphics::getComboboxCount,
       "id: a combo box's id | the number of items | Counts a combo box's items. | needs an initialised device; an id "
       "that names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another "
       "kind: \"[CGuiManager::GetComboBox] Combo box not found:N\""},
      {"getComboboxText", &q47graphics::getComboboxText,
       "id: a combo box's id; index: the item, from 0 | the item's text; \"\" outside the items | Reads an item's "
       "text. | needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find "
       "selected element:N\"; a control of another kind: \"[CGuiManager::GetComboBox] Combo box not found:N\""},
      {"getComboboxData", &q47graphics::getComboboxData,
       "id: a combo box's id; index: the item, from 0 | the item's data; \"\" when it has none | Reads an item's "
       "data. | needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find "
       "selected element:N\"; a control of another kind: \"[CGuiManager::GetComboBox] Combo box not found:N\""},
      {"getComboboxSelection", &q47graphics::getComboboxSelection,
       "id: a combo box's id | the selected item's index; -1 when none is | Reads a combo box's selection. | needs an "
       "initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected "
       "element:N\"; a control of another kind: \"[CGuiManager::GetComboBox] Combo box not found:N\""},
      {"setComboboxSelection", &q47graphics::setComboboxSelection,
       "id: a combo box's id; index: the item, from 0, held to the items | | Selects an item and publishes combo box "
       "changed (Gui type 17), also on an empty combo box. | needs an initialised device; an id that names no "
       "control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetComboBox] Combo box not found:N\""},
      {"getComboboxSelectedText", &q47graphics::getComboboxSelectedText,
       "id: a combo box's id | the selected item's text; \"\" when none is selected | Reads the selected item's text. "
       "| needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected "
       "element:N\"; a control of another kind: \"[CGuiManager::GetComboBox] Combo box not found:N\""},
      {"getComboboxSelectedData", &q47graphics::getComboboxSelectedData,
       "id: a combo box's id | the selected item's data; \"\" when none is selected or it has none | Reads the "
       "selected item's data. | needs an initialised device; an id that names no control: "
       "\"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetComboBox] Combo box not found:N\""},
      {"setComboboxSelectedText", &q47graphics::setComboboxSelectedText,
       "id: a combo box's id; text: an item's whole text | | Selects the first item with that text and publishes "
       "combo box changed (Gui type 17); nothing when none has it. | needs an initialised device; an id that names "
       "no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetComboBox] Combo box not found:N\""},
      {"setComboboxSelectedData", &q47graphics::setComboboxSelectedData,
       "id: a combo box's id; data: an item's data | | Selects the first item, by index, with that data and publishes "
       "combo box changed (Gui type 17); nothing when none has it. | needs an initialised device; an id that names "
       "no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetComboBox] Combo box not found:N\""},
      {"addComboboxItem", &q47graphics::addComboboxItem,
       "id: a combo box's id; text: the item's text | the new item's index | Appends an item; the first item becomes "
       "the selection. | needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] "
       "Cannot find selected element:N\"; a control of another kind: \"[CGuiManager::GetComboBox] Combo box not "
       "found:N\""},
      {"clearCombobox", &q47graphics::clearCombobox,
       "id: a combo box's id | | Removes every item and its data. | needs an initialised device; an id that names no "
       "control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetComboBox] Combo box not found:N\""},
      {"setComboboxData", &q47graphics::setComboboxData,
       "id: a combo box's id; index: the item, from 0 (not checked against the items); data: a text the script keeps "
       "with the item, such as a key | | Sets an item's data. | needs an initialised device; an id that names no "
       "control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetComboBox] Combo box not found:N\""},
      {"showMessageBox", &q47graphics::showMessageBox,
       "text: the message; caption: the title; id: the message box's id | | Shows a modal message box without buttons "
       "in the current parent and publishes controlCreated (Gui type 18) for it; nothing while a control below the "
       "current parent has the id. | needs an initialised device"},
      {"showMessageBoxYesNo", &q47graphics::showMessageBoxYesNo,
       "text: the message; caption: the title; id: the message box's id, which its answers carry | | Shows a modal "
       "message box with Yes and No in the current parent and publishes controlCreated (Gui type 18) for it; a click "
       "publishes message box yes (Gui type 10) or no (11) and closes it; nothing while a control below the current "
       "parent has the id. | needs an initialised device"},
      {"showMessageBoxOk", &q47graphics::showMessageBoxOk,
       "text: the message; caption: the title; id: the message box's id, which its answer carries | | Shows a modal "
       "message box with OK in the current parent and publishes controlCreated (Gui type 18) for it; a click "
       "publishes message box OK (Gui type 12) and closes it; nothing while a control below the current parent has "
       "the id. | needs an initialised device"},
      {"showMessageBoxOkCancel", &q47graphics::showMessageBoxOkCancel,
       "text: the message; caption: the title; id: the message box's id, which its answers carry | | Shows a modal "
       "message box with OK and Cancel in the current parent and publishes controlCreated (Gui type 18) for it; a "
       "click publishes message box OK (Gui type 12) or cancel (13) and closes it; nothing while a control below the "
       "current parent has the id. | needs an initialised device"},
      {"destroyMessageBox", &q47graphics::destroyMessageBox,
       "id: the message box's id | | Removes a message box as removeControl does. | needs an initialised device; an "
       "id that names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\""},
      {"showOpenDialog", &q47graphics::showOpenDialog,
       "title: the dialog's title; id: the dialog's id, which its answers carry | | Shows a modal file-open dialog in "
       "the current parent and publishes controlCreated (Gui type 18) for it; choosing a file publishes file "
       "selected (Gui type 8), cancelling type 9, and either closes it; nothing without an initialised device."},
      {"getOpenDialogFilename", &q47graphics::getOpenDialogFilename,
       "id: the dialog's id | the chosen file's full path; \"\" before a choice | Reads an open dialog's file, as a "
       "handler of its file selected event (Gui type 8) does before the dialog closes. | needs an initialised "
       "device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control "
       "of another kind: \"[CGuiManager::GetOpenDialogFilename] Open dialog not found:N\""},
      {"destroyOpenDialog", &q47graphics::destroyOpenDialog,
       "id: the dialog's id | | Removes an open dialog as removeControl does. | needs an initialised device; an id "
       "that names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\""},
      {"controlEntered", &q47graphics::controlEntered,
       "id: the control's id; eventId: the Gui event's id; eventType: the Gui event's type | true when the two ids "
       "are equal and the type is 1 (the mouse came over the control) | Tests a Gui event for the mouse entering the "
       "control."},
      {"controlHovered", &q47graphics::controlHovered,
       "id: the control's id; eventId: the Gui event's id; eventType: the Gui event's type | true when the two ids "
       "are equal and the type is 1 (the mouse came over the control) | Tests a Gui event as controlEntered does."},
      {"controlExited", &q47graphics::controlExited,
       "id: the control's id; eventId: the Gui event's id; eventType: the Gui event's type | true when the two ids "
       "are equal and the type is 2 (the mouse left the control) | Tests a Gui event for the mouse leaving the "
       "control."},
      {"controlLeft", &q47graphics::controlLeft,
       "id: the control's id; eventId: the Gui event's id; eventType: the Gui event's type | true when the two ids "
       "are equal and the type is 2 (the mouse left the control) | Tests a Gui event as controlExited does."},
      {"openDialogFileSelected", &q47graphics::openDialogFileSelected,
       "id: the open dialog's id; eventId: the Gui event's id; eventType: the Gui event's type | true when the two "
       "ids are equal and the type is 8 (file selected) | Tests a Gui event for the choice of a file in the dialog."},
      {"openDialogCancelled", &q47graphics::openDialogCancelled,
       "id: the open dialog's id; eventId: the Gui event's id; eventType: the Gui event's type | true when the two "
       "ids are equal and the type is 9 (dialog cancelled) | Tests a Gui event for the dialog closed without a "
       "choice."},
      {"controlCreated", &q47graphics::controlCreated,
       "id: the control's id; eventId: the Gui event's id; eventType: the Gui event's type | true when the two ids "
       "are equal and the type is 18 (control created) | Tests a Gui event for the control's creation."},
      {"controlDestroyed", &q47graphics::controlDestroyed,
       "id: the control's id; eventId: the Gui event's id; eventType: the Gui event's type | true when the two ids "
       "are equal and the type is 19 (control destroyed) | Tests a Gui event for the control's removal."},
      {"controlFocussed", &q47graphics::controlFocussed,
       "id: the control's id; eventId: the Gui event's id; eventType: the Gui event's type | true when the two ids "
       "are equal and the type is 20 (control focussed) | Tests a Gui event for the control taking the focus."},
      {"manageListbox", &q47graphics::manageListbox,
       "id: ignored; manage: ignored | | Does nothing; kept for old scripts."},
      {"manageCombobox", &q47graphics::manageCombobox, "id: ignored | | Does nothing; kept for old scripts."},
  };
  BindScriptModule(manager->GetLuaState(), manager->GetGraphicsModule(), "Q47::q47graphics", "q47graphics",
                   functions,
                   ScriptModuleText("The window, the 3D scene and the GUI: opens the device, draws frames (draw, or "
                                    "run until stop), adds and changes scene entities, draws in 2D and 3D, picks "
                                    "with rays, and creates and changes GUI controls, which are named by integer "
                                    "ids.",
                                    ScriptRowTextsPending()));
}
