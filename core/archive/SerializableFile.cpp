#include "core/archive/SerializableFile.h"

#include "core/archive/AutoArchive.h"
#include "core/archive/BinaryArchive.h"
#include "core/archive/Serializable.h"
#include "core/archive/TextArchive.h"
#include "core/LogManager.h"
#include "core/Q47Error.h"
#include "core/Utilities.h"
#include "platform/FileBeside.h"

bool LoadSerializableFile(CSerializable& object, std::string name, const char* defaultExtension) {
  if (!HasExtension(name)) name += defaultExtension;
  CAutoArchive archive(name, false, object.GetTypeName(), object.GetMinimumVersion(), nullptr);
  return object.Read(archive);
}

namespace {

// Written through the file made beside the old one, never opened by its name
// (Platform::CFileBeside says why); messages name the file saved.
template <typename ArchiveType>
bool WriteWholeFile(CSerializable& object, Platform::CFileBeside& file, const std::string& name) {
  ArchiveType archive(file.OpenStream(), name, object.GetTypeName(), object.GetVersion(), nullptr);
  bool written = archive.IsOpen() && object.Write(archive);
  return archive.Finish() && written;
}

}  // namespace

// A save must never cost the file it replaces: the record is written whole
// to a new file beside it (Platform::CFileBeside), which takes the old one's
// place, and what it was besides its bytes, only once every write succeeded.
// The record writers answer true whatever their writes did, so a file that
// could not be created or written is told apart here.
bool SaveSerializableFile(CSerializable& object, const std::string& name, bool text, std::string* problem) {
  if (name.empty()) return false;
  Platform::CFileBeside file;
  bool saved = false;
  std::string reason = "Error writing:" + name;
  if (file.Open(name)) {
    try {
      saved = text ? WriteWholeFile<CTextArchive>(object, file, name)
                   : WriteWholeFile<CBinaryArchive>(object, file, name);
    } catch (const CQ47Error& error) {
      reason = error.what();
    }
    if (saved && !file.Commit()) {
      reason = "Error writing:" + name + ", cannot replace the old file";
      saved = false;
    }
    if (saved) return true;
  }
  if (problem != nullptr)
    *problem = reason;
  else
    GetLogManagerInstance()->Write("%s", reason.c_str());
  return false;
}
