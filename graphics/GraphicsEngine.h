#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graphics/drawing/FrameRateCounter.h"
#include "graphics/scene/ModelFileCache.h"
#include "graphics/textures/TextureFileSizes.h"
#include "gui/GuiHost.h"
#include "gui/GuiManager.h"
#include "gui/ScreenUnits.h"
#include "core/archive/Serializable.h"
#include "core/threads/CriticalSection.h"
#include "core/threads/WaitableTimer.h"
#include "core/Color.h"
#include "core/ValueTypes.h"

class CVector3f;
class CDeviceClock;
class CDeviceReceiver;
class CEventReceiver;
class CRenderTarget;
class CEntity;
class CGraphicalEntity;
class CMaterial;
class CTextureLocks;
namespace irr {
class IrrlichtDevice;
namespace video {
class IVideoDriver;
class ITexture;
class SColor;
}  // namespace video
namespace scene {
class ISceneManager;
class ISceneNode;
class IAnimatedMesh;
class IAnimatedMeshSceneNode;
class IParticleSystemSceneNode;
}  // namespace scene
namespace gui {
class IGUIEnvironment;
class IGUIFont;
}
}  // namespace irr

// The process-wide graphics engine: the one 3D device, created from a driver
// name, its paced frame step with the draw-phase events, the run loop, render
// targets and the scene node operations. It exists before any device does: the
// log, q47app's clock functions, q47events and the script event subscriber
// reach it whether or not a script has started graphics. While a device exists
// the engine clock (EngineClock.h) runs on its timer. Until a device exists its
// screen is 640 by 480 pixels.
//
// Every call into the 3D engine holds the graphics lock; no event is published
// with it held by the engine itself. Its place in the lock order (LockRank.h):
// after the world and physics locks, before the sound lock.
class CGraphicsEngine : public CSerializable, public IGuiHost {
 public:
  CGraphicsEngine();
  virtual ~CGraphicsEngine();
  CGraphicsEngine(const CGraphicsEngine&) = delete;
  CGraphicsEngine& operator=(const CGraphicsEngine&) = delete;

  // The empty "GraphicsTypes{" record of world files.
  bool Write(CArchive& archive) override;
  bool Read(CArchive& archive) override;
  const char* GetTypeName() override { return "Q47GRAPHICSENGINE"; }

  // --- the device ---
  // Replaces any device by a new one. An unknown driver name or a frame rate
  // outside 1 to 1000 always throws; a device that cannot be made throws only
  // with throwOnFailure. Whether a device exists.
  bool Init(const std::string& driverName, int width, int height, bool fullscreen, int bits, bool stencil,
            bool antialias, bool vsync, unsigned int framesPerSecond, bool throwOnFailure);
  void Destroy();
  // Whether a 3D device exists (also one made by a video-mode query).
  bool HasDevice() const { return m_device.load() != nullptr; }
  irr::IrrlichtDevice* GetDevice() const override { return m_device.load(); }
  CGuiManager& GetGuiManager() override { return m_guiManager; }
  CEventReceiver* GetEventReceiver() const { return m_eventReceiver.get(); }
  // Errors and warnings of the device's logger (on standard error), or none.
  void SetLoggingEnabled(bool enabled);

  std::string GetDriverName();
  int32_t GetBits() const { return m_bits; }
  // The screen size in pixels that screen fractions refer to, read without
  // the lock.
  int32_t GetScreenWidth() const override { return m_screenWidth.load(); }
  int32_t GetScreenHeight() const override { return m_screenHeight.load(); }
  void SetScreenSize(int32_t width, int32_t height);
  int GetFramePeriod() const { return m_framePeriod; }

  // --- frames ---
  // One frame step on the device's own driver, scene manager and GUI; the
  // result is whether a Tick listener handled the Tick.
  bool DrawFrame();
  // The script's run: frames until stopped, the device closes or `duration`
  // milliseconds of engine time have passed (0: no limit), then the GUI's
  // fade-out.
  void RunMainLoop(uint32_t duration);
  void Run(const std::atomic<bool>& stop, bool publish, uint32_t duration);
  void Stop();
  // While a run loop runs, its listeners' events are delivered once no lock
  // is held: a Gui event published by code that holds the graphics lock (an
  // element answering input inside the 3D engine), or work that must follow
  // the events queued so far, waits in the run loop's queue. False when no
  // run loop runs: the caller publishes or works at once.
  bool QueueGuiEvent(const CGuiEvent& event) override;
  void DropQueuedGuiEvents(int32_t id) override;
  bool QueueAfterInput(std::function<void()> action) override;
  // A publication that arises while the scene is drawn, under the lock, is
  // made once the scene's drawing has returned and let the lock go; one made
  // without the lock held, at once.
  void PublishAfterDrawing(std::function<void()> publication);
  // Frames wait for the frame timer unless pacing is off; only benchmarks
  // turn it off.
  void SetFramePacing(bool enabled) { m_pacing = enabled; }

  // --- settings and queries ---
  void SetWindowCaption(const std::string& caption) override;
  std::string GetWindowCaption() override;
  int GetNumberOfVideoModes();
  int GetVideoModeWidth(unsigned int mode);
  int GetVideoModeHeight(unsigned int mode);
  int GetVideoModeDepth(unsigned int mode);
  // Feature numbers as scripts have always passed them (0 render to target,
  // 1 bilinear filter ... 17 HLSL); any other number is false.
  bool QueryFeature(int feature);
  void ClearScene();
  void ClearCache();
  int GetNumberOfLoadedTextures();
  int GetNumberOfLoadedMeshes();
  bool LoadGui(const std::string& fileName);
  bool SaveGui(const std::string& fileName, bool textFormat);
  void RemoveGui();
  void SetFog(const CColor& color, float start, float end);
  void SetAmbientColor(const CColor& color);
  void SetBackColor(const CColor& color) override;
  CColor GetBackColor() override;
  CVector3f GetWorldMin();
  CVector3f GetWorldMax();
  bool SaveScreenshot(const std::string& fileName);

  // x and y are fractions of the screen, 0 to 1.
  void SetMousePosition(float x, float y) override;

  // --- render targets, owned under their ids ---
  // Replaces a target of the same id. False when no texture could be made;
  // the target then stays, never drawn.
  bool CreateRenderTarget(const std::string& id, const CPoint2f& size, const std::string& cameraId);
  // Throws for an unknown id.
  CRenderTarget& GetRenderTarget(const std::string& id);
  bool RenderTargetExists(const std::string& id);
  void RemoveRenderTarget(const std::string& id);
  void RemoveAllRenderTargets();

  // --- scene node operations; a null node, a negative material index, a
  // layer outside 0 to 3 or a material type without renderer change nothing ---
  void SetNodeVisible(irr::scene::ISceneNode* node, bool visible);
  void SetNodeFogEnabled(irr::scene::ISceneNode* node, bool enabled);
  void SetNodeLightingEnabled(irr::scene::ISceneNode* node, bool enabled);
  void SetNodeAnimation(irr::scene::IAnimatedMeshSceneNode* node, const std::string& animation, bool loop,
                        int speed);
  void SetNodePosition(irr::scene::ISceneNode* node, const CVector3f& position);
  void SetNodeRotation(irr::scene::ISceneNode* node, const CVector3f& degrees);
  void SetNodeScale(irr::scene::ISceneNode* node, const CVector3f& scale);
  void SetNodeMaterialTexture(irr::scene::ISceneNode* node, int layer, int material,
                              irr::video::ITexture* texture);
  void SetNodeAmbientColor(irr::scene::ISceneNode* node, int material, const CColor& color);
  void SetNodeDiffuseColor(irr::scene::ISceneNode* node, int material, const CColor& color);
  void SetNodeEmissiveColor(irr::scene::ISceneNode* node, int material, const CColor& color);
  void SetNodeSpecularColor(irr::scene::ISceneNode* node, int material, const CColor& color);
  void SetNodeShininess(irr::scene::ISceneNode* node, int material, float shininess);
  void SetNodeMaterialType(irr::scene::ISceneNode* node, int material, int type);
  void SetNodeMaterialTypeParam(irr::scene::ISceneNode* node, int material, float param);
  // The colours, shininess, type and type parameter of one material at once.
  void SetNodeMaterial(irr::scene::ISceneNode* node, int material, const CMaterial& values);
  // A light node's ambient, diffuse and specular light from those of the
  // material; a node of another kind changes nothing.
  void SetNodeLightColors(irr::scene::ISceneNode* node, const CMaterial& values);
  // The child moves under the parent's joint of that name (the parent itself
  // for ""); a child that is the parent or one of its ancestors stays.
  void AttachNodeToJoint(irr::scene::ISceneNode* parent, irr::scene::ISceneNode* child,
                         const std::string& joint);

  // Empties every material layer of every scene node that holds the texture
  // (every texture for null): materials keep no reference of their own.
  void ForgetTexture(irr::video::ITexture* texture);

  // Held around every call into the 3D engine; recursive.
  CCriticalSection& GetLock() override { return m_lock; }

  // --- nodes in world space; a missing node, animated node or joint gives
  // false and leaves the outputs at zero ---
  bool GetTransformedBoundingBox(irr::scene::ISceneNode* node, CVector3f& min, CVector3f& max);
  bool IsPointInsideNode(irr::scene::ISceneNode* node, const CVector3f& point);
  bool GetJointPosition(irr::scene::IAnimatedMeshSceneNode* node, const std::string& joint, CVector3f& out);
  bool GetJointRotation(irr::scene::IAnimatedMeshSceneNode* node, const std::string& joint, CVector3f& out);
  bool GetJointScale(irr::scene::IAnimatedMeshSceneNode* node, const std::string& joint, CVector3f& out);
  bool GetJointTransformation(irr::scene::IAnimatedMeshSceneNode* node, const std::string& joint,
                              CVector3f& position, CVector3f& rotation, CVector3f& scale);

  // --- the scene under a pixel or along a segment. Cameras, lights and sky
  // boxes never block or win (their children do, except that a pick passes
  // the markers of the camera it looks through); a pick is a named node
  // whose id shares a bit with the filter ---
  bool IsInLineOfSight(const CVector3f& from, const CVector3f& to);
  bool PickNodeAtScreen(int32_t x, int32_t y, int32_t filter, std::string& name);
  // The nearest such node the segment meets, or null; lock held by the caller.
  // The viewpoint and its children are passed through.
  irr::scene::ISceneNode* FindNodeOnSegment(const CVector3f& from, const CVector3f& to, int32_t filter,
                                            bool named, bool debugObjects,
                                            const irr::scene::ISceneNode* viewpoint = nullptr);
  CPoint2f GetScreenPosFrom3DPos(const CVector3f& point, CGraphicalEntity* camera);
  bool CreateRay(int32_t x, int32_t y, CGraphicalEntity* camera, CVector3f& start, CVector3f& end);
  bool CreateRayFromMouse(CGraphicalEntity* camera, CVector3f& start, CVector3f& end);
  // Publishes CameraChange with the lock released.
  void SetActiveCamera(CGraphicalEntity* camera);
  CGraphicalEntity* GetActiveCamera();
  // Called when a node leaves the scene: a remembered camera showing it is
  // forgotten, so CameraChange never names a deleted camera.
  void ForgetNode(irr::scene::ISceneNode* node);

  // --- scene entities by kind: each entity's graphical part gets the node of
  // its kind, named after the entity's id, with the kind bit as node id
  // (cameras -1, the sky 0). Without a device these do nothing ---
  void Add(CGraphicalEntity* part);
  // Re-applies the part to its node (rebuilding a particle system's emitter).
  void Update(CGraphicalEntity* part);
  void Remove(CGraphicalEntity* part);
  // Removes each part as Remove does, taking the nodes in the order they stand
  // among the root's children: the 3D engine finds a node by walking its
  // siblings from the first, so removing many in another order costs the
  // square of their number.
  void Remove(const std::vector<CGraphicalEntity*>& parts);
  // Binds the node to the part and applies the part's state to it.
  void AttachNode(CGraphicalEntity* part, irr::scene::ISceneNode* node);
  void UpdateParticleSystem(CGraphicalEntity* part);
  void RemoveParticleSystem(CGraphicalEntity* part);
  void UpdateTerrain(CGraphicalEntity* part);
  // A part that lets go of its node (it is destroyed, reset or assigned)
  // leaves the engine's books; the node stays in the scene.
  void ForgetPart(irr::scene::ISceneNode* node, CGraphicalEntity* part);
  // Takes an entity's node out of the scene. Nodes of other entities attached
  // below it go back to the root first, so their parts never point at freed
  // nodes, and a camera showing it is forgotten.
  void RemoveEntityNode(irr::scene::ISceneNode* node);

  // --- immediate drawing, in screen fractions ---
  void Draw2DLine(const CPoint2f& start, const CPoint2f& end, const CColor& color);
  void Draw2DRectangle(const CRect4f& rect, const CColor& color);
  void Draw2DRectangleClipped(const CRect4f& rect, const CRect4f& clip, const CColor& color);
  void Draw2DRectangleGradient(const CRect4f& rect, const CColor& upperLeft, const CColor& upperRight,
                               const CColor& lowerLeft, const CColor& lowerRight);
  void Draw2DRectangleGradientClipped(const CRect4f& rect, const CRect4f& clip, const CColor& upperLeft,
                                      const CColor& upperRight, const CColor& lowerLeft,
                                      const CColor& lowerRight);
  void Draw2DImage(const std::string& textureName, const CPoint2f& position, bool useAlpha);
  void Draw3DLine(const CVector3f& start, const CVector3f& end, const CColor& color);
  void Draw3DBox(const CVector3f& min, const CVector3f& max, const CColor& color);
  void Draw3DTriangle(const CVector3f& a, const CVector3f& b, const CVector3f& c, const CColor& color);
  // A font alias the GUI manager does not know draws nothing and measures 0 x 0.
  void DrawText(const std::string& fontAlias, const std::string& text, const CColor& color, const CRect4f& rect,
                bool centreHorizontally, bool centreVertically);
  void GetTextDimensions(const std::string& fontAlias, const std::string& text, float& width, float& height);
  int GetFrameRate();
  int GetNumberOfTris();
  void SetMouseCursorVisible(bool visible) override;
  void GetMousePosition(float& x, float& y) override;
  void GetMousePositionPixels(int32_t& x, int32_t& y);
  // The window's clipboard; without one (no device, or a device that has
  // none) a clipboard of this process.
  void WriteClipboard(const std::string& text);
  bool ReadClipboard(std::string& text);

  // --- textures; none when the name finds nothing ---
  irr::video::ITexture* GetTexture(const std::string& name) override;
  irr::scene::IAnimatedMesh* GetMesh(const std::string& name);
  // A texture cleared to 0; false, making nothing, for a name that already
  // finds a texture, which the name would go on finding.
  bool CreateTexture(const std::string& name, const CPoint2f& size, int format);
  CPoint2i GetTextureOriginalSize(irr::video::ITexture* texture);
  CPoint2i GetTextureSize(irr::video::ITexture* texture);
  int GetTexturePitch(irr::video::ITexture* texture);
  int GetTextureColorFormat(irr::video::ITexture* texture);
  bool GetTextureMipMapsExist(irr::video::ITexture* texture);
  // False for a texture without mip-map levels: there is nothing to make.
  bool RegenerateTextureMipMaps(irr::video::ITexture* texture);
  void* LockTexture(irr::video::ITexture* texture);
  void UnlockTexture(irr::video::ITexture* texture);
  // False for a format outside 0-3 or a pixel outside the texture (or its
  // pitch); the colour or memory is then left alone.
  bool GetTexturePixel(irr::video::ITexture* texture, void* memory, const CPoint2i& pixel, CColor& color);
  bool SetTexturePixel(irr::video::ITexture* texture, void* memory, const CPoint2i& pixel, const CColor& color);
  static void WriteTexture(const void* buffer, uint32_t width, uint32_t height, int32_t format,
                           irr::video::ITexture* texture, void* memory, int32_t mode, bool flip);
  static int GetBytesPerPixel(int32_t format);
  void SetTextureQualityOptimized(bool on);
  void SetTextureSpeedOptimized(bool on);
  void SetTextureMipMapping(bool on);
  bool GetTextureQualityOptimized();
  bool GetTextureSpeedOptimized();
  bool GetTextureMipMapping();
  // The live texture locks scripts hold by number.
  CTextureLocks& GetTextureLocks() { return *m_textureLocks; }

  // --- shader materials: the new material type, or -1 ---
  int AddLowLevelShader(const std::string& vertexFile, const std::string& pixelFile, int baseMaterial,
                        int userData);
  int AddHighLevelShader(const std::string& vertexFile, const std::string& vertexEntry, int vertexTarget,
                         const std::string& pixelFile, const std::string& pixelEntry, int pixelTarget,
                         int baseMaterial, int userData);


 private:
  // The font of a GUI manager alias, or null for a name that is no alias.
  irr::gui::IGUIFont* FindAliasedFont(const std::string& alias);
  irr::video::IVideoDriver* GetDriver() const;
  // Whether the device's driver draws that material type; lock held.
  bool HasMaterialRenderer(int type) const;

  // The adders by kind, under the lock with a device. A camera adder that
  // makes a new node leaves it in `activate`: it is activated once the lock is
  // released, so CameraChange listeners may take the world lock.
  void AddAgent(CGraphicalEntity* part);
  void AddUnit(CGraphicalEntity* part);
  void AddParticleSystem(CGraphicalEntity* part);
  void AddLight(CGraphicalEntity* part);
  void AddWaypoint(CGraphicalEntity* part);
  void AddTrigger(CGraphicalEntity* part);
  void AddBillboard(CGraphicalEntity* part);
  void AddSky(CGraphicalEntity* part);
  void AddTerrain(CGraphicalEntity* part);
  void AddWater(CGraphicalEntity* part);
  void AddCamera(CGraphicalEntity* part, CGraphicalEntity*& activate);
  void AddCursor(CGraphicalEntity* part);
  // The nodes of the animated kinds, at the part's position, rotation and
  // scale; none when the 3D engine makes none.
  irr::scene::IAnimatedMeshSceneNode* AddAgentNode(irr::scene::IAnimatedMesh* mesh, CGraphicalEntity* part);
  irr::scene::IParticleSystemSceneNode* AddParticleSystemNode(CGraphicalEntity* part);
  // The edit-mode marker: a wireframe cube of size 1, unlit and without fog,
  // textured with the first layer of the part's material 0.
  irr::scene::ISceneNode* AddMarker(CGraphicalEntity* part, irr::scene::ISceneNode* parent,
                                    const CVector3f& position, const CVector3f& rotation, const CVector3f& scale);
  void ApplyMarkerMaterials(CGraphicalEntity* part, irr::scene::ISceneNode* node);
  // The mesh of a model name; mesh loaders look for its textures beside its
  // file. None when no file of that name is found.
  irr::scene::IAnimatedMesh* LoadModelMesh(const std::string& modelName);
  // Grows the world box by the node's own box (not transformed).
  void GrowWorldBox(irr::scene::ISceneNode* node);
  // Takes away the node's markers; entity nodes attached to it stay.
  void RemoveMarkers(irr::scene::ISceneNode* node);
  // Removal of a kind without its own: the part forgets the node first.
  void RemoveNode(CGraphicalEntity* part);
  // Every part bound to a node forgets it, as the scene goes; lock held.
  void ForgetEntityNodes();
  // Whether the node is the part's node in the present scene; lock held.
  bool OwnsNode(irr::scene::ISceneNode* node, CGraphicalEntity* part) const;

  irr::IrrlichtDevice* CreateDevice(int driverType, int width, int height, int bits, bool fullscreen,
                                    bool stencil, bool vsync, bool antialias);
  // Deletes the render targets removed since the last frame; lock not held.
  void ReapRenderTargets();
  // Makes the publications the scene's drawing gave rise to; lock not held.
  void PublishDrawingEvents();
  // The device a frame step works on, taken under the lock. Any listener may
  // destroy or replace the device: its driver, scene manager and GUI are used
  // only while the generation they were taken in is the present one.
  struct CFrameDevice {
    irr::IrrlichtDevice* device = nullptr;
    irr::video::IVideoDriver* driver = nullptr;
    irr::scene::ISceneManager* sceneManager = nullptr;
    irr::gui::IGUIEnvironment* gui = nullptr;
    uint32_t generation = 0;
  };
  // The present device's; false when there is none. Lock held.
  bool TakeFrameDevice(CFrameDevice& frame) const;
  // Whether the frame's device is still the present one. Lock held.
  bool IsCurrent(const CFrameDevice& frame) const;
  // One frame step on the frame's device; ends the frame, with its Tick, once
  // a listener has destroyed or replaced that device.
  bool Draw(const CFrameDevice& frame);
  // Publishes the device's queued input with no lock held, and hands input
  // that no listener handled to the GUI and the scene under the lock.
  void DeliverInput(const CFrameDevice& frame);
  // The device, made as a null-driver one when none exists; lock held.
  irr::IrrlichtDevice* GetQueryDevice();

  CCriticalSection m_lock{ELockRank::kGraphics};
  std::atomic<bool> m_stop{false};
  std::atomic<irr::IrrlichtDevice*> m_device{nullptr};
  // Changes whenever a device goes: a frame step or run loop that sees it
  // change stops using the driver it took.
  std::atomic<uint32_t> m_deviceGeneration{0};
  std::unique_ptr<CEventReceiver> m_eventReceiver;
  std::unique_ptr<CDeviceReceiver> m_deviceReceiver;
  CGuiManager m_guiManager;
  std::string m_caption;
  std::string m_driverName;
  std::atomic<int32_t> m_screenWidth{640};
  std::atomic<int32_t> m_screenHeight{480};
  int32_t m_bits = 16;
  bool m_stencil = false;
  bool m_fullscreen = false;
  CColorValue m_backColor{0, 0, 0, 0, "-BackColor"};
  std::map<std::string, std::unique_ptr<CRenderTarget>> m_renderTargets;
  // Publications the scene's drawing gave rise to; lock held.
  std::vector<std::function<void()>> m_afterDrawing;
  // Removed targets, out of the registry and without texture; a frame on
  // another thread may still be inside one of them.
  std::vector<std::unique_ptr<CRenderTarget>> m_retiredTargets;
  std::unique_ptr<CTextureLocks> m_textureLocks;
  CModelFileCache m_modelFiles;
  // The texture folder the device's mesh loaders were last given.
  std::string m_meshTextureFolder;
  // The nodes bound to entity parts, to tell them from markers, joints and
  // shadows when a parent node goes.
  std::map<irr::scene::ISceneNode*, CGraphicalEntity*> m_entityNodes;
  CGraphicalEntity* m_activeCamera = nullptr;
  irr::scene::ISceneNode* m_activeCameraNode = nullptr;
  // Read when the camera is activated: the camera a CameraChange names as
  // the previous one may be gone by the next activation.
  std::string m_activeCameraId;
  std::string m_clipboard;
  // Written under the lock by every frame loop's frames, read by each loop
  // to see its time is up: a listener on another thread may run frames of
  // its own meanwhile.
  std::atomic<uint32_t> m_currentFrameTime{0};
  uint32_t m_previousFrameTime = 0;
  bool m_hasWorldBox = false;
  CVector3f m_worldMin;
  CVector3f m_worldMax;
  int m_framePeriod = 20;
  CWaitableTimer m_frameTimer;
  bool m_pacing = true;
  // The device's timer, handed to the engine clock for the engine's lifetime.
  std::unique_ptr<CDeviceClock> m_deviceClock;
  // The frames this device has drawn, for GetFrameRate.
  CFrameRateCounter m_frameRate;
  // The sizes of textures before the driver fitted them.
  CTextureFileSizes m_textureFileSizes;
};

// The pixel of a screen fraction: trunc(size · fraction), held within
// kMaxScreenPixel either way (not a number gives 0).
int32_t FractionToPixel(double fraction, int32_t size);

// The singleton, created without a device on first use.
CGraphicsEngine* GetGraphicsEngineInstance();
// The singleton when it exists, else null; never creates it.
CGraphicsEngine* GetExistingGraphicsEngine();
