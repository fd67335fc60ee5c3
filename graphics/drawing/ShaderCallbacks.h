#pragma once

#include <irrlicht.h>

class CGraphicsEngine;

// The five values every shader material of scripts is fed each time a node
// with it is drawn: inverse world (the world itself when it has no inverse),
// projection·view·world, the active camera's position as the light's
// ((0, 0, 0) without a camera), the light colour (0, 1, 1, 0) and the
// transposed world.
struct CShaderConstants {
  irr::core::matrix4 inverseWorld;
  irr::core::matrix4 worldViewProjection;
  float lightPosition[3] = {0, 0, 0};
  float lightColor[4] = {0, 1, 1, 0};
  irr::core::matrix4 transposedWorld;

  static CShaderConstants Compute(irr::video::IVideoDriver* driver, irr::scene::ISceneManager* scene);
};

// Low-level programs read the values from registers 0, 4, 8, 9 and 10.
class CLowLevelShaderCallback : public irr::video::IShaderConstantSetCallBack {
 public:
  explicit CLowLevelShaderCallback(CGraphicsEngine* engine) : m_engine(engine) {}
  void OnSetConstants(irr::video::IMaterialRendererServices* services, irr::s32 userData) override;

 private:
  CGraphicsEngine* m_engine;
};

// High-level programs read them as "mInvWorld", "mWorldViewProj",
// "mLightPos", "mLightColor" and "mTransWorld".
class CHighLevelShaderCallback : public irr::video::IShaderConstantSetCallBack {
 public:
  explicit CHighLevelShaderCallback(CGraphicsEngine* engine) : m_engine(engine) {}
  void OnSetConstants(irr::video::IMaterialRendererServices* services, irr::s32 userData) override;

 private:
  CGraphicsEngine* m_engine;
};
