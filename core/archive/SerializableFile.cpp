#include "core/archive/SerializableFile.h"

#include "core/archive/AutoArchive.h"
#include "core/archive/BinaryArchive.h"
#include "core/archive/Serializable.h"
#include "core/archive/TextArchive.h"
#include "core/LogManager.h"
#include "core/Q47Error.h"
#include "core/Utilities.h"
#include "platform/FileSystem.h"

#include <cstdio>

bool LoadSerializableFile(CSerializable& object, std::string name, const char* defaultExtension) {
  if (!HasExtension(name)) name += defaultExtension;
  CAutoArchive archive(name, false, object.GetTypeName(), object.GetMinimumVersion(), nullptr);
  return object.Read(archive);
}

namespace {

template <typename ArchiveType>
bool WriteWholeFile(CSerializable& object, const std::string& name) {
  ArchiveType archive(name, true, object.GetTypeName(), object.GetVersion(), nullptr);
  bool written = archive.IsOpen() && object.Write(archive);
  return archive.Finish() && written;
}

}  // namespace

// A save must never cost the file it replaces: the record is written whole
// to a new file beside it (a rename does not cross folders), which takes the
// old one's place only once every write succeeded. The new file's name is
// one that nothing held, so that whatever else stands beside the file (a
// folder, another save's file) is left alone. The record writers answer true
// whatever their writes did, so a file that could not be created or written
// is told apart here.
bool SaveSerializableFile(CSerializable& object, const std::string& name, bool text, std::string* problem) {
  if (name.empty()) return false;
  std::string temporary;
  bool saved = false;
  std::string reason = "Error writing:" + name;
  if (Platform::CreateFileBeside(name, temporary)) {
    // The new file goes however the save ends, out of memory too: each one
    // left behind would hold one of the names a save of this file may use,
    // until none is left. Its name is already the system's, so removing it
    // needs no memory.
    try {
      try {
        saved = text ? WriteWholeFile<CTextArchive>(object, temporary)
                     : WriteWholeFile<CBinaryArchive>(object, temporary);
      } catch (const CQ47Error& error) {
        reason = error.what();
      }
      if (saved && std::rename(temporary.c_str(), name.c_str()) != 0) {
        reason = "Error writing:" + name + ", cannot replace the old file";
        saved = false;
      }
    } catch (...) {
      std::remove(temporary.c_str());
      throw;
    }
    if (saved) return true;
    std::remove(temporary.c_str());
  }
  if (problem != nullptr)
    *problem = reason;
  else
    GetLogManagerInstance()->Write("%s", reason.c_str());
  return false;
}
