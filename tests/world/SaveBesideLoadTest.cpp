// Saves on one thread beside loads on another: a save writes the world or
// the scenario as it was before a load or after it, never between the
// load's clear and its read; and a save holds the world only while it
// copies its records, not while it writes its file.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "core/threads/CriticalSection.h"
#include "core/threads/StateLocks.h"
#include "host/script/ScriptManager.h"
#include "script/lua.h"
#include "support/CountOf.h"
#include "support/TempDirectoryTest.h"
#include "world/ScenarioManager.h"
#include "world/WorldLock.h"
#include "world/WorldManager.h"

namespace {

// Run on the saving thread just before a save's file takes its place, where
// set.
std::function<void()> g_atSavesRename;

}  // namespace

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) noexcept {
  using Rename = int (*)(int, const char*, int, const char*, unsigned);
  static const Rename real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "renameat2"));
  if (g_atSavesRename) g_atSavesRename();
  return real(fromFolder, from, toFolder, to, flags);
}

// GCC names its sanitizers with macros, clang only through __has_feature.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define Q47_SAVE_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define Q47_SAVE_TEST_SANITIZED 1
#endif
#endif

namespace {

// Where set, every mapping the process asks for is refused for lack of
// memory, as under an address-space limit. Sanitizers map before anything
// can be looked up, through the same name: there nothing is refused.
bool g_refuseMaps = false;
#if defined(Q47_SAVE_TEST_SANITIZED)
constexpr bool kMapsRefused = false;
#else
constexpr bool kMapsRefused = true;
#endif

}  // namespace

#if !defined(Q47_SAVE_TEST_SANITIZED)
extern "C" void* mmap(void* address, size_t length, int protection, int flags, int file, off_t offset) noexcept {
  using Map = void* (*)(void*, size_t, int, int, int, off_t);
  static const Map real = reinterpret_cast<Map>(dlsym(RTLD_NEXT, "mmap"));
  if (g_refuseMaps) {
    errno = ENOMEM;
    return MAP_FAILED;
  }
  return real(address, length, protection, flags, file, offset);
}
#endif

namespace {

// What a load's script calls between the data's clear and its read.
std::function<void()> g_duringLoad;

int DuringLoad(lua_State*) {
  if (g_duringLoad) g_duringLoad();
  return 0;
}

// A thread inside a script state of its own (a script thread's), as the
// saves run: the state is let go only when the thread waits or ends. Another
// thread that enters it once the thread is inside has it only when this one
// waits, or has ended its work.
class CThreadInItsState {
 public:
  explicit CThreadInItsState(std::function<void()> work)
      : m_thread([this, work] {
          {
            CScopedStateLock inside(m_state);
            {
              const std::lock_guard<std::mutex> lock(m_mutex);
              m_inside = true;
            }
            m_changed.notify_all();
            work();
          }
        }) {}
  ~CThreadInItsState() { m_thread.join(); }
  // Returns once this thread has had the state: when the other waits for
  // something, or has done its work.
  void EnterItsStateOnceItWaits() {
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_changed.wait(lock, [&] { return m_inside; });
    }
    CScopedStateLock entered(m_state);
  }

 private:
  CCriticalSection m_state{ELockRank::kScriptState};
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_inside = false;
  std::thread m_thread;
};

class SaveBesideLoadTest : public TempDirectoryTest {
 protected:
  void SetUp() override {
    TempDirectoryTest::SetUp();
    GetWorldManagerInstance()->Unload();
    GetScenarioManagerInstance()->Unload();
    lua_register(GetScriptManagerInstance()->GetLuaState()->GetCState(), "duringLoad", DuringLoad);
  }
  void TearDown() override {
    g_duringLoad = nullptr;
    g_atSavesRename = nullptr;
    g_refuseMaps = false;
    GetWorldManagerInstance()->Unload();
    GetScenarioManagerInstance()->Unload();
    TempDirectoryTest::TearDown();
  }
};

const int kRecords = 40;

// The world's and the scenario's data files, through their managers, which
// load, save and unload alike.
struct Kind {
  const char* name;
  std::function<bool(const std::string& directory, const std::string& folder, const std::string& file)> load;
  std::function<bool(const std::string& directory, const std::string& folder, const std::string& file, bool text)>
      save;
  std::function<void()> unload;
  // Makes data of kRecords records.
  std::function<void()> fill;
  // What each record's text begins with.
  const char* record;
};

template <typename Manager>
Kind KindOf(const char* name, Manager* (*manager)(), void (*fill)(Manager&), const char* record) {
  return {name,
          [manager](const std::string& directory, const std::string& folder, const std::string& file) {
            return manager()->Load(directory, folder, file);
          },
          [manager](const std::string& directory, const std::string& folder, const std::string& file, bool text) {
            return manager()->Save(directory, folder, file, text);
          },
          [manager] { manager()->Unload(); },
          [manager, fill] { fill(*manager()); },
          record};
}

const Kind kKinds[] = {
    KindOf<CWorldManager>("world", GetWorldManagerInstance,
                          [](CWorldManager& world) {
                            for (int i = 0; i < kRecords; ++i) {
                              CEntity* unit = nullptr;
                              world.GetUnits().Create(unit);
                            }
                          },
                          "Unit{"),
    KindOf<CScenarioManager>("scenario", GetScenarioManagerInstance,
                             [](CScenarioManager& scenario) {
                               scenario.GetData().WithData([](CDataBag& data) {
                                 for (int i = 0; i < kRecords; ++i) data.Set("key" + std::to_string(i), "value");
                               });
                             },
                             "-key"),
};

// A save on another thread that comes while a load's script runs, between
// the load's clear and its read, writes nothing and answers false, the file
// it would replace left as it was: it wrote an empty world (or scenario) and
// answered true, and once it waited for the load instead, a script that
// waited for the saving thread to end waited for ever. The script enters the
// saving thread's state, or waits for the thread's end; a save once the load
// is done writes what it read. Saves of a world and of a scenario.
TEST_F(SaveBesideLoadTest, ASaveBesideALoadsScriptAnswersFalseAndWritesNothing) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    kind.fill();
    ASSERT_TRUE(kind.save(Path("in"), kind.name, "d.dat", true));
    kind.unload();
    WriteFile(std::string("in/") + kind.name + "/" + kind.name + ".q47script", "duringLoad()\n");
    for (const bool waitsForTheThreadsEnd : {false, true}) {
      SCOPED_TRACE(waitsForTheThreadsEnd ? "the script waits for the thread's end" : "the script enters its state");
      const std::string file = std::string(kind.name) + (waitsForTheThreadsEnd ? "-ended.dat" : "-entered.dat");
      bool saved = true;
      std::unique_ptr<CThreadInItsState> saver;
      g_duringLoad = [&] {
        saver = std::make_unique<CThreadInItsState>([&] { saved = kind.save(Path("out"), "copy", file, true); });
        if (waitsForTheThreadsEnd)
          saver.reset();
        else
          saver->EnterItsStateOnceItWaits();
      };
      EXPECT_TRUE(kind.load(Path("in"), kind.name, "d.dat"));
      g_duringLoad = nullptr;
      saver.reset();
      EXPECT_FALSE(saved);
      EXPECT_FALSE(std::filesystem::exists(Path("out/copy/" + file)));
      EXPECT_TRUE(kind.save(Path("out"), "copy", file, true));
      EXPECT_EQ(TestSupport::CountOf(ReadFile("out/copy/" + file), kind.record), kRecords);
    }
  }
}

// A world save on another thread lets frames take the world while it writes
// its file and puts it in place: it held the world lock for the whole save
// (a frame waited 139-306 ms for a save of 20,000 units).
TEST_F(SaveBesideLoadTest, TheWorldIsFreeWhileAThreadsSaveWritesItsFile) {
  CWorldManager& world = *GetWorldManagerInstance();
  for (int i = 0; i < kRecords; ++i) {
    CEntity* unit = nullptr;
    world.GetUnits().Create(unit);
  }
  bool asked = false, free = false;
  g_atSavesRename = [&] {
    g_atSavesRename = nullptr;
    asked = true;
    std::thread frame([&] { free = GetWorldLock().TryEnter() && (GetWorldLock().Leave(), true); });
    frame.join();
  };
  bool saved = false;
  std::thread saver([&] { saved = world.Save(Path("out"), "w", "w.dat", false); });
  saver.join();
  EXPECT_TRUE(saved);
  EXPECT_TRUE(asked);
  EXPECT_TRUE(free);
}

// A save that finds no memory for the copy of its records answers false and
// keeps the old file: it raised the script's memory error, where the same
// save without the copy wrote its file. Past two megabytes the copy's
// blocks are mappings.
TEST_F(SaveBesideLoadTest, ASaveWithNoMemoryForItsCopyAnswersFalseAndKeepsTheOldFile) {
  if (!kMapsRefused) GTEST_SKIP() << "no mapping is refused in a sanitizer's tree";
  CWorldManager& world = *GetWorldManagerInstance();
  CScenarioManager& scenario = *GetScenarioManagerInstance();
  const std::string value(4000, 'x');
  for (int i = 0; i < 700; ++i) {
    world.GetData().GetData().Set("key" + std::to_string(i), value);
    scenario.GetData().WithData([&](CDataBag& data) { data.Set("key" + std::to_string(i), value); });
  }
  // The world's file in binary, the scenario's in text.
  const std::pair<const Kind*, bool> saves[] = {{&kKinds[0], false}, {&kKinds[1], true}};
  for (const auto& each : saves) {
    const Kind& kind = *each.first;
    const bool text = each.second;
    SCOPED_TRACE(kind.name);
    const auto save = [&] { return kind.save(Path("out"), kind.name, "d.dat", text); };
    const std::string file = std::string("out/") + kind.name + "/d.dat";
    ASSERT_TRUE(save());
    const std::string old = ReadFile(file);
    g_refuseMaps = true;
    bool saved = true;
    EXPECT_NO_THROW(saved = save());
    g_refuseMaps = false;
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadFile(file), old);
    EXPECT_TRUE(save());
  }
}

}  // namespace
