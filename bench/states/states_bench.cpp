// Threads waiting for one busy script state. Each of N threads publishes its
// share of user events into one subscription of a script state, whose
// function does a fixed piece of work (about a millisecond), so that all but
// one of the threads wait to enter the state at any time. Prints, over the
// publications, the processor time of the whole process, the listeners' own
// part of it (read on the calling thread around each piece of work) and the
// rest, what entering the state and waiting for it cost: first for one
// thread (nobody waits), then for 64 and 128 waiting threads. The same
// threads taking a plain mutex around the same work stand beside each, as
// the least that waiting can cost.
//   build/bench/states/states_bench [calls]
#include <sys/resource.h>
#include <time.h>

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

double ProcessSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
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
  double process;
  double work;
};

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
  const double start = ProcessSeconds();
  std::vector<std::thread> publishers;
  for (int t = 0; t < threads; ++t)
    publishers.emplace_back([threads, calls] {
      for (int i = 0; i < calls / threads; ++i) CEventPublisher<CUserEvent>::Publish(CUserEvent("work", nullptr), false);
    });
  for (std::thread& publisher : publishers) publisher.join();
  return Figures{ProcessSeconds() - start, ReadSpent(manager)};
}

// Work of `perCall` seconds under a plain mutex, as C++ code.
Figures ThroughAMutex(int threads, int calls, double perCall) {
  std::mutex mutex;
  double spent = 0;
  volatile double sink = 0;
  const double start = ProcessSeconds();
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&, threads] {
      for (int i = 0; i < calls / threads; ++i) {
        std::lock_guard<std::mutex> lock(mutex);
        const double started = ThreadSeconds();
        const double until = started + perCall;
        while (ThreadSeconds() < until) sink = sink + 1;
        spent += ThreadSeconds() - started;
      }
    });
  for (std::thread& worker : workers) worker.join();
  return Figures{ProcessSeconds() - start, spent};
}

}  // namespace

int main(int argc, char** argv) {
  const int calls = argc > 1 ? std::atoi(argv[1]) : 3840;
  CScriptManager manager;
  lua_register(manager.GetLuaState()->GetCState(), "threadclock", ThreadClock);
  // About a millisecond of work per call.
  manager.RunScriptBuffer("work = 200000", 13, "work");
  manager.RunScriptBuffer(kListener, sizeof kListener - 1, "listener");

  std::printf("%d listener calls; processor time in seconds, and above the listeners' own: in all and per call\n",
              calls);
  std::printf("%-20s %8s %12s %8s %9s   %s\n", "threads", "process", "listeners'", "above", "per call",
              "a plain mutex: above, per call");
  for (int threads : {1, 64, 128}) {
    const Figures state = ThroughTheState(manager, threads, calls);
    const Figures plain = ThroughAMutex(threads, calls, state.work / calls);
    const std::string label = std::to_string(threads) + (threads == 1 ? " (nobody waits)" : " waiting");
    std::printf("%-20s %8.2f %12.2f %7.1f%% %7.0fus   %5.1f%% %5.0fus\n", label.c_str(), state.process, state.work,
                100.0 * (state.process - state.work) / state.work, 1e6 * (state.process - state.work) / calls,
                100.0 * (plain.process - plain.work) / plain.work, 1e6 * (plain.process - plain.work) / calls);
  }
  return 0;
}
