#pragma once

#include <irrlicht.h>

#include <string>

class CModelFileCache;

// How the graphics engine reaches the level loader.

// Registers a level loader with the device's scene manager, which owns it
// from then on.
void RegisterLevelLoader(irr::IrrlichtDevice* device);

// The mesh of the file at `path` (already resolved through the search paths).
// A name the level loader accepts is loaded by it alone and kept in the scene
// manager's mesh cache under that name: a level it refuses gives none, and
// never reaches the 3D engine's own loaders. Other names go to the scene
// manager.
irr::scene::IAnimatedMesh* LoadSceneMesh(irr::IrrlichtDevice* device, const irr::io::path& path);

// The mesh of a name as the engine's mesh lookup finds it: the file of
// exactly that name when there is one, else the first found through the
// search paths (remembered in `files`), loaded by LoadSceneMesh; none when no
// file is found. The caller holds the graphics lock.
irr::scene::IAnimatedMesh* GetSceneMesh(irr::IrrlichtDevice* device, CModelFileCache& files,
                                        const std::string& name);
