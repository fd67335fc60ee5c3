#pragma once

#include <string>

#include "core/archive/Serializable.h"

// A light's type with the names scripts and world files use: 1 point (the
// default), 2 spot, 3 directional, 0 "null" for anything unknown.
class CLightType : public CSerializable {
 public:
  static constexpr int None = 0;
  static constexpr int Point = 1;
  static constexpr int Spot = 2;
  static constexpr int Directional = 3;

  explicit CLightType(int type = Point) : m_type(type) {}
  CLightType(const CLightType& other) = default;
  CLightType& operator=(const CLightType& other) = default;
  virtual ~CLightType() = default;

  std::string ToString() const;
  // Exact, case-sensitive names; anything else gives 0.
  void FromString(const std::string& name);
  int GetType() const { return m_type; }
  void SetType(int type) { m_type = type; }

  // One "-Type" line with the name.
  bool Write(CArchive& archive) override;
  bool Read(CArchive& archive) override;
  const char* GetTypeName() override { return "Q47LIGHTTYPE"; }

 private:
  int m_type;
};
