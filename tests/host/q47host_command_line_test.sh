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

exit $status
