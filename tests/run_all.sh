#!/usr/bin/env bash
# Builds everything and runs every test, in three trees:
#   build/       the normal build: every program, test and benchmark, and
#                every test;
#   build-asan/  clang with AddressSanitizer and UndefinedBehaviorSanitizer,
#                every library also instrumented for the fuzzer: the same
#                tests again, then each fuzz target briefly from the same
#                objects (tests/fuzz/run.sh);
#   build-tsan/  the thread tests under ThreadSanitizer (tests/run_tsan.sh).
# Exits non-zero when any test fails; says what each stage cost. Q47_CMAKE_ARGS
# adds cmake arguments to every tree (a compiler launcher, say), JOBS sets the
# parallel jobs, and Q47_DISCARD_TREES=1 removes each tree once its stage has
# passed, for machines short of disk.
set -euo pipefail
cd "$(dirname "$0")/.."
bash .ci/install-deps
export JOBS=${JOBS:-$(nproc)}
# Line tables in place of full debug information: failures and sanitizer
# reports still name files and lines, for a part of the compile time and disk.
export Q47_CMAKE_ARGS="-DQ47_LINE_TABLES=ON -DQ47_UNITY=ON ${Q47_CMAKE_ARGS:-}"
TIMEFORMAT="stage took %0R s, %0U s user and %0S s system processor time"
# Ninja where installed, for every new tree here and in the scripts called
# below (CMake takes the default from the environment; a tree configured
# before keeps its generator): it runs far fewer processes around the
# compiles than Make.
if command -v ninja >/dev/null; then export CMAKE_GENERATOR=${CMAKE_GENERATOR:-Ninja}; fi
done_with() {
  if [ "${Q47_DISCARD_TREES:-}" = 1 ]; then rm -rf "$1"; fi
}
# A step of a stage, and what it cost.
step() {
  local what=$1
  shift
  local TIMEFORMAT="  $what took %0R s, %0U s user and %0S s system processor time"
  time "$@"
}

echo "== normal build and tests"
time {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo $Q47_CMAKE_ARGS
  step build cmake --build build -j"$JOBS"
  (cd build && step tests ctest --output-on-failure -j"$JOBS" --timeout 300)
}
done_with build

echo "== sanitizer build, tests and fuzz targets"
# The script runtime packs its records to 4 bytes, so the leak checker must
# take pointers at any 4-byte boundary (tests that set LSAN_OPTIONS say so too).
export LSAN_OPTIONS=use_unaligned=1
time (
  CC=clang CXX=clang++ cmake -S . -B build-asan -DQ47_SANITIZE=ON -DQ47_FUZZ=ON -DQ47_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=Debug $Q47_CMAKE_ARGS
  step build cmake --build build-asan -j"$JOBS"
  # Unoptimised and instrumented, the interpreter loop's frames are many times
  # their usual size: a larger stack lets the script runtime's nesting limit
  # stop calls before the stack ends, as it does in an optimised build.
  ulimit -s 65536
  (cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
     step tests ctest --output-on-failure -j"$JOBS" --timeout 600)
  step "fuzz targets" bash tests/fuzz/run.sh build-asan
)
done_with build-asan

echo "== thread tests under ThreadSanitizer"
time bash tests/run_tsan.sh
done_with build-tsan
echo "all tests passed"
