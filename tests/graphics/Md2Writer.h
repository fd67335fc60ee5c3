#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/TestFiles.h"

// Writes a tiny MD2 model for the animation tests: one triangle and frames
// whose names ("stand1", "run2" ...) give the named animations, each frame
// moving the triangle's first corner by its index along x.
inline void WriteMd2(const std::string& path, const std::vector<std::string>& frameNames) {
  const int32_t vertices = 3, texCoords = 3, triangles = 1, commands = 1;
  const int32_t frameSize = 40 + 4 * vertices;
  const int32_t frames = static_cast<int32_t>(frameNames.size());
  const int32_t headerSize = 68;
  const int32_t ofsSt = headerSize;
  const int32_t ofsTris = ofsSt + texCoords * 4;
  const int32_t ofsFrames = ofsTris + triangles * 12;
  const int32_t ofsCommands = ofsFrames + frames * frameSize;
  const int32_t ofsEnd = ofsCommands + commands * 4;

  std::vector<char> bytes;
  auto put = [&](const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    bytes.insert(bytes.end(), p, p + size);
  };
  auto i32 = [&](int32_t v) { put(&v, 4); };
  auto i16 = [&](int16_t v) { put(&v, 2); };
  auto f32 = [&](float v) { put(&v, 4); };

  put("IDP2", 4);
  for (int32_t v : {8, 8, 8, frameSize, 0, vertices, texCoords, triangles, commands, frames, headerSize, ofsSt,
                    ofsTris, ofsFrames, ofsCommands, ofsEnd})
    i32(v);
  for (int16_t st : {0, 0, 8, 0, 0, 8}) i16(st);
  for (int16_t index : {0, 1, 2, 0, 1, 2}) i16(index);
  for (int32_t f = 0; f < frames; ++f) {
    for (float s : {1.0f, 1.0f, 1.0f}) f32(s);
    for (float t : {0.0f, 0.0f, 0.0f}) f32(t);
    char name[16] = {};
    std::strncpy(name, frameNames[f].c_str(), sizeof(name) - 1);
    put(name, sizeof(name));
    const uint8_t corners[3][4] = {{static_cast<uint8_t>(f), 0, 0, 0}, {10, 0, 0, 0}, {0, 10, 0, 0}};
    put(corners, sizeof(corners));
  }
  i32(0);
  TestSupport::WriteFile(path, std::string(bytes.begin(), bytes.end()));
}
