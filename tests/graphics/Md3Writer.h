#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/ByteWriter.h"
#include "support/TestFiles.h"

// Writes a tiny Quake-3 model (MD3): one surface of one triangle in one
// frame, no tags and no shaders. Corners are in the file's own units (1/64
// of the loader's), in its own axes.
inline void WriteMd3(const std::string& path, const std::array<std::array<int16_t, 3>, 3>& corners) {
  const int32_t headerSize = 108, frameSize = 56, surfaceHeaderSize = 108;
  const int32_t vertices = 3, triangles = 1;
  const int32_t ofsTriangles = surfaceHeaderSize;
  const int32_t ofsShaders = ofsTriangles + triangles * 12;
  const int32_t ofsTexCoords = ofsShaders;
  const int32_t ofsVertices = ofsTexCoords + vertices * 8;
  const int32_t surfaceSize = ofsVertices + vertices * 8;
  const int32_t ofsSurfaces = headerSize + frameSize;

  TestSupport::ByteWriter out;

  // Header: frames, tags, surfaces, skins, then the offsets of the frames,
  // the tags, the surfaces and the end.
  out.Put("IDP3", 4);
  out.I32(15);
  out.Text("model", 64);
  out.I32(0);
  for (int32_t v : {1, 0, 1, 0, headerSize, ofsSurfaces, ofsSurfaces, ofsSurfaces + surfaceSize}) out.I32(v);
  // The one frame: its box, origin, radius and name.
  for (int i = 0; i < 10; ++i) out.F32(0.0f);
  out.Text("frame", 16);
  // The surface.
  out.Put("IDP3", 4);
  out.Text("surface", 64);
  out.I32(0);
  for (int32_t v : {1, 0, vertices, triangles, ofsTriangles, ofsShaders, ofsTexCoords, ofsVertices, surfaceSize})
    out.I32(v);
  for (int32_t index : {0, 1, 2}) out.I32(index);
  for (float st : {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f}) out.F32(st);
  for (const auto& corner : corners) {
    out.Put(corner.data(), 6);
    const uint8_t normal[2] = {0, 0};
    out.Put(normal, 2);
  }
  TestSupport::WriteFile(path, out.Bytes());
}
