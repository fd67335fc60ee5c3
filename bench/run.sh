#!/usr/bin/env bash
# Times build/q47lua on each benchmark and, side by side, Debian's lua5.1 on
# the same program (every program here is valid Lua 5.1 too). Prints the
# median of three runs for each (processor time, user plus system, so that
# other work on a shared machine disturbs the figures less) and the ratio
# ours / lua5.1.
#   bash bench/run.sh [path/to/q47lua]
set -uo pipefail
cd "$(dirname "$0")"
ours=${1:-../build/q47lua}
theirs=/usr/bin/lua5.1
if [ ! -x "$ours" ]; then echo "no runner at $ours (build first)" >&2; exit 1; fi

median3() { # runs "$@" three times, prints the median processor time in seconds
  local times=()
  for _ in 1 2 3; do
    local t
    t=$( { TIMEFORMAT='%3U %3S'; time "$@" >/dev/null 2>&1; } 2>&1 | awk '{ printf "%.3f", $1 + $2 }')
    times+=("$t")
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n 2p
}

printf '%-20s %10s %10s %8s\n' program q47lua lua5.1 ratio
for f in *.lua; do
  a=$(median3 "$ours" "$f")
  if [ -x "$theirs" ]; then
    b=$(median3 "$theirs" "$f")
    r=$(awk -v a="$a" -v b="$b" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')
  else
    b=-; r=-
  fi
  printf '%-20s %10s %10s %8s\n' "$f" "$a" "$b" "$r"
done
