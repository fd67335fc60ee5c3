#pragma once

#include <string>

#include "graphics/entities/GraphicalEntity.h"

// The graphical part of the world's sky: a sky box of six face textures. Its
// record holds the six names only.
class CGraphicalSky : public CGraphicalEntity {
 public:
  // Face indices, in record order.
  enum Face { Front = 0, Back, Left, Right, Top, Bottom, FaceCount };

  CGraphicalSky();
  CGraphicalSky(const CGraphicalSky& other) = default;
  CGraphicalSky& operator=(const CGraphicalSky& other) = default;
  ~CGraphicalSky() override;

  uint32_t GetTypeId() const override { return CEntityType::Sky; }
  const char* GetTypeName() override { return "Q47SKY"; }
  // Empties the six names only.
  void Reset() override;
  bool Write(CArchive& archive) override;
  bool Read(CArchive& archive) override;

  // Index outside 0 to 5: "" and nothing stored.
  const std::string& GetFaceName(int face) const;
  void SetFaceName(int face, const std::string& name);

 private:
  std::string m_faces[FaceCount];
};
