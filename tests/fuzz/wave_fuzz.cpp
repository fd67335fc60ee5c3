// Feeds arbitrary bytes to the WAVE reader as a file: opened for streaming and
// read piece by piece, then loaded whole. Nothing may be read past the data
// chunk or the file, and nothing may stay held after a refusal.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "sound/WaveFile.h"
#include "tests/fuzz/FuzzScratchFile.h"

namespace {
const std::string& InputPath() {
  static const CFuzzScratchFile file("wave_fuzz");
  return file.path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = InputPath();
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return 0;
  std::fwrite(data, 1, size, out);
  std::fclose(out);

  CWaveFile stream;
  if (stream.OpenStream(path.c_str())) {
    // The size is what the data chunk claims; a stream of a file cut short
    // hands out only what the file holds.
    std::vector<char> buffer(997);
    size_t total = 0;
    stream.Seek(0);
    for (size_t got; (got = stream.Read(buffer.data(), buffer.size())) > 0;) total += got;
    if (total > stream.GetSize() || total > size) std::abort();
    stream.Seek(stream.GetSize() / 2);
    stream.Read(buffer.data(), buffer.size());
    stream.GetALFormat([](const char*) { return 1; });
  } else if (stream.IsOpen()) {
    std::abort();
  }

  CWaveFile whole;
  if (whole.Load(path.c_str())) {
    if (!whole.GetData() || whole.GetSize() > size) std::abort();
  } else if (whole.IsOpen() || whole.GetData()) {
    std::abort();
  }
  return 0;
}
