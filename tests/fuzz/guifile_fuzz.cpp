// Loads arbitrary bytes as a ".q47gui" file, text or binary, into the GUI of
// a null device made once; the GUI is cleared before every input. Every
// outcome but a GUI or a CQ47Error is a fault, and saving what loaded
// answers without throwing. The null device draws nothing, so controls are
// checked to lie where the software renderer can draw them: positions far
// enough out make its integer sums wrap and its image copies run wild.
#include <irrlicht.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "graphics/GraphicsEngine.h"
#include "gui/GuiManager.h"
#include "core/Q47Error.h"

namespace {

struct Scratch {
  Scratch() {
    const std::string base =
        (std::filesystem::temp_directory_path() / ("guifile_fuzz_" + std::to_string(std::random_device()()))).string();
    input = base + "_in.q47gui";
    output = base + "_out.q47gui";
    GetGraphicsEngineInstance()->Init("NULL", 640, 480, false, 16, false, false, false, 60, true);
  }
  ~Scratch() {
    std::remove(input.c_str());
    std::remove(output.c_str());
  }
  std::string input, output;
};

Scratch& Files() {
  static Scratch scratch;
  return scratch;
}

// Held positions nest: a far control inside far parents stays far below the
// integers' end all the same.
const irr::s32 kDrawable = 1 << 28;

void CheckDrawable(irr::gui::IGUIElement* element) {
  const irr::core::rect<irr::s32>& box = element->getAbsolutePosition();
  for (irr::s32 value : {box.UpperLeftCorner.X, box.UpperLeftCorner.Y, box.LowerRightCorner.X, box.LowerRightCorner.Y})
    if (value > kDrawable || value < -kDrawable) std::abort();
  for (irr::gui::IGUIElement* child : element->getChildren()) CheckDrawable(child);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Scratch& files = Files();
  {
    std::ofstream out(files.input, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  CGuiManager& gui = GetGraphicsEngineInstance()->GetGuiManager();
  gui.Clear();
  bool loaded = false;
  try {
    loaded = gui.Load(files.input);
  } catch (const CQ47Error&) {
  }
  // Records read before a failure stay, so they are checked too.
  if (irr::gui::IGUIElement* root = gui.GetGuiParent()) CheckDrawable(root);
  if (loaded) gui.Save(files.output, size % 2 == 0);
  return 0;
}
