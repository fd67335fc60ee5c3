// Feeds arbitrary bytes, stored as a file, to the "PhysicsTypes{" reader of
// the physics engine, then re-creates the joints read and steps the world.
// Every outcome but a CQ47Error is a fault.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "core/archive/AutoArchive.h"
#include "core/Q47Error.h"
#include "physics/PhysicsEngine.h"
#include "core/threads/CriticalSection.h"
#include "world/WorldLock.h"
#include "tests/fuzz/FuzzScratchFile.h"

namespace {
const std::string& InputPath() {
  static const CFuzzScratchFile file("physics_record_fuzz");
  return file.path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CPhysicsEngine* engine = GetPhysicsEngineInstance();
  if (!engine->GetWorld()) engine->Init(0, 0, 0.6f, 0.5f, 0.0f, 0.0f, 1000.0f, false, 100, 0, true);
  {
    std::FILE* file = std::fopen(InputPath().c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  try {
    CAutoArchive archive(InputPath(), false, "Q47PHYSICSENGINE", 1, nullptr);
    engine->Read(archive);
  } catch (const CQ47Error&) {
  }
  // Joints look their entities up in the world, whose lock comes first.
  try {
    CScopedLock world(GetWorldLock());
    engine->RecreateAllJoints();
  } catch (const CQ47Error&) {
  }
  engine->Step(10);
  engine->DestroyAllJoints();
  engine->DeleteAllTypes(true);
  return 0;
}
