#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/HandleTable.h"
#include "gui/script/q47graphicsGui.h"
#include "host/script/ScriptModule.h"
#include "core/threads/CriticalSection.h"
#include "script/LuaState.h"

class CAVIStreamReader;
class CVector3f;
struct CScriptVideo;

namespace Q47 {

// The script module q47graphics: the device, frames, scene settings,
// render targets, drawing, picking, textures, shaders and videos. Its functions are added to this class and to its table in
// q47graphics.cpp; its GUI half is q47graphicsGui (gui/script), and its list
// boxes filled from the world are q47graphicsWorldLists (worldscript).
class q47graphics : public q47graphicsGui {
 public:
  using q47graphicsGui::q47graphicsGui;
  // Closes the videos and ends the texture locks its scripts left.
  ~q47graphics() override;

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
  // The GUI's transparency, as q47skin has it.
  double getGuiAlpha();
  void setGuiAlpha(double alpha);

  // --- how world entities are drawn (q47graphicsEntities.cpp); an unknown id
  // is an error ---
  std::string getEntityAmbientColor(std::string id, int material);
  std::string getEntityDiffuseColor(std::string id, int material);
  std::string getEntitySpecularColor(std::string id, int material);
  std::string getEntityEmissiveColor(std::string id, int material);
  // A negative material index sets every material.
  void setEntityAmbientColor(std::string id, int material, std::string color);
  void setEntityDiffuseColor(std::string id, int material, std::string color);
  void setEntitySpecularColor(std::string id, int material, std::string color);
  void setEntityEmissiveColor(std::string id, int material, std::string color);
  double getEntityShininess(std::string id, int material);
  void setEntityShininess(std::string id, int material, double shininess);
  std::string getEntityTextureName(std::string id, int layer, int material);
  void setEntityTextureName(std::string id, int layer, int material, std::string name);
  int getEntityMaterialType(std::string id, int material);
  void setEntityMaterialType(std::string id, int material, int type);
  double getEntityMaterialTypeParam(std::string id, int material);
  void setEntityMaterialTypeParam(std::string id, int material, double value);
  int getEntityMaterialCount(std::string id);
  bool isEntityInitialised(std::string id);
  bool isEntityVisible(std::string id);
  void setEntityVisible(std::string id, bool visible);
  bool getEntityBoundingBoxEnabled(std::string id);
  void setEntityBoundingBoxEnabled(std::string id, bool enabled);
  bool getEntityLightingEnabled(std::string id);
  void setEntityLightingEnabled(std::string id, bool enabled);
  bool getEntityFogEnabled(std::string id);
  void setEntityFogEnabled(std::string id, bool enabled);
  bool getEntitySolid(std::string id);
  void setEntitySolid(std::string id, bool solid);
  bool getEntityGouraud(std::string id);
  void setEntityGouraud(std::string id, bool enabled);
  LuaHandle getBoundingBox(std::string id);
  LuaHandle getEntityVertices(std::string id);
  LuaHandle getEntityFaces(std::string id, double threshold);
  void setEntityAnimation(std::string id, std::string animation, bool loop, int speed);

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

  // --- picking and geometry ---
  LuaHandle rayCast(double x, double y);
  LuaHandle rayCastFilter(double x, double y, int filter);
  LuaHandle rayCastMousePosition();
  LuaHandle rayCastMousePositionFilter(int filter);
  bool isInLineOfSight(std::string from, std::string to);
  std::string getScreenPosFrom3DPos(std::string position, std::string cameraId);
  bool isInside(std::string id, std::string position);
  std::string getWorldMin();
  std::string getWorldMax();

  // --- drawing, in screen fractions ---
  void draw2DLine(std::string start, std::string end, std::string color);
  void draw2DBox(std::string rect, std::string color);
  void draw2DBoxClipped(std::string rect, std::string clip, std::string color);
  void draw2DRectangle(std::string rect, std::string color);
  void draw2DRectangleClipped(std::string rect, std::string clip, std::string color);
  void draw2DRectangleGradient(std::string rect, std::string upperLeft, std::string upperRight,
                               std::string lowerLeft, std::string lowerRight);
  void draw2DRectangleGradientClipped(std::string rect, std::string clip, std::string upperLeft,
                                      std::string upperRight, std::string lowerLeft, std::string lowerRight);
  void draw2DImage(std::string texture, std::string position, bool useAlpha);
  void draw3DLine(std::string start, std::string end, std::string color);
  void draw3DBox(std::string min, std::string max, std::string color);
  void draw3DTriangle(std::string a, std::string b, std::string c, std::string color);
  void drawText(std::string font, std::string text, std::string color, std::string rect, bool centreHorizontally,
                bool centreVertically);
  LuaHandle getTextDimensions(std::string font, std::string text);
  int getFrameRate();
  int getNumberOfTris();
  void writeClipboard(std::string text);
  LuaHandle readClipboard();

  // --- texture creation flags ---
  bool getTextureQualityOptimized();
  bool getTextureSpeedOptimized();
  bool getTextureMipMapping();
  void setTextureQualityOptimized(bool on);
  void setTextureSpeedOptimized(bool on);
  void setTextureMipMapping(bool on);

  // --- shaders ---
  int addLowLevelShader(std::string vertexFile, std::string pixelFile, int baseMaterial);
  int addHighLevelShader(std::string vertexFile, std::string vertexEntry, int vertexTarget, std::string pixelFile,
                         std::string pixelEntry, int pixelTarget, int baseMaterial);

  // --- textures; handles are numbers of live locks, 0 for none ---
  bool createTexture(std::string name, std::string size, int format);
  LuaHandle getTextureOriginalSize(std::string name);
  LuaHandle getTextureSize(std::string name);
  int getTexturePitch(std::string name);
  int getTextureColorFormat(std::string name);
  bool getTextureMipMapsExist(std::string name);
  bool textureMipMapsRegenerate(std::string name);
  double textureLock(std::string name);
  LuaHandle textureGetPixel(double lock, int x, int y);
  void textureSetPixel(double lock, int x, int y, std::string color);
  void textureWriteData(double lock, std::string data, std::string size, int format, int mode, bool flip);
  void textureUnlock(double lock);

  // --- videos; handles are numbers of open videos, 0 for none ---
  double aviOpen(std::string fileName);
  int aviGetColorFormat(double video);
  double aviGetFramesPerSecond(double video);
  double aviGetFrameTime(double video);
  double aviGetTotalTime(double video);
  LuaHandle aviGetDimensions(double video);
  void aviWriteData(double video, double lock, double time, int mode, bool flip);
  void aviClose(double video);


 private:
  // Successful inits not yet matched by a destroy.
  int m_initCount = 0;
  CHandleTable<CScriptVideo> m_videos;

  LuaHandle Nil() const;
  LuaHandle Text(const std::string& text) const;
  LuaHandle EntityIdOrNil(bool picked, const std::string& id) const;
  // A table of vector texts indexed from 1.
  LuaHandle VectorList(const std::vector<CVector3f>& points) const;
};

}  // namespace Q47

class ScriptClassBinder;

// Registers Q47::q47graphics into the manager's script state (global
// "q47graphics"). `bindWorldListRows`, when given, binds the rows of the list
// boxes filled from the world, which the layer above the world gives.
void RegisterGraphicsModule(CScriptManager* manager, void (*bindWorldListRows)(ScriptClassBinder& binder) = nullptr);
