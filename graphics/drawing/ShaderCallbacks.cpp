/*
 * Registers shader materials with the driver and feeds their vertex programs. The two Add methods
 * give the driver a callback object, and the driver then calls its OnSetConstants when it sets up
 * the material for drawing. Each such call computes a new CShaderConstants from the driver's
 * current transforms and the active camera, and uploads it by register or by name. The callbacks
 * keep only a plain engine pointer, so the engine must outlive them.
 */
#include "graphics/drawing/ShaderCallbacks.h"

#include "graphics/GraphicsEngine.h"

using namespace irr;

CShaderConstants CShaderConstants::Compute(video::IVideoDriver* driver, scene::ISceneManager* scene) {
  CShaderConstants constants;
  const core::matrix4& world = driver->getTransform(video::ETS_WORLD);
  // A world scaled to 0 on one axis has no inverse, for example; getInverse then returns false and
  // the world is copied in its place.
  if (!world.getInverse(constants.inverseWorld)) constants.inverseWorld = world;
  // The order matters, as matrix products do not commute: in Irrlicht the right-hand matrix acts
  // on a vertex first, so world comes last here.
  constants.worldViewProjection = driver->getTransform(video::ETS_PROJECTION);
  constants.worldViewProjection *= driver->getTransform(video::ETS_VIEW);
  constants.worldViewProjection *= world;
  if (scene != nullptr)
    if (scene::ICameraSceneNode* camera = scene->getActiveCamera()) {
      const core::vector3df position = camera->getAbsolutePosition();
      constants.lightPosition[0] = position.X;
      constants.lightPosition[1] = position.Y;
      constants.lightPosition[2] = position.Z;
    }
  constants.transposedWorld = world.getTransposed();
  return constants;
}

namespace {

// Null without a device, which Compute treats like a scene without a camera.
scene::ISceneManager* SceneOf(CGraphicsEngine* engine) {
  IrrlichtDevice* device = engine->GetDevice();
  return device ? device->getSceneManager() : nullptr;
}

}  // namespace

void CLowLevelShaderCallback::OnSetConstants(video::IMaterialRendererServices* services, s32) {
  const CShaderConstants c = CShaderConstants::Compute(services->getVideoDriver(), SceneOf(m_engine));
  // The last argument counts registers of four floats, so a matrix takes four: this one fills 0 to
  // 3, the next 4 to 7, and the transposed world 10 to 13.
  services->setVertexShaderConstant(c.inverseWorld.pointer(), 0, 4);
  services->setVertexShaderConstant(c.worldViewProjection.pointer(), 4, 4);
  services->setVertexShaderConstant(c.lightPosition, 8, 1);
  services->setVertexShaderConstant(c.lightColor, 9, 1);
  services->setVertexShaderConstant(c.transposedWorld.pointer(), 10, 4);
}

void CHighLevelShaderCallback::OnSetConstants(video::IMaterialRendererServices* services, s32) {
  const CShaderConstants c = CShaderConstants::Compute(services->getVideoDriver(), SceneOf(m_engine));
  // Here the last argument counts single floats, not registers, so a matrix is 16.
  services->setVertexShaderConstant("mInvWorld", c.inverseWorld.pointer(), 16);
  services->setVertexShaderConstant("mWorldViewProj", c.worldViewProjection.pointer(), 16);
  services->setVertexShaderConstant("mLightPos", c.lightPosition, 3);
  services->setVertexShaderConstant("mLightColor", c.lightColor, 4);
  services->setVertexShaderConstant("mTransWorld", c.transposedWorld.pointer(), 16);
}

int CGraphicsEngine::AddLowLevelShader(const std::string& vertexFile, const std::string& pixelFile,
                                       int baseMaterial, int userData) {
  CScopedLock lock(m_lock);
  video::IVideoDriver* driver = GetDriver();
  video::IGPUProgrammingServices* gpu = driver ? driver->getGPUProgrammingServices() : nullptr;
  // Irrlicht also returns -1 when it cannot create the material, so callers have one value to test
  // for failure.
  if (gpu == nullptr) return -1;
  CLowLevelShaderCallback* callback = new CLowLevelShaderCallback(this);
  const s32 type = gpu->addShaderMaterialFromFiles(vertexFile.c_str(), pixelFile.c_str(), callback,
                                                   static_cast<video::E_MATERIAL_TYPE>(baseMaterial), userData);
  // Gives up the reference that came with new. A material that was created holds its own, so the
  // callback lives on with it; after a failure this deletes the callback.
  callback->drop();
  return type;
}

int CGraphicsEngine::AddHighLevelShader(const std::string& vertexFile, const std::string& vertexEntry,
                                        int vertexTarget, const std::string& pixelFile,
                                        const std::string& pixelEntry, int pixelTarget, int baseMaterial,
                                        int userData) {
  CScopedLock lock(m_lock);
  video::IVideoDriver* driver = GetDriver();
  video::IGPUProgrammingServices* gpu = driver ? driver->getGPUProgrammingServices() : nullptr;
  if (gpu == nullptr) return -1;
  CHighLevelShaderCallback* callback = new CHighLevelShaderCallback(this);
  const s32 type = gpu->addHighLevelShaderMaterialFromFiles(
      vertexFile.c_str(), vertexEntry.c_str(), static_cast<video::E_VERTEX_SHADER_TYPE>(vertexTarget),
      pixelFile.c_str(), pixelEntry.c_str(), static_cast<video::E_PIXEL_SHADER_TYPE>(pixelTarget), callback,
      static_cast<video::E_MATERIAL_TYPE>(baseMaterial), userData);
  // The same hand-over of ownership as in AddLowLevelShader: the callback must not be used after
  // this line.
  callback->drop();
  return type;
}
