#pragma once

#include <memory>
#include <string>

#include "host/archive/AutoArchive.h"
#include "host/archive/BinaryArchive.h"
#include "host/archive/TextArchive.h"

// Writes the object into a new file of either form under its own type tag,
// then the token that ends its list when there is one.
template <class T>
bool SaveRecordFile(T& object, const std::string& path, bool text, const char* after = nullptr) {
  std::unique_ptr<CArchive> out;
  if (text)
    out.reset(new CTextArchive(path, true, object.GetTypeName(), 1010, nullptr));
  else
    out.reset(new CBinaryArchive(path, true, object.GetTypeName(), 1010, nullptr));
  const bool written = object.Write(*out);
  if (after) out->Write(after);
  return written;
}

// Reads the object back from a file of either form.
template <class T>
bool LoadRecordFile(T& object, const std::string& path) {
  CAutoArchive in(path, false, object.GetTypeName(), 1, nullptr);
  return object.Read(in);
}
