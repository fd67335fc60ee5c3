#pragma once

#include <string>

#include "SoundFixtures.h"
#include "host/ArchiveTestSupport.h"
#include "support/ScratchFolder.h"
#include "support/TestFiles.h"

// Generated sound files live in the test program's scratch folder.
inline std::string SoundTempPath(const std::string& name) { return TestSupport::ScratchPath(name); }

inline std::string ReadBytes(const std::string& path) { return TestSupport::ReadFile(path); }

// Writes the bytes under the name in the scratch folder; answers the path.
inline std::string SoundFile(const std::string& name, const std::string& bytes) {
  const std::string path = SoundTempPath(name);
  TestSupport::WriteFile(path, bytes);
  return path;
}
