#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/Singleton.h"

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

}  // namespace
