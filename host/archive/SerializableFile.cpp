#include "host/archive/SerializableFile.h"

#include "host/archive/AutoArchive.h"
#include "host/archive/BinaryArchive.h"
#include "host/archive/Serializable.h"
#include "host/archive/TextArchive.h"
#include "host/Utilities.h"

bool LoadSerializableFile(CSerializable& object, std::string name, const char* defaultExtension) {
  if (!HasExtension(name)) name += defaultExtension;
  CAutoArchive archive(name, false, object.GetTypeName(), object.GetMinimumVersion(), nullptr);
  return object.Read(archive);
}

// The record writers answer true whatever their writes did, so a file that
// could not be created is told apart here: it is a failed save.
bool SaveSerializableFile(CSerializable& object, const std::string& name, bool text) {
  if (text) {
    CTextArchive archive(name, true, object.GetTypeName(), object.GetVersion(), nullptr);
    return archive.IsOpen() && object.Write(archive);
  }
  CBinaryArchive archive(name, true, object.GetTypeName(), object.GetVersion(), nullptr);
  return archive.IsOpen() && object.Write(archive);
}
