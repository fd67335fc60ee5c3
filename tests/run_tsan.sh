#!/usr/bin/env bash
# Builds the thread-related tests under ThreadSanitizer (build-tsan/) and runs
# only them: timer threads, script threads, named locks and the script tests
# that start threads.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
cmake -S . -B build-tsan -DQ47_TSAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
targets=(test_platform test_host)
[ -f host/main.cpp ] && targets+=(q47host)
pattern='PlatformThread|WaitableTimer|TimerThread|ThreadManager|NamedLock|ScriptThread|app_thread|app_lock|events_from_thread|shutdown_threads|queue_from_thread|queue_while_busy'
# Each engine adds its thread tests in tests/tsan.d/<area>.sh, appending to
# targets and to pattern ("pattern+='|Name'").
for f in tests/tsan.d/*.sh; do
  [ -f "$f" ] && source "$f"
done
cmake --build build-tsan -j"$jobs" --target "${targets[@]}"
(cd build-tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/../tests/tsan.supp" \
   ctest --output-on-failure -j"$jobs" --timeout 600 \
         -R "$pattern")
