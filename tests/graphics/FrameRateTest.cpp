// The frame rate: windows of at least 1.5 seconds, and before the first one
// is full the rate of the frames drawn so far.
#include <gtest/gtest.h>

#include "GraphicsTestSupport.h"
#include "graphics/drawing/FrameRateCounter.h"
#include "platform/Clock.h"

TEST(FrameRateCounter, RateOfTheFramesSoFarThenOfWholeWindows) {
  // Frames paced by a timer of that period, the first at 0.
  auto every = [](uint64_t period, int count) {
    std::vector<uint64_t> frames;
    for (int i = 0; i < count; ++i) frames.push_back(i * period);
    return frames;
  };
  struct Case {
    const char* what;
    std::vector<uint64_t> frames;
    int rate;
  };
  const Case cases[] = {
      {"no frame", {}, 0},
      {"one frame", {5000}, 0},
      {"frames within one millisecond", {5000, 5000, 5000}, 0},
      {"two frames 20 ms apart", {5000, 5020}, 50},
      {"three frames, rounded up", {5000, 5030, 5060}, 34},
      {"seen at the next tick", {5000, 5000, 5010}, 200},
      {"a window of 16 frames in 1.5 s", {0, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200, 1300,
                                          1400, 1500},
       10},
      // After a full window the rate holds until the next window is full.
      {"slow frames after a window", {0, 750, 1500, 1510, 1520, 2000}, 2},
      {"the next window", {0, 750, 1500, 1510, 1520, 2000, 3000}, 3},
      // The whole milliseconds of the timer's period: 60 frames a second
      // asked give 16 ms, 62.5 frames; 144 give 6 ms, 166.7 frames.
      {"every 16 ms", every(16, 200), 63},
      {"every 6 ms", every(6, 500), 167},
  };
  for (const Case& c : cases) {
    CFrameRateCounter counter;
    for (uint64_t time : c.frames) counter.RegisterFrame(time);
    EXPECT_EQ(c.rate, counter.GetRate()) << c.what;
    counter.Reset();
    EXPECT_EQ(0, counter.GetRate()) << c.what;
  }
}

using FrameRateTest = GraphicsTest::EngineTest;

// Whatever the load, frames drawn within a time the test measures around
// them have a rate of at least their number over that time; the 3D engine's
// own counter says 1 for its first 1.5 seconds.
TEST_F(FrameRateTest, FramesDrawnGiveTheirRateFromTheSecondFrame) {
  EXPECT_EQ(0, engine->GetFrameRate());
  ASSERT_TRUE(InitNull(640, 480, 100));
  EXPECT_EQ(0, engine->GetFrameRate());
  const uint64_t before = Platform::MonotonicMilliseconds();
  engine->DrawFrame();
  EXPECT_EQ(0, engine->GetFrameRate());
  // More frames until the clock has moved on since the first was counted.
  const uint64_t afterFirst = Platform::MonotonicMilliseconds();
  int frames = 1;
  while (frames < 3 || Platform::MonotonicMilliseconds() == afterFirst) {
    engine->DrawFrame();
    ++frames;
  }
  engine->DrawFrame();
  ++frames;
  const uint64_t elapsed = Platform::MonotonicMilliseconds() - before;
  EXPECT_GT(engine->GetFrameRate(), 0);
  // Within the first window (a loaded machine may take longer).
  const int atLeast = static_cast<int>(((frames - 1) * 1000 + elapsed - 1) / elapsed);
  if (elapsed < 1500) {
    EXPECT_GE(engine->GetFrameRate(), atLeast) << frames << " frames in " << elapsed << " ms";
  }
  // A new device counts anew.
  ASSERT_TRUE(InitNull(640, 480, 100));
  EXPECT_EQ(0, engine->GetFrameRate());
}
