// The engines' threads refused by the system, as it refuses them once no
// room is left for another thread's stack: standard error says so once, the
// frames do the thread's work meanwhile, and the thread starts once the
// system lets it, tried at the frames once a second. A script thread that
// cannot start is the script's error.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "RefusedThreads.h"
#include "host/script/ScriptManager.h"
#include "net/ConnectionManager.h"
#include "net/NetPacketManager.h"
#include "net/NetTestSupport.h"
#include "platform/Clock.h"
#include "physics/PhysicsTestSupport.h"
#include "script/LuaState.h"
#include "sound/Sound.h"
#include "sound/SoundEngine.h"
#include "sound/SoundFixtures.h"
#include "support/CountOf.h"
#include "support/TempDirectoryTest.h"
#include "support/Wait.h"

namespace {

using TestSupport::CountOf;

void Frame() { CEventPublisher<CTickEvent>::Publish(CTickEvent(), false); }

// Frames until the condition holds.
bool FramesUntil(const std::function<bool()>& condition) {
  return TestSupport::WaitUntil([&] {
    Frame();
    return condition();
  });
}

void PublishRun(bool running) {
  CRunEvent event;
  event.running = running;
  CEventPublisher<CRunEvent>::Publish(event, false);
}

// The steps and the threads they ran on.
struct StepRecorder : CEventListener<CPostPhysicsUpdateEvent> {
  StepRecorder() : CEventListener<CPostPhysicsUpdateEvent>(true, 0) {}
  ~StepRecorder() override { Detach(); }
  bool OnEvent(const CPostPhysicsUpdateEvent&) override {
    std::lock_guard<std::mutex> lock(mutex);
    ++steps;
    threads.insert(std::this_thread::get_id());
    return false;
  }
  int Steps() {
    std::lock_guard<std::mutex> lock(mutex);
    return steps;
  }
  // The threads since the last call.
  std::set<std::thread::id> TakeThreads() {
    std::lock_guard<std::mutex> lock(mutex);
    std::set<std::thread::id> taken;
    taken.swap(threads);
    return taken;
  }
  std::mutex mutex;
  int steps = 0;
  std::set<std::thread::id> threads;
};

const char kPhysicsRefused[] =
    "[WARNING] The physics thread cannot be started: physics steps on the frame loop's thread until it can.\n";

}  // namespace

TEST(EngineThreadRefused, FramesStepPhysicsUntilItsThreadCanStart) {
  CPhysicsEngine* engine = GetPhysicsEngineInstance();
  const auto makeWorld = [&](CTestEntity& box) {
    ASSERT_TRUE(engine->Init(0, 0, 0.6f, 0.5f, 0.0f, 0.0f, 1000.0f, false, 100, 0, false));
    engine->SetBounds(CVector3f(-1e6f, -1e6f, -1e6f), CVector3f(1e6f, 1e6f, 1e6f));
    box.Place(CVector3f(0, 0, 0));
    box.SetMass(1.0f);
    engine->CreateBody(&box);
  };
  CTestEntity box("box");
  makeWorld(box);
  StepRecorder steps;
  const std::set<std::thread::id> frameThread{std::this_thread::get_id()};
  testing::internal::CaptureStderr();
  {
    RefusedThreads::Scope refused;
    PublishRun(true);
    EXPECT_TRUE(engine->AreFramesStepping());
    EXPECT_TRUE(FramesUntil([&] { return steps.Steps() >= 5; })) << "the frames never stepped";
    EXPECT_LT(box.GetPosition().y, 0.0f);
    EXPECT_EQ(steps.TakeThreads(), frameThread);
    // A world made again during the run: the thread is tried again, and
    // the frames step the new world.
    engine->Destroy();
    makeWorld(box);
    engine->ResumeSteps();
    EXPECT_TRUE(engine->AreFramesStepping());
    const int transforms = box.m_transforms;
    EXPECT_TRUE(FramesUntil([&] { return box.m_transforms >= transforms + 5; }));
    // Tried again once a second, refused again.
    const int tried = RefusedThreads::CountRefused();
    EXPECT_TRUE(FramesUntil([&] { return RefusedThreads::CountRefused() > tried; }));
    EXPECT_EQ(steps.TakeThreads(), frameThread);
  }
  // The system lets threads start again: a frame starts the physics thread,
  // which steps by itself.
  ASSERT_TRUE(FramesUntil([&] { return !engine->AreFramesStepping(); })) << "the thread never started";
  steps.TakeThreads();
  const int stepped = steps.Steps();
  EXPECT_TRUE(TestSupport::WaitUntil([&] { return steps.Steps() >= stepped + 5; }));
  PublishRun(false);
  const std::set<std::thread::id> threads = steps.TakeThreads();
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
  EXPECT_EQ(CountOf(testing::internal::GetCapturedStderr(), kPhysicsRefused), 1);
  engine->Destroy();
}

// The world's load pass, a later run: what the frames do needs no thread.
TEST(EngineThreadRefused, ARunWithoutAWorldLeavesTheFramesAlone) {
  CPhysicsEngine* engine = GetPhysicsEngineInstance();
  engine->Destroy();
  RefusedThreads::Scope refused;
  PublishRun(true);
  Frame();
  EXPECT_FALSE(engine->AreFramesStepping());
  PublishRun(false);
}

TEST(EngineThreadRefused, FramesPollTheNetworkUntilItsWorkerCanStart) {
  CConnectionManager* network = GetConnectionManagerInstance();
  NetPacketManager* manager = GetNetPacketManager();
  nettest::LoopbackSocket socket("polled"), sender("sender");
  manager->AddSocket(&socket);
  nettest::NetworkEventRecorder events;
  testing::internal::CaptureStderr();
  {
    RefusedThreads::Scope refused;
    ASSERT_TRUE(network->Init(10, 200, 3, false));
    EXPECT_TRUE(network->IsWorkerRefused());
    sender.SendRaw({1}, socket.GetAddress());
    // Unread, the datagram is told of at every poll, and a late frame polls
    // for each period it catches up on.
    EXPECT_TRUE(FramesUntil([&] { return events.Count(&socket, CNetworkEvent::kDataAvailable) >= 1; }));
    // An init again while refused says nothing new.
    ASSERT_TRUE(network->Init(10, 200, 3, false));
  }
  EXPECT_TRUE(FramesUntil([&] { return !network->IsWorkerRefused(); })) << "the worker never started";
  network->Shutdown();
  manager->RemoveSocket(&socket);
  EXPECT_EQ(CountOf(testing::internal::GetCapturedStderr(),
                    "[WARNING] The network's worker thread cannot be started: frames, and "
                    "q47net:checkAllConnections, poll the connections until it can.\n"),
            1);
}

class EngineThreadRefusedSound : public TempDirectoryTest {};

// A stream refilled by nothing stops once its first buffers have played,
// part read, and plays again at once; refilled, it plays to its end, after
// which it plays again only once rewound.
TEST_F(EngineThreadRefusedSound, FramesRefillStreamsUntilTheirThreadCanStart) {
  setenv("ALSOFT_DRIVERS", "null", 1);
  setenv("ALSOFT_LOGLEVEL", "0", 1);
  CSoundEngine* engine = GetSoundEngineInstance();
  ASSERT_TRUE(engine->Init("", false));
  // Two seconds, of which the first buffers hold well under one.
  const std::string path = m_root + "/stream.wav";
  SoundFixtures::WriteFile(path, SoundFixtures::PcmWave(SoundFixtures::Ramp(44100), 1, 22050));
  std::string name = "stream";
  CSound* sound = nullptr;
  ASSERT_TRUE(engine->LoadSound(name, &sound, path, true));
  testing::internal::CaptureStderr();
  {
    RefusedThreads::Scope refused;
    ASSERT_TRUE(sound->Play());
    EXPECT_TRUE(FramesUntil([&] { return !sound->IsPlaying(); }));
    EXPECT_FALSE(sound->Play()) << "the stream was not read to its end";
  }
  EXPECT_EQ(CountOf(testing::internal::GetCapturedStderr(),
                    "[WARNING] The sound streaming thread cannot be started: streamed sounds are refilled on the "
                    "frame loop's thread until it can.\n"),
            1);
  engine->Destroy();
}

// As the system's lack of memory, which a pcall catches; the thread is not
// listed. Its script loads: the refusal comes after the load.
class EngineThreadRefusedScript : public TempDirectoryTest {};

TEST_F(EngineThreadRefusedScript, AScriptThreadThatCannotStartIsTheScriptsMemoryError) {
  WriteFile("empty.q47script", "");
  const std::string script = Path("empty.q47script");
  const std::string code = "local ok, message = pcall(q47app.createThread, q47app, 'refused', '" + script +
                           "', 0, nil, '')\n"
                           "answer = tostring(ok) .. ' ' .. tostring(message) .. ' ' .. "
                           "tostring(q47app:threadExists('refused'))";
  {
    RefusedThreads::Scope refused;
    GetScriptManagerInstance()->RunScriptBuffer(code.data(), code.size(), "=test");
  }
  const LuaHandle answer = GetScriptManagerInstance()->GetLuaState()->GetGlobal("answer");
  ASSERT_EQ(answer.Type(), LUA_TSTRING);
  EXPECT_STREQ(answer.GetString(), "false not enough memory false");
}

// The thread that takes over from the frames steps first where their next
// step was due: a world never runs ahead of its time. Steps come late on a
// busy machine, never early, so the count never passes the periods begun.
TEST(EngineThreadRefused, TheThreadThatTakesOverStepsNoPeriodTheFramesStepped) {
  CPhysicsEngine* engine = GetPhysicsEngineInstance();
  // A period that a second's tries do not divide: the start comes within one.
  constexpr unsigned kRate = 3, kPeriod = 1000 / kRate;
  ASSERT_TRUE(engine->Init(0, 0, 0.6f, 0.5f, 0.0f, 0.0f, 1000.0f, false, kRate, 0, false));
  StepRecorder steps;
  const std::thread::id frameThread = std::this_thread::get_id();
  testing::internal::CaptureStderr();
  const uint64_t begun = Platform::MonotonicMilliseconds();
  {
    RefusedThreads::Scope refused;
    PublishRun(true);
    ASSERT_TRUE(FramesUntil([&] { return steps.Steps() >= 1; }));
  }
  ASSERT_TRUE(FramesUntil([&] { return !engine->AreFramesStepping(); })) << "the thread never started";
  ASSERT_TRUE(TestSupport::WaitUntil([&] {
    std::set<std::thread::id> threads = steps.TakeThreads();
    threads.erase(frameThread);
    return !threads.empty();
  }));
  const int stepped = steps.Steps();
  const uint64_t periods = (Platform::MonotonicMilliseconds() - begun) / kPeriod + 1;
  PublishRun(false);
  testing::internal::GetCapturedStderr();
  EXPECT_LE(static_cast<uint64_t>(stepped), periods);
  engine->Destroy();
}
