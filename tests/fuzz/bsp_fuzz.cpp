// Loads arbitrary bytes as a Quake-3 level, without a video driver and with
// the NULL driver (the first byte chooses), then walks the mesh it gives.
// A refusal is fine; a crash, a leak or reading outside the input is not.
#include <irrlicht.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "graphics/levels/BspLevelMesh.h"
#include "graphics/levels/BspMeshLoader.h"

using namespace irr;

namespace {
IrrlichtDevice* Device() {
  static IrrlichtDevice* device = [] {
    IrrlichtDevice* d = createDevice(video::EDT_NULL);
    d->getLogger()->setLogLevel(ELL_NONE);
    return d;
  }();
  return device;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The engine makes no file of no bytes.
  if (size < 2) return 0;
  bool withDriver = data[0] & 1;
  std::vector<uint8_t> bytes(data + 1, data + size);
  IrrlichtDevice* device = Device();
  io::IReadFile* file = device->getFileSystem()->createMemoryReadFile(bytes.data(), s32(bytes.size()), "fuzz.bsp");
  CBspMeshLoader* loader = new CBspMeshLoader(withDriver ? device : nullptr);
  scene::IAnimatedMesh* mesh = loader->createMesh(file);
  if (mesh) {
    scene::IMesh* level = mesh->getMesh(1);
    for (u32 b = 0; b < level->getMeshBufferCount(); ++b) {
      const scene::IMeshBuffer* buffer = level->getMeshBuffer(b);
      const u16* indices = buffer->getIndices();
      for (u32 i = 0; i < buffer->getIndexCount(); ++i) {
        if (indices[i] >= buffer->getVertexCount()) __builtin_trap();
      }
    }
    static_cast<CBspLevelMesh*>(mesh)->GetLights().size();
    mesh->drop();
  }
  loader->drop();
  file->drop();
  if (withDriver) device->getVideoDriver()->removeAllTextures();
  return 0;
}
