#pragma once

#include <string>

#include "core/archive/Serializable.h"

// One keyed string line, such as an entity's "-Name" or "-Script". Its owner
// sets and reads the value directly.
class CText : public CSerializable {
 public:
  explicit CText(const char* key);
  CText(const CText& other);
  virtual ~CText();

  bool Write(CArchive& archive) override;
  bool Read(CArchive& archive) override;
  const char* GetTypeName() override;

  std::string m_key;
  std::string m_value;
};
