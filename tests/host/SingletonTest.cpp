#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/Singleton.h"
#include "support/Wait.h"

namespace {

std::vector<std::string> g_destroyed;

template <int N>
struct Service {
  virtual ~Service() { g_destroyed.push_back("S" + std::to_string(N)); }
};

// Its destructor uses another singleton for the first time.
struct LateUser {
  ~LateUser() {
    g_destroyed.push_back("LateUser");
    GetSingleton<Service<9>>();
  }
};

struct Failing {
  Failing() { throw std::runtime_error("cannot start"); }
};

struct Ranked : SingletonDestroyerBase {
  Ranked(std::string name, int longevity) : name(std::move(name)), longevity(longevity) {}
  bool Destroy() override {
    g_destroyed.push_back(name);
    return true;
  }
  int Longevity() const override { return longevity; }
  std::string name;
  int longevity;
};

class SingletonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DestroySingletons();
    g_destroyed.clear();
  }
  void TearDown() override { DestroySingletons(); }
};

TEST_F(SingletonTest, DestroyedInTheOrderOfCreation) {
  Service<1>* first = GetSingleton<Service<1>>();
  GetSingleton<Service<2>>();
  EXPECT_EQ(GetSingleton<Service<1>>(), first);  // same object, one destroyer
  GetSingleton<Service<3>>();
  EXPECT_EQ(GetSingletonDestroyerCount(), 3u);
  DestroySingletons();
  EXPECT_EQ(g_destroyed, (std::vector<std::string>{"S1", "S2", "S3"}));
  EXPECT_EQ(SingletonInstance<Service<1>>::pointer, nullptr);
  EXPECT_EQ(GetSingletonDestroyerCount(), 0u);
}

TEST_F(SingletonTest, DestroyReportsWhetherThereWasAnInstance) {
  SingletonDestroyer<Service<4>> destroyer;
  EXPECT_FALSE(destroyer.Destroy());
  GetSingleton<Service<4>>();
  EXPECT_TRUE(destroyer.Destroy());
  EXPECT_FALSE(destroyer.Destroy());
  EXPECT_EQ(g_destroyed, std::vector<std::string>{"S4"});
}

TEST_F(SingletonTest, SingletonFirstUsedDuringTheWalkIsDestroyedByIt) {
  GetSingleton<LateUser>();
  GetSingleton<Service<5>>();
  DestroySingletons();
  EXPECT_EQ(g_destroyed, (std::vector<std::string>{"LateUser", "S5", "S9"}));
  EXPECT_EQ(SingletonInstance<Service<9>>::pointer, nullptr);
}

TEST_F(SingletonTest, AThrowingConstructorLeavesNothingBehind) {
  EXPECT_THROW(GetSingleton<Failing>(), std::runtime_error);
  EXPECT_EQ(SingletonInstance<Failing>::pointer, nullptr);
  EXPECT_EQ(GetSingletonDestroyerCount(), 0u);
}

TEST_F(SingletonTest, LongevityOrdersTheList) {
  RegisterSingletonDestroyer(new Ranked("zero-a", 0));
  RegisterSingletonDestroyer(new Ranked("ten", 10));
  RegisterSingletonDestroyer(new Ranked("zero-b", 0));
  RegisterSingletonDestroyer(new Ranked("minus", -1));
  RegisterSingletonDestroyer(new Ranked("ten-b", 10));
  DestroySingletons();
  EXPECT_EQ(g_destroyed,
            (std::vector<std::string>{"minus", "zero-a", "zero-b", "ten", "ten-b"}));
}

// Threads that each make singletons of their own at once: every one is
// registered, and destroyed once.
TEST(SingletonThreads, MadeOnTwoThreadsAtOnceEachIsRegistered) {
  DestroySingletons();
  std::thread other([] {
    GetSingleton<Service<20>>();
    GetSingleton<Service<21>>();
    GetSingleton<Service<22>>();
  });
  GetSingleton<Service<30>>();
  GetSingleton<Service<31>>();
  GetSingleton<Service<32>>();
  other.join();
  EXPECT_EQ(GetSingletonDestroyerCount(), 6u);
  DestroySingletons();
  EXPECT_EQ(GetSingletonDestroyerCount(), 0u);
  EXPECT_EQ(SingletonInstance<Service<20>>::pointer, nullptr);
  EXPECT_EQ(SingletonInstance<Service<32>>::pointer, nullptr);
}

// Threads that ask for a singleton for the first time at once. Each
// constructor below holds its thread until every asker is on its way, so
// that the others ask while it runs.
constexpr int kAskers = 8;
std::atomic<int> g_askers{0};

void AwaitEveryAsker() {
  EXPECT_TRUE(TestSupport::WaitUntil([] { return g_askers.load() == kAskers; })) << "an asker never started";
}

// Starts the askers, the even ones asking for A and the odd ones for B, and
// gives what each got.
template <class A, class B>
std::vector<void*> AskAtOnce() {
  g_askers = 0;
  std::vector<void*> got(kAskers, nullptr);
  std::vector<std::thread> threads;
  for (int i = 0; i < kAskers; ++i)
    threads.emplace_back([&got, i] {
      ++g_askers;
      try {
        got[i] = i % 2 == 0 ? static_cast<void*>(GetSingleton<A>()) : static_cast<void*>(GetSingleton<B>());
      } catch (const std::runtime_error&) {
      }
    });
  for (std::thread& thread : threads) thread.join();
  return got;
}

std::atomic<int> g_made{0};

struct Contended {
  Contended() {
    ++g_made;
    AwaitEveryAsker();
  }
};

TEST(SingletonThreads, AskedForTheFirstTimeAtOnceItIsMadeOnce) {
  DestroySingletons();
  g_made = 0;
  const std::vector<void*> got = AskAtOnce<Contended, Contended>();
  EXPECT_EQ(g_made, 1);
  for (void* instance : got) EXPECT_EQ(instance, got[0]);
  EXPECT_EQ(GetSingletonDestroyerCount(), 1u);
  DestroySingletons();
  EXPECT_EQ(SingletonInstance<Contended>::pointer, nullptr);
}

// A constructor that makes another singleton while other threads ask for
// that one: neither waits for the other for good, each is made once, and the
// one made inside is registered, and destroyed, first.
std::vector<std::string> g_destroyedOnWalk;
std::atomic<int> g_innerMade{0};
std::atomic<int> g_outerMade{0};

struct Inner {
  Inner() {
    ++g_innerMade;
    AwaitEveryAsker();
  }
  ~Inner() { g_destroyedOnWalk.push_back("Inner"); }
};

struct Outer {
  Outer() : inner(GetSingleton<Inner>()) { ++g_outerMade; }
  ~Outer() { g_destroyedOnWalk.push_back("Outer"); }
  Inner* inner;
};

TEST(SingletonThreads, AConstructorMayMakeASingletonOthersAskFor) {
  DestroySingletons();
  g_destroyedOnWalk.clear();
  g_innerMade = 0;
  g_outerMade = 0;
  const std::vector<void*> got = AskAtOnce<Outer, Inner>();
  EXPECT_EQ(g_innerMade, 1);
  EXPECT_EQ(g_outerMade, 1);
  Outer* outer = FindSingleton<Outer>();
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(outer->inner, FindSingleton<Inner>());
  for (int i = 0; i < kAskers; ++i)
    EXPECT_EQ(got[i], i % 2 == 0 ? static_cast<void*>(outer) : static_cast<void*>(outer->inner));
  EXPECT_EQ(GetSingletonDestroyerCount(), 2u);
  DestroySingletons();
  EXPECT_EQ(g_destroyedOnWalk, (std::vector<std::string>{"Inner", "Outer"}));
}

// The first constructor to run throws: its asker gets the error, and the
// next asker to come makes the one instance all the others get.
std::atomic<int> g_attempts{0};

struct FailsFirst {
  FailsFirst() {
    if (g_attempts++ > 0) return;
    AwaitEveryAsker();
    throw std::runtime_error("not yet");
  }
};

TEST(SingletonThreads, AThrowingConstructorLetsTheNextAskerMakeIt) {
  DestroySingletons();
  g_attempts = 0;
  const std::vector<void*> got = AskAtOnce<FailsFirst, FailsFirst>();
  EXPECT_EQ(g_attempts, 2);
  FailsFirst* made = FindSingleton<FailsFirst>();
  ASSERT_NE(made, nullptr);
  int failed = 0;
  for (void* instance : got) {
    if (instance == nullptr)
      ++failed;
    else
      EXPECT_EQ(instance, made);
  }
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(GetSingletonDestroyerCount(), 1u);
  DestroySingletons();
}

}  // namespace
