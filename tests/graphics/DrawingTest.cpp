// Drawing, picking, geometry, textures and locks on the null driver and on
// textures in plain memory.
#include <cmath>

#include "AviWriter.h"
#include "BspWriter.h"
#include "FakeTexture.h"
#include "GraphicsTestSupport.h"
#include "graphics/textures/TextureLocks.h"
#include "world/Camera.h"

using namespace GraphicsTest;
using namespace irr;

namespace {

using DrawingTest = EngineTest;

::testing::AssertionResult Near(const CVector3f& actual, const CVector3f& expected, float tolerance = 1e-3f) {
  // The tolerance applies to each axis by itself. A NaN fails every comparison and so counts as
  // not near.
  if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
      std::fabs(actual.z - expected.z) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual.ToString() << " is not " << expected.ToString();
}

TEST_F(DrawingTest, PixelsFollowEachFormatsRules) {
  struct Case {
    video::ECOLOR_FORMAT format;
    CColor written;
    // Compared as text with two decimals, which hides the rounding of eight-bit channels: 127 and
    // 128 of 255 both read 0.50.
    const char* read;
  };
  const Case cases[] = {
      // Five bits of red, one of alpha.
      {video::ECF_A1R5G5B5, CColor(1, 0, 0, 1), "0.97 0.00 0.00 1.00"},
      {video::ECF_A1R5G5B5, CColor(0, 0, 1, 0.4f), "0.00 0.00 0.97 0.00"},
      // Green goes through the 16-bit form of five bits: 248 of 255.
      {video::ECF_R5G6B5, CColor(0, 1, 0, 1), "0.00 0.97 0.00 1.00"},
      // No alpha channel: reads 0.
      {video::ECF_R8G8B8, CColor(1, 0.5f, 0, 1), "1.00 0.50 0.00 0.00"},
      {video::ECF_A8R8G8B8, CColor(0.2f, 0.4f, 0.6f, 0.8f), "0.20 0.40 0.60 0.80"},
  };
  for (const Case& c : cases) {
    // Bytes per pixel: 3 and 4 for the two formats with eight-bit channels, 2 for the 16-bit ones.
    // Rows are packed, so the pitch is four pixels.
    const u32 bytes = c.format == video::ECF_R8G8B8 ? 3 : c.format == video::ECF_A8R8G8B8 ? 4 : 2;
    FakeTexture texture(4, 3, c.format, 4 * bytes);
    // 3,2 is the last pixel of the 4 x 3 texture. With four bytes a pixel it starts at 2 * 16 + 3
    // * 4 = 44 and fills the last bytes of 48, so a wrong pitch or pixel size would miss it.
    ASSERT_TRUE(engine->SetTexturePixel(&texture, texture.Memory(), CPoint2i(3, 2), c.written));
    CColor color;
    ASSERT_TRUE(engine->GetTexturePixel(&texture, texture.Memory(), CPoint2i(3, 2), color));
    EXPECT_EQ(c.read, color.ToString()) << c.format;
    // 0xEE is what the fake texture's memory holds before anything is written.
    EXPECT_EQ(0xEE, texture.Memory()[0]) << "only the one pixel changes";
  }
}

TEST_F(DrawingTest, PixelsOutsideTheTextureOrItsFormatsAreLeftAlone) {
  FakeTexture texture(4, 3, video::ECF_A8R8G8B8, 16);
  // A pitch of 8 has room for two four-byte pixels. Pixel 2,0 is within the width of 4 but would
  // start at byte 8, inside the next row.
  FakeTexture narrowPitch(4, 3, video::ECF_A8R8G8B8, 8);  // rows shorter than the width claims
  FakeTexture floating(4, 3, video::ECF_R16F, 16);
  struct Case {
    FakeTexture* texture;
    CPoint2i pixel;
  };
  // One pixel beyond each of the four edges, then a pixel beyond the pitch, then a format that has
  // no pixel rules.
  const Case cases[] = {{&texture, CPoint2i(4, 0)}, {&texture, CPoint2i(0, 3)}, {&texture, CPoint2i(-1, 0)},
                        {&texture, CPoint2i(0, -1)}, {&narrowPitch, CPoint2i(2, 0)}, {&floating, CPoint2i(0, 0)}};
  for (const Case& c : cases) {
    // Preset to a value no read would give, so the check below shows that a failed read leaves the
    // caller's colour as it was.
    CColor color(0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_FALSE(engine->SetTexturePixel(c.texture, c.texture->Memory(), c.pixel, CColor(1, 1, 1, 1)));
    EXPECT_FALSE(engine->GetTexturePixel(c.texture, c.texture->Memory(), c.pixel, color));
    EXPECT_EQ("0.50 0.50 0.50 0.50", color.ToString());
  }
  for (int i = 0; i < 16 * 3; ++i) ASSERT_EQ(0xEE, texture.Memory()[i]);
  for (int i = 0; i < 8 * 3; ++i) ASSERT_EQ(0xEE, narrowPitch.Memory()[i]);
}

TEST_F(DrawingTest, LocksAreLiveNumbersEndedByUnlockOrByTheirOwner) {
  CTextureLocks& locks = engine->GetTextureLocks();
  FakeTexture a(2, 2, video::ECF_A8R8G8B8, 8), b(2, 2, video::ECF_A8R8G8B8, 8), none(2, 2, video::ECF_A8R8G8B8, 8);
  none.lockable = false;
  // The two integers serve as owners by their addresses; their values play no part.
  int owner1 = 0, owner2 = 0;
  const uint32_t first = locks.Lock(&a, &owner1);
  ASSERT_NE(0u, first);
  // The second request comes from another owner and is refused all the same: a lock belongs to the
  // texture, not to a pair of texture and owner.
  EXPECT_EQ(0u, locks.Lock(&a, &owner2)) << "a texture is locked once";
  EXPECT_EQ(0u, locks.Lock(&none, &owner1)) << "no memory, no lock";
  EXPECT_EQ(0u, locks.Lock(nullptr, &owner1));
  EXPECT_EQ(a.Memory(), locks.Get(first, "f")->memory);

  locks.Unlock(first, "textureUnlock");
  // The error names the function passed to Get and the number of the ended lock, so both are part
  // of the expected text.
  EXPECT_EQ("[q47graphics::textureGetPixel] Not a live texture lock handle: 1",
            ErrorOf([&] { locks.Get(first, "textureGetPixel"); }));
  // After the unlock the same texture can be locked again, but under a new number. A handle kept
  // from the first lock therefore cannot reach the second one.
  const uint32_t second = locks.Lock(&a, &owner1);
  EXPECT_GT(second, first) << "numbers are never given twice";
  const uint32_t third = locks.Lock(&b, &owner2);
  // Zero, a fraction, a negative number, one far beyond 32 bits and NaN. Each has to be refused as
  // it is: cutting 2.5 to 2, for instance, could hit a live lock.
  for (double forged : {0.0, 2.5, -1.0, 1e300, std::nan("")})
    EXPECT_NE("", ErrorOf([&] { locks.Get(forged, "textureSetPixel"); })) << forged;

  // Ends `second` only, because `third` was taken by the other owner and must still give its
  // memory.
  locks.EndAll(&owner1);
  EXPECT_NE("", ErrorOf([&] { locks.Get(second, "f"); }));
  EXPECT_EQ(b.Memory(), locks.Get(third, "f")->memory);
  // A null owner stands for all owners, so this ends the remaining lock as well.
  locks.EndAll(nullptr);
  EXPECT_NE("", ErrorOf([&] { locks.Get(third, "f"); }));
  // The texture was locked twice, ended once by Unlock and once by EndAll. A count of 1 is the
  // reference it was born with, so both ways release what the lock held.
  EXPECT_EQ(1, a.getReferenceCount()) << "a lock's own reference goes with it";
}

TEST_F(DrawingTest, NodeBoxesHoldAllEightCornersAndMissingNodesGiveNothing) {
  ASSERT_TRUE(InitNull());
  // A cube of side 2 turned by 45 degrees about y reaches the square root of 2, about 1.414, in x
  // and z, and stays at 1 in y. Turning only its lowest and highest corners would give a box that
  // is flat in one axis.
  scene::ISceneNode* cube = Scene()->addCubeSceneNode(2, nullptr, -1, core::vector3df(), core::vector3df(0, 45, 0));
  CVector3f min, max;
  ASSERT_TRUE(engine->GetTransformedBoundingBox(cube, min, max));
  EXPECT_TRUE(Near(min, CVector3f(-std::sqrt(2.0f), -1, -std::sqrt(2.0f))));
  EXPECT_TRUE(Near(max, CVector3f(std::sqrt(2.0f), 1, std::sqrt(2.0f))));
  // 1.4 is just within 1.414, and y = 1 lies on the surface, so the border counts as inside. The
  // 1.5 below is just beyond it.
  EXPECT_TRUE(engine->IsPointInsideNode(cube, CVector3f(1.4f, 1, 0)));
  EXPECT_TRUE(engine->IsPointInsideNode(cube, CVector3f(0, 0, 0.1f)));
  EXPECT_FALSE(engine->IsPointInsideNode(cube, CVector3f(0, 0, 1.5f)));

  // Preset so that the failing call can be seen to clear both corners rather than leave old
  // values.
  min = max = CVector3f(7, 7, 7);
  EXPECT_FALSE(engine->GetTransformedBoundingBox(nullptr, min, max));
  EXPECT_TRUE(Near(min, CVector3f()));
  EXPECT_FALSE(engine->IsPointInsideNode(nullptr, CVector3f()));
}

TEST_F(DrawingTest, JointsReportTheCombinedMatrix) {
  ASSERT_TRUE(InitNull());
  scene::ISkinnedMesh* mesh = Scene()->createSkinnedMesh();
  mesh->addJoint()->Name = "hand";
  // The joint has to be added before finalize, and the mesh finalized before a node animates it.
  mesh->finalize();
  scene::IAnimatedMeshSceneNode* node = Scene()->addAnimatedMeshSceneNode(mesh, nullptr, -1, core::vector3df(10, 0, 0));
  // The node holds its own reference to the mesh, so the one from createSkinnedMesh can go.
  mesh->drop();
  scene::IBoneSceneNode* hand = node->getJointNode("hand");
  ASSERT_NE(nullptr, hand);

  struct Case {
    core::vector3df rotation, scale;
    CVector3f position, expectedRotation, expectedScale;
  };
  // The node stands at x = 10 and the joint at 1,2,3 within it, hence 11,2,3 in each case. Turning
  // 90 degrees about y makes the x and z diagonal cos 90 = 0; -30 degrees about z gives cos 30 =
  // 0.866 and is reported as 330.
  const Case cases[] = {
      {core::vector3df(0, 0, 0), core::vector3df(2, 3, 4), CVector3f(11, 2, 3), CVector3f(0, 0, 0),
       CVector3f(2, 3, 4)},
      // Turned: the diagonal of the matrix, not the lengths of its axes.
      {core::vector3df(0, 90, 0), core::vector3df(1, 1, 1), CVector3f(11, 2, 3), CVector3f(0, 90, 0),
       CVector3f(0, 1, 0)},
      {core::vector3df(0, 0, -30), core::vector3df(1, 1, 1), CVector3f(11, 2, 3), CVector3f(0, 0, 330),
       CVector3f(0.866f, 0.866f, 1)},
  };
  for (const Case& c : cases) {
    hand->setPosition(core::vector3df(1, 2, 3));
    hand->setRotation(c.rotation);
    hand->setScale(c.scale);
    CVector3f position, rotation, scale;
    ASSERT_TRUE(engine->GetJointTransformation(node, "hand", position, rotation, scale));
    EXPECT_TRUE(Near(position, c.position));
    // Angles are in degrees and come back out of a float matrix, so they get a wider tolerance
    // than the other values.
    EXPECT_TRUE(Near(rotation, c.expectedRotation, 1e-2f));
    EXPECT_TRUE(Near(scale, c.expectedScale));
    // The single getter must agree with the combined one, also in the turned cases where the scale
    // is not the one that was set.
    CVector3f single;
    ASSERT_TRUE(engine->GetJointScale(node, "hand", single));
    EXPECT_TRUE(Near(single, c.expectedScale));
  }
  // A joint that is not found resets the output, unlike a failed pixel read, which leaves it
  // alone.
  CVector3f out(5, 5, 5);
  EXPECT_FALSE(engine->GetJointPosition(node, "foot", out));
  EXPECT_TRUE(Near(out, CVector3f()));
  EXPECT_FALSE(engine->GetJointRotation(nullptr, "hand", out));
}

// A camera looking along +z at named entity cubes, with a light (whose reach
// is a huge box) between them; an edit marker under the light.
class PickingTest : public EngineTest {
 protected:
  void SetUp() override {
    // The base fixture has to run first: InitNull and Scene work on the engine.
    EngineTest::SetUp();
    ASSERT_TRUE(InitNull());
    // The id -1 has all bits set and so shares one with any filter except 0. The light's 256
    // likewise matches a filter of -1. Neither may turn up as a pick, which the filter -1 in the
    // tests shows.
    scene::ICameraSceneNode* camera = Scene()->addCameraSceneNode(nullptr, core::vector3df(0, 0, -50),
                                                                  core::vector3df(0, 0, 0), -1);
    camera->setName("camera-id");
    scene::ILightSceneNode* light = Scene()->addLightSceneNode(nullptr, core::vector3df(0, 0, -20),
                                                               video::SColorf(1, 1, 1), 100, 256);
    light->setName("light-id");
    Cube(4, core::vector3df(0, 0, -10), -1, "");  // nameless: never picked
    Cube(10, core::vector3df(0, 0, 0), 32, "unit-id");
    Cube(10, core::vector3df(0, 0, 20), 2, "agent-id");
    marker = Cube(1, core::vector3df(0, 0, 0), 128, "marker-id", light);
    engine->DrawFrame();  // the camera's view and every absolute position
  }
  scene::ISceneNode* Cube(float size, const core::vector3df& at, s32 id, const char* name,
                          scene::ISceneNode* parent = nullptr) {
    // `at` is relative to the parent: the marker at 0,0,0 under the light stands at z = -20, in
    // front of all the other cubes.
    scene::ISceneNode* cube = Scene()->addCubeSceneNode(size, parent, id, at);
    cube->setName(name);
    return cube;
  }
  scene::ISceneNode* marker = nullptr;
};

TEST_F(PickingTest, PicksTheNearestNamedNodeSharingABitWithTheFilter) {
  struct Case {
    int32_t filter;
    const char* picked;  // null: nothing
  };
  // Seen from z = -50, the marker's front is at -20.5, that of "unit-id" at -5 and that of
  // "agent-id" at 15. The filter 32 | 2 fits the last two and takes the nearer. 64 and 1 << 30 fit
  // only nodes with id -1, the camera and the nameless cube, and so find nothing.
  const Case cases[] = {{-1, "marker-id"}, {32, "unit-id"}, {2, "agent-id"}, {32 | 2, "unit-id"},
                        {64, nullptr},     {0, nullptr},    {1 << 30, nullptr}};
  for (const Case& c : cases) {
    std::string name = "untouched";
    // The ray through 320,240 runs along the z axis, on which all the cubes stand.
    const bool picked = engine->PickNodeAtScreen(320, 240, c.filter, name);
    EXPECT_EQ(c.picked != nullptr, picked) << c.filter;
    EXPECT_EQ(c.picked ? c.picked : "untouched", name) << c.filter;
  }
  std::string name;
  EXPECT_FALSE(engine->PickNodeAtScreen(5, 5, -1, name)) << "the corner shows no cube";
  // A hidden node is passed over. The next cube on the ray is the nameless one at z = -10, which
  // is passed as well, so "unit-id" is found.
  marker->setVisible(false);
  ASSERT_TRUE(engine->PickNodeAtScreen(320, 240, -1, name));
  EXPECT_EQ("unit-id", name);
}

// A camera in edit mode carries a marker around its own position, where a
// pick's ray starts: the pick looks past the markers of the camera it looks
// through, and finds another camera's.
TEST_F(PickingTest, PassesTheMarkersOfTheCameraItLooksThrough) {
  scene::ICameraSceneNode* first = Scene()->getActiveCamera();
  Cube(1, core::vector3df(0, 0, 0), 16384, "first-marker", first);
  // The last argument keeps this camera from becoming the active one; the loop chooses the camera
  // for each case.
  scene::ICameraSceneNode* second = Scene()->addCameraSceneNode(nullptr, core::vector3df(0, 0, -30),
                                                                core::vector3df(0, 0, 0), -1, false);
  Cube(1, core::vector3df(0, 0, 0), 16384, "second-marker", second);
  struct Case {
    scene::ICameraSceneNode* through;
    int32_t filter;
    const char* picked;  // null: nothing
  };
  // From the first camera, the second one's marker at z = -30 comes before the light's at -20.
  // From the second camera its own marker is skipped and the first one's lies behind it at z =
  // -50, so the filter 16384 finds nothing.
  const Case cases[] = {{first, -1, "second-marker"}, {first, 16384, "second-marker"}, {first, 32, "unit-id"},
                        {second, -1, "marker-id"},     {second, 16384, nullptr},        {second, 32, "unit-id"}};
  for (const Case& c : cases) {
    Scene()->setActiveCamera(c.through);
    // Draws a frame after the switch so that the pick uses the chosen camera's view, not that of
    // the case before.
    engine->DrawFrame();
    std::string name = "untouched";
    const bool picked = engine->PickNodeAtScreen(320, 240, c.filter, name);
    EXPECT_EQ(c.picked != nullptr, picked) << c.filter;
    EXPECT_EQ(c.picked ? c.picked : "untouched", name) << c.filter;
  }
}

TEST_F(PickingTest, CamerasAndLightsBlockNoSightLine) {
  // At x = 30 the line misses the cubes, the widest of which ends at x = 5, but it crosses the
  // light's box. The next line passes through the camera at z = -50.
  EXPECT_TRUE(engine->IsInLineOfSight(CVector3f(30, 0, -60), CVector3f(30, 0, 60)));
  EXPECT_TRUE(engine->IsInLineOfSight(CVector3f(0, 0, -60), CVector3f(0, 0, -40)));
  // Nameless nodes block sight, though they are never picked.
  EXPECT_FALSE(engine->IsInLineOfSight(CVector3f(0, 0, -12), CVector3f(0, 0, -11)));
  // The full length of the axis, through the cubes: the same two ends as at x = 30, now blocked.
  EXPECT_FALSE(engine->IsInLineOfSight(CVector3f(0, 0, -60), CVector3f(0, 0, 60)));
}

TEST_F(DrawingTest, UnknownFontAliasesDrawNothingAndMeasureNothing) {
  ASSERT_TRUE(InitNull());
  // Starts at 1 so that the zeros below must have been written by the call.
  float width = 1, height = 1;
  engine->GetTextDimensions("Title", "Hello", width, height);
  EXPECT_EQ(0, width);
  EXPECT_EQ(0, height);
  // Nothing is asserted here: the call just has to return with an alias that was not set.
  engine->DrawText("Title", "Hello", CColor(1, 1, 1, 1), CRect4f(0, 0, 1, 1), true, true);

  // The alias now exists although its font cannot be found, and text under it has a size, so some
  // usable font takes its place. The width is a share of the screen, which is why it stays below
  // 1.
  engine->GetGuiManager().SetFont("Title", "no such font");
  engine->GetTextDimensions("Title", "Hello", width, height);
  EXPECT_GT(width, 0);
  EXPECT_GT(height, 0);
  EXPECT_LT(width, 1);
}

TEST_F(DrawingTest, ClipboardOfTheProcessWhereTheDeviceHasNone) {
  std::string text;
  // The run without a device must come first, since InitNull gives the engine one for the rest of
  // the test. Different words keep the second read from passing on what the first run left.
  for (bool device : {false, true}) {
    if (device) {
      ASSERT_TRUE(InitNull());
    }
    engine->WriteClipboard(device ? "with" : "without");
    ASSERT_TRUE(engine->ReadClipboard(text));
    EXPECT_EQ(device ? "with" : "without", text);
  }
}

}  // namespace

namespace {

TEST_F(DrawingTest, ActiveCameraIsPublishedAndForgottenWithItsNode) {
  ASSERT_TRUE(InitNull());
  CCamera first, second;
  first.SetSceneNode(Scene()->addCameraSceneNode());
  second.SetSceneNode(Scene()->addCameraSceneNode());
  std::vector<std::pair<CGraphicalEntity*, CGraphicalEntity*>> published;
  ScopedListener<CCameraChangeEvent> listener([&](const CCameraChangeEvent& event) {
    published.emplace_back(event.newCamera, event.previousCamera);
    return false;
  });
  engine->SetActiveCamera(&first);
  // Setting the same camera again is published too, with itself as the previous one; the list
  // below expects all three changes in order.
  engine->SetActiveCamera(&first);
  engine->SetActiveCamera(&second);
  EXPECT_EQ(second.GetSceneNode(), Scene()->getActiveCamera());
  using Change = std::pair<CGraphicalEntity*, CGraphicalEntity*>;
  EXPECT_EQ((std::vector<Change>{{&first, nullptr}, {&first, &first}, {&second, &first}}), published);

  // Removing another node changes nothing; removing the camera's forgets it.
  engine->ForgetNode(first.GetSceneNode());
  EXPECT_EQ(&second, engine->GetActiveCamera());
  // This only tells the engine that the node is going. The engine must let go of its camera here,
  // or the next change would name it as the previous one.
  engine->ForgetNode(second.GetSceneNode());
  EXPECT_EQ(nullptr, engine->GetActiveCamera());
  engine->SetActiveCamera(&first);
  EXPECT_EQ(nullptr, published.back().second) << "no deleted camera is named";
  // Clearing the scene has to forget the active camera just as ForgetNode does, since its node
  // goes with the scene.
  engine->ClearScene();
  EXPECT_EQ(nullptr, engine->GetActiveCamera());
}

}  // namespace

namespace {

TEST_F(DrawingTest, LevelsLoadThroughTheEnginesMeshLookupAndGoWithTheCache) {
  EXPECT_EQ(nullptr, engine->GetMesh("level.bsp")) << "no device";
  ASSERT_TRUE(InitNull());
  // Models stay empty, so lump 7 is written with length 0, and the level is still expected to
  // load.
  BspSpec spec;
  spec.textures = {"tex/a"};
  for (int i = 0; i < 3; ++i) {
    BspVertexSpec v;
    // Puts one corner on each axis, 10,0,0 then 0,10,0 then 0,0,10, so the triangle has an area.
    v.position[i % 3] = 10;
    spec.vertices.push_back(v);
  }
  spec.meshVertices = {0, 1, 2};
  // The defaults supply the rest: a polygon with texture 0, no lightmap, and both ranges starting
  // at 0.
  BspFaceSpec face;
  face.vertexCount = 3;
  face.meshVertexCount = 3;
  spec.faces = {face};
  const std::string path = ScratchPath("level.bsp");
  TestSupport::WriteFile(path, BuildBsp(spec));
  testing::internal::CaptureStderr();  // the missing texture's line
  EXPECT_NE(nullptr, engine->GetMesh(path));
  testing::internal::GetCapturedStderr();
  // Only the level counts as loaded; the lookup without a device added nothing.
  EXPECT_EQ(1, engine->GetNumberOfLoadedMeshes());
  EXPECT_EQ(nullptr, engine->GetMesh("no such level.bsp"));
  engine->ClearCache();
  EXPECT_EQ(0, engine->GetNumberOfLoadedMeshes());
}

}  // namespace
