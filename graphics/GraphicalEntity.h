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
  // The entity maps show and hide their entities through it.
  bool IsVisible() const { return m_visible; }
  virtual void SetVisible(bool visible) { m_visible = visible; }

 protected:
  irr::scene::ISceneNode* m_sceneNode = nullptr;
  bool m_visible = true;
};
