#!/usr/bin/env bash
# Times build/q47lua on each benchmark and, side by side, Debian's lua5.1,
# lua5.4 and LuaJIT's interpreter alone (`luajit -joff`) on the same program
# (every program here is valid Lua 5.1 and 5.4 too, and prints the same
# output under all of them). Prints the median of three runs (ROUNDS sets
# how many) for each (processor time, user plus system, so that other work
# on a shared machine disturbs the figures less; the interpreters take turns
# within each round), the ratios of ours to each, our peak resident memory
# beside lua5.1's, and the geometric means of the ratios. Each program's
# output is compared with lua5.1's; a program whose output differs is marked
# "DIFFERS" and the script exits with status 1. lua5.4 or LuaJIT printing
# other than lua5.1 on a program shows "-" there, left out of the means. An
# interpreter that is not installed shows "-" (Debian's packages lua5.1,
# lua5.4 and luajit provide them).
#
# MEASURE=instructions counts the instructions each interpreter runs
# instead (valgrind's callgrind, in millions; the four interpreters of a
# program run at once, as the count does not depend on the machine's load).
#
# The runner is build/q47lua, the runtime and its standard libraries
# alone; build/q47host, named as the runner, runs each program as a user's
# entry script, with the host's start (about 37 M instructions, 0.05 s and
# 16 MB of libraries) in every figure, and the universe lock that the
# host's script threads need taken and released around each library call.
#
# Without programs named, the 28 programs of this folder run as one group
# and the programs of apps/ (game and tool scripts of the kinds people
# write, and a program that fills and drops large tables) as a second one,
# each group with its own means.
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
luajit=/usr/bin/luajit
measure_kind=${MEASURE:-time}
if [ ! -x "$ours" ]; then echo "no runner at $ours (build first)" >&2; exit 1; fi
if [ "$measure_kind" = instructions ] && ! command -v valgrind >/dev/null; then
  echo "MEASURE=instructions needs valgrind" >&2; exit 1
fi
# Every run is held to one processor (the last one; BENCH_CPU names another,
# BENCH_CPU=none leaves them free) when taskset is installed: on a virtual
# machine, runs the scheduler moved between processors made the same
# program's time swing by half from one run to the next.
pin=()
cpu=${BENCH_CPU:-$(($(nproc) - 1))}
if [ "$cpu" != none ] && command -v taskset >/dev/null; then pin=(taskset -c "$cpu"); fi

# The interpreters, in column order: the command of interpreter n is
# "${interp[n]}" followed by "${extra[n]}" when it is not empty.
interp=("$ours" "$lua51" "$lua54" "$luajit")
extra=("" "" "" "-joff")
installed() { [ -x "${interp[$1]}" ]; }
command_of() { cmd=("${interp[$1]}"); [ -z "${extra[$1]}" ] || cmd+=("${extra[$1]}"); }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# One run: prints "seconds peak-kilobytes". The time is the shell's, to the
# millisecond; GNU time, when installed, adds the peak ("-" without it).
run_once() {
  local t peak=$scratch/peak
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
# for each interpreter, the median time and the largest peak ("- -" for one
# that is not installed).
rounds=${ROUNDS:-3}
measure_time() {
  local prog=$1 runs=$scratch/runs n r
  : >"$runs"
  for ((r = 0; r < rounds; r++)); do
    for ((n = 0; n < ${#interp[@]}; n++)); do
      if installed "$n"; then command_of "$n"; echo "$n $(run_once "${cmd[@]}" "$prog")" >>"$runs"; fi
    done
  done
  for ((n = 0; n < ${#interp[@]}; n++)); do
    awk -v n="$n" '$1 == n { print $2, $3 }' "$runs" | sort -n |
      awk '{ t[NR] = $1; if ($2 != "-" && $2 > m) m = $2 }
           END { if (NR == 0) print "- -"; else printf "%s %s\n", t[int((NR + 1) / 2)], (m ? m : "-") }'
  done
}

# The instructions of one run of each interpreter, in millions, with the
# peak of one plain run beside them.
measure_instructions() {
  local prog=$1 n
  for ((n = 0; n < ${#interp[@]}; n++)); do
    if installed "$n"; then
      command_of "$n"
      valgrind --tool=callgrind --callgrind-out-file=/dev/null "${cmd[@]}" "$prog" \
        >/dev/null 2>"$scratch/cg$n" &
    fi
  done
  wait
  for ((n = 0; n < ${#interp[@]}; n++)); do
    if installed "$n"; then
      command_of "$n"
      local count mem
      count=$(awk '/Collected :/ { printf "%.1f", $NF / 1e6 }' "$scratch/cg$n")
      mem=$(run_once "${cmd[@]}" "$prog" | awk '{ print $2 }')
      echo "${count:--} $mem"
    else
      echo "- -"
    fi
  done
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a != "-" && b != "-" && b > 0) printf "%.2f", a / b; else print "-" }'; }
mean() { awk -v s="$1" -v n="$2" 'BEGIN { if (n) printf "%.2f", exp(s / n); else print "-" }'; }

if [ "$measure_kind" = instructions ]; then unit='M instr'; else unit='seconds'; fi
format='%-22s %9s %9s %9s %9s %6s %6s %6s %9s %9s %8s\n'
differs=0
run_group() {
  local title=$1; shift
  local -a logs=(0 0 0) counts=(0 0 0)
  echo "$title ($unit)"
  printf "$format" program "$(basename "$ours")" lua5.1 lua5.4 'jit -joff' '/5.1' '/5.4' '/jit' 'peak KB' '5.1 KB' output
  for f in "$@"; do
    local same=- a mem b mem51 c d k r
    if installed 1; then
      # standard output and the exit status: the host writes its banner to
      # standard error
      { "$ours" "$f"; echo "exit $?"; } >"$scratch/out_ours" 2>/dev/null
      { "$lua51" "$f"; echo "exit $?"; } >"$scratch/out_ref" 2>/dev/null
      if cmp -s "$scratch/out_ours" "$scratch/out_ref"; then same=same; else same=DIFFERS; differs=1; fi
    fi
    # a reference interpreter that does not run the program as lua5.1 does
    # (LuaJIT has no `arg' table in a vararg function) gives no figure
    local valid=(1 1 1 1)
    for k in 2 3; do
      if installed 1 && installed "$k"; then
        command_of "$k"
        { "${cmd[@]}" "$f"; echo "exit $?"; } >"$scratch/out_other" 2>/dev/null
        cmp -s "$scratch/out_other" "$scratch/out_ref" || valid[$k]=0
      fi
    done
    if [ "$measure_kind" = instructions ]; then
      { read -r a mem; read -r b mem51; read -r c _; read -r d _; } < <(measure_instructions "$f")
    else
      { read -r a mem; read -r b mem51; read -r c _; read -r d _; } < <(measure_time "$f")
    fi
    [ "${valid[2]}" = 1 ] || c=-
    [ "${valid[3]}" = 1 ] || d=-
    local theirs=("$b" "$c" "$d") shown=()
    for k in 0 1 2; do
      r=$(ratio "$a" "${theirs[$k]}")
      shown+=("$r")
      # the means are taken over the unrounded ratios
      if [ "$r" != - ]; then
        logs[$k]=$(awk -v s="${logs[$k]}" -v a="$a" -v b="${theirs[$k]}" 'BEGIN { print s + log(a / b) }')
        counts[$k]=$((counts[$k] + 1))
      fi
    done
    printf "$format" "$f" "$a" "$b" "$c" "$d" "${shown[@]}" "$mem" "$mem51" "$same"
  done
  printf "$format" 'geometric mean' '' '' '' '' "$(mean "${logs[0]}" "${counts[0]}")" \
    "$(mean "${logs[1]}" "${counts[1]}")" "$(mean "${logs[2]}" "${counts[2]}")" '' '' ''
}

if [ $# -gt 0 ]; then
  run_group programs "$@"
else
  run_group 'programs' *.lua
  echo
  run_group 'apps/: the programs people write' apps/*.lua
fi
exit $differs
