/*
 * Checks the graphics engine from outside, almost entirely on Irrlicht's null driver: making and
 * replacing the device, the engine clock, the phases of a frame, the main loop, the caches and
 * colour conversion. Most tests start with an engine that has no device, call InitNull, and then
 * watch DrawFrame or RunMainLoop through scoped listeners that count or record events. The engine
 * clock is shared state outside the engine object, and Init sets its speed back to 1, so tests
 * that depend on time set the clock after InitNull. The last two tests call the engine from a
 * second thread while the main loop runs.
 */
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

#include "core/EngineClock.h"
#include "GraphicsTestSupport.h"
#include "core/archive/TextArchive.h"
#include "support/Wait.h"

using namespace GraphicsTest;
using namespace irr;

using DeviceTest = EngineTest;

// An unknown driver name throws even with the throw flag off, and case matters: "null" is not
// "NULL". The flag only decides how a failed creation is told: DX9 returns false without it and
// throws with it. The rows share one engine, so the first row's device must be gone after the
// second row's bad name.
TEST_F(DeviceTest, DriverNamesAreExactAndUnavailableOnesFailAsCreation) {
  struct Case {
    const char* name;
    bool throwFlag;
    bool device;
    const char* error;
  };
  const Case cases[] = {
      {"NULL", true, true, ""},
      {"dx9", false, false, "[CGraphicsEngine::Init] Invalid video driver specified:dx9"},
      {"null", false, false, "[CGraphicsEngine::Init] Invalid video driver specified:null"},
      {"", false, false, "[CGraphicsEngine::Init] Invalid video driver specified:"},
      {"DX9", false, false, ""},
      {"DX8", false, false, ""},
      {"DX9", true, false, "[CGraphicsEngine::Init] Failed to create the graphics device."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Init may throw before it assigns, so the result has to start as false.
    bool result = false;
    EXPECT_EQ(c.error, ErrorOf([&] {
                result = engine->Init(c.name, 640, 480, false, 16, false, false, false, 60, c.throwFlag);
              }));
    EXPECT_EQ(c.device, result);
    EXPECT_EQ(c.device, engine->HasDevice());
    // The name last asked for is kept even when it was invalid or its device could not be made.
    EXPECT_EQ(c.name, engine->GetDriverName());
  }
}

// The period is 1000 / fps in whole milliseconds, rounded down: 60 gives 16, 144 gives 6 and 999
// gives 1. Rates outside 1 to 1000 are refused with an error.
TEST_F(DeviceTest, FramesPerSecondGiveThePeriodWithinOneToAThousand) {
  const std::pair<unsigned, int> periods[] = {{60, 16}, {144, 6}, {50, 20}, {1000, 1}, {1, 1000}, {999, 1}};
  for (auto [fps, period] : periods) {
    ASSERT_TRUE(InitNull(640, 480, fps));
    EXPECT_EQ(period, engine->GetFramePeriod()) << fps;
  }
  for (unsigned fps : {0u, 1001u, 0xFFFFFFFFu}) {
    // A working device is made before each bad rate, so the check below shows that the refused
    // Init also takes the old device away.
    ASSERT_TRUE(InitNull());
    EXPECT_NE(std::string::npos, ErrorOf([&] { InitNull(640, 480, fps); }).find("1 to 1000")) << fps;
    EXPECT_FALSE(engine->HasDevice()) << fps;
  }
}

TEST_F(DeviceTest, SecondInitReplacesTheDeviceAndAFailedOneLeavesNone) {
  ASSERT_TRUE(InitNull());
  // This node marks the first scene. After the second Init the root has no children, so the scene
  // manager is a new one.
  Scene()->addEmptySceneNode();
  ASSERT_EQ(1u, Scene()->getRootSceneNode()->getChildren().size());
  ASSERT_TRUE(InitNull());
  EXPECT_EQ(0u, Scene()->getRootSceneNode()->getChildren().size());

  // A zero width and a negative height each make Init return false. The device made just before
  // must not survive that, nor the failed driver creation below.
  for (auto [width, height] : {std::pair{0, 480}, std::pair{640, -1}}) {
    ASSERT_TRUE(InitNull());
    EXPECT_FALSE(engine->Init("NULL", width, height, false, 16, false, false, false, 60, false));
    EXPECT_FALSE(engine->HasDevice());
  }
  ASSERT_TRUE(InitNull());
  EXPECT_FALSE(engine->Init("DX9", 640, 480, false, 16, false, false, false, 60, false));
  EXPECT_FALSE(engine->HasDevice());
}

TEST_F(DeviceTest, ModeIsTheDefaultUntilInitThenAsGivenWithTheLowBitsOfDepth) {
  EXPECT_EQ(640, engine->GetScreenWidth());
  EXPECT_EQ(480, engine->GetScreenHeight());
  EXPECT_EQ(16, engine->GetBits());
  // Only the low eight bits of the depth are kept: 0x120 is 288, and 288 & 0xFF is 0x20, or 32.
  ASSERT_TRUE(engine->Init("NULL", 320, 200, false, 0x120, false, false, false, 60, true));
  EXPECT_EQ(320, engine->GetScreenWidth());
  EXPECT_EQ(200, engine->GetScreenHeight());
  EXPECT_EQ(0x20, engine->GetBits());
}

TEST_F(DeviceTest, VideoModeQueryMakesANullDeviceThatInitReplaces) {
  // Asking for the number of modes creates a null device as a side effect, which is why HasDevice
  // is true on the next line without any Init.
  EXPECT_EQ(0, engine->GetNumberOfVideoModes());
  EXPECT_TRUE(engine->HasDevice());
  // Without modes every mode query answers 0, whatever the index.
  for (unsigned mode : {0u, 5u}) {
    EXPECT_EQ(0, engine->GetVideoModeWidth(mode));
    EXPECT_EQ(0, engine->GetVideoModeHeight(mode));
    EXPECT_EQ(0, engine->GetVideoModeDepth(mode));
  }
  // Numbers outside the mapped range are false without asking the driver.
  EXPECT_FALSE(engine->QueryFeature(-1));
  EXPECT_FALSE(engine->QueryFeature(18));
  ASSERT_TRUE(InitNull(320, 200));
  // The width of 320 shows that the driver now belongs to Init's device and not to the one the
  // mode query made.
  EXPECT_EQ(320u, Driver()->getScreenSize().Width);
}

TEST_F(DeviceTest, WorldBoxAndSceneAfterInitAndClearScene) {
  ASSERT_TRUE(InitNull());
  // The vectors are compared as text, so they are equal only to the digits that ToString prints.
  EXPECT_EQ(CVector3f(-1, -1, -1).ToString(), engine->GetWorldMin().ToString());
  EXPECT_EQ(CVector3f(1, 1, 1).ToString(), engine->GetWorldMax().ToString());
  Scene()->addEmptySceneNode();
  engine->ClearScene();
  EXPECT_TRUE(Scene()->getRootSceneNode()->getChildren().empty());
}

TEST_F(DeviceTest, ClockStandsStillWithoutDeviceAndStartsAtZeroWithOne) {
  // Without a device the clock keeps exactly the time and speed it is given, with no frame or
  // timer to move it on.
  GetEngineClock().SetTime(1234);
  GetEngineClock().SetSpeed(3.0f);
  EXPECT_EQ(1234u, GetEngineClock().GetTime());
  EXPECT_EQ(3.0f, GetEngineClock().GetSpeed());
  ASSERT_TRUE(InitNull());
  EXPECT_EQ(1.0f, GetEngineClock().GetSpeed());
  // A little real time may pass after Init, so the bound is loose, but it is still below the 1234
  // set earlier: a time carried over would fail.
  EXPECT_LT(GetEngineClock().GetTime(), 1000u);
  GetEngineClock().Stop();
  EXPECT_TRUE(GetEngineClock().IsStopped());
  GetEngineClock().SetTime(500);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The sleep and the frame give a running clock both the time and the occasion to move on. The
  // stopped one must still read 500.
  engine->DrawFrame();
  EXPECT_EQ(500u, GetEngineClock().GetTime());
  GetEngineClock().Start();
  EXPECT_FALSE(GetEngineClock().IsStopped());
}

// The phases of one frame step, in order, with the Tick record.
TEST_F(DeviceTest, OneFramePublishesThePhasesInOrderThenTick) {
  ASSERT_TRUE(InitNull());
  std::vector<std::string> order;
  std::vector<CTickEvent> ticks;
  ScopedListener<CGraphicsUpdateEvent> update([&](auto&) { order.push_back("update"); return false; });
  ScopedListener<CDrawPreSceneEvent> pre([&](auto& e) {
    order.push_back("prescene");
    EXPECT_EQ(Driver(), e.videoDriver);
    EXPECT_EQ(Scene(), e.sceneManager);
    EXPECT_EQ(Device()->getGUIEnvironment(), e.guiEnvironment);
    return false;
  });
  ScopedListener<CDrawPostSceneEvent> post([&](auto&) { order.push_back("postscene"); return false; });
  ScopedListener<CDrawPreGuiEvent> preGui([&](auto&) { order.push_back("pregui"); return false; });
  ScopedListener<CDrawPostGuiEvent> postGui([&](auto&) { order.push_back("postgui"); return false; });
  ScopedListener<CTickEvent> tick([&](const CTickEvent& e) {
    order.push_back("tick");
    ticks.push_back(e);
    return true;
  });
  // With the clock stopped, time changes only through SetTime, so the times in the tick records
  // are exact.
  GetEngineClock().Stop();
  GetEngineClock().SetTime(100);
  EXPECT_TRUE(engine->DrawFrame());
  GetEngineClock().SetTime(250);
  EXPECT_TRUE(engine->DrawFrame());
  EXPECT_EQ((std::vector<std::string>{"update", "prescene", "postscene", "pregui", "postgui", "tick", "update",
                                      "prescene", "postscene", "pregui", "postgui", "tick"}),
            order);
  // The count is asserted before the records are indexed, since ticks[1] would not exist
  // otherwise.
  ASSERT_EQ(2u, ticks.size());
  // A tick carries the time of the frame before it as well as its own: the first frame ran at 100
  // and the second at 250.
  EXPECT_EQ(100u, ticks[1].previousTime);
  EXPECT_EQ(250u, ticks[1].time);
  EXPECT_FALSE(ticks[1].windowActive);
}

TEST_F(DeviceTest, FrameAndRunWithoutDeviceDoNothing) {
  int ticks = 0, runs = 0;
  ScopedListener<CTickEvent> tick([&](auto&) { return ++ticks, false; });
  ScopedListener<CRunEvent> run([&](auto&) { return ++runs, false; });
  EXPECT_FALSE(engine->DrawFrame());
  // Without a device the call returns without running a frame or sending a run event, even though
  // a duration is given.
  engine->RunMainLoop(100);
  EXPECT_EQ(0, ticks);
  EXPECT_EQ(0, runs);
}

// The duration counts engine time: a stopped timer never ends the run, speed
// 2 ends it in half the real time.
TEST_F(DeviceTest, RunDurationIsEngineTime) {
  ASSERT_TRUE(InitNull());
  std::vector<bool> runs;
  // One run sends two events, running true at its start and false at its end.
  ScopedListener<CRunEvent> run([&](const CRunEvent& e) { return runs.push_back(e.running), false; });

  GetEngineClock().Stop();
  int frames = 0;
  {
    // With the clock stopped, the 5 ms never pass, so the run lasts until the 30th tick calls
    // Stop. The block removes this listener before the second run, where it would go on counting.
    ScopedListener<CTickEvent> tick([&](auto&) {
      if (++frames == 30) engine->Stop();
      return false;
    });
    engine->RunMainLoop(5);
  }
  EXPECT_EQ(30, frames);
  EXPECT_EQ((std::vector<bool>{true, false}), runs);
  // The second run measures time, so the clock must be going again.
  GetEngineClock().Start();

  GetEngineClock().SetSpeed(2.0f);
  uint32_t firstPrevious = 0;
  bool first = true;
  ScopedListener<CTickEvent> tick([&](const CTickEvent& e) {
    if (first) firstPrevious = e.previousTime;
    first = false;
    return false;
  });
  // Real time is read first here and last at the end, so its span encloses the engine's. Even
  // measured that widely it must be the shorter: at speed 2, 200 ms of engine time take about 100
  // ms.
  const uint32_t realStart = GetEngineClock().GetRealTime();
  const uint32_t start = GetEngineClock().GetTime();
  engine->RunMainLoop(200);
  const uint32_t engineElapsed = GetEngineClock().GetTime() - start;
  const uint32_t realElapsed = GetEngineClock().GetRealTime() - realStart;
  EXPECT_GE(engineElapsed, 200u);
  EXPECT_LT(realElapsed, engineElapsed);
  // The first Tick's previous time is the run's start.
  EXPECT_GE(firstPrevious, start);
  EXPECT_LT(firstPrevious, start + 200);
}

// A run clears an earlier stop request when it begins, so only a Stop made during the run counts.
TEST_F(DeviceTest, StopBeforeRunHasNoEffect) {
  ASSERT_TRUE(InitNull());
  engine->Stop();
  int frames = 0;
  ScopedListener<CTickEvent> tick([&](auto&) {
    if (++frames == 3) engine->Stop();
    return false;
  });
  // A duration of 0 sets no time limit, so the third tick's Stop is what ends this run.
  engine->RunMainLoop(0);
  EXPECT_EQ(3, frames);
}

// A listener that destroys or replaces the device inside a frame: the step
// lets go of the old driver and the loop ends.
// A listener that destroys the device ends the frame and the loop; one that
// replaces it ends the frame, and the loop goes on with the new device.
TEST_F(DeviceTest, DestroyFromAListenerEndsTheLoopAndInitCarriesItOn) {
  for (bool replace : {false, true}) {
    SCOPED_TRACE(replace);
    ASSERT_TRUE(InitNull());
    std::vector<std::string> order;
    int frames = 0;
    ScopedListener<CDrawPreSceneEvent> pre([&](auto&) {
      order.push_back("prescene");
      // The postfix count lets only the first frame destroy or replace the device. Any later frame
      // stops the loop, without which the replaced device would run for ever.
      if (frames++ > 0)
        engine->Stop();
      else if (replace)
        InitNull();
      else
        engine->Destroy();
      return false;
    });
    ScopedListener<CDrawPostGuiEvent> postGui([&](auto&) { return order.push_back("postgui"), false; });
    ScopedListener<CTickEvent> tick([&](auto&) { return order.push_back("tick"), false; });
    engine->RunMainLoop(0);
    // The frame that loses its device skips the phases after the scene but still sends its tick.
    // With a replacement a second frame follows, and it reaches postgui although Stop was called
    // in its prescene: Stop ends the loop, not the frame.
    if (replace)
      EXPECT_EQ((std::vector<std::string>{"prescene", "tick", "prescene", "postgui", "tick"}), order);
    else
      EXPECT_EQ((std::vector<std::string>{"prescene", "tick"}), order);
    EXPECT_EQ(replace, engine->HasDevice());
  }
}

TEST_F(DeviceTest, ClearCacheEmptiesTexturesMeshesAndTheLayersHoldingThem) {
  ASSERT_TRUE(InitNull());
  // The driver may hold textures of its own, so the added one is counted relative to them.
  // ClearCache removes those as well, and the count below goes to 0, not back to this number.
  const int builtIn = engine->GetNumberOfLoadedTextures();
  video::ITexture* texture = Driver()->addTexture(core::dimension2d<u32>(8, 8), "t");
  scene::SAnimatedMesh* mesh = new scene::SAnimatedMesh();
  Scene()->getMeshCache()->addMesh("mesh", mesh);
  // The mesh cache holds its own reference, so the creator's is dropped here and the mesh lives on
  // in the cache.
  mesh->drop();
  scene::ISceneNode* cube = Scene()->addCubeSceneNode();
  // The child hangs below the cube and uses layer 3, so clearing must walk down the node tree and
  // look past the first texture layer. A layer that was missed would keep a pointer to a removed
  // texture.
  scene::ISceneNode* child = Scene()->addCubeSceneNode(5, cube);
  engine->SetNodeMaterialTexture(cube, 0, 0, texture);
  engine->SetNodeMaterialTexture(child, 3, 0, texture);
  EXPECT_EQ(builtIn + 1, engine->GetNumberOfLoadedTextures());
  engine->ClearCache();
  EXPECT_EQ(0, engine->GetNumberOfLoadedTextures());
  EXPECT_EQ(0, engine->GetNumberOfLoadedMeshes());
  EXPECT_EQ(nullptr, cube->getMaterial(0).getTexture(0));
  EXPECT_EQ(nullptr, child->getMaterial(0).getTexture(3));
}

TEST_F(DeviceTest, LoadedMeshesCountTheMeshCache) {
  // Without a device there is no mesh cache to ask, and the count is 0.
  EXPECT_EQ(0, engine->GetNumberOfLoadedMeshes());
  ASSERT_TRUE(InitNull());
  scene::SAnimatedMesh* mesh = new scene::SAnimatedMesh();
  Scene()->getMeshCache()->addMesh("one", mesh);
  mesh->drop();
  EXPECT_EQ(1, engine->GetNumberOfLoadedMeshes());
  engine->ClearCache();
  EXPECT_EQ(0, engine->GetNumberOfLoadedMeshes());
}

TEST(GraphicsRecord, WritesTheEmptyBlockAndReportsAFailedWrite) {
  CGraphicsEngine& engine = *GetGraphicsEngineInstance();
  const std::string path = ScratchPath("record.txt");
  {
    // Each archive lives in its own block, so the written file is closed before it is opened for
    // reading.
    CTextArchive archive(path, true, "Q47WORLDDATA", 1010, nullptr);
    EXPECT_TRUE(engine.Write(archive));
  }
  {
    CTextArchive archive(path, false, "Q47WORLDDATA", 1, nullptr);
    EXPECT_TRUE(engine.Read(archive));
  }
  CTextArchive nowhere("", true, "Q47WORLDDATA", 1010, nullptr);
  EXPECT_FALSE(engine.Write(nowhere));
}

TEST(ColorConversion, ChannelsAreTruncatedTimes255) {
  EXPECT_EQ(0xFF336699u, ToSColor(CColor(0.2f, 0.4f, 0.6f, 1.0f)));
  // Truncation, not rounding: 0.999 * 255 is 254.7, which gives 254, or 0xFE. Rounding would give
  // 0xFF. Alpha goes in the top byte, then red, green and blue.
  EXPECT_EQ(0x00FE0000u, ToSColor(CColor(0.999f, 0, 0, 0)));
  // A colour takes channels above 1 as bytes; past 255 a channel keeps its
  // low byte, and one whose product leaves the int range gives 0, as the
  // processor's truncation did.
  const struct {
    // 300 keeps its low byte, 300 - 256 = 44. 2.0e9 still fits a 32-bit int, whose largest value
    // is 2147483647, while 3.0e9 and the rows after it do not.
    float value;
    uint32_t byte;
  } cases[] = {{300.0f, 300 & 0xFF},
               {2.0e9f, static_cast<uint32_t>(static_cast<int32_t>(2.0e9f)) & 0xFF},
               {3.0e9f, 0},
               {3.0e38f, 0},
               {std::numeric_limits<float>::infinity(), 0},
               {std::nanf(""), 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // Only red is under test: its byte is shifted to bits 16 to 23, and the alpha of 1 fills the
    // top byte.
    EXPECT_EQ(c.byte << 16 | 0xFF000000u, ToSColor(CColor(c.value, 0, 0, 1.0f)));
  }
}

// Script threads call engine operations while the main thread runs frames:
// their calls fall between the frame's phases, and their stop ends the loop.
TEST_F(DeviceTest, GraphicsThreadsCallBetweenFramePhases) {
  ASSERT_TRUE(InitNull());
  // Atomic because the tick listener raises it while the other thread polls it.
  std::atomic<int> frames{0};
  ScopedListener<CTickEvent> tick([&](auto&) { return ++frames, false; });
  std::thread other([&] {
    for (int i = 0; i < 200; ++i) {
      engine->SetBackColor(CColor(0.1f * (i % 10), 0, 0, 1));
      GetEngineClock().GetTime();
      engine->CreateRenderTarget("t", CPoint2f(0.5f, 0.5f), "camera");
      engine->RenderTargetExists("t");
      engine->RemoveRenderTarget("t");
      engine->GetDriverName();
    }
    // A stop before the run began would be cleared by it.
    EXPECT_TRUE(TestSupport::WaitUntil([&] { return frames.load() > 0; })) << "no frame ran";
    // The main loop below has no time limit, so this call is what lets it return. The wait above
    // uses EXPECT, which does not leave the thread's function, so Stop is reached even if the wait
    // fails.
    engine->Stop();
  });
  engine->RunMainLoop(0);
  other.join();
  EXPECT_GT(frames, 0);
  // Each round removes the target it made, so none is left once the thread has been joined.
  EXPECT_FALSE(engine->RenderTargetExists("t"));
}

// A listener on another thread (a physics step's) runs frame loops of its
// own while the main thread's runs: each loop reads the frame time that the
// other's frames write, and ends when its time is up.
TEST_F(DeviceTest, GraphicsThreadsRunFrameLoopsAtOnce) {
  ASSERT_TRUE(InitNull());
  std::atomic<int> frames{0};
  ScopedListener<CTickEvent> tick([&](auto&) { return ++frames, false; });
  std::thread other([&] {
    EXPECT_TRUE(TestSupport::WaitUntil([&] { return frames.load() > 0; })) << "no frame ran";
    // Twenty runs of 5 ms take at least 100 ms of engine time beside the main loop. The Stop comes
    // after the last of them, because a run that begins clears an earlier stop.
    for (int i = 0; i < 20; ++i) engine->RunMainLoop(5);
    engine->Stop();
  });
  engine->RunMainLoop(0);
  other.join();
  EXPECT_GT(frames, 0);
}
