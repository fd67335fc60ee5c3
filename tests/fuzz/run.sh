#!/usr/bin/env bash
# Builds the fuzz targets and runs each briefly from its seed corpus
# (tests/fuzz/corpus/<target>/) with a fixed seed, after replaying the inputs
# that once crashed it (tests/fuzz/regressions/<target>/). New inputs go to a
# scratch corpus, never into the source tree. FUZZ_SECONDS sets the run time
# per target (10 by default).
#
# The targets come from a clang tree configured with Q47_FUZZ and
# Q47_SANITIZE: the one named as the argument (tests/run_all.sh passes its
# sanitizer tree, whose objects the tests already built), or else build-fuzz/,
# configured here.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
seconds=${FUZZ_SECONDS:-10}
jobs=${JOBS:-$(nproc)}
tree=${1:-build-fuzz}
# Every tests/fuzz/NAME_fuzz.cpp is a target.
targets=()
for f in tests/fuzz/*_fuzz.cpp; do targets+=("$(basename "$f" .cpp)"); done

if [ $# -eq 0 ]; then
  CC=clang CXX=clang++ cmake -S . -B "$tree" -DQ47_FUZZ=ON -DQ47_SANITIZE=ON -DQ47_TESTS=OFF -DQ47_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo ${Q47_CMAKE_ARGS:-} >/dev/null
fi
cmake --build "$tree" -j"$jobs" --target "${targets[@]}"
tree=$(cd "$tree" && pwd)

# The script runtime packs its records to 4 bytes: pointers at any 4-byte
# boundary keep memory reachable.
export LSAN_OPTIONS=${LSAN_OPTIONS:-use_unaligned=1}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Targets run side by side, one per processor; each writes its own log, shown
# whole when it fails.
run_target() {
  local target=$1 name=${1%_fuzz}
  local binary=$tree/tests/fuzz/$target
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
export root scratch seconds tree
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_target {}'
