/*
 * Copies a mesh buffer's geometry into a flat list of scaled points and grows a box around them.
 * One reader takes each vertex once; the other follows the indices and adds three points per
 * accepted triangle, repeating shared vertices. Neither clears the list or box, so calls can
 * gather several buffers.
 */
#include "graphics/scene/MeshBufferReader.h"

#include <irrlicht.h>

#include "core/Q47Error.h"

using namespace irr;

namespace {

bool IsKnownVertexType(video::E_VERTEX_TYPE type) {
  return type == video::EVT_STANDARD || type == video::EVT_2TCOORDS || type == video::EVT_TANGENTS;
}

void Append(const core::vector3df& position, const core::vector3df& scale, std::vector<CVector3f>& out,
            core::aabbox3df& box) {
  const core::vector3df scaled = position * scale;
  box.addInternalPoint(scaled);
  out.emplace_back(scaled.X, scaled.Y, scaled.Z);
}

u32 IndexAt(const scene::IMeshBuffer& buffer, u32 i) {
  // Read as 16-bit values, a 32-bit index of 70000 would split into 4464 and 1 on a little-endian
  // machine.
  if (buffer.getIndexType() == video::EIT_32BIT) return reinterpret_cast<const u32*>(buffer.getIndices())[i];
  return buffer.getIndices()[i];
}

}  // namespace

namespace MeshBufferReader {

int Vertices(const scene::IMeshBuffer& buffer, const core::vector3df& scale, std::vector<CVector3f>& out,
             core::aabbox3df& box, const char* unknownTypeError) {
  if (!IsKnownVertexType(buffer.getVertexType())) throw CQ47Error(unknownTypeError);
  const u32 count = buffer.getVertexCount();
  for (u32 i = 0; i < count; ++i) Append(buffer.getPosition(i), scale, out, box);
  return static_cast<int>(count);
}

int Faces(const scene::IMeshBuffer& buffer, const core::vector3df& scale, std::vector<CVector3f>& out,
          core::aabbox3df& box, float threshold, const char* unknownTypeError) {
  const u32 indexCount = buffer.getIndices() == nullptr ? 0 : buffer.getIndexCount();
  const u32 vertexCount = buffer.getVertexCount();
  int accepted = 0;
  // Leftover indices are dropped: seven give two triangles.
  for (u32 i = 0; i + 2 < indexCount; i += 3) {
    if (!IsKnownVertexType(buffer.getVertexType())) throw CQ47Error(unknownTypeError);
    const u32 ia = IndexAt(buffer, i), ib = IndexAt(buffer, i + 1), ic = IndexAt(buffer, i + 2);
    if (ia >= vertexCount || ib >= vertexCount || ic >= vertexCount) continue;
    const core::vector3df& a = buffer.getPosition(ia);
    const core::vector3df& b = buffer.getPosition(ib);
    const core::vector3df& c = buffer.getPosition(ic);
    const core::vector3df n = (b - a).crossProduct(c - a);
    // This is the squared length of twice the unscaled area: legs of 1 and 2 give 4. The negated
    // test also skips NaN.
    if (!(n.X * n.X + n.Y * n.Y + n.Z * n.Z > threshold)) continue;
    Append(a, scale, out, box);
    Append(b, scale, out, box);
    Append(c, scale, out, box);
    ++accepted;
  }
  return accepted;
}

}  // namespace MeshBufferReader
