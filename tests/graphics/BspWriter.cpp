/*
 * Assembles a level image in memory from a BspSpec: BuildBsp first fills seventeen lump strings,
 * then writes the magic, the version and seventeen offset and length pairs, and appends the lumps
 * in index order. Numbers go out through BspPut32 with the lowest byte first, floats by their bit
 * pattern, so the bytes do not depend on the host's byte order.
 */
#include "BspWriter.h"

#include <cstring>

namespace {

void BspPut32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(char(v >> (8 * i)));
}
void PutFloat(std::string& s, float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  BspPut32(s, v);
}

}  // namespace

void LightmapTexel(int lightmap, int x, int y, uint8_t rgb[3]) {
  // Values wrap at 256: lightmap 6 at x 20 gives 260, stored as 4.
  rgb[0] = uint8_t(lightmap * 40 + x);
  rgb[1] = uint8_t(y * 2);
  rgb[2] = uint8_t(x ^ y);
}

std::string BuildBsp(const BspSpec& spec) {
  std::string lumps[17];
  lumps[0] = spec.entities;
  for (const std::string& name : spec.textures) {
    std::string record = name.substr(0, 64);
    record.resize(64, '\0');
    BspPut32(record, 0x11223344);  // flags: right behind a 64-byte name
    BspPut32(record, 1);
    lumps[1] += record;
  }
  for (const BspModelSpec& m : spec.models) {
    for (float f : m.mins) PutFloat(lumps[7], f);
    for (float f : m.maxs) PutFloat(lumps[7], f);
    for (int32_t v : {m.firstFace, m.faceCount, 0, 0}) BspPut32(lumps[7], uint32_t(v));
  }
  for (const BspVertexSpec& v : spec.vertices) {
    for (float f : v.position) PutFloat(lumps[10], f);
    for (float f : v.texture) PutFloat(lumps[10], f);
    for (float f : v.lightmap) PutFloat(lumps[10], f);
    for (float f : v.normal) PutFloat(lumps[10], f);
    lumps[10].append(reinterpret_cast<const char*>(v.color), 4);
  }
  for (int32_t m : spec.meshVertices) BspPut32(lumps[11], uint32_t(m));
  for (const BspFaceSpec& f : spec.faces) {
    std::string r;
    for (int32_t v : {f.texture, -1, f.type, f.firstVertex, f.vertexCount, f.firstMeshVertex, f.meshVertexCount,
                      f.lightmap}) {
      BspPut32(r, uint32_t(v));
    }
    // The eight integers take 32 bytes; zeros fill up to 96, so the patch sizes land at offsets 96
    // and 100 of a 104-byte record.
    r.resize(96, '\0');
    BspPut32(r, uint32_t(f.patchWidth));
    BspPut32(r, uint32_t(f.patchHeight));
    lumps[13] += r;
  }
  for (int l = 0; l < spec.lightmapCount; ++l) {
    for (int y = 0; y < 128; ++y) {
      for (int x = 0; x < 128; ++x) {
        uint8_t rgb[3];
        LightmapTexel(l, x, y, rgb);
        lumps[14].append(reinterpret_cast<const char*>(rgb), 3);
      }
    }
  }

  std::string file = spec.magic;
  BspPut32(file, uint32_t(spec.version));
  std::string body;
  // The body starts at 144, which holds while the magic has four bytes.
  uint32_t offset = 8 + 17 * 8;
  for (int i = 0; i < 17; ++i) {
    auto override = spec.lumps.find(i);
    // An override changes the header entry alone; the lump's bytes are still appended, so later
    // offsets stay right.
    if (override != spec.lumps.end()) {
      BspPut32(file, uint32_t(override->second.first));
      BspPut32(file, uint32_t(override->second.second));
    } else {
      BspPut32(file, offset + uint32_t(body.size()));
      BspPut32(file, uint32_t(lumps[i].size()));
    }
    body += lumps[i];
  }
  return file + body;
}
