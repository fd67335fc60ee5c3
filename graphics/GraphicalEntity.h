#pragma once

#include "world/Entity.h"

namespace irr {
namespace scene {
class ISceneNode;
}
}  // namespace irr

// The graphical part of a world entity: for now only the scene node that
// shows it, named after the entity's id. The node belongs to the scene
// manager; the part only points at it.
class CGraphicalEntity : public virtual CEntity {
 public:
  irr::scene::ISceneNode* GetSceneNode() const { return m_sceneNode; }
  void SetSceneNode(irr::scene::ISceneNode* node) { m_sceneNode = node; }

 protected:
  irr::scene::ISceneNode* m_sceneNode = nullptr;
};
