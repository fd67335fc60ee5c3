#!/usr/bin/env bash
# Times build/q47lua on each benchmark and, side by side, Debian's lua5.1 and
# lua5.4 on the same program (every program here is valid Lua 5.1 and 5.4
# too, and prints the same output under all three). Prints the median of
# three runs (ROUNDS sets how many) for each (processor time, user plus
# system, so that other work on a shared machine disturbs the figures less;
# the interpreters take turns within each round), the ratios ours / lua5.1
# and ours / lua5.4, our peak resident memory beside lua5.1's, and the
# geometric means of the ratios. Each program's output is compared with
# lua5.1's; a program whose output differs is marked "DIFFERS" and the
# script exits with status 1. An interpreter that is not installed shows "-"
# (Debian's packages lua5.1 and lua5.4 provide them).
#   bash bench/run.sh [path/to/q47lua] [program.lua ...]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
ours=${1:-$here/../build/q47lua}
shift || true
# the runner's path may be given relative to where the script was started
ours=$(cd "$(dirname "$ours")" 2>/dev/null && pwd)/$(basename "$ours")
cd "$here"
lua51=/usr/bin/lua5.1
lua54=/usr/bin/lua5.4
if [ ! -x "$ours" ]; then echo "no runner at $ours (build first)" >&2; exit 1; fi
# Every run is held to one processor (the last one; BENCH_CPU names another,
# BENCH_CPU=none leaves them free) when taskset is installed: on a virtual
# machine, runs the scheduler moved between processors made the same
# program's time swing by half from one run to the next.
pin=()
cpu=${BENCH_CPU:-$(($(nproc) - 1))}
if [ "$cpu" != none ] && command -v taskset >/dev/null; then pin=(taskset -c "$cpu"); fi

# One run: prints "seconds peak-kilobytes". The time is the shell's, to the
# millisecond; GNU time, when installed, adds the peak ("-" without it).
peak=$(mktemp)
out_ours=$(mktemp)
out_ref=$(mktemp)
trap 'rm -f "$peak" "$out_ours" "$out_ref"' EXIT
run_once() {
  local t
  : >"$peak"
  if [ -x /usr/bin/time ]; then
    t=$( { TIMEFORMAT='%3U %3S'; time /usr/bin/time -f '%M' -o "$peak" "${pin[@]}" "$@" >/dev/null 2>&1; } 2>&1)
  else
    t=$( { TIMEFORMAT='%3U %3S'; time "${pin[@]}" "$@" >/dev/null 2>&1; } 2>&1)
  fi
  local m; m=$(cat "$peak"); [ -n "$m" ] || m=-
  printf '%s %s\n' "$(awk '{ printf "%.3f", $1 + $2 }' <<<"$t")" "$m"
}

# ROUNDS rounds (3 by default), the interpreters taking turns within each so
# that a change in the machine's load falls on all of them alike: prints,
# for each interpreter in the order given, the median time and the largest
# peak ("- -" for one that is not installed).
rounds=${ROUNDS:-3}
measure() {
  local prog=$1; shift
  local runs; runs=$(mktemp)
  for ((r = 0; r < rounds; r++)); do
    local n=0
    for interp in "$@"; do
      if [ -x "$interp" ]; then echo "$n $(run_once "$interp" "$prog")" >>"$runs"; fi
      n=$((n + 1))
    done
  done
  for ((n = 0; n < $#; n++)); do
    awk -v n="$n" '$1 == n { print $2, $3 }' "$runs" | sort -n |
      awk '{ t[NR] = $1; if ($2 != "-" && $2 > m) m = $2 }
           END { if (NR == 0) print "- -"; else printf "%s %s\n", t[int((NR + 1) / 2)], (m ? m : "-") }'
  done
  rm -f "$runs"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b != "-" && b > 0) printf "%.2f", a / b; else print "-" }'; }

printf '%-20s %9s %9s %9s %8s %8s %10s %10s %8s\n' program q47lua lua5.1 lua5.4 '/5.1' '/5.4' 'peak KB' '5.1 KB' 'output'
log51=0; n51=0; log54=0; n54=0; differs=0
programs=("$@")
[ ${#programs[@]} -gt 0 ] || programs=(*.lua)
for f in "${programs[@]}"; do
  same=-
  if [ -x "$lua51" ]; then
    "$ours" "$f" >"$out_ours" 2>&1
    "$lua51" "$f" >"$out_ref" 2>&1
    if cmp -s "$out_ours" "$out_ref"; then same=same; else same=DIFFERS; differs=1; fi
  fi
  { read -r a mem; read -r b mem51; read -r c _; } < <(measure "$f" "$ours" "$lua51" "$lua54")
  r51=$(ratio "$a" "$b"); r54=$(ratio "$a" "$c")
  # The means are taken over the unrounded ratios.
  if [ "$r51" != - ]; then log51=$(awk -v s="$log51" -v a="$a" -v b="$b" 'BEGIN { print s + log(a / b) }'); n51=$((n51 + 1)); fi
  if [ "$r54" != - ]; then log54=$(awk -v s="$log54" -v a="$a" -v c="$c" 'BEGIN { print s + log(a / c) }'); n54=$((n54 + 1)); fi
  printf '%-20s %9s %9s %9s %8s %8s %10s %10s %8s\n' "$f" "$a" "$b" "$c" "$r51" "$r54" "$mem" "$mem51" "$same"
done
g51=$(awk -v s="$log51" -v n="$n51" 'BEGIN { if (n) printf "%.2f", exp(s / n); else print "-" }')
g54=$(awk -v s="$log54" -v n="$n54" 'BEGIN { if (n) printf "%.2f", exp(s / n); else print "-" }')
printf '%-20s %9s %9s %9s %8s %8s\n' 'geometric mean' '' '' '' "$g51" "$g54"
exit $differs
