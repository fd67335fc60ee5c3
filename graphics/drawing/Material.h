#pragma once

#include <vector>

#include "core/archive/Serializable.h"
#include "core/archive/Text.h"
#include "core/Color.h"

// What a script or a world file may set for one material of an entity's scene
// node. A type of -1 marks a material that is not in use: it is not applied,
// and of a list's materials not in use only those before the last one in use
// are saved (holding their places), and the first unless it holds a new
// material's values.
class CMaterial : public CSerializable {
 public:
  CMaterial();

  // The "Material{" record. False when a write of the archive failed.
  bool Write(CArchive& archive) override;
  // False, with the token consumed, when the next token is not "Material{".
  bool Read(CArchive& archive) override;
  const char* GetTypeName() override { return "Q47MATERIAL"; }
  // Whether every field holds a new material's value.
  bool IsNew() const;

  CText m_textureNames[2];
  CColorValue m_ambient;
  CColorValue m_diffuse;
  CColorValue m_emissive;
  CColorValue m_specular;
  float m_shininess = 20.0f;
  int m_type = -1;
  float m_typeParam = 0.5f;
};

// The material records of one graphical part, in node material order; never
// empty.
class CMaterials : public CSerializable {
 public:
  CMaterials();
  virtual ~CMaterials();

  // The "Materials{" record holding every material up to the last in use,
  // in list order, and the first one unless it is as new; a read gives them
  // back on their indices. False when a write of the archive failed.
  bool Write(CArchive& archive) override;
  bool Read(CArchive& archive) override;
  const char* GetTypeName() override { return "Q47MATERIALS"; }

  // Throws for an index outside the list.
  CMaterial& operator[](int index);
  int size() const { return static_cast<int>(m_materials.size()); }
  // Appends default materials or drops the last ones; one always stays.
  void resize(int count);

 private:
  std::vector<CMaterial> m_materials;
};
