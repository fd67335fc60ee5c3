#!/usr/bin/env bash
# Times q47host printing many lines (100,000 unless a count is given) to a
# file and to a pipe: standard output goes out line by line there too, one
# write per line. Prints the median of five runs of each, in seconds of
# processor time (user plus system) and of wall time.
#   bash bench/print/run.sh [path/to/q47host] [count]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
host=$(realpath "${1:-$here/../../build/q47host}")
count=${2:-100000}
if [ ! -x "$host" ]; then echo "no host at $host (build first)" >&2; exit 1; fi
out=$(mktemp)
trap 'rm -f "$out"' EXIT

median() { sort -n | sed -n 3p; }
measure() {
  local target=$1 cpu=() wall=() t
  for _ in 1 2 3 4 5; do
    if [ "$target" = file ]; then
      t=$( { TIMEFORMAT='%3U %3S %3R'; time "$host" "$here/prints.q47script" "$count" >"$out" 2>/dev/null; } 2>&1)
    else
      t=$( { TIMEFORMAT='%3U %3S %3R'; time "$host" "$here/prints.q47script" "$count" 2>/dev/null | cat >/dev/null; } 2>&1)
    fi
    read -r user system real <<<"$t"
    cpu+=("$(echo "$user + $system" | bc)")
    wall+=("$real")
  done
  printf '%-5s cpu %ss  wall %ss\n' "$target" "$(printf '%s\n' "${cpu[@]}" | median)" \
    "$(printf '%s\n' "${wall[@]}" | median)"
}
echo "$count prints"
measure file
measure pipe
