#pragma once

#include "core/archive/Serializable.h"
#include "core/Color.h"

// The world's fog record: linear fog of a colour between two distances. Its
// users apply it; start and end both 0 (the default) switch nothing on.
// Scripts change the fields directly.
class CFog : public CSerializable {
 public:
  CFog() = default;
  virtual ~CFog() = default;

  // "Fog{" with "-Start", "-End" and "-Color", under the world lock.
  bool Write(CArchive& archive) override;
  bool Read(CArchive& archive) override;
  const char* GetTypeName() override { return "Q47FOG"; }

  CColorValue color{0, 0, 0, 0, "-Color"};
  float start = 0.0f;
  float end = 0.0f;
};
