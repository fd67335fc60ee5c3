#pragma once

#include <string>

#include "core/DataBag.h"

// The application's options document: a data bag of texts keyed
// "[section][key]", stored in ".q47cfg" files.
class COptions : public CDataBag {
 public:
  COptions() = default;
  COptions(const COptions&) = default;
  COptions& operator=(const COptions&) = default;
  virtual ~COptions() = default;

  bool Write(CArchive& archive) override;
  bool Read(CArchive& archive) override;
  unsigned int GetVersion() override { return 1010; }
  unsigned int GetMinimumVersion() override { return 1; }
  const char* GetTypeName() override { return "Q47OPTIONS"; }

  // Adds ".q47cfg" when the name has no extension; entries read are merged
  // into the document.
  bool Load(const std::string& name);
  // Writes under exactly the given name, as text or binary.
  bool Save(const std::string& name, bool text);
};
