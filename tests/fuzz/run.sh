#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each briefly from its seed
# corpus (tests/fuzz/corpus/<target>/) with a fixed seed, after replaying the
# inputs that once crashed it (tests/fuzz/regressions/<target>/). New inputs go
# to a scratch corpus, never into the source tree. FUZZ_SECONDS sets the run
# time per target (10 by default).
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
seconds=${FUZZ_SECONDS:-10}
# Every tests/fuzz/NAME_fuzz.cpp is a target.
targets=()
for f in tests/fuzz/*_fuzz.cpp; do targets+=("$(basename "$f" .cpp)"); done

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DQ47_FUZZ=ON -DQ47_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link,address" \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address" >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]}"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Targets run side by side, one per processor; each writes its own log, shown
# whole when it fails.
run_target() {
  local target=$1 name=${1%_fuzz}
  local binary=$root/build-fuzz/tests/fuzz/$target
  local regressions=$root/tests/fuzz/regressions/$name
  {
    if compgen -G "$regressions/*" >/dev/null; then
      "$binary" "$regressions"/*
    fi
    mkdir -p "$scratch/$name"
    (cd "$scratch" && "$binary" -seed=1 -max_total_time="$seconds" -max_len=8192 \
       "$scratch/$name" "$root/tests/fuzz/corpus/$name")
  } >"$scratch/$name.log" 2>&1 || { cat "$scratch/$name.log"; echo "fuzz target $target FAILED"; return 1; }
  echo "fuzz target $target: no crash in ${seconds}s"
}
export -f run_target
export root scratch seconds
printf '%s\n' "${targets[@]}" | xargs -P "$(nproc)" -I{} bash -c 'run_target {}'
