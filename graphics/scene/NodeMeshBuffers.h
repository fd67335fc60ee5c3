#pragma once

#include <vector>

namespace irr {
namespace scene {
class IMesh;
class IMeshBuffer;
class ISceneNode;
}  // namespace scene
namespace video {
class IVideoDriver;
}
}  // namespace irr

// The mesh buffers that scene nodes draw, held across their nodes' removal.
// A driver that keeps vertices in video memory (OPENGL) holds every mesh
// buffer it has drawn that way (a terrain's, a water surface's) until it is
// told to let it go, and lets an unused one go only after 20,000 frames: a
// node removed without that leaves its mesh, and the copy in video memory,
// behind. Collect the nodes' buffers before they go, remove the nodes, then
// Release: each buffer nothing else holds any more leaves the driver. A
// driver without vertex buffers (SOFTWARE, NULL) holds none: nothing is
// collected for it. Caller holds the graphics lock throughout.
class CNodeMeshBuffers {
 public:
  explicit CNodeMeshBuffers(irr::video::IVideoDriver* driver);
  CNodeMeshBuffers(const CNodeMeshBuffers&) = delete;
  CNodeMeshBuffers& operator=(const CNodeMeshBuffers&) = delete;
  ~CNodeMeshBuffers();

  // The buffers of `node` and of every node below it.
  void Collect(irr::scene::ISceneNode* node);
  // The buffers of a mesh that is about to leave the mesh cache.
  void Collect(irr::scene::IMesh* mesh);

  // Takes out of the driver every collected buffer that only the driver and
  // this collection hold, and lets go of them all.
  void Release();

 private:
  void Add(irr::scene::IMeshBuffer* buffer);

  irr::video::IVideoDriver* m_driver;  // null when it keeps no buffers
  std::vector<irr::scene::IMeshBuffer*> m_buffers;
};
