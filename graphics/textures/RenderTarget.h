#pragma once

#include <string>

#include "core/EventKinds.h"
#include "core/ValueTypes.h"

namespace irr {
namespace video {
class ITexture;
}
}  // namespace irr

// A texture into which the scene is drawn from one camera, before each frame.
// The camera is kept by its entity id, the name of its scene node, and looked
// up when drawing: a camera that has gone is simply not drawn from. The target
// listens to DrawPreScene exactly while it has both a texture and a camera.
class CRenderTarget : public CEventListener<CDrawPreSceneEvent> {
 public:
  CRenderTarget();
  ~CRenderTarget() override;
  CRenderTarget(const CRenderTarget&) = delete;
  CRenderTarget& operator=(const CRenderTarget&) = delete;

  // A component below 1 is a fraction of the screen; 0, negative or larger
  // than the screen is the whole screen; then the largest power of two not
  // above it, at least 1. Whether a texture exists. Graphics lock held.
  bool Create(const CPoint2f& size);
  void SetCamera(const std::string& cameraId);
  // Leaves DrawPreScene and gives the texture up, before the target is
  // deleted later. Graphics lock held.
  void Retire();
  bool OnEvent(const CDrawPreSceneEvent& event) override;

  float GetWidth() const { return m_width; }
  float GetHeight() const { return m_height; }
  const std::string& GetCameraId() const { return m_cameraId; }
  irr::video::ITexture* GetTexture() const { return m_texture; }

 private:
  void Subscribe();
  void ReleaseTexture();

  float m_width = 0.0f;
  float m_height = 0.0f;
  // One reference of our own; the driver's cache holds another until the
  // texture is removed from it.
  irr::video::ITexture* m_texture = nullptr;
  std::string m_cameraId;
};
