// Feeds arbitrary bytes, stored as a file, to the single-entity file readers:
// the type tag at the head of the file chooses the kind, as loading an entity
// file does. Records are read until the reader answers false, and whatever
// was read is written back. Every outcome but a CQ47Error is a fault.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "host/Q47Error.h"
#include "host/archive/AutoArchive.h"
#include "host/archive/TextArchive.h"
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

// Reads the file as an entity file of this kind; false when its tag is another.
bool ReadAs(CEntity& entity) {
  std::unique_ptr<CAutoArchive> archive;
  try {
    archive = std::make_unique<CAutoArchive>(InputPath(), false, entity.GetTypeName(), 1, nullptr);
  } catch (const CQ47Error&) {
    return false;
  }
  try {
    // Each record consumes at least its block name, so the loop ends with
    // the file.
    while (archive->IsOpen() && entity.Read(*archive)) {
    }
  } catch (const CQ47Error&) {
  }
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::FILE* file = std::fopen(InputPath().c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  std::unique_ptr<CEntity> entities[12];
  size_t count = 0;
  for (const EntityKindCase& kind : EntityKindCases()) entities[count++] = kind.make();
  entities[count++] = std::make_unique<CSky>();
  for (size_t i = 0; i < count; ++i) {
    if (!ReadAs(*entities[i])) continue;
    try {
      CTextArchive out(OutputPath(), true, entities[i]->GetTypeName(), 1010, nullptr);
      entities[i]->Write(out);
    } catch (const CQ47Error&) {
    }
    break;
  }
  return 0;
}
