/*
 * Loads a Quake-3 level into lightmapped triangle buffers and a list of lights. loadFile runs the
 * steps in a fixed order: header, lumps into plain arrays, constructMesh, loadTextures when there
 * is a driver, then AssembleMesh. Faces are grouped by their pair of lightmap and texture, and
 * polygons and curved patches both write their vertices through Append and Reserve. Textures have
 * to be set before AssembleMesh, which uses them to decide what to keep and then empties the
 * groups. In the slot numbers 0 means none, so slot n stands for index n - 1.
 */
#include "graphics/levels/BspLevelMesh.h"
#include "graphics/textures/HostTextures.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "graphics/levels/BspEntityParser.h"
#include "host/app/Application.h"

using namespace irr;

namespace {

const u32 kMagic = 0x50534249;  // "IBSP"
const s32 kVersion = 46;
// Magic and version take 8 bytes, then 17 lumps have an offset and a length of 4 bytes each: 144
// bytes in all.
const long kHeaderSize = 8 + 17 * 8;

enum Lump { kEntities = 0, kTextures = 1, kVertices = 10, kMeshVertices = 11, kFaces = 13, kLightmaps = 14 };
const char* const kLumpNames[17] = {"entities", "textures",     "planes",       "nodes",       "leafs",
                                    "leaf faces", "leaf brushes", "models",       "brushes",     "brush sides",
                                    "vertices", "mesh vertices", "effects",      "faces",       "lightmaps",
                                    "light volumes", "visibility data"};

const size_t kTextureRecord = 72;
const size_t kTextureNameSize = 64;
const size_t kLightmapSide = 128;
const size_t kLightmapRecord = kLightmapSide * kLightmapSide * 3;
const size_t kVertexRecord = 44;
const size_t kFaceRecord = 104;
const size_t kMeshVertexRecord = 4;

const s32 kPolygon = 1;
const s32 kPatch = 2;
// Buffers index their vertices with 16 bits.
const u32 kMaxBufferVertices = 65536;
// A block is cut into 3 × 3 cells of two triangles, and no vertex is shared: 9 × 6 = 54. CheckFace
// counts with this number, so it must change together with the loops in createCurvedSurface.
const u32 kVerticesPerPatchBlock = 54;

// Copying the bytes avoids a misaligned read, as records are addressed inside a byte array. The
// value is taken in the host's byte order.
s32 I32(const u8* p) {
  s32 v;
  std::memcpy(&v, p, 4);
  return v;
}
f32 F32(const u8* p) {
  f32 v;
  std::memcpy(&v, p, 4);
  return v;
}

// Levels are z-up; the engine is y-up. Positions land on whole units.
core::vector3df LevelPosition(f32 x, f32 y, f32 z) {
  // Halves go up, below zero too: (1.5, -2.5, 3.2) becomes (2, 3, -2).
  return core::vector3df(std::floor(x + 0.5f), std::floor(z + 0.5f), std::floor(y + 0.5f));
}

// The biquadratic Bézier weights.
void Weights(f32 t, f32 w[3]) {
  // The three weights add up to 1 for every t, so a blend of equal control values gives that value
  // back. At t = 1/3 they are 4/9, 4/9 and 1/9.
  w[0] = (1 - t) * (1 - t);
  w[1] = 2 * t * (1 - t);
  w[2] = t * t;
}

}  // namespace

CBspLevelMesh::CBspLevelMesh(io::IFileSystem* fileSystem, video::IVideoDriver* driver,
                             scene::ISceneManager*)
    : m_fileSystem(fileSystem), m_driver(driver), m_mesh(new scene::SMesh) {
  // A placeholder box, replaced by AssembleMesh once a level has loaded.
  m_mesh->setBoundingBox(core::aabbox3df(-1, -1, -1, 1, 1, 1));
  if (m_driver) m_driver->grab();
  if (m_fileSystem) m_fileSystem->grab();
}

CBspLevelMesh::~CBspLevelMesh() {
  // Groups still own buffers only if loading stopped before AssembleMesh was done, since that step
  // releases them and clears the map.
  for (auto& entry : m_groups) {
    for (scene::SMeshBufferLightMap* buffer : entry.second.buffers) buffer->drop();
  }
  m_mesh->drop();
  for (video::ITexture* lightmap : m_lightmapTextures) lightmap->drop();
  if (m_driver) m_driver->drop();
  if (m_fileSystem) m_fileSystem->drop();
}

void CBspLevelMesh::Report(const char* format, ...) const {
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
}

// Returns false before any texture is made if the header, a needed lump or the vertex total is
// unacceptable. Single bad faces do not fail the load; they are skipped.
bool CBspLevelMesh::loadFile(io::IReadFile* file) {
  if (!file) return false;
  m_levelName = file->getFileName().c_str();
  u8 header[kHeaderSize];
  long size = file->getSize();
  // The first 8 bytes are read on their own, so that a short file of another kind is reported as
  // an unknown header and not as one cut short.
  bool whole = file->seek(0) && size >= 8 && file->read(header, 8) == 8;
  if (whole && (static_cast<u32>(I32(header)) != kMagic || I32(header + 4) != kVersion)) {
    Report("Could not load .bsp file, unknown header:%s\n", m_levelName.c_str());
    return false;
  }
  if (!whole || size < kHeaderSize || file->read(header + 8, kHeaderSize - 8) != kHeaderSize - 8) {
    Report("Could not load .bsp file, header cut short:%s\n", m_levelName.c_str());
    return false;
  }
  for (int lump = 0; lump < 17; ++lump) {
    // Each directory entry is an offset followed by a length; that of the vertices, lump 10,
    // starts at byte 88.
    m_lumps[lump][0] = I32(header + 8 + lump * 8);
    m_lumps[lump][1] = I32(header + 12 + lump * 8);
  }
  if (!ReadLumps(file) || !constructMesh()) return false;
  if (m_driver) loadTextures();
  AssembleMesh();
  return true;
}

bool CBspLevelMesh::ReadLump(io::IReadFile* file, int lump, std::vector<u8>& data) {
  s32 offset = m_lumps[lump][0];
  s32 length = m_lumps[lump][1];
  // The sum is formed in 64 bits because two large 32-bit values would overflow. The resize comes
  // after the range check, so a false length cannot ask for more memory than the file has bytes.
  if (offset < 0 || length < 0 || int64_t(offset) + length > int64_t(file->getSize()) ||
      (data.resize(length), !file->seek(offset)) || file->read(data.data(), length) != length) {
    Report("Could not load .bsp file, lump %d (%s) outside the file:%s\n", lump, kLumpNames[lump],
           m_levelName.c_str());
    return false;
  }
  return true;
}

bool CBspLevelMesh::ReadLumps(io::IReadFile* file) {
  std::vector<u8> data;
  if (!ReadLump(file, kTextures, data)) return false;
  // A partial record at the end is ignored: 150 bytes give two names.
  for (size_t i = 0; i + kTextureRecord <= data.size(); i += kTextureRecord) {
    const char* name = reinterpret_cast<const char*>(&data[i]);
    // A name that fills all 64 bytes has no terminator, so the search for its end must be bounded.
    m_textureNames.emplace_back(name, strnlen(name, kTextureNameSize));
  }

  // These bytes go into a member and not the shared buffer, because loadTextures needs the pixels
  // later.
  if (!ReadLump(file, kLightmaps, m_lightmaps)) return false;
  m_lightmapCount = m_lightmaps.size() / kLightmapRecord;

  if (!ReadLump(file, kVertices, data)) return false;
  m_vertices.resize(data.size() / kVertexRecord);
  for (size_t i = 0; i < m_vertices.size(); ++i) {
    const u8* r = &data[i * kVertexRecord];
    Vertex& v = m_vertices[i];
    for (int k = 0; k < 3; ++k) v.position[k] = F32(r + 4 * k);
    for (int k = 0; k < 2; ++k) v.texture[k] = F32(r + 12 + 4 * k);
    for (int k = 0; k < 2; ++k) v.lightmap[k] = F32(r + 20 + 4 * k);
    for (int k = 0; k < 3; ++k) v.normal[k] = F32(r + 28 + 4 * k);
    std::memcpy(v.color, r + 40, 4);
  }

  if (!ReadLump(file, kFaces, data)) return false;
  m_faces.resize(data.size() / kFaceRecord);
  for (size_t i = 0; i < m_faces.size(); ++i) {
    const u8* r = &data[i * kFaceRecord];
    Face& f = m_faces[i];
    // Only the fields used for building geometry are taken; bytes 4 to 7 and 32 to 95 of the
    // record are passed over.
    f.texture = I32(r);
    f.type = I32(r + 8);
    f.firstVertex = I32(r + 12);
    f.vertexCount = I32(r + 16);
    f.firstMeshVertex = I32(r + 20);
    f.meshVertexCount = I32(r + 24);
    f.lightmap = I32(r + 28);
    f.patchWidth = I32(r + 96);
    f.patchHeight = I32(r + 100);
  }

  if (!ReadLump(file, kEntities, data)) return false;
  // The parser keeps a pointer to the text and no copy, so data must not be refilled before
  // AddLights returns.
  CBspEntityParser(reinterpret_cast<const char*>(data.data()), data.size()).AddLights(m_lights);

  if (!ReadLump(file, kMeshVertices, data)) return false;
  m_meshVertices.resize(data.size() / kMeshVertexRecord);
  for (size_t i = 0; i < m_meshVertices.size(); ++i) m_meshVertices[i] = I32(&data[i * kMeshVertexRecord]);
  return true;
}

// Whether the face adds geometry; a face whose indices leave their arrays is
// skipped with a message. Gives the number of vertices it will add.
bool CBspLevelMesh::CheckFace(size_t index, const Face& face, uint64_t& demand) {
  // Set before the early returns, so that constructMesh can add up the demand of all faces,
  // skipped ones included.
  demand = 0;
  if (face.type != kPolygon && face.type != kPatch) return false;
  const char* fault = nullptr;
  int64_t vertices = int64_t(m_vertices.size());
  if (face.texture < 0 || size_t(face.texture) >= m_textureNames.size()) {
    fault = "texture index";
  } else if (face.type == kPolygon) {
    // The 64-bit sum keeps a large start plus a large count from wrapping round to a value that
    // passes.
    if (face.firstVertex < 0 || face.vertexCount < 0 || int64_t(face.firstVertex) + face.vertexCount > vertices) {
      fault = "vertex range";
    } else if (face.firstMeshVertex < 0 || face.meshVertexCount < 0 ||
               int64_t(face.firstMeshVertex) + face.meshVertexCount > int64_t(m_meshVertices.size())) {
      fault = "mesh-vertex range";
    } else {
      // Indices beyond the last full triangle are not counted: 8 indices ask for 6 vertices.
      // AddPolygon rounds the same way.
      demand = uint64_t(face.meshVertexCount) / 3 * 3;
    }
  } else {
    if (face.patchWidth < 3 || face.patchHeight < 3) return false;  // no 3 × 3 block
    if (face.firstVertex < 0 || int64_t(face.firstVertex) + int64_t(face.patchWidth) * face.patchHeight > vertices) {
      fault = "patch size";
    } else {
      // Neighbouring blocks share a line of control points, so a patch of 5 × 3 points has 2 × 1
      // blocks and asks for 108 vertices.
      uint64_t blocks = uint64_t(face.patchWidth - 1) / 2 * (uint64_t(face.patchHeight - 1) / 2);
      demand = blocks * kVerticesPerPatchBlock;
    }
  }
  if (fault) Report("Skipping face %zu of .bsp file, %s out of range:%s\n", index, fault, m_levelName.c_str());
  return fault == nullptr;
}

// Gives a buffer with room for the vertices under the 16-bit index limit, starting a new one when
// the last is too full. The pending count, read before this request is taken off, sizes the new
// buffer. With 90000 vertices pending in threes, the first buffer reserves 65536 and takes 65535,
// and the second reserves the remaining 24465.
scene::SMeshBufferLightMap* CBspLevelMesh::Reserve(BufferGroup& group, u32 vertices) {
  uint64_t pending = group.pending;
  group.pending -= std::min<uint64_t>(vertices, group.pending);
  // Only the last buffer is tried, so a request is never split and earlier buffers are left as
  // they are.
  if (!group.buffers.empty() && group.buffers.back()->getVertexCount() + vertices <= kMaxBufferVertices) {
    return group.buffers.back();
  }
  scene::SMeshBufferLightMap* buffer = new scene::SMeshBufferLightMap;
  u32 size = u32(std::min<uint64_t>(std::max<uint64_t>(pending, vertices), kMaxBufferVertices));
  buffer->Vertices.reallocate(size);
  buffer->Indices.reallocate(size);
  buffer->Material.MaterialType = video::EMT_LIGHTMAP_M4;
  buffer->Material.Wireframe = false;
  buffer->Material.Lighting = false;
  buffer->Material.setFlag(video::EMF_BILINEAR_FILTER, true);
  // Until the group holds the pointer nothing else would release the buffer, so a failed push_back
  // has to drop it here.
  try {
    group.buffers.push_back(buffer);
  } catch (...) {
    buffer->drop();
    throw;
  }
  return buffer;
}

// Room for `count` vertices at the end of the group's last buffer, with
// their indices (each vertex its own) already in place.
video::S3DVertex2TCoords* CBspLevelMesh::Append(BufferGroup& group, u32 count) {
  scene::SMeshBufferLightMap* buffer = Reserve(group, count);
  u32 n = buffer->Vertices.size();
  buffer->Vertices.set_used(n + count);
  buffer->Indices.set_used(n + count);
  for (u32 i = 0; i < count; ++i) buffer->Indices[n + i] = u16(n + i);
  // The pointer is good only until the next Append to the same group, which may move the vertices.
  return &buffer->Vertices[n];
}

// Works in three passes: measure all faces, sort them into groups, then write vertices. The total
// is thus checked before any vertex memory is reserved, and each group knows its full pending
// count before its first buffer is sized.
bool CBspLevelMesh::constructMesh() {
  std::vector<uint64_t> demands(m_faces.size());
  std::vector<bool> adds(m_faces.size());
  uint64_t total = 0;
  for (size_t i = 0; i < m_faces.size(); ++i) {
    adds[i] = CheckFace(i, m_faces[i], demands[i]);
    total += demands[i];
  }
  if (total > kMaxVertices) {
    Report("Could not load .bsp file, its faces ask for more than %llu vertices:%s\n",
           static_cast<unsigned long long>(kMaxVertices), m_levelName.c_str());
    return false;
  }

  // One more than the textures, because slot 0 is counted too. With 10 textures, lightmap 2 and
  // texture 4 give the number 3 × 11 + 5 = 38, and no two pairs share a number.
  uint64_t textureSlots = m_textureNames.size() + 1;
  std::vector<BufferGroup*> groups(m_faces.size());
  for (size_t i = 0; i < m_faces.size(); ++i) {
    if (!adds[i]) continue;
    Face& face = m_faces[i];
    // A lightmap index outside the lump is no reason to drop the face; it becomes -1, which leads
    // to slot 0 and later to a solid material.
    if (face.lightmap < -1 || face.lightmap >= s32(m_lightmapCount)) face.lightmap = -1;
    uint64_t number = uint64_t(face.lightmap + 1) * textureSlots + uint64_t(face.texture) + 1;
    BufferGroup& group = m_groups[number];
    group.lightmapSlot = face.lightmap + 1;
    group.textureSlot = face.texture + 1;
    group.pending += demands[i];
    // The address is used in the next pass, so m_groups must keep its elements in place while
    // others are inserted.
    groups[i] = &group;
  }
  for (size_t i = 0; i < m_faces.size(); ++i) {
    if (!adds[i]) continue;
    if (m_faces[i].type == kPolygon) {
      AddPolygon(i, m_faces[i], *groups[i]);
    } else {
      createCurvedSurface(m_faces[i], *groups[i]);
    }
  }
  return true;
}

// Checks every index before writing any, so a bad face adds nothing rather than some of its
// triangles. CheckFace has already made sure that the range of mesh vertices itself lies inside
// its array.
void CBspLevelMesh::AddPolygon(size_t index, const Face& face, BufferGroup& group) {
  s32 count = face.meshVertexCount / 3 * 3;
  for (s32 k = 0; k < count; ++k) {
    // Mesh vertices are offsets from the face's first vertex: first vertex 100 and offset 3 mean
    // vertex 103.
    int64_t v = int64_t(face.firstVertex) + m_meshVertices[face.firstMeshVertex + k];
    if (v < 0 || v >= int64_t(m_vertices.size())) {
      Report("Skipping face %zu of .bsp file, mesh-vertex offset out of range:%s\n", index, m_levelName.c_str());
      return;
    }
  }
  for (s32 k = 0; k < count; k += 3) {
    // Asking for three at a time keeps the corners of a triangle in one buffer.
    video::S3DVertex2TCoords* out = Append(group, 3);
    for (s32 i = 0; i < 3; ++i) {
      const Vertex& v = m_vertices[face.firstVertex + m_meshVertices[face.firstMeshVertex + k + i]];
      // The normal has its y and z swapped just as the position has. Colours are stored with alpha
      // last, while SColor takes it first.
      out[i] = video::S3DVertex2TCoords(
          LevelPosition(v.position[0], v.position[1], v.position[2]),
          core::vector3df(v.normal[0], v.normal[2], v.normal[1]),
          video::SColor(v.color[3], v.color[0], v.color[1], v.color[2]), core::vector2df(v.texture[0], v.texture[1]),
          core::vector2df(v.lightmap[0], v.lightmap[1]));
    }
  }
}

// Turns each 3 × 3 block of control points into 18 triangles. The sizes must have passed
// CheckFace, as nothing is checked here again.
void CBspLevelMesh::createCurvedSurface(const Face& face, BufferGroup& group) {
  const s32 w = face.patchWidth;
  const s32 h = face.patchHeight;
  const f32 step = 1.0f / 3.0f;
  // Steps of two let a block begin on the line where the one before ended: a height of 5 gives
  // blocks at rows 0 and 2. Their shared control points make the edges meet.
  for (s32 row = 0; row < h - 2; row += 2) {
    for (s32 column = 0; column < w - 2; column += 2) {
      const Vertex* control[3][3];
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) control[r][c] = &m_vertices[face.firstVertex + size_t(row + r) * w + column + c];

      // Blends the nine control points, with u running along the columns and v along the rows.
      // Position, normal and both sets of texture coordinates use the same weights, while the
      // colour is plain white whatever the control points have.
      auto evaluate = [&](f32 u, f32 v) {
        f32 wu[3], wv[3];
        Weights(u, wu);
        Weights(v, wv);
        f32 p[3] = {}, n[3] = {}, t[2] = {}, l[2] = {};
        for (int r = 0; r < 3; ++r) {
          for (int c = 0; c < 3; ++c) {
            const Vertex& cv = *control[r][c];
            f32 weight = wu[c] * wv[r];
            for (int k = 0; k < 3; ++k) p[k] += cv.position[k] * weight, n[k] += cv.normal[k] * weight;
            for (int k = 0; k < 2; ++k) t[k] += cv.texture[k] * weight, l[k] += cv.lightmap[k] * weight;
          }
        }
        return video::S3DVertex2TCoords(LevelPosition(p[0], p[1], p[2]), core::vector3df(n[0], n[2], n[1]),
                                        video::SColor(0xFFFFFFFF), core::vector2df(t[0], t[1]),
                                        core::vector2df(l[0], l[1]));
      };

      f32 v = 0.0f;
      for (int vi = 0; vi < 3; ++vi, v += step) {
        f32 u = 0.0f;
        for (int ui = 0; ui < 3; ++ui, u += step) {
          // A cell spans one step from its lower corner, so the starts 0, 1/3 and 2/3 cover the
          // block up to its far edge.
          video::S3DVertex2TCoords p0 = evaluate(u, v), p1 = evaluate(u + step, v), p2 = evaluate(u, v + step),
                                   p3 = evaluate(u + step, v + step);
          video::S3DVertex2TCoords* out = Append(group, 6);
          // Both triangles use the diagonal from p1 to p2 and go round in the same direction, so
          // they face the same side.
          out[0] = p0, out[1] = p2, out[2] = p1, out[3] = p1, out[4] = p2, out[5] = p3;
        }
      }
    }
  }
}

// Needs a driver and finished groups. Fills one table for textures and one for lightmaps, both
// with an empty slot 0, then looks up each group's slots in them.
void CBspLevelMesh::loadTextures() {
  std::vector<video::ITexture*> textures(m_textureNames.size() + 1, nullptr);
  for (size_t t = 1; t < textures.size(); ++t) {
    const std::string& name = m_textureNames[t - 1];
    // The names in the level are tried with each extension in turn, and a .jpg is preferred if
    // both files exist.
    for (const char* extension : {".jpg", ".tga"}) {
      std::string found = GetApplicationInstance()->FindFile(name + extension);
      if (!found.empty()) {
        textures[t] = m_driver->getTexture(found.c_str());
        break;
      }
    }
    if (!textures[t]) Report("Could not find texture in Q3 .bsp:%s\n", name.c_str());
  }

  std::vector<video::ITexture*> lightmaps(m_lightmapCount + 1, nullptr);
  // The flag belongs to the driver and affects later textures too, so its value is kept and put
  // back after the loop.
  bool mipMaps = m_driver->getTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS);
  m_driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, false);
  // With the room reserved here, push_back in the loop cannot fail for want of memory and lose a
  // texture just created.
  m_lightmapTextures.reserve(m_lightmapTextures.size() + m_lightmapCount);
  for (size_t l = 1; l < lightmaps.size(); ++l) {
    std::string name = m_levelName + ".lightmap." + std::to_string(l);
    video::ITexture* texture = KeepOutOfTextureNames(
        m_driver, m_driver->addTexture(core::dimension2d<u32>(kLightmapSide, kLightmapSide), name.c_str(),
                                       video::ECF_A8R8G8B8));
    if (texture != nullptr) m_lightmapTextures.push_back(texture);
    if (!texture) {
      Report("Could not create lightmap, driver created no texture.\n");
    } else {
      // Slot 1 takes the first record, at byte 0, and slot 2 the one at byte 49152.
      FillLightmap(texture, &m_lightmaps[(l - 1) * kLightmapRecord]);
    }
    lightmaps[l] = texture;
  }
  m_driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, mipMaps);

  for (auto& entry : m_groups) {
    BufferGroup& group = entry.second;
    for (scene::SMeshBufferLightMap* buffer : group.buffers) {
      buffer->Material.setTexture(0, textures[group.textureSlot]);
      buffer->Material.setTexture(1, lightmaps[group.lightmapSlot]);
      // Without a lightmap there is no second texture to combine, so the lightmap material set by
      // Reserve is replaced.
      if (group.lightmapSlot == 0) buffer->Material.MaterialType = video::EMT_SOLID;
    }
  }
}

// Expects 128 × 128 × 3 bytes at rgb. Size and format are checked before the lock, so that each
// early return leaves the texture unlocked.
void CBspLevelMesh::FillLightmap(video::ITexture* texture, const u8* rgb) {
  if (texture->getSize() != core::dimension2d<u32>(kLightmapSide, kLightmapSide)) {
    std::fputs("Created lightmap is not 128x128\n", stderr);
    return;
  }
  video::ECOLOR_FORMAT format = texture->getColorFormat();
  if (format != video::ECF_A1R5G5B5 && format != video::ECF_A8R8G8B8) {
    std::fputs("Could not create lightmap, unsupported texture format.\n", stderr);
    return;
  }
  u8* memory = static_cast<u8*>(texture->lock());
  if (!memory) {
    std::fputs("Could not create lightmap, texture could not be locked.\n", stderr);
    return;
  }
  // Rows are found by the pitch, since a driver may make them longer than 128 texels.
  const u32 pitch = texture->getPitch();
  for (size_t y = 0; y < kLightmapSide; ++y) {
    u8* row = memory + y * pitch;
    for (size_t x = 0; x < kLightmapSide; ++x, rgb += 3) {
      if (format == video::ECF_A1R5G5B5) {
        // Each channel keeps its top five bits and the alpha bit is set: (255, 128, 64) becomes
        // 0xFE08.
        u16 texel = u16(0x8000 | (rgb[0] >> 3) << 10 | (rgb[1] >> 3) << 5 | rgb[2] >> 3);
        std::memcpy(row + x * 2, &texel, 2);
      } else {
        // Alpha is full and red sits above green and blue: (255, 128, 64) becomes 0xFFFF8040.
        u32 texel = 0xFF000000u | u32(rgb[0]) << 16 | u32(rgb[1]) << 8 | rgb[2];
        std::memcpy(row + x * 4, &texel, 4);
      }
    }
  }
  texture->unlock();
}

// Buffers go into the mesh in the order of the layout of every (lightmap,
// texture) pair; the box is that layout's too, whose empty buffers each added
// the origin. With a driver, buffers without a texture draw nothing and go.
void CBspLevelMesh::AssembleMesh() {
  core::aabbox3df box(0, 0, 0, 0, 0, 0);
  bool first = true;
  size_t usedPairs = 0;
  for (auto& entry : m_groups) {
    // A group can be without buffers, for example if its only face was refused by AddPolygon, and
    // then does not count as used.
    usedPairs += !entry.second.buffers.empty();
    for (scene::SMeshBufferLightMap* buffer : entry.second.buffers) {
      buffer->recalculateBoundingBox();
      // The first buffer replaces the initial box, which would otherwise bring in the origin by
      // itself.
      if (first) {
        box = buffer->getBoundingBox();
        first = false;
      } else {
        box.addInternalBox(buffer->getBoundingBox());
      }
    }
  }
  uint64_t layout = uint64_t(m_lightmapCount + 1) * (m_textureNames.size() + 1);
  // With 2 lightmaps and 3 textures the layout has 3 × 4 = 12 pairs. Faces can fill at most 9 of
  // them, as texture slot 0 stays empty, so the origin joins the box.
  if (usedPairs < layout) box.addInternalPoint(0, 0, 0);

  for (auto& entry : m_groups) {
    for (scene::SMeshBufferLightMap*& buffer : entry.second.buffers) {
      bool draws = buffer->getVertexCount() && buffer->getIndexCount() &&
                   (!m_driver || buffer->Material.getTexture(0) != nullptr);
      // The mesh takes its own reference, so the drop below gives up only the group's. For a
      // buffer that was not added it is the last one and frees it, though its bounds stay in the
      // box.
      if (draws) m_mesh->addMeshBuffer(buffer);
      buffer->drop();
      buffer = nullptr;
    }
    entry.second.buffers.clear();
  }
  m_groups.clear();
  m_mesh->setBoundingBox(box);
}
