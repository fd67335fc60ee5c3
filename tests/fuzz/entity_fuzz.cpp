// Feeds arbitrary bytes, stored as a file, to the single-entity file readers:
// the type tag at the head of the file chooses the kind, as loading an entity
// file does. Records are read until the reader answers false, and whatever
// was read is written back. Every outcome but a CQ47Error is a fault.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "core/Q47Error.h"
#include "core/archive/AutoArchive.h"
#include "core/archive/TextArchive.h"
#include "tests/fuzz/FuzzScratchFile.h"
#include "tests/world/EntityKindCases.h"
#include "world/Sky.h"

namespace {
const std::string& InputPath() {
  static const CFuzzScratchFile file("entity_fuzz");
  return file.path;
}
const std::string& OutputPath() {
  static const CFuzzScratchFile file("entity_fuzz_out");
  return file.path;
}

// Opens the file as an entity file of the tag; null when its tag is another.
std::unique_ptr<CAutoArchive> Open(const char* typeTag) {
  try {
    return std::make_unique<CAutoArchive>(InputPath(), false, typeTag, 1, nullptr);
  } catch (const CQ47Error&) {
    return nullptr;
  }
}

void ReadAndWriteBack(CEntity& entity, CArchive& archive) {
  try {
    // Each record consumes at least its block name, so the loop ends with
    // the file.
    while (archive.IsOpen() && entity.Read(archive)) {
    }
  } catch (const CQ47Error&) {
  }
  try {
    CTextArchive out(OutputPath(), true, entity.GetTypeName(), 1010, nullptr);
    entity.Write(out);
  } catch (const CQ47Error&) {
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::FILE* file = std::fopen(InputPath().c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  for (const EntityKindCase& kind : EntityKindCases()) {
    if (std::unique_ptr<CAutoArchive> archive = Open(kind.typeTag)) {
      ReadAndWriteBack(*kind.make(), *archive);
      return 0;
    }
  }
  if (std::unique_ptr<CAutoArchive> archive = Open("Q47SKY")) {
    CSky sky;
    ReadAndWriteBack(sky, *archive);
  }
  return 0;
}
