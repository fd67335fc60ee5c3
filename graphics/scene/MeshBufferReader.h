#pragma once

#include <vector>

#include <aabbox3d.h>

#include "core/ValueTypes.h"

namespace irr {
namespace scene {
class IMeshBuffer;
}
}  // namespace irr

// Reads the geometry of one mesh buffer for an entity's queries: positions
// are scaled component-wise, added to `box` and appended to `out`. A vertex
// type the reader does not know throws a CQ47Error with `unknownTypeError`.
// Caller holds the graphics lock.
namespace MeshBufferReader {

// Every vertex; returns the buffer's vertex count.
int Vertices(const irr::scene::IMeshBuffer& buffer, const irr::core::vector3df& scale, std::vector<CVector3f>& out,
             irr::core::aabbox3df& box, const char* unknownTypeError);

// The three corners of every triangle whose unscaled edge cross product has
// a squared length above `threshold`; returns the number of such triangles.
// Only whole index triples are read (16- or 32-bit indices), and a triple
// naming a vertex past the buffer's vertex count is skipped.
int Faces(const irr::scene::IMeshBuffer& buffer, const irr::core::vector3df& scale, std::vector<CVector3f>& out,
          irr::core::aabbox3df& box, float threshold, const char* unknownTypeError);

}  // namespace MeshBufferReader
