/*
 * Reads and writes the options through the data bag's record, and hands named files to the shared
 * load and save helpers.
 */
#include "host/app/Options.h"

#include "core/archive/SerializableFile.h"

bool COptions::Write(CArchive& archive) {
  CDataBag::Write(archive);
  return true;
}

bool COptions::Read(CArchive& archive) {
  ReadWhole(archive);
  return true;
}

bool COptions::Load(const std::string& name) { return LoadSerializableFile(*this, name, ".q47cfg"); }

bool COptions::Save(const std::string& name, bool text) { return SaveSerializableFile(*this, name, text); }
