#!/usr/bin/env bash
# Command-line cases of q47host that the script test runner cannot express:
# Q47HOST FIXTURES. Checks each case's exit code, standard output and what
# standard error holds beside the banner.
set -u
host=$1
fixtures=$2
status=0

# check NAME EXPECTED_CODE EXPECTED_OUTPUT EXPECTED_ERRORS COMMAND...
check() {
  local name=$1 code=$2 expected=$3 expectedErrors=$4
  shift 4
  local output actual errors
  output=$("$@" 2>"$work/stderr")
  actual=$?
  # The banner's lines all begin with "-".
  errors=$(grep -v '^-' "$work/stderr")
  if [ "$actual" != "$code" ] || [ "$output" != "$expected" ] || [ "$errors" != "$expectedErrors" ]; then
    echo "FAIL $name: exit code $actual (expected $code), output:"
    echo "$output"
    echo "expected:"
    echo "$expected"
    echo "standard error beside the banner:"
    echo "$errors"
    echo "expected:"
    echo "$expectedErrors"
    status=1
    return 1
  fi
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/scripts"
cp "$fixtures/entry/entry.q47script" "$work/scripts/entry.q47script"
cd "$work"
tab=$'\t'

check "no entry script" 2 "" "[Q47 Usage] $host script_entry_file" "$host"
# The usage line names the program as it was typed.
ln -s "$host" "$work/q47host"
check "usage names the program as typed" 2 "" "[Q47 Usage] ./q47host script_entry_file" ./q47host
check "entry script not found" 1 "" "[ERROR] Entry script not found: scripts/missing.q47script" \
  "$host" scripts/missing.q47script
check "entry script without its extension" 1 "" "[ERROR] Entry script not found: scripts/entry" "$host" scripts/entry
check "relative directory part" 0 "entry.q47script${tab}entry.q47script${tab}nil" "" "$host" scripts/entry.q47script
check "parameter, further arguments ignored" 0 "entry.q47script${tab}entry.q47script${tab}given" "" \
  "$host" scripts/entry.q47script given ignored
check "absolute path" 0 "$work/scripts/entry.q47script${tab}$work/scripts/entry.q47script${tab}nil" "" \
  "$host" "$work/scripts/entry.q47script"
(cd scripts && check "bare file name" 0 "entry.q47script${tab}entry.q47script${tab}nil" "" "$host" entry.q47script) \
  || status=1

# Standard output reaches a pipe line by line: the first line comes while the
# host still waits for the signal file that the reader makes once it has read
# that line. Held back until the exit, it would never come (the read's limit
# only ends such a run).
cp "$fixtures/output/lines.q47script" "$work/scripts/lines.q47script"
mkfifo "$work/out"
"$host" scripts/lines.q47script "$work/go" >"$work/out" 2>/dev/null &
hostPid=$!
exec 3<"$work/out"
if IFS= read -r -t 120 first <&3 && [ "$first" = "waiting for $work/go" ]; then
  touch "$work/go"
  IFS= read -r last <&3
  if [ "$last" != "done" ]; then
    echo "FAIL output line by line: last line '$last'"
    status=1
  fi
else
  echo "FAIL output line by line: no first line while the host runs"
  status=1
  touch "$work/go"
fi
exec 3<&-
wait "$hostPid" || status=1

exit $status
