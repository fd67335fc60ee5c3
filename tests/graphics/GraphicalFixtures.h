#pragma once

#include <irrlicht.h>

#include <fstream>
#include <sstream>
#include <string>

#include "GraphicsTestSupport.h"
#include "core/archive/Serializable.h"
#include "core/archive/TextArchive.h"

namespace GraphicsTest {

// A cube of edge 2 around the origin, as an OBJ file.
inline std::string WriteObjCube(const std::string& name = "cube.obj") {
  const std::string path = ScratchPath(name);
  std::ofstream out(path);
  out << "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
         "f 1 2 3\nf 1 3 4\nf 5 7 6\nf 5 8 7\nf 1 5 6\nf 1 6 2\n"
         "f 4 3 7\nf 4 7 8\nf 2 6 7\nf 2 7 3\nf 1 4 8\nf 1 8 5\n";
  return path;
}

// A size × size grey-level heightmap (a ramp along x), written by the
// driver's image writer.
inline std::string WriteHeightmap(irr::video::IVideoDriver* driver, unsigned size = 17,
                                  const std::string& name = "height.bmp") {
  using namespace irr;
  const std::string path = ScratchPath(name);
  video::IImage* image = driver->createImage(video::ECF_R8G8B8, core::dimension2d<u32>(size, size));
  for (u32 y = 0; y < size; ++y)
    for (u32 x = 0; x < size; ++x) {
      const u32 level = x * 255 / (size > 1 ? size - 1 : 1);
      image->setPixel(x, y, video::SColor(255, level, level, level));
    }
  driver->writeImageToFile(image, path.c_str());
  image->drop();
  return path;
}

// A mesh of `count` one-triangle buffers, so that its node has that many
// materials.
inline irr::scene::IMesh* MakeMeshWithMaterials(unsigned count) {
  using namespace irr;
  scene::SMesh* mesh = new scene::SMesh();
  for (unsigned i = 0; i < count; ++i) {
    scene::SMeshBuffer* buffer = new scene::SMeshBuffer();
    buffer->Vertices.push_back(video::S3DVertex(0, 0, 0, 0, 0, 1, video::SColor(255, 255, 255, 255), 0, 0));
    buffer->Vertices.push_back(video::S3DVertex(1, 0, 0, 0, 0, 1, video::SColor(255, 255, 255, 255), 1, 0));
    buffer->Vertices.push_back(video::S3DVertex(0, 1, 0, 0, 0, 1, video::SColor(255, 255, 255, 255), 0, 1));
    for (u16 index : {0, 1, 2}) buffer->Indices.push_back(index);
    buffer->recalculateBoundingBox();
    mesh->addMeshBuffer(buffer);
    buffer->drop();
  }
  mesh->recalculateBoundingBox();
  return mesh;
}

// The text of an object's record as a text archive of `version` writes it.
inline std::string SaveRecord(CSerializable& object, unsigned version = 1010) {
  const std::string path = ScratchPath("record_out.txt");
  {
    CTextArchive archive(path, true, "Q47TEST", version, nullptr);
    EXPECT_TRUE(object.Write(archive));
  }
  const std::string text = TestSupport::ReadFile(path);
  return text.substr(text.find("}") + 1);
}

// Reads a record written by hand (or by SaveRecord) after a header of `version`.
inline void LoadRecord(CSerializable& object, const std::string& record, unsigned version = 1010) {
  const std::string path = ScratchPath("record_in.txt");
  std::ofstream(path) << "Q47TEST\nVersion{\n-Version " << version << "\n}\n" << record;
  CTextArchive archive(path, false, "Q47TEST", 1, nullptr);
  EXPECT_TRUE(object.Read(archive));
}

// The record's tokens, one blank apart: layout is the archive's business.
inline std::string Tokens(const std::string& text) {
  std::istringstream in(text);
  std::string token, result;
  while (in >> token) result += (result.empty() ? "" : " ") + token;
  return result;
}

// The graphical part's common keys of a new part.
inline const char* BaseRecord() {
  return "-FogEnabled 0\n-LightingEnabled 0\n-Visible 1\nMaterials{\n}\n-Model \"\"\n";
}

}  // namespace GraphicsTest
