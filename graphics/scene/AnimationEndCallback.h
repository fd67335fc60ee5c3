#pragma once

#include <irrlicht.h>

class CGraphicalEntity;

// Told by the 3D engine when a non-looping animation of a node ends. It
// reports the end of its owner's current node once, as AnimationComplete, and
// then takes itself off that node. Reference counted; the owner holds one
// reference.
class CAnimationEndCallback : public irr::scene::IAnimationEndCallBack {
 public:
  explicit CAnimationEndCallback(CGraphicalEntity* owner) : m_owner(owner) {}

  void OnAnimationEnd(irr::scene::IAnimatedMeshSceneNode* node) override;

 private:
  CGraphicalEntity* m_owner;
};
