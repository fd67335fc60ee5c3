// Opens arbitrary bytes as an AVI file and asks for frames at a few times:
// the start, the middle, the last millisecond, the duration itself and one
// taken from the input. Every outcome but frames or a CQ47Error is a fault.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "graphics/video/AVIStreamReader.h"
#include "core/Q47Error.h"
#include "tests/fuzz/FuzzScratchFile.h"

namespace {
const std::string& InputPath() {
  static const CFuzzScratchFile file("avi_fuzz");
  return file.path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(InputPath().c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  try {
    CAVIStreamReader reader(InputPath());
    uint32_t width, height;
    reader.GetDimensions(width, height);
    int bytes = reader.GetColorFormat() == 0 ? 2 : reader.GetColorFormat() == 2 ? 3 : 4;
    uint32_t total = reader.GetTotalTime();
    uint32_t fromInput = 0;
    if (size >= 4) std::memcpy(&fromInput, data + size - 4, 4);
    for (uint32_t time : {0u, total / 2, total - 1, total, fromInput}) {
      try {
        const uint8_t* rows = static_cast<const uint8_t*>(reader.getFrameData(time));
        // Touch the whole frame, so that a frame shorter than its size shows.
        uint32_t sum = 0;
        for (size_t i = 0; i < size_t(width) * height * bytes; ++i) sum += rows[i];
        asm volatile("" : : "r"(sum));
      } catch (const CQ47Error&) {
      }
    }
    reader.Close();
  } catch (const CQ47Error&) {
  }
  return 0;
}
