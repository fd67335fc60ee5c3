#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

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

  std::vector<char> bytes;
  auto put = [&](const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    bytes.insert(bytes.end(), p, p + size);
  };
  auto i32 = [&](int32_t v) { put(&v, 4); };
  auto f32 = [&](float v) { put(&v, 4); };
  auto name = [&](const char* text) {
    char field[64] = {};
    std::strncpy(field, text, sizeof(field) - 1);
    put(field, sizeof(field));
  };

  // Header: frames, tags, surfaces, skins, then the offsets of the frames,
  // the tags, the surfaces and the end.
  put("IDP3", 4);
  i32(15);
  name("model");
  i32(0);
  for (int32_t v : {1, 0, 1, 0, headerSize, ofsSurfaces, ofsSurfaces, ofsSurfaces + surfaceSize}) i32(v);
  // The one frame: its box, origin, radius and name.
  for (int i = 0; i < 10; ++i) f32(0.0f);
  char frameName[16] = "frame";
  put(frameName, sizeof(frameName));
  // The surface.
  put("IDP3", 4);
  name("surface");
  i32(0);
  for (int32_t v : {1, 0, vertices, triangles, ofsTriangles, ofsShaders, ofsTexCoords, ofsVertices, surfaceSize})
    i32(v);
  for (int32_t index : {0, 1, 2}) i32(index);
  for (float st : {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f}) f32(st);
  for (const auto& corner : corners) {
    put(corner.data(), 6);
    const uint8_t normal[2] = {0, 0};
    put(normal, 2);
  }
  TestSupport::WriteFile(path, std::string(bytes.begin(), bytes.end()));
}
