#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/ByteWriter.h"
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

  TestSupport::ByteWriter out;

  out.Put("IDP2", 4);
  for (int32_t v : {8, 8, 8, frameSize, 0, vertices, texCoords, triangles, commands, frames, headerSize, ofsSt,
                    ofsTris, ofsFrames, ofsCommands, ofsEnd})
    out.I32(v);
  for (int16_t st : {0, 0, 8, 0, 0, 8}) out.I16(st);
  for (int16_t index : {0, 1, 2, 0, 1, 2}) out.I16(index);
  for (int32_t f = 0; f < frames; ++f) {
    for (float s : {1.0f, 1.0f, 1.0f}) out.F32(s);
    for (float t : {0.0f, 0.0f, 0.0f}) out.F32(t);
    out.Text(frameNames[f].c_str(), 16);
    const uint8_t corners[3][4] = {{static_cast<uint8_t>(f), 0, 0, 0}, {10, 0, 0, 0}, {0, 10, 0, 0}};
    out.Put(corners, sizeof(corners));
  }
  out.I32(0);
  TestSupport::WriteFile(path, out.Bytes());
}
