#pragma once

#include <gtest/gtest.h>

#include <irrlicht.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/EventKinds.h"
#include "graphics/GraphicsEngine.h"
#include "core/Q47Error.h"
#include "core/Singleton.h"
#include "support/ErrorOf.h"
#include "support/ScratchFolder.h"
#include "support/TestFiles.h"

namespace GraphicsTest {

// A scratch file of the running test, in the program's scratch folder.
inline std::string ScratchPath(const std::string& name) {
  return TestSupport::ScratchPath(std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                                  "_" + name);
}

// Every test starts from a new engine without device, and leaves none.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SingletonDestroyer<CGraphicsEngine>().Destroy();
    engine = GetGraphicsEngineInstance();
  }
  void TearDown() override { SingletonDestroyer<CGraphicsEngine>().Destroy(); }

  bool InitNull(int width = 640, int height = 480, unsigned fps = 1000) {
    return engine->Init("NULL", width, height, false, 16, false, false, false, fps, true);
  }
  irr::IrrlichtDevice* Device() { return engine->GetDevice(); }
  irr::scene::ISceneManager* Scene() { return engine->GetDevice()->getSceneManager(); }
  irr::video::IVideoDriver* Driver() { return engine->GetDevice()->getVideoDriver(); }

  CGraphicsEngine* engine = nullptr;
};

// A listener of one kind for the length of a test, running `action`.
template <class TEvent>
class ScopedListener : public CEventListener<TEvent> {
 public:
  explicit ScopedListener(std::function<bool(const TEvent&)> action, int priority = 0)
      : m_action(std::move(action)) {
    CEventPublisher<TEvent>::Add(this, priority);
  }
  ~ScopedListener() override { this->Detach(); }
  bool OnEvent(const TEvent& event) override { return m_action(event); }

 private:
  std::function<bool(const TEvent&)> m_action;
};

using TestSupport::ErrorOf;

// Tests that need a real window run only under an X server (xvfb-run).
inline bool HasDisplay() {
  const char* display = std::getenv("DISPLAY");
  return display != nullptr && *display != '\0';
}

// A 640 x 480 window on the software renderer, whose pixels are exact; the
// test is skipped without an X server.
class SoftwareTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (!HasDisplay()) GTEST_SKIP() << "needs an X server";
    ASSERT_TRUE(engine->Init("SOFTWARE", 640, 480, false, 32, false, false, false, 1000, true));
  }
};

// A 128 x 128 window on OpenGL (Mesa's software rasteriser under an X
// server); the test is skipped without an X server or without OpenGL.
class OpenGlTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (!HasDisplay()) GTEST_SKIP() << "needs an X server";
    if (!engine->Init("OPENGL", 128, 128, false, 32, false, false, false, 1000, false))
      GTEST_SKIP() << "no OpenGL here";
  }
};

}  // namespace GraphicsTest
