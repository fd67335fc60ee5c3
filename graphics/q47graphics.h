#pragma once

#include <string>

#include "host/script/ScriptModule.h"
#include "host/threads/CriticalSection.h"
#include "script/LuaState.h"

namespace Q47 {

// The script module q47graphics: the device, frames, scene settings and
// render targets. Its functions are added to this class and to its table in
// q47graphics.cpp.
class q47graphics : public CScriptModule {
 public:
  using CScriptModule::CScriptModule;

  // --- device and frames ---
  bool init(std::string driverName, int width, int height, bool fullscreen, int bits, bool stencil,
            bool antialias, bool vsync, unsigned int framesPerSecond, bool noThrow);
  bool isInitialised();
  void destroy();
  const char* getCurrentDriverName();
  int getCurrentVideoModeDepth();
  int getCurrentVideoModeWidth();
  int getCurrentVideoModeHeight();
  int getNumberOfVideoModes();
  int getVideoModeDepth(unsigned int mode);
  int getVideoModeWidth(unsigned int mode);
  int getVideoModeHeight(unsigned int mode);
  void forEachVideoMode(std::string functionName);
  bool queryFeature(int feature);
  void draw();
  void run(uint32_t duration);
  void stop();
  bool screenShot(std::string fileName);
  void clearCache();
  int getNumberOfLoadedTextures();
  int getNumberOfLoadedMeshes();

  // --- GUI files and fonts ---
  bool loadGui(std::string fileName);
  void load(std::string fileName);
  void removeGui();
  bool saveGui(std::string fileName, LuaHandle format);
  bool loadFont(std::string fontName);

  // --- GUI controls: creation, parent, lookup, focus, fonts, tooltips,
  // scrollers, removal, shortcuts and Gui event tests (q47graphicsGui.cpp) ---
  bool createWindow(int id, int parentId, std::string caption, std::string rect, bool modal, bool closeButton,
                    bool minimizeButton, bool maximizeButton);
  int getGuiParent();
  void setGuiParent(int id);
  bool controlExists(int id);
  int getControlParentId(int id);
  int getControlAtPoint(int parentId, float x, float y);
  void setControlFocus(int id);
  bool createScroller(int parentId, float speedX, float speedY, int interval);
  bool removeScroller(int parentId);
  bool addToScroller(int id, int parentId);
  void setFont(std::string alias, std::string fontName);
  int getNumberOfFonts();
  void forEachFont(std::string functionName);
  bool createTooltip(int id, std::string label, std::string size, bool sizeGiven);
  void enableTooltips(bool background, std::string backColor, std::string textColor);
  void disableTooltips();
  bool removeTooltip(int id);
  bool removeControl(int id);
  bool removeChildren(int id);
  bool createShortcut(int id, int eventType, int keyCode, bool shift, bool control);
  bool removeShortcuts(int id);
  bool removeAllShortcuts();
  bool buttonClicked(int eventId, int id, int eventType);
  bool listChanged(int eventId, int id, int eventType);
  bool comboChanged(int eventId, int id, int eventType);
  bool tabControlChanged(int eventId, int id, int eventType);
  bool menuClicked(int eventId, int id, int eventType);
  bool checkboxClicked(int eventId, int id, int eventType);

  // --- scene ---
  void setAmbientColor(std::string color);
  void setBackColor(std::string color);
  std::string getBackColor();
  bool updateFog();
  bool updateSky();

  // --- render targets ---
  bool createRenderTarget(std::string id, std::string size, std::string cameraId);
  bool renderTargetExists(std::string id);
  void removeRenderTarget(std::string id);
  void removeAllRenderTarget();
  std::string getRenderTargetDimensions(std::string id);
  std::string getRenderTargetCameraId(std::string id);

  // Kept for old scripts: they check their arguments and do nothing.
  void manageListbox(double id, bool manage) {}
  void manageCombobox(double id) {}

 private:
  // Successful inits not yet matched by a destroy.
  int m_initCount = 0;
};

}  // namespace Q47

// Registers Q47::q47graphics into the manager's script state (global "q47graphics").
void RegisterGraphicsModule(CScriptManager* manager);
