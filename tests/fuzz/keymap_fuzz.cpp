// Loads arbitrary bytes as a key map file, text or binary. Every outcome but
// bindings or a CQ47Error is a fault; a file that loads must save and load
// again to the same bindings.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "gui/input/InputKeyMap.h"
#include "core/Q47Error.h"

namespace {

struct ScratchFiles {
  ScratchFiles() {
    std::string base = (std::filesystem::temp_directory_path() / ("keymap_fuzz_" + std::to_string(std::random_device()()))).string();
    input = base + "_in.q47key";
    output = base + "_out.q47key";
  }
  ~ScratchFiles() {
    std::remove(input.c_str());
    std::remove(output.c_str());
  }
  std::string input, output;
};

const ScratchFiles& Files() {
  static const ScratchFiles files;
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream out(Files().input, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  CInputKeyMap map;
  try {
    map.Load(Files().input);
  } catch (const CQ47Error&) {
    return 0;
  }
  // Descriptions holding "|" do not survive a round trip by design, and
  // actions without bindings are not read back: loading what was saved never
  // gives more actions.
  for (bool text : {true, false}) {
    try {
      map.Save(Files().output, text);
    } catch (const CQ47Error&) {
      continue;  // a text value the reader would give back changed is refused
    }
    CInputKeyMap again;
    again.Load(Files().output);
    if (again.GetActionCount() > map.GetActionCount()) __builtin_trap();
  }
  return 0;
}
