#pragma once

#include "graphics/entities/GraphicalSky.h"
#include "world/ManagedEntity.h"

// The world's sky: an entity whose graphical part holds the six face
// textures, shown only while enabled. Its record keeps the flag and the faces
// alone; the other entity fields are not saved.
class CSky final : public CManagedEntity<CGraphicalSky> {
 public:
  // Each constructor joins the frames last, once all of the sky stands; the
  // destructor leaves them first.
  CSky() { JoinFrames(); }
  CSky(const CSky& other) : CManagedEntity(other), enabled(other.enabled) { JoinFrames(); }
  CSky& operator=(const CSky& other) = default;
  ~CSky() override { CSky::Withdraw(); }

  // "Sky{" under the world lock. Unlike the kinds in maps, a wrong first
  // token is a format error.
  bool Write(CArchive& archive) override;
  bool Read(CArchive& archive) override;
  const char* GetTypeName() override { return "Q47SKY"; }

  // Read and set directly by the world and the script module; Clear keeps it.
  bool enabled = true;
};
