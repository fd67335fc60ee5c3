#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Writes small Quake-3 level files for the loader's tests: the lumps the
// loader reads, in the published record layouts, with any lump entry of the
// header replaceable to make damaged files.
struct BspVertexSpec {
  float position[3] = {0, 0, 0};
  float texture[2] = {0, 0};
  float lightmap[2] = {0, 0};
  float normal[3] = {0, 0, 1};
  uint8_t color[4] = {255, 255, 255, 255};
};

struct BspFaceSpec {
  int32_t texture = 0;
  int32_t type = 1;  // 1 polygon, 2 patch
  int32_t firstVertex = 0;
  int32_t vertexCount = 0;
  int32_t firstMeshVertex = 0;
  int32_t meshVertexCount = 0;
  int32_t lightmap = -1;
  int32_t patchWidth = 0;
  int32_t patchHeight = 0;
};

// A brush model: the level's world is model 0, its faces in one range.
struct BspModelSpec {
  float mins[3] = {0, 0, 0};
  float maxs[3] = {0, 0, 0};
  int32_t firstFace = 0;
  int32_t faceCount = 0;
};

struct BspSpec {
  std::string magic = "IBSP";
  int32_t version = 46;
  std::string entities;
  std::vector<std::string> textures;  // names; up to 64 bytes each
  int lightmapCount = 0;              // each filled by LightmapTexel
  std::vector<BspVertexSpec> vertices;
  std::vector<int32_t> meshVertices;
  std::vector<BspFaceSpec> faces;
  std::vector<BspModelSpec> models;
  std::map<int, std::pair<int32_t, int32_t>> lumps;  // lump -> (offset, length) written instead
};

std::string BuildBsp(const BspSpec& spec);

// Red, green and blue of a texel of the test lightmaps.
void LightmapTexel(int lightmap, int x, int y, uint8_t rgb[3]);
