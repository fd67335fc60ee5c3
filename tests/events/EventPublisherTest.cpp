#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/EventPublisher.h"
#include "support/Wait.h"

namespace {

// Each test uses its own record type, so each has a registry of its own.
template <int N>
struct TestEvent {
  int value = 0;
};

template <class TEvent>
struct Recorder : CEventListener<TEvent> {
  Recorder(std::string name, std::vector<std::string>& calls, bool result = false)
      : name(std::move(name)), calls(calls), result(result) {}
  bool HandleEvent(const TEvent& event, bool handled) override {
    calls.push_back(name + (handled ? "+" : ""));
    bool answer = result;  // the action may delete this listener
    if (action) action();
    return answer;
  }
  std::string name;
  std::vector<std::string>& calls;
  bool result;
  std::function<void()> action;
};

template <class TEvent>
std::vector<std::string> Publish(std::vector<std::string>& calls, bool force = false,
                                 bool* handled = nullptr) {
  calls.clear();
  bool result = CEventPublisher<TEvent>::Publish(TEvent{}, force);
  if (handled != nullptr) *handled = result;
  return calls;
}

using Calls = std::vector<std::string>;

TEST(EventPublisher, EqualPrioritiesKeepSubscriptionOrder) {
  using E = TestEvent<1>;
  Calls calls;
  Recorder<E> a("A", calls), b("B", calls), c("C", calls);
  CEventPublisher<E>::Add(&a, 5);
  CEventPublisher<E>::Add(&b, 0);
  CEventPublisher<E>::Add(&c, 5);
  EXPECT_EQ(Publish<E>(calls), (Calls{"B", "A", "C"}));

  CEventPublisher<E>::Add(&b, 100);  // registered already: nothing changes
  EXPECT_EQ(CEventPublisher<E>::GetCount(), 3u);
  EXPECT_EQ(CEventPublisher<E>::GetPriorities(), (std::vector<int>{0, 5, 5}));

  Recorder<E> first("first", calls), last("last", calls);
  CEventPublisher<E>::Add(&last, 0x7FFFFFFF);
  CEventPublisher<E>::Add(&first, static_cast<int>(0x80000000));
  EXPECT_EQ(Publish<E>(calls), (Calls{"first", "B", "A", "C", "last"}));
}

TEST(EventPublisher, SetPriorityKeepsThePlaceAndGuidesLaterInsertions) {
  using E = TestEvent<2>;
  Calls calls;
  Recorder<E> a("A", calls), b("B", calls), c("C", calls), unregistered("U", calls);
  CEventPublisher<E>::Add(&a, 0);
  CEventPublisher<E>::Add(&b, 10);
  CEventPublisher<E>::SetPriority(&a, 20);
  CEventPublisher<E>::SetPriority(&unregistered, 1);  // silently ignored
  EXPECT_EQ(Publish<E>(calls), (Calls{"A", "B"}));
  CEventPublisher<E>::Add(&c, 15);
  EXPECT_EQ(Publish<E>(calls), (Calls{"C", "A", "B"}));
  EXPECT_EQ(CEventPublisher<E>::GetCount(), 3u);
}

// Adds, removals and priority changes in a long mixed sequence, checked after
// each step against the insertion rule applied to a plain list: the registry
// places new listeners by a faster way while its list is in priority order
// and by a walk after a priority change has put it out of order.
TEST(EventPublisher, PlacesListenersAsThePlainRuleDoesThroughAnyMix) {
  using E = TestEvent<13>;
  Calls calls;
  const int kListeners = 24;
  std::vector<std::unique_ptr<Recorder<E>>> listeners;
  for (int i = 0; i < kListeners; ++i)
    listeners.push_back(std::make_unique<Recorder<E>>(std::to_string(i), calls));
  struct Placed {
    int listener;
    int priority;
  };
  std::vector<Placed> expected;
  auto find = [&](int listener) {
    for (size_t i = 0; i < expected.size(); ++i)
      if (expected[i].listener == listener) return static_cast<int>(i);
    return -1;
  };
  // Few values, so that many priority changes keep the list in order.
  const int priorities[] = {static_cast<int>(0x80000000), -1, 0, 0, 1, 0x7FFFFFFF};
  uint32_t seed = 12345;
  auto random = [&](uint32_t below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % below;
  };
  // Stretches that fill the list, empty it and churn it, each with a few
  // priority changes.
  const int kWeights[3][3] = {{1, 1, 4}, {4, 1, 1}, {2, 1, 2}};
  for (int step = 0; step < 6000; ++step) {
    const int listener = static_cast<int>(random(kListeners));
    const int priority = priorities[random(6)];
    const int at = find(listener);
    const int* weights = kWeights[(step / 400) % 3];
    int choice = static_cast<int>(random(weights[0] + weights[1] + weights[2]));
    const int operation = choice < weights[0] ? 0 : choice < weights[0] + weights[1] ? 1 : 2;
    switch (operation) {
      case 0:
        CEventPublisher<E>::Remove(listeners[listener].get());
        if (at >= 0) expected.erase(expected.begin() + at);
        break;
      case 1:
        CEventPublisher<E>::SetPriority(listeners[listener].get(), priority);
        if (at >= 0) expected[at].priority = priority;
        break;
      default: {
        CEventPublisher<E>::Add(listeners[listener].get(), priority);
        if (at >= 0) break;
        auto place = expected.begin();
        while (place != expected.end() && place->priority <= priority) ++place;
        expected.insert(place, Placed{listener, priority});
      }
    }
    Calls order;
    std::vector<int> placedPriorities;
    for (const Placed& placed : expected) {
      order.push_back(std::to_string(placed.listener));
      placedPriorities.push_back(placed.priority);
    }
    ASSERT_EQ(Publish<E>(calls), order) << "step " << step;
    ASSERT_EQ(CEventPublisher<E>::GetPriorities(), placedPriorities) << "step " << step;
  }
}

TEST(EventPublisher, EveryListenerRunsAndLearnsWhetherAnEarlierOneHandled) {
  using E = TestEvent<3>;
  Calls calls;
  bool handled = true;
  EXPECT_EQ(Publish<E>(calls, false, &handled), Calls{});  // no listeners
  EXPECT_FALSE(handled);

  Recorder<E> a("A", calls, true), b("B", calls, true), c("C", calls, false);
  CEventPublisher<E>::Add(&c, -1);
  CEventPublisher<E>::Add(&a, 0);
  CEventPublisher<E>::Add(&b, 0);
  EXPECT_EQ(Publish<E>(calls, false, &handled), (Calls{"C", "A", "B+"}));
  EXPECT_TRUE(handled);

  a.result = b.result = false;
  Publish<E>(calls, false, &handled);
  EXPECT_FALSE(handled);
}

TEST(EventPublisher, DisabledKindDropsPublicationsWithoutForce) {
  using E = TestEvent<4>;
  Calls calls;
  Recorder<E> a("A", calls, true);
  CEventPublisher<E>::Add(&a, 0);
  CEventPublisher<E>::SetEnabled(false);
  EXPECT_FALSE(CEventPublisher<E>::IsEnabled());
  bool handled = true;
  EXPECT_EQ(Publish<E>(calls, false, &handled), Calls{});
  EXPECT_FALSE(handled);
  EXPECT_EQ(Publish<E>(calls, true, &handled), Calls{"A"});
  EXPECT_TRUE(handled);
  CEventPublisher<E>::SetEnabled(true);
  EXPECT_EQ(Publish<E>(calls), Calls{"A"});
}

TEST(EventPublisher, DispatchingOnlyWhileAListenerRuns) {
  using E = TestEvent<5>;
  Calls calls;
  Recorder<E> a("A", calls);
  std::vector<bool> seen;
  a.action = [&] { seen.push_back(CEventPublisher<E>::IsDispatching()); };
  CEventPublisher<E>::Add(&a, 0);
  EXPECT_FALSE(CEventPublisher<E>::IsDispatching());
  Publish<E>(calls);
  EXPECT_EQ(seen, std::vector<bool>{true});
  EXPECT_FALSE(CEventPublisher<E>::IsDispatching());
  EXPECT_FALSE(CEventPublisher<TestEvent<50>>::IsDispatching());  // per kind
}

TEST(EventPublisher, ChangesDuringAPublicationAreSafe) {
  using E = TestEvent<6>;
  Calls calls;
  auto a = std::make_unique<Recorder<E>>("A", calls);
  auto b = std::make_unique<Recorder<E>>("B", calls);
  auto c = std::make_unique<Recorder<E>>("C", calls);
  Recorder<E> added("new", calls);
  for (auto* listener : {a.get(), b.get(), c.get()}) CEventPublisher<E>::Add(listener, 0);

  // A removes the listener after it: B is not called in this publication.
  a->action = [&] { CEventPublisher<E>::Remove(b.get()); };
  EXPECT_EQ(Publish<E>(calls), (Calls{"A", "C"}));
  EXPECT_EQ(Publish<E>(calls), (Calls{"A", "C"}));

  // A destroys the listener after it outright: no call, no crash.
  CEventPublisher<E>::Add(b.get(), 0);
  a->action = [&] { c.reset(); };
  EXPECT_EQ(Publish<E>(calls), (Calls{"A", "B"}));

  // B removes itself: the ones after it still run. A adds a listener that
  // only the next publication reaches.
  Recorder<E> d("D", calls);
  CEventPublisher<E>::Add(&d, 0);
  b->action = [&] { CEventPublisher<E>::Remove(b.get()); };
  a->action = [&] { CEventPublisher<E>::Add(&added, 0); };
  EXPECT_EQ(Publish<E>(calls), (Calls{"A", "B", "D"}));
  a->action = nullptr;
  EXPECT_EQ(Publish<E>(calls), (Calls{"A", "D", "new"}));

  // A listener deletes itself from its own call.
  Recorder<E>* self = a.release();
  self->action = [self] { delete self; };
  EXPECT_EQ(Publish<E>(calls), (Calls{"A", "D", "new"}));
  EXPECT_EQ(Publish<E>(calls), (Calls{"D", "new"}));
}

// A listener added during a publication is not called by it, even at the
// address of one removed earlier in it: freed and made again, a listener
// often gets the same memory back.
TEST(EventPublisher, ListenerAddedAtAFreedListenersAddressWaitsForTheNextPublication) {
  using E = TestEvent<12>;
  Calls calls;
  Recorder<E> a("A", calls);
  alignas(Recorder<E>) unsigned char storage[sizeof(Recorder<E>)];
  auto* b = new (storage) Recorder<E>("B", calls);
  CEventPublisher<E>::Add(&a, 0);
  CEventPublisher<E>::Add(b, 0);
  a.action = [&] {
    b->~Recorder<E>();
    b = new (storage) Recorder<E>("B again", calls);
    CEventPublisher<E>::Add(b, 0);
  };
  EXPECT_EQ(Publish<E>(calls), (Calls{"A"}));
  a.action = [&] {
    CEventPublisher<E>::Remove(b);
    CEventPublisher<E>::Add(b, 0);
  };
  EXPECT_EQ(Publish<E>(calls), (Calls{"A"}));
  a.action = nullptr;
  EXPECT_EQ(Publish<E>(calls), (Calls{"A", "B again"}));
  b->~Recorder<E>();
}

TEST(EventPublisher, NestedPublicationsOfTheSameKind) {
  using E = TestEvent<7>;
  Calls calls;
  Recorder<E> a("A", calls), b("B", calls);
  int depth = 0;
  a.action = [&] {
    if (depth++ == 0) CEventPublisher<E>::Publish(E{}, false);
  };
  CEventPublisher<E>::Add(&a, 0);
  CEventPublisher<E>::Add(&b, 0);
  EXPECT_EQ(Publish<E>(calls), (Calls{"A", "A", "B", "B"}));
}

TEST(EventPublisher, AThrowingListenerEndsThePublication) {
  using E = TestEvent<8>;
  Calls calls;
  Recorder<E> a("A", calls), b("B", calls);
  a.action = [] { throw std::runtime_error("listener failed"); };
  CEventPublisher<E>::Add(&a, 0);
  CEventPublisher<E>::Add(&b, 1);
  EXPECT_THROW(CEventPublisher<E>::Publish(E{}, false), std::runtime_error);
  EXPECT_EQ(calls, Calls{"A"});
  EXPECT_FALSE(CEventPublisher<E>::IsDispatching());

  // Usable and unlocked afterwards, also from another thread.
  a.action = nullptr;
  std::thread other([&] { Publish<E>(calls); });
  other.join();
  EXPECT_EQ(calls, (Calls{"A", "B"}));
}

}  // namespace

// The allocations the calling thread makes, counted for the test below.
namespace {
thread_local long t_allocations = 0;
}  // namespace

void* operator new(std::size_t size) {
  ++t_allocations;
  if (void* block = std::malloc(size != 0 ? size : 1)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace {

// Leaving is what a subscription's end does, out of memory too: it removes
// its listener from every kind, also kinds nobody has used yet, and a
// removal that puts a list changed by SetPriority back in order.
TEST(EventListener, LeavingAllocatesNothing) {
  using Unused = TestEvent<101>;
  using E = TestEvent<102>;
  Calls calls;
  Recorder<E> a("A", calls), b("B", calls), c("C", calls), d("D", calls);
  CEventPublisher<E>::Add(&a, 0);
  CEventPublisher<E>::Add(&b, 0);
  CEventPublisher<E>::SetPriority(&a, 5);  // out of order: A 5, B 0
  long before = t_allocations;
  {
    CEventListener<Unused> never;
    CEventPublisher<Unused>::Remove(&never);
  }
  CEventPublisher<E>::Remove(&a);  // in order again
  CEventPublisher<E>::Remove(&d);  // not registered
  EXPECT_EQ(t_allocations - before, 0);
  // Later insertions still find their places by the priorities left.
  CEventPublisher<E>::Add(&c, 1);
  CEventPublisher<E>::Add(&d, -1);
  CEventPublisher<E>::Add(&a, 0);
  EXPECT_EQ(Publish<E>(calls), (Calls{"D", "B", "A", "C"}));
}

TEST(EventListener, SubscribesWhenAskedAndLeavesOnDestruction) {
  using E = TestEvent<9>;
  Calls calls;
  struct Subscribed : CEventListener<E> {
    explicit Subscribed(Calls& calls) : CEventListener<E>(true, 3), calls(calls) {}
    bool OnEvent(const E& event) override {
      calls.push_back(std::to_string(event.value));
      return true;
    }
    Calls& calls;
  };
  {
    Subscribed listener(calls);
    EXPECT_TRUE(listener.GetSubscribeFlag());
    EXPECT_EQ(CEventPublisher<E>::GetPriorities(), std::vector<int>{3});
    Subscribed copy(listener);  // a copy keeps the flag, not the registration
    EXPECT_TRUE(copy.GetSubscribeFlag());
    EXPECT_EQ(CEventPublisher<E>::GetCount(), 1u);
    EXPECT_TRUE(CEventPublisher<E>::Publish(E{42}, false));
    EXPECT_EQ(calls, Calls{"42"});
  }
  EXPECT_EQ(CEventPublisher<E>::GetCount(), 0u);
  EXPECT_FALSE(CEventPublisher<E>::Publish(E{1}, false));

  // The default handler answers false.
  CEventListener<E> plain;
  EXPECT_FALSE(plain.GetSubscribeFlag());
  CEventPublisher<E>::Add(&plain, 0);
  EXPECT_FALSE(CEventPublisher<E>::Publish(E{1}, false));
  CEventPublisher<E>::Remove(&plain);
  CEventPublisher<E>::Remove(&plain);  // not registered: nothing happens
  EXPECT_EQ(CEventPublisher<E>::GetCount(), 0u);
}

// A listener destroyed on one thread while another thread is inside its
// handler: detaching at the start of the destruction waits until the handler
// has returned.
TEST(EventListener, DestructionWaitsForACallOnAnotherThread) {
  using E = TestEvent<10>;
  struct Slow : CEventListener<E> {
    ~Slow() override { Detach(); }
    bool OnEvent(const E&) override {
      entered = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      alive = 1234;  // would write into freed memory without the wait
      return true;
    }
    std::atomic<bool> entered{false};
    int alive = 0;
  };
  auto listener = std::make_unique<Slow>();
  CEventPublisher<E>::Add(listener.get(), 0);
  std::atomic<bool> handled{false};
  std::thread publisher([&] { handled = CEventPublisher<E>::Publish(E{}, false); });
  EXPECT_TRUE(TestSupport::WaitUntil([&] { return listener->entered.load(); }));
  listener.reset();
  publisher.join();
  EXPECT_TRUE(handled);
  EXPECT_EQ(CEventPublisher<E>::GetCount(), 0u);
}

TEST(EventPublisher, ConcurrentPublishersAndSubscribers) {
  using E = TestEvent<11>;
  struct Counter : CEventListener<E> {
    ~Counter() override { Detach(); }
    bool OnEvent(const E&) override {
      ++count;
      return false;
    }
    std::atomic<int> count{0};
  };
  Counter steady;
  CEventPublisher<E>::Add(&steady, 0);
  std::atomic<bool> stop{false};
  // The subscribers start only once every publisher has published, so the
  // churn always overlaps publication however the threads are scheduled.
  std::atomic<int> publishing{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 3; ++i)
    threads.emplace_back([&] {
      CEventPublisher<E>::Publish(E{}, false);
      ++publishing;
      while (!stop) CEventPublisher<E>::Publish(E{}, false);
    });
  for (int i = 0; i < 2; ++i)
    threads.emplace_back([&] {
      EXPECT_TRUE(TestSupport::WaitUntil([&] { return publishing.load() == 3; }));
      for (int n = 0; n < 300; ++n) {
        Counter transient;
        CEventPublisher<E>::Add(&transient, n % 3 - 1);
      }
    });
  threads[3].join();
  threads[4].join();
  // On a loaded machine the publishers may not have run yet.
  EXPECT_TRUE(TestSupport::WaitUntil([&] { return steady.count.load() > 0; }));
  stop = true;
  for (int i = 0; i < 3; ++i) threads[i].join();
  EXPECT_EQ(CEventPublisher<E>::GetCount(), 1u);
  EXPECT_GE(steady.count.load(), 3);
}

}  // namespace
