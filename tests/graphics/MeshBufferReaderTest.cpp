/*
 * Checks how MeshBufferReader turns Irrlicht mesh buffers into scaled points. Fill loads a buffer
 * with five fixed vertices and a case's indices, and Xs reduces the output to its x values for
 * comparing. The output list and the box are passed in and added to.
 */
#include <gtest/gtest.h>

#include <CDynamicMeshBuffer.h>
#include <irrlicht.h>

#include <vector>

#include "graphics/scene/MeshBufferReader.h"

using namespace irr;

namespace {

// Corners 0..3 of the unit square in the x-y plane, then a vertex on the
// line through 0 and 1, so (0, 1, 4) has no area.
const core::vector3df kCorners[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}};

template <class Buffer>
void Fill(Buffer& buffer, const std::vector<u32>& indices) {
  for (const core::vector3df& corner : kCorners)
    buffer.getVertexBuffer().push_back(video::S3DVertex(corner, core::vector3df(0, 0, 1), video::SColor(), {}));
  for (u32 index : indices) buffer.getIndexBuffer().push_back(index);
}

std::vector<float> Xs(const std::vector<CVector3f>& points) {
  std::vector<float> xs;
  for (const CVector3f& p : points) xs.push_back(p.x);
  return xs;
}

}  // namespace

// The zero-area triangle 0, 1, 4 counts at threshold -1 but not at 0, so a face must exceed the
// threshold, not just meet it.
TEST(MeshBufferReader, FacesAreWholeTriplesInsideTheVertexCountAboveTheThreshold) {
  const struct {
    std::vector<u32> indices;
    float threshold;
    int triangles;
  } cases[] = {
      {{0, 1, 2, 0, 2, 3}, 0.0f, 2},
      // The area of a unit triangle's cross product is 1.
      {{0, 1, 2, 0, 2, 3}, 1.0f, 0},
      {{0, 1, 4}, 0.0f, 0},
      {{0, 1, 4}, -1.0f, 1},
      // A partial last triple and indices past the vertices are not read.
      {{0, 1, 2, 0, 2}, 0.0f, 1},
      {{0, 1, 2, 0, 2, 99, 70000, 1, 2}, 0.0f, 1},
      {{}, 0.0f, 0},
  };
  // Both index widths must give the same counts. In a 16-bit buffer 70000 wraps to 4464, still far
  // past the five vertices.
  for (video::E_INDEX_TYPE indexType : {video::EIT_16BIT, video::EIT_32BIT}) {
    for (const auto& c : cases) {
      scene::CDynamicMeshBuffer buffer(video::EVT_STANDARD, indexType);
      Fill(buffer, c.indices);
      std::vector<CVector3f> out;
      core::aabbox3df box(0, 0, 0, 0, 0, 0);
      EXPECT_EQ(c.triangles, MeshBufferReader::Faces(buffer, core::vector3df(2, 1, 1), out, box, c.threshold, "x"));
      EXPECT_EQ(static_cast<size_t>(3 * c.triangles), out.size());
      if (c.triangles == 2) {
        // Indices 0, 1, 2, 0, 2, 3 have x values 0, 1, 1, 0, 1, 0, doubled by the scale.
        EXPECT_EQ((std::vector<float>{0, 2, 2, 0, 2, 0}), Xs(out));
        EXPECT_EQ(core::vector3df(2, 1, 0), box.MaxEdge);
      }
    }
  }
}

TEST(MeshBufferReader, VerticesAreScaledAndTheBoxKeepsItsStart) {
  scene::SMeshBuffer buffer;
  for (const core::vector3df& corner : {core::vector3df(2, 1, 1), core::vector3df(3, 2, 1)})
    buffer.Vertices.push_back(video::S3DVertex(corner, core::vector3df(0, 0, 1), video::SColor(), {}));
  // The point already in the list stays first, and the returned 2 counts just the added ones.
  std::vector<CVector3f> out(1);
  core::aabbox3df box(0, 0, 0, 0, 0, 0);
  EXPECT_EQ(2, MeshBufferReader::Vertices(buffer, core::vector3df(2, 1, 1), out, box, "x"));
  EXPECT_EQ((std::vector<float>{0, 4, 6}), Xs(out));
  // The smallest scaled x is 4, so this 0 comes from the box's starting point.
  EXPECT_EQ(0.0f, box.MinEdge.X);
  EXPECT_EQ(6.0f, box.MaxEdge.X);
}
