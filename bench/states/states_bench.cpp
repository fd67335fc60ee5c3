// Threads waiting for one busy script state. Each of N threads publishes its
// share of user events into one subscription of a script state, whose
// function does a fixed piece of work (about a millisecond), so that all but
// one of the threads wait to enter the state at any time. Prints, over the
// publications, the processor time of the whole process, the listeners' own
// part of it (read on the calling thread around each piece of work) and the
// rest, what entering the state and waiting for it cost, with how often a
// thread went to sleep per call: first for one thread (nobody waits), then
// for 64 and 128 waiting threads. The same threads taking a plain mutex
// around the same work stand beside each, as the least that waiting can
// cost. Starting and ending the threads is measured apart (last columns).
//   build/bench/states/states_bench [calls]
#include <sys/resource.h>
#include <time.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/EventKinds.h"
#include "host/script/ScriptManager.h"
#include "script/lua.h"

namespace {

double Seconds(const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; }

// The process's processor time and how often its threads gave up a
// processor to wait.
struct Usage {
  double seconds;
  long switches;
};

Usage ProcessUsage() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return Usage{Seconds(usage.ru_utime) + Seconds(usage.ru_stime), usage.ru_nvcsw};
}

double ThreadSeconds() {
  timespec time{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
  return static_cast<double>(time.tv_sec) + time.tv_nsec / 1e9;
}

int ThreadClock(lua_State* L) {
  lua_pushnumber(L, ThreadSeconds());
  return 1;
}

// The listener adds its own processor time up in `spent`.
const char kListener[] =
    "spent = 0\n"
    "function OnWork()\n"
    "  local started = threadclock()\n"
    "  local sum = 0\n"
    "  for i = 1, work do sum = sum + i end\n"
    "  spent = spent + threadclock() - started\n"
    "  return false\n"
    "end\n"
    "q47events:subscribeUserEvent('work', 'OnWork')\n";

struct Figures {
  // Over the calls, from the moment every thread is ready to the moment
  // each has made its last, and what the threads' start and end add.
  double process;
  double work;
  long switches;
  double startAndEnd;
};

// Runs `body` on `threads` threads at once and reads the process's usage
// only while they all run it: starting and ending a thread (its stack mapped
// and unmapped, which on a virtual machine stops every processor) is no part
// of what waiting costs, and is told apart.
template <class Body>
Figures Together(int threads, const Body& body) {
  std::mutex mutex;
  std::condition_variable changed;
  int ready = 0, done = 0;
  bool go = false, end = false;
  const Usage created = ProcessUsage();
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&] {
      {
        std::unique_lock<std::mutex> lock(mutex);
        if (++ready == threads) changed.notify_all();
        changed.wait(lock, [&] { return go; });
      }
      body();
      std::unique_lock<std::mutex> lock(mutex);
      if (++done == threads) changed.notify_all();
      changed.wait(lock, [&] { return end; });
    });
  Usage start{}, finish{};
  {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return ready == threads; });
    start = ProcessUsage();
    go = true;
    changed.notify_all();
    changed.wait(lock, [&] { return done == threads; });
    finish = ProcessUsage();
    end = true;
    changed.notify_all();
  }
  for (std::thread& worker : workers) worker.join();
  const Usage joined = ProcessUsage();
  return Figures{finish.seconds - start.seconds, 0, finish.switches - start.switches,
                 (start.seconds - created.seconds) + (joined.seconds - finish.seconds)};
}

double ReadSpent(CScriptManager& manager) {
  const CScriptManager::CEntry inside(manager);
  lua_State* L = manager.GetLuaState()->GetCState();
  lua_pushstring(L, "spent");
  lua_rawget(L, LUA_GLOBALSINDEX);
  const double spent = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return spent;
}

// `threads` threads publish `calls` events in all into the state.
Figures ThroughTheState(CScriptManager& manager, int threads, int calls) {
  manager.RunScriptBuffer("spent = 0", 9, "reset");
  Figures figures = Together(threads, [threads, calls] {
    for (int i = 0; i < calls / threads; ++i) CEventPublisher<CUserEvent>::Publish(CUserEvent("work", nullptr), false);
  });
  figures.work = ReadSpent(manager);
  return figures;
}

// Work of `perCall` seconds under a plain mutex, as C++ code.
Figures ThroughAMutex(int threads, int calls, double perCall) {
  std::mutex mutex;
  double spent = 0;
  volatile double sink = 0;
  Figures figures = Together(threads, [&] {
    for (int i = 0; i < calls / threads; ++i) {
      std::lock_guard<std::mutex> lock(mutex);
      const double started = ThreadSeconds();
      const double until = started + perCall;
      while (ThreadSeconds() < until) sink = sink + 1;
      spent += ThreadSeconds() - started;
    }
  });
  figures.work = spent;
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  const int calls = argc > 1 ? std::atoi(argv[1]) : 3840;
  CScriptManager manager;
  lua_register(manager.GetLuaState()->GetCState(), "threadclock", ThreadClock);
  // About a millisecond of work per call.
  manager.RunScriptBuffer("work = 200000", 13, "work");
  manager.RunScriptBuffer(kListener, sizeof kListener - 1, "listener");

  std::printf(
      "%d listener calls; processor time in seconds, and above the listeners' own: in all and per call; "
      "sleeps per call; starting and ending the threads\n",
      calls);
  std::printf("%-20s %8s %11s %7s %9s %7s %7s   %s\n", "threads", "process", "listeners'", "above", "per call",
              "sleeps", "start", "a plain mutex: above, per call, sleeps, start");
  for (int threads : {1, 64, 128}) {
    const Figures state = ThroughTheState(manager, threads, calls);
    const Figures plain = ThroughAMutex(threads, calls, state.work / calls);
    const std::string label = std::to_string(threads) + (threads == 1 ? " (nobody waits)" : " waiting");
    auto above = [](const Figures& figures) { return 100.0 * (figures.process - figures.work) / figures.work; };
    auto perCall = [calls](const Figures& figures) { return 1e6 * (figures.process - figures.work) / calls; };
    auto sleeps = [calls](const Figures& figures) { return static_cast<double>(figures.switches) / calls; };
    auto start = [](const Figures& figures) { return 100.0 * figures.startAndEnd / figures.work; };
    std::printf("%-20s %8.2f %11.2f %6.1f%% %7.0fus %7.1f %6.1f%%   %5.1f%% %5.0fus %4.1f %5.1f%%\n", label.c_str(),
                state.process, state.work, above(state), perCall(state), sleeps(state), start(state), above(plain),
                perCall(plain), sleeps(plain), start(plain));
  }
  return 0;
}
