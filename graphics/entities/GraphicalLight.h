#pragma once

#include "graphics/entities/GraphicalEntity.h"
#include "graphics/scene/LightType.h"

// The graphical part of a light. The light's data depends on its type and on
// the entity's scale (the radius), so a change of either has the graphics
// engine apply the light again; its colours are the ambient, diffuse and
// specular colours of material 0, whatever that material's type, and reach
// the light whenever they change. Drawn as wireframe; fog requests from
// scripts are ignored.
class CGraphicalLight : public CGraphicalEntity {
 public:
  CGraphicalLight();
  CGraphicalLight(const CGraphicalLight& other) = default;
  CGraphicalLight& operator=(const CGraphicalLight& other) = default;
  ~CGraphicalLight() override;

  uint32_t GetTypeId() const override { return CEntityType::Light; }
  const char* GetTypeName() override { return "Q47LIGHT"; }
  void Reset() override;
  bool Write(CArchive& archive) override;
  bool Read(CArchive& archive) override;

  void SetScale(const CVector3f& scale) override;
  void SetFogEnabled(bool enabled) override;
  void SetAmbientColor(const CColor& color, int material) override;
  void SetDiffuseColor(const CColor& color, int material) override;
  void SetSpecularColor(const CColor& color, int material) override;
  bool UpdateNode() override;

  CLightType& GetLightType() { return m_lightType; }
  void SetLightType(const CLightType& type);

 private:
  // Runs the store, then passes material 0's colours on to the light.
  template <class Store>
  void SetLightColor(int material, Store store);

  CLightType m_lightType;
};
