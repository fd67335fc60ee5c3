#!/usr/bin/env bash
# Builds everything and runs every test: first a normal build (build/), then
# the same tests under AddressSanitizer and UndefinedBehaviorSanitizer
# (build-asan/), then the thread tests under ThreadSanitizer (build-tsan/).
# Exits non-zero when any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash .ci/install-deps
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs" --timeout 300)

cmake -S . -B build-asan -DQ47_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
cmake --build build-asan -j"$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
   ctest --output-on-failure -j"$jobs" --timeout 600)

bash tests/run_tsan.sh

if [ -x tests/fuzz/run.sh ]; then
  bash tests/fuzz/run.sh
fi
echo "all tests passed"
