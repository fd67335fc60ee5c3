#pragma once

#include <memory>
#include <string>

#include "core/archive/AutoArchive.h"
#include "core/archive/BinaryArchive.h"
#include "core/archive/SerializableFile.h"
#include "core/archive/TextArchive.h"

// Writes the object into a new file of either form under its own type tag,
// as single-entity files are saved; or, with a token to follow it (the end of
// its list), through an archive of the test's own.
template <class T>
bool SaveRecordFile(T& object, const std::string& path, bool text, const char* after = nullptr) {
  if (!after) return SaveSerializableFile(object, path, text);
  std::unique_ptr<CArchive> out;
  if (text)
    out.reset(new CTextArchive(path, true, object.GetTypeName(), 1010, nullptr));
  else
    out.reset(new CBinaryArchive(path, true, object.GetTypeName(), 1010, nullptr));
  const bool written = object.Write(*out);
  out->Write(after);
  return written;
}

// Reads the object back from a file of either form.
template <class T>
bool LoadRecordFile(T& object, const std::string& path) {
  return LoadSerializableFile(object, path, "");
}
