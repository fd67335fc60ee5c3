#pragma once

#include "core/archive/Serializable.h"

// The version record that follows the type tag in every file. Every archive is
// one: its number is the version of its file.
class CVersion : public virtual CSerializable {
 public:
  explicit CVersion(unsigned int version);
  virtual ~CVersion();

  bool Write(CArchive& archive) override;
  bool Read(CArchive& archive) override;
  const char* GetTypeName() override;

 protected:
  unsigned int m_uVersion;
};
