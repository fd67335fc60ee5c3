#!/usr/bin/env bash
# Builds the programs of the thread tests under ThreadSanitizer (build-tsan/)
# and runs those tests only: the ones labelled "thread" in
# tests/<area>/labels.cmake (timer threads, script threads, named locks, the
# engines' own threads and the script tests that start threads). Extra cmake
# arguments (a compiler launcher, line tables) come through Q47_CMAKE_ARGS.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${JOBS:-$(nproc)}
# -O1, which the sanitizer asks for at least: the tests run nearly as fast as
# optimised ones, and the programs build in far less time. The test programs
# are built from the files that hold thread cases only (Q47_TEST_LABEL).
# The generator is CMake's default (tests/run_all.sh sets Ninja).
cmake -S . -B build-tsan -DQ47_TSAN=ON -DQ47_TEST_LABEL=thread -DQ47_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug \
  "-DCMAKE_C_FLAGS_DEBUG=-O1 -g" "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g" ${Q47_CMAKE_ARGS:-} >/dev/null
TIMEFORMAT="  build took %0R s, %0U s user and %0S s system processor time"
time cmake --build build-tsan -j"$jobs" --target q47_thread_tests
TIMEFORMAT="  tests took %0R s, %0U s user and %0S s system processor time"
time (cd build-tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/tests/tsan.supp" \
   ctest --output-on-failure -j"$jobs" --timeout 600 -L '^thread$')
