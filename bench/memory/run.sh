#!/usr/bin/env bash
# What the script runtime gives back to the system, and when:
#   swing.lua: a heap that swings (levels of small tables built and
#     dropped at the collector's pace); the system's maps and unmaps of the
#     run (strace), which a pool that gave back its chunks at every
#     collection only to take them again would multiply;
#   quiet.lua: a level of 1.2 million objects dropped, then rounds of a
#     second each of little work; resident memory (KB) after each round,
#     then what gcinfo answers (KB in use, threshold).
#   bash bench/memory/run.sh [path/to/q47lua]
here=$(dirname "$0")
ours=${1:-$here/../../build/q47lua}
echo "swing.lua: maps and unmaps"
strace -f -c -e trace=mmap,munmap "$ours" "$here/swing.lua" 2>&1 >/dev/null | awk '$NF == "mmap" || $NF == "munmap" {print "  " $NF, $4}'
echo "quiet.lua: resident KB after the level, then after each round"
"$ours" "$here/quiet.lua" | awk '{printf "  %s", $2} END {print ""}'
