#pragma once

#include <irrlicht.h>

// The scene manager's loader of Quake-3 levels (".bsp"), building a
// CBspLevelMesh with the device's file system, video driver and scene
// manager.
class CBspMeshLoader : public irr::scene::IMeshLoader {
 public:
  // The device is not held: the loader lives inside its scene manager.
  explicit CBspMeshLoader(irr::IrrlichtDevice* device) : m_device(device) {}

  // Exactly the extension ".bsp", compared case-sensitively.
  bool isALoadableFileExtension(const irr::io::path& fileName) const override { return IsLevelFileName(fileName); }
  static bool IsLevelFileName(const irr::io::path& fileName);
  // None when the level cannot be loaded; never throws into the engine.
  irr::scene::IAnimatedMesh* createMesh(irr::io::IReadFile* file) override;

 private:
  irr::IrrlichtDevice* m_device;
};
