#pragma once

#include <map>
#include <string>

#include <irrTypes.h>
#include <vector3d.h>

namespace irr {
namespace scene {
class IAnimatedMesh;
class IAnimatedMeshSceneNode;
class ISceneManager;
}  // namespace scene
}  // namespace irr

// The scene node of agents: the 3D engine's animated mesh node, which keeps
// its own frame range, start and speed, so agents sharing one mesh play
// different animations. Names select a range of the mesh's table of named
// animations (an MD2 mesh's); a name the table lacks, or a mesh without such
// a table, plays the whole range. Frames follow the device's clock, so
// stopping or speeding it up applies to animations too.
class CAnimatedEntityNode {
 public:
  struct FrameRange {
    irr::s32 start;
    irr::s32 end;
  };
  using FrameRanges = std::map<std::string, FrameRange>;

  // The mesh's named animations; empty for a mesh of another kind.
  static FrameRanges ReadFrameRanges(irr::scene::IAnimatedMesh* mesh);

  // A node under the root showing the mesh's first frame and standing still
  // until a speed is set; none when the 3D engine makes none. The scene owns
  // the node. Caller holds the graphics lock.
  static irr::scene::IAnimatedMeshSceneNode* Create(irr::scene::ISceneManager* sceneManager,
                                                    irr::scene::IAnimatedMesh* mesh, irr::s32 id,
                                                    const irr::core::vector3df& position,
                                                    const irr::core::vector3df& rotation,
                                                    const irr::core::vector3df& scale);

  // Plays the named range from its first frame; always true. Caller holds the
  // graphics lock.
  static bool SetAnimation(irr::scene::IAnimatedMeshSceneNode* node, const std::string& name);
};
