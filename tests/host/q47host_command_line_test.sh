#!/usr/bin/env bash
# Command-line cases of q47host that the script test runner cannot express:
# Q47HOST FIXTURES. Checks each case's exit code and standard output.
set -u
host=$1
fixtures=$2
status=0

# check NAME EXPECTED_CODE EXPECTED_OUTPUT COMMAND...
check() {
  local name=$1 code=$2 expected=$3
  shift 3
  local output actual
  output=$("$@" 2>/dev/null)
  actual=$?
  if [ "$actual" != "$code" ] || [ "$output" != "$expected" ]; then
    echo "FAIL $name: exit code $actual (expected $code), output:"
    echo "$output"
    echo "expected:"
    echo "$expected"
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

check "no entry script" 2 "" "$host"
check "entry script not found" 1 "" "$host" scripts/missing.q47script
check "entry script without its extension" 1 "" "$host" scripts/entry
check "relative directory part" 0 "entry.q47script${tab}entry.q47script${tab}nil" "$host" scripts/entry.q47script
check "parameter, further arguments ignored" 0 "entry.q47script${tab}entry.q47script${tab}given" \
  "$host" scripts/entry.q47script given ignored
check "absolute path" 0 "$work/scripts/entry.q47script${tab}$work/scripts/entry.q47script${tab}nil" \
  "$host" "$work/scripts/entry.q47script"
(cd scripts && check "bare file name" 0 "entry.q47script${tab}entry.q47script${tab}nil" "$host" entry.q47script) \
  || status=1

exit $status
