/*
 * Checks how level files become meshes, mostly by composing a BspSpec, turning it into bytes with
 * BuildBsp and giving them to the fixture's Load. At, Polygon and Patch make the vertices and
 * faces of a spec, and ThreeTexturesTwoLightmaps is the sound level that many tests alter in one
 * point. Load returns null for a refused file and leaves the loader's messages in errors, which
 * holds those of the latest load. All tests share one NULL device, so a test that changes its mesh
 * cache, or the application's search paths, has to undo that. The last test goes through files on
 * disk, the cache and the search paths instead of Load.
 */
#include <gtest/gtest.h>

#include <irrlicht.h>

#include <memory>

#include "BspWriter.h"
#include "FakeTexture.h"
#include "graphics/levels/BspLevelMesh.h"
#include "graphics/levels/BspMeshLoader.h"
#include "graphics/levels/LevelMeshes.h"
#include "graphics/scene/ModelFileCache.h"
#include "host/app/Application.h"
#include "support/TempDirectoryTest.h"

using namespace irr;

namespace {

// Engine meshes are reference counted, so the unique_ptr has to give up its reference with drop; a
// plain delete would ignore other holders.
struct MeshDrop {
  void operator()(scene::IAnimatedMesh* mesh) const {
    if (mesh) mesh->drop();
  }
};
using MeshPtr = std::unique_ptr<CBspLevelMesh, MeshDrop>;

class BspLevelTest : public TempDirectoryTest {
 protected:
  static void SetUpTestSuite() {
    // Creating a device once for the suite means that driver, scene manager and mesh cache live on
    // from test to test.
    s_device = createDevice(video::EDT_NULL);
    s_device->getLogger()->setLogLevel(ELL_NONE);
  }
  static void TearDownTestSuite() {
    s_device->drop();
    s_device = nullptr;
  }

  // Loads the bytes as the file "level.bsp", with the NULL device's driver or
  // with none; the loader's standard error goes to `errors`.
  MeshPtr Load(const std::string& bytes, bool withDriver = false, const char* name = "level.bsp") {
    // The memory file reads from the caller's bytes and does not own them, so they must outlive
    // it; it is dropped before Load returns.
    io::IReadFile* file =
        s_device->getFileSystem()->createMemoryReadFile(const_cast<char*>(bytes.data()), s32(bytes.size()), name);
    CBspMeshLoader* loader = new CBspMeshLoader(withDriver ? s_device : nullptr);
    testing::internal::CaptureStderr();
    scene::IAnimatedMesh* mesh = loader->createMesh(file);
    errors = testing::internal::GetCapturedStderr();
    loader->drop();
    file->drop();
    // The cast is unchecked and relies on this loader making no other mesh type. A null result
    // stays null and gives an empty MeshPtr.
    return MeshPtr(static_cast<CBspLevelMesh*>(mesh));
  }

  static std::vector<core::vector3df> Positions(const scene::IMeshBuffer* buffer) {
    std::vector<core::vector3df> positions;
    for (u32 i = 0; i < buffer->getVertexCount(); ++i) positions.push_back(buffer->getPosition(i));
    return positions;
  }

  static IrrlichtDevice* s_device;
  std::string errors;
};

IrrlichtDevice* BspLevelTest::s_device = nullptr;

BspVertexSpec At(float x, float y, float z) {
  BspVertexSpec v;
  v.position[0] = x;
  v.position[1] = y;
  v.position[2] = z;
  return v;
}

// The vertex count is fixed at three, apart from the number of mesh vertices; tests that need
// another count set it afterwards.
BspFaceSpec Polygon(int32_t texture, int32_t lightmap, int32_t firstVertex, int32_t firstMeshVertex,
                    int32_t meshVertexCount) {
  BspFaceSpec f;
  f.texture = texture;
  f.lightmap = lightmap;
  f.firstVertex = firstVertex;
  f.vertexCount = 3;
  f.firstMeshVertex = firstMeshVertex;
  f.meshVertexCount = meshVertexCount;
  return f;
}

BspFaceSpec Patch(int32_t texture, int32_t firstVertex, int32_t width, int32_t height) {
  BspFaceSpec f;
  f.texture = texture;
  f.type = 2;
  f.firstVertex = firstVertex;
  // The product is taken unsigned because 65536 × 65536 would overflow a signed int, which is
  // undefined. Unsigned it wraps to 0, the very count the overflow case wants in the file.
  f.vertexCount = int32_t(uint32_t(width) * uint32_t(height));
  f.patchWidth = width;
  f.patchHeight = height;
  return f;
}

// Three textures, two lightmaps, and one triangle for each of three
// (lightmap, texture) pairs, each marked by its first vertex's x.
BspSpec ThreeTexturesTwoLightmaps() {
  BspSpec spec;
  spec.textures = {"tex/a", "tex/b", "tex/c"};
  spec.lightmapCount = 2;
  for (float x : {1.0f, 2.0f, 3.0f}) {
    spec.vertices.push_back(At(x, 0, 0));
    spec.vertices.push_back(At(x, 10, 0));
    spec.vertices.push_back(At(x, 0, 10));
  }
  // Mesh vertices are offsets from a face's first vertex, so three entries serve all three faces:
  // the one starting at vertex 3 draws vertices 3, 4 and 5.
  spec.meshVertices = {0, 1, 2};
  spec.faces = {Polygon(0, 1, 0, 0, 3), Polygon(2, 5, 3, 0, 3), Polygon(1, 0, 6, 0, 3)};
  return spec;
}

TEST_F(BspLevelTest, OnlyTheLowerCaseBspExtensionIsALevel) {
  CBspMeshLoader loader(nullptr);
  EXPECT_TRUE(loader.isALoadableFileExtension("maps/q3dm1.bsp"));
  // The ending counts with its case and its dot, and must be the last thing in the name; a
  // directory called maps.bsp does not make its contents levels.
  for (const char* name : {"maps/q3dm1.BSP", "maps/q3dm1.bsp.txt", "maps.bsp/q3dm1", "bsp"}) {
    EXPECT_FALSE(loader.isALoadableFileExtension(name)) << name;
  }
}

// Buffers stand in the order of (lightmap + 1) × (texture count + 1) +
// texture + 1, made only for the pairs faces use.
TEST_F(BspLevelTest, BuffersFollowTheLevelsLayoutOfLightmapsAndTextures) {
  MeshPtr mesh = Load(BuildBsp(ThreeTexturesTwoLightmaps()));
  ASSERT_TRUE(mesh);
  // The loader got no device, so it looks for no textures and has none to report missing.
  EXPECT_EQ(errors, "");
  ASSERT_EQ(mesh->getMeshBufferCount(), 3u);
  // Lightmap 5 does not exist: that face counts as without lightmap (buffer
  // 3); texture 1 with lightmap 0 is buffer 6; texture 0 with lightmap 1 is 9.
  EXPECT_EQ(mesh->getMeshBuffer(0)->getPosition(0).X, 2.0f);
  // With three textures the factor is 4: lightmap 0 with texture 1 gives 1 × 4 + 2 = 6. The face
  // listed first in the file has 2 × 4 + 1 = 9 and so comes last.
  EXPECT_EQ(mesh->getMeshBuffer(1)->getPosition(0).X, 3.0f);
  EXPECT_EQ(mesh->getMeshBuffer(2)->getPosition(0).X, 1.0f);
  for (u32 i = 0; i < 3; ++i) {
    const scene::IMeshBuffer* buffer = mesh->getMeshBuffer(i);
    EXPECT_EQ(buffer->getVertexType(), video::EVT_2TCOORDS);
    EXPECT_EQ(buffer->getIndexCount(), 3u);
    EXPECT_EQ(buffer->getMaterial().MaterialType, video::EMT_LIGHTMAP_M4);
    EXPECT_FALSE(buffer->getMaterial().Lighting);
    EXPECT_TRUE(buffer->getMaterial().getFlag(video::EMF_BILINEAR_FILTER));
  }
  // The layout's unused pairs each held an empty buffer at the origin.
  EXPECT_EQ(mesh->getBoundingBox().MinEdge, core::vector3df(0, 0, 0));
  // The faces' own vertices begin at x 1, so without the origin the lower edge would be 1 and not
  // 0.
  EXPECT_EQ(mesh->getBoundingBox().MaxEdge, core::vector3df(3, 10, 10));
}

TEST_F(BspLevelTest, PolygonsSwapYAndZRoundPositionsAndKeepTheirAttributes) {
  BspSpec spec;
  spec.textures = {"t"};
  BspVertexSpec v = At(10.4f, 2.6f, -3.5f);
  v.normal[0] = 0.5f, v.normal[1] = 0.25f, v.normal[2] = 0.75f;
  v.texture[0] = 0.125f, v.texture[1] = 0.5f;
  v.lightmap[0] = 0.25f, v.lightmap[1] = 0.75f;
  v.color[0] = 10, v.color[1] = 20, v.color[2] = 30, v.color[3] = 40;
  spec.vertices = {v, At(0, 0, 0), At(1, 1, 1), At(2, 2, 2)};
  // Four mesh vertices: only the whole group of three is drawn.
  spec.meshVertices = {0, 1, 2, 3};
  spec.faces = {Polygon(0, -1, 0, 0, 4)};
  spec.faces[0].vertexCount = 4;
  MeshPtr mesh = Load(BuildBsp(spec));
  ASSERT_TRUE(mesh);
  ASSERT_EQ(mesh->getMeshBufferCount(), 1u);
  auto* buffer = static_cast<scene::SMeshBufferLightMap*>(mesh->getMeshBuffer(0));
  ASSERT_EQ(buffer->getVertexCount(), 3u);
  const video::S3DVertex2TCoords& vertex = buffer->Vertices[0];
  // File y and z change places and are rounded to whole units, with halves going up: z -3.5
  // becomes y -3, and y 2.6 becomes z 3. The normal is swapped too but not rounded.
  EXPECT_EQ(vertex.Pos, core::vector3df(10, -3, 3));
  EXPECT_EQ(vertex.Normal, core::vector3df(0.5f, 0.75f, 0.25f));
  // The file stores red, green, blue, alpha, while SColor takes alpha first.
  EXPECT_EQ(vertex.Color, video::SColor(40, 10, 20, 30));
  EXPECT_EQ(vertex.TCoords, core::vector2df(0.125f, 0.5f));
  EXPECT_EQ(vertex.TCoords2, core::vector2df(0.25f, 0.75f));
  EXPECT_EQ(buffer->Indices[2], 2);
}

TEST_F(BspLevelTest, PatchesBecomeNineQuadsPerThreeByThreeBlock) {
  BspSpec spec;
  spec.textures = {"t"};
  // A flat 5 × 3 grid 30 units apart at height 7, then a 3 × 3 one.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 5; ++c) spec.vertices.push_back(At(c * 30.0f, r * 30.0f, 7));
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) spec.vertices.push_back(At(c * 30.0f, r * 30.0f, 7));
  // The 5 × 3 grid takes vertices 0 to 14, so the 3 × 3 grid starts at 15.
  spec.faces = {Patch(0, 15, 3, 3)};
  MeshPtr mesh = Load(BuildBsp(spec));
  ASSERT_TRUE(mesh);
  ASSERT_EQ(mesh->getMeshBufferCount(), 1u);
  std::vector<core::vector3df> positions = Positions(mesh->getMeshBuffer(0));
  // Nine quads of two triangles give 9 × 6 = 54 vertices, none shared. The control points span 60
  // units, so a third of the patch is 20 units, the side of the first quad below.
  EXPECT_EQ(positions.size(), 54u);
  EXPECT_EQ(mesh->getMeshBuffer(0)->getIndexCount(), 54u);
  // The first quad, (u, v) from (0, 0) to (1/3, 1/3), as P0, P2, P1, P1, P2, P3.
  EXPECT_EQ(std::vector<core::vector3df>(positions.begin(), positions.begin() + 6),
            (std::vector<core::vector3df>{{0, 7, 0}, {0, 7, 20}, {20, 7, 0}, {20, 7, 0}, {0, 7, 20}, {20, 7, 20}}));
  EXPECT_EQ(positions.back(), core::vector3df(60, 7, 60));
  auto* buffer = static_cast<const scene::SMeshBufferLightMap*>(mesh->getMeshBuffer(0));
  EXPECT_EQ(buffer->Vertices[0].Color, video::SColor(0xFFFFFFFF));

  // Neighbouring blocks share a column of control points: five columns make two blocks, from x 0
  // to 60 and from 60 to 120. The second block's vertices follow the first's, from position 54 on.
  spec.faces = {Patch(0, 0, 5, 3)};
  mesh = Load(BuildBsp(spec));
  ASSERT_TRUE(mesh);
  positions = Positions(mesh->getMeshBuffer(0));
  EXPECT_EQ(positions.size(), 108u);
  EXPECT_EQ(positions[53], core::vector3df(60, 7, 60));
  EXPECT_EQ(positions[54], core::vector3df(60, 7, 0));
  EXPECT_EQ(positions.back(), core::vector3df(120, 7, 60));
}

TEST_F(BspLevelTest, ABufferFullForSixteenBitIndicesGoesOnInAnother) {
  BspSpec spec;
  spec.textures = {"t"};
  spec.vertices = {At(0, 0, 0), At(1, 0, 0), At(0, 1, 0)};
  // 21846 triangles need 65538 vertices. A buffer takes whole triangles, so the first stops at
  // 65535, and the last triangle opens a second buffer whose indices start again from 0.
  for (int i = 0; i < 21846 * 3; ++i) spec.meshVertices.push_back(i % 3);
  spec.faces = {Polygon(0, -1, 0, 0, 21846 * 3)};
  MeshPtr mesh = Load(BuildBsp(spec));
  ASSERT_TRUE(mesh);
  ASSERT_EQ(mesh->getMeshBufferCount(), 2u);
  EXPECT_EQ(mesh->getMeshBuffer(0)->getVertexCount(), 65535u);
  EXPECT_EQ(mesh->getMeshBuffer(1)->getVertexCount(), 3u);
  EXPECT_EQ(mesh->getMeshBuffer(1)->getIndices()[2], 2);
  EXPECT_EQ(mesh->getMeshBuffer(1)->getMaterial(), mesh->getMeshBuffer(0)->getMaterial());
}

// Each damaged face is left out with a line naming it; the rest of the level loads.
TEST_F(BspLevelTest, FacesWhoseIndicesLeaveTheirArraysAreSkipped) {
  struct Case {
    const char* name;
    BspFaceSpec face;
    const char* fault;
  };
  BspFaceSpec wideOffset = Polygon(0, -1, 0, 3, 3);  // mesh vertices 3-5: offset 7
  BspFaceSpec overflow = Patch(0, 0, 65536, 65536);  // 2^32: 0 in 32 bits
  // The level has nine vertices, six mesh vertices and one texture. Seven plus three vertices pass
  // nine, four plus three mesh vertices pass six, and a 3 × 5 patch needs fifteen vertices. The
  // overflowing patch would look empty if its size were multiplied in 32 bits.
  const Case cases[] = {
      {"texture past the end", Polygon(1, -1, 0, 0, 3), "texture index"},
      {"negative texture", Polygon(-1, -1, 0, 0, 3), "texture index"},
      {"vertices past the end", Polygon(0, -1, 7, 0, 3), "vertex range"},
      {"negative first vertex", Polygon(0, -1, -1, 0, 3), "vertex range"},
      {"mesh vertices past the end", Polygon(0, -1, 0, 4, 3), "mesh-vertex range"},
      {"negative mesh-vertex count", Polygon(0, -1, 0, 0, -3), "mesh-vertex range"},
      {"offset past the vertices", wideOffset, "mesh-vertex offset"},
      {"patch larger than the vertices", Patch(0, 0, 3, 5), "patch size"},
      {"patch size overflowing 32 bits", overflow, "patch size"},
      {"patch from a negative vertex", Patch(0, -2, 3, 3), "patch size"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BspSpec spec;
    spec.textures = {"t"};
    for (int i = 0; i < 9; ++i) spec.vertices.push_back(At(float(i), 0, 0));
    spec.meshVertices = {0, 1, 2, 7, 0, 1};
    // The second face is sound and must survive as the one buffer of three vertices, whatever is
    // wrong with the first.
    spec.faces = {c.face, Polygon(0, -1, 0, 0, 3)};
    spec.faces[1].vertexCount = 9;
    // The row is picked by its place in the table, so a row added before it changes the index. Its
    // first offset is 7, and 2 + 7 = 9 is one past the last vertex, 8.
    if (&c == &cases[6]) spec.faces[0].firstVertex = 2;
    MeshPtr mesh = Load(BuildBsp(spec));
    ASSERT_TRUE(mesh);
    EXPECT_EQ(errors, std::string("Skipping face 0 of .bsp file, ") + c.fault + " out of range:level.bsp\n");
    ASSERT_EQ(mesh->getMeshBufferCount(), 1u);
    EXPECT_EQ(mesh->getMeshBuffer(0)->getVertexCount(), 3u);
  }
}

TEST_F(BspLevelTest, DamagedFilesAreRefusedWithALineNamingTheProblem) {
  std::string good = BuildBsp(ThreeTexturesTwoLightmaps());
  int32_t size = int32_t(good.size());
  struct Case {
    const char* name;
    std::string bytes;
    std::string message;
  };
  // A fresh copy of the sound level is changed for each row, so a refusal can be put down to that
  // one change.
  auto with = [](auto change) {
    BspSpec spec = ThreeTexturesTwoLightmaps();
    change(spec);
    return BuildBsp(spec);
  };
  // The header is 144 bytes long, 8 for magic and version and 17 × 8 for the lumps, so 143 is the
  // longest that is too short. In the vertices row, offset plus length would wrap to -32 in 32
  // bits and seem to lie inside the file. The mesh vertices row starts exactly at the file's end,
  // where a single byte is already outside.
  const Case cases[] = {
      {"version 47", with([](BspSpec& s) { s.version = 47; }), "unknown header:level.bsp"},
      {"other magic", with([](BspSpec& s) { s.magic = "VBSP"; }), "unknown header:level.bsp"},
      {"short header", good.substr(0, 143), "header cut short:level.bsp"},
      {"four bytes", good.substr(0, 4), "header cut short:level.bsp"},
      {"negative offset", with([](BspSpec& s) { s.lumps[13] = {-4, 104}; }),
       "lump 13 (faces) outside the file:level.bsp"},
      {"negative length", with([](BspSpec& s) { s.lumps[1] = {144, -72}; }),
       "lump 1 (textures) outside the file:level.bsp"},
      {"past the end", with([&](BspSpec& s) { s.lumps[14] = {144, size}; }),
       "lump 14 (lightmaps) outside the file:level.bsp"},
      {"far past the end", with([](BspSpec& s) { s.lumps[10] = {0x7FFFFFF0, 0x7FFFFFF0}; }),
       "lump 10 (vertices) outside the file:level.bsp"},
      {"entities", with([](BspSpec& s) { s.lumps[0] = {200, 1 << 30}; }),
       "lump 0 (entities) outside the file:level.bsp"},
      {"mesh vertices", with([&](BspSpec& s) { s.lumps[11] = {size, 1}; }),
       "lump 11 (mesh vertices) outside the file:level.bsp"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Load(c.bytes)) << c.name;
    EXPECT_EQ(errors, "Could not load .bsp file, " + c.message + "\n") << c.name;
  }
}

// A few hundred bytes of faces could otherwise ask for gigabytes of vertices.
TEST_F(BspLevelTest, FacesAskingForFarMoreVerticesThanAnyLevelAreRefused) {
  BspSpec spec;
  spec.textures = {"t"};
  spec.vertices = {At(0, 0, 0), At(1, 0, 0), At(0, 1, 0)};
  // All offsets are 0, so no face is faulty by itself; the sum of what they ask for is what
  // counts.
  spec.meshVertices.assign(65535, 0);
  spec.faces.assign(65, Polygon(0, -1, 0, 0, 65535));  // 4,259,775 vertices
  EXPECT_FALSE(Load(BuildBsp(spec)));
  EXPECT_EQ(errors, "Could not load .bsp file, its faces ask for more than 4194304 vertices:level.bsp\n");
  // Two faces ask for 131070 vertices and load. With this face size 64 would still fit, at
  // 4194240, which makes 65 the smallest refused number. Beyond the limit the whole level is
  // refused instead of skipping faces.
  spec.faces.resize(2);
  EXPECT_TRUE(Load(BuildBsp(spec)));
}

TEST_F(BspLevelTest, LightEntitiesBecomePointLightsBesideTheMesh) {
  struct Case {
    const char* name;
    const char* entities;
    std::vector<std::pair<core::vector3df, f32>> lights;  // position, radius
  };
  // Origins have y and z swapped like vertices: 64 128 32 becomes (64, 32, 128). A light without
  // an origin sits at zero, and the radius is 200 unless the entity has a "light" key. The keys
  // may come in any order, but the classname must match with its case, and an entity cut off
  // before its closing brace adds nothing.
  const Case cases[] = {
      {"origin", "{\n\"classname\" \"light\"\n\"origin\" \"64 128 32\"\n}\n", {{{64, 32, 128}, 200.0f}}},
      {"radius", "{ \"light\" \"300\" \"classname\" \"light\" \"origin\" \"-8 0 4.5\" }", {{{-8, 4.5f, 0}, 300.0f}}},
      {"two, the list kept across closes",
       "{ \"classname\" \"light\" } { \"classname\" \"worldspawn\" } { \"origin\" \"1 2 3\" \"classname\" \"light\" }",
       {{{0, 0, 0}, 200.0f}, {{1, 3, 2}, 200.0f}}},
      {"capital", "{ \"classname\" \"Light\" \"origin\" \"1 2 3\" }", {}},
      {"no classname", "{ \"origin\" \"1 2 3\" \"light\" \"300\" }", {}},
      // "\r" is a token of its own that keeps the kind before it: after a
      // string it shifts the pairs ("origin" becomes a value), after "}" it
      // closes the entity again.
      {"carriage returns", "{\r\n\"classname\" \"light\"\r\n\"origin\" \"64 128 32\"\r\n}\r\n",
       {{{0, 0, 0}, 200.0f}, {{0, 0, 0}, 200.0f}}},
      {"long keys and values",
       "{ \"classname\" \"light\" \"origin\" \"1 2 3                                                                "
       "                     \" \"" "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk\" \"v\" }",
       {{{1, 3, 2}, 200.0f}}},
      {"unterminated string", "{ \"classname\" \"light\" } { \"origin", {{{0, 0, 0}, 200.0f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BspSpec spec = ThreeTexturesTwoLightmaps();
    spec.entities = c.entities;
    MeshPtr mesh = Load(BuildBsp(spec));
    ASSERT_TRUE(mesh);
    const core::array<video::SLight>& lights = mesh->GetLights();
    ASSERT_EQ(lights.size(), c.lights.size());
    for (u32 i = 0; i < lights.size(); ++i) {
      EXPECT_EQ(lights[i].Position, c.lights[i].first);
      EXPECT_EQ(lights[i].Radius, c.lights[i].second);
      EXPECT_EQ(lights[i].Type, video::ELT_POINT);
      EXPECT_EQ(lights[i].AmbientColor.a, 1.0f);
      EXPECT_EQ(lights[i].AmbientColor.r, 0.0f);
    }
  }
  // A NUL in the lump ends the text: the trailing NUL levels carry does not
  // close the last entity a second time.
  BspSpec spec = ThreeTexturesTwoLightmaps();
  const char text[] = "{ \"classname\" \"light\" }\n\0{ \"classname\" \"light\" }";
  // The explicit length keeps the NUL and the second light behind it in the lump; built from the
  // pointer alone, the string would end at the NUL. Subtracting 1 leaves out the literal's own
  // terminator.
  spec.entities = std::string(text, sizeof text - 1);
  EXPECT_EQ(Load(BuildBsp(spec))->GetLights().size(), 1u);
}

TEST_F(BspLevelTest, EveryFrameAnswersTheLevelMesh) {
  BspSpec spec = ThreeTexturesTwoLightmaps();
  spec.entities = "{ \"classname\" \"light\" }";
  MeshPtr mesh = Load(BuildBsp(spec));
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->getFrameCount(), 1u);
  EXPECT_EQ(mesh->getMeshType(), scene::EAMT_BSP);
  scene::IMesh* level = mesh->getMesh(0);
  // Frame numbers outside the single frame, even negative ones, give the same mesh.
  for (s32 frame : {1, 2, -1}) EXPECT_EQ(mesh->getMesh(frame), level) << frame;
  EXPECT_EQ(mesh->getMeshBufferCount(), level->getMeshBufferCount());
  EXPECT_EQ(mesh->getMeshBuffer(1), level->getMeshBuffer(1));
  // The addresses are compared, so the animated mesh must pass on the level's box and not keep a
  // copy.
  EXPECT_EQ(&mesh->getBoundingBox(), &level->getBoundingBox());
}

TEST_F(BspLevelTest, TexturesAreFoundAsJpgThenTgaAndFacesWithoutOneGo) {
  video::IVideoDriver* driver = s_device->getVideoDriver();
  video::IImage* image = driver->createImage(video::ECF_R8G8B8, core::dimension2d<u32>(2, 2));
  image->fill(video::SColor(255, 10, 20, 30));
  MakeDirectory("tex");
  // Texture a exists in both formats to show that jpg is tried first, b exists as tga alone, and c
  // is missing.
  for (const char* name : {"tex/a.jpg", "tex/a.tga", "tex/b.tga"}) {
    ASSERT_TRUE(driver->writeImageToFile(image, Path(name).c_str())) << name;
  }
  image->drop();

  BspSpec spec = ThreeTexturesTwoLightmaps();
  spec.textures = {Path("tex/a"), Path("tex/b"), Path("tex/c")};
  spec.textures.push_back(std::string(64, 'x'));  // no terminator: the name ends at 64 bytes
  // This face uses texture 1 without a lightmap, which gives a buffer whose material has no second
  // texture.
  spec.faces.push_back(Polygon(1, -1, 0, 0, 3));
  MeshPtr mesh = Load(BuildBsp(spec), true);
  ASSERT_TRUE(mesh);
  // The NULL driver's lightmaps have no size, so they stay unfilled.
  EXPECT_EQ(errors, "Could not find texture in Q3 .bsp:" + Path("tex/c") + "\nCould not find texture in Q3 .bsp:" +
                        std::string(64, 'x') + "\nCreated lightmap is not 128x128\nCreated lightmap is not 128x128\n");
  // Texture 2 ("c") was not found: its buffer goes.
  ASSERT_EQ(mesh->getMeshBufferCount(), 3u);
  // With four textures the factor is 5: the unlit face has number 2, c would have 3, b has 7 and a
  // has 11. Once c is gone the other three keep that order.
  const video::SMaterial& unlit = mesh->getMeshBuffer(0)->getMaterial();
  const video::SMaterial& b = mesh->getMeshBuffer(1)->getMaterial();
  const video::SMaterial& a = mesh->getMeshBuffer(2)->getMaterial();
  auto name = [](const video::ITexture* texture) { return std::string(texture->getName().getPath().c_str()); };
  EXPECT_EQ(name(a.getTexture(0)), Path("tex/a.jpg"));
  EXPECT_EQ(name(b.getTexture(0)), Path("tex/b.tga"));
  EXPECT_EQ(name(unlit.getTexture(0)), Path("tex/b.tga"));
  // Lightmap names count from 1, so the file's lightmap 0 is the one ending in 1.
  EXPECT_EQ(name(b.getTexture(1)), "level.bsp.lightmap.1");
  EXPECT_EQ(name(a.getTexture(1)), "level.bsp.lightmap.2");
  // The mesh alone holds its lightmaps: no script finds them by name.
  EXPECT_EQ(driver->findTexture("level.bsp.lightmap.1"), nullptr);
  EXPECT_EQ(driver->findTexture("level.bsp.lightmap.2"), nullptr);
  EXPECT_EQ(unlit.getTexture(1), nullptr);
  EXPECT_EQ(a.MaterialType, video::EMT_LIGHTMAP_M4);
  // With a driver, a buffer without a lightmap gets the solid material; loaded without one, as in
  // the layout test, it keeps the lightmap material.
  EXPECT_EQ(unlit.MaterialType, video::EMT_SOLID);
  // The driver is shared by the suite, so a load must leave the creation of mipmaps switched on.
  EXPECT_TRUE(driver->getTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS));
}

TEST_F(BspLevelTest, LightmapsAreFilledRowByRowAtTheTexturesPitch) {
  BspSpec spec;
  spec.lightmapCount = 1;
  std::string file = BuildBsp(spec);
  // The lightmap's 49152 bytes of RGB stand at the very end of the file. The pointer goes into the
  // string, which therefore has to stay alive and unchanged.
  const u8* rgb = reinterpret_cast<const u8*>(file.data()) + file.size() - 128 * 128 * 3;

  // Rows are 524 bytes apart but hold 512 bytes of pixels. Code that took the width for the pitch
  // would shift each row after the first and write into the padding.
  FakeTexture wide(128, 128, video::ECF_A8R8G8B8, 128 * 4 + 12);
  CBspLevelMesh::FillLightmap(&wide, rgb);
  FakeTexture narrow(128, 128, video::ECF_A1R5G5B5, 128 * 2 + 6);
  CBspLevelMesh::FillLightmap(&narrow, rgb);
  for (int y : {0, 1, 77, 127}) {
    for (int x : {0, 5, 127}) {
      uint8_t c[3];
      LightmapTexel(0, x, y, c);
      EXPECT_EQ(wide.Pixel32(x, y), 0xFF000000u | c[0] << 16 | c[1] << 8 | c[2]);
      // The 16-bit format keeps the top five bits of each colour, so 255 becomes 31, and its
      // highest bit is the alpha, set for all texels.
      EXPECT_EQ(narrow.Pixel16(x, y), 0x8000 | (c[0] >> 3) << 10 | (c[1] >> 3) << 5 | c[2] >> 3);
    }
    EXPECT_EQ(wide.Memory()[y * (128 * 4 + 12) + 128 * 4], 0xEE) << "padding stays";
  }

  struct Case {
    FakeTexture texture;
    const char* message;
  };
  Case cases[] = {{FakeTexture(64, 64, video::ECF_A8R8G8B8, 256), "Created lightmap is not 128x128\n"},
                  {FakeTexture(128, 128, video::ECF_R8G8B8, 384),
                   "Could not create lightmap, unsupported texture format.\n"},
                  {FakeTexture(128, 128, video::ECF_A8R8G8B8, 512),
                   "Could not create lightmap, texture could not be locked.\n"}};
  // Size and format of this texture are acceptable, so the failed lock is the one reason left. In
  // all three cases the memory must keep its fill of 0xEE.
  cases[2].texture.lockable = false;
  for (Case& c : cases) {
    testing::internal::CaptureStderr();
    CBspLevelMesh::FillLightmap(&c.texture, rgb);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    EXPECT_EQ(c.texture.Memory()[0], 0xEE);
  }
}

TEST_F(BspLevelTest, SceneMeshesOfLevelsComeFromOurLoaderAloneAndAreCached) {
  scene::IMeshCache* cache = s_device->getSceneManager()->getMeshCache();
  std::string good = Path("good.bsp");
  std::string refused = Path("refused.bsp");
  WriteFile("good.bsp", BuildBsp(ThreeTexturesTwoLightmaps()));
  BspSpec damaged = ThreeTexturesTwoLightmaps();
  damaged.lumps[13] = {-1, 104};
  WriteFile("refused.bsp", BuildBsp(damaged));

  // The cache belongs to the shared device and may already hold meshes, so its growth is compared
  // and not its size.
  u32 before = cache->getMeshCount();
  testing::internal::CaptureStderr();
  scene::IAnimatedMesh* first = LoadSceneMesh(s_device, good.c_str());
  scene::IAnimatedMesh* none = LoadSceneMesh(s_device, refused.c_str());
  std::string errors = testing::internal::GetCapturedStderr();
  ASSERT_NE(first, nullptr);
  EXPECT_NE(dynamic_cast<CBspLevelMesh*>(first), nullptr);
  // The second request returns the same pointer, answered from the cache. The refused level is not
  // cached, so the count grows by one.
  EXPECT_EQ(LoadSceneMesh(s_device, good.c_str()), first);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(cache->getMeshCount(), before + 1);
  EXPECT_NE(errors.find("lump 13 (faces) outside the file:" + refused), std::string::npos);

  // Found through the search paths, the level is the one cached above.
  GetApplicationInstance()->AddSearchPath(m_root, false, 4711);
  testing::internal::CaptureStderr();
  // A new file cache starts without earlier answers, so the bare names have to be found through
  // the search path added above.
  CModelFileCache files;
  scene::IAnimatedMesh* found = GetSceneMesh(s_device, files, "good.bsp");
  EXPECT_EQ(GetSceneMesh(s_device, files, "refused.bsp"), nullptr);
  EXPECT_EQ(GetSceneMesh(s_device, files, "absent.bsp"), nullptr);
  testing::internal::GetCapturedStderr();
  // The number that was given when the path was added picks the paths to remove. The application
  // instance is global, so the path would otherwise stay for later tests.
  GetApplicationInstance()->ClearSearchPaths(4711);
  EXPECT_EQ(found, first);
  // The level has to leave the cache here; otherwise the scene manager would answer the request
  // below from the cache without asking a loader. The pointers first and found must not be used
  // after this.
  cache->removeMesh(first);

  // Registered, the loader answers the scene manager's own requests too.
  RegisterLevelLoader(s_device);
  testing::internal::CaptureStderr();
  scene::IAnimatedMesh* viaScene = s_device->getSceneManager()->getMesh(good.c_str());
  testing::internal::GetCapturedStderr();
  // The engine has a reader of its own for this kind of level, so the type of the mesh tells which
  // loader made it.
  EXPECT_NE(dynamic_cast<CBspLevelMesh*>(viaScene), nullptr);
  cache->removeMesh(viaScene);
}

}  // namespace
